#pragma once
#include <QString>
#include <functional>

class QAction;
class QObject;
class QWidget;

// What others need of the window that holds the numbered commands: sign-in
// shows or hides each command and menu heading and tells who signed in; the
// detail area puts its commands there and follows sign-ins. The main window
// implements it and registers itself, so neither knows that window.
class CommandSurface {
public:
    virtual ~CommandSurface() = default;
    // The window itself: parent of what is placed on it and of its dialogs.
    virtual QWidget* commandWindow() = 0;
    // The command's action; nullptr for a number that is no command.
    virtual QAction* action(int code) const = 0;
    // Gives the command what it does and makes it available.
    virtual void setCommandHandler(int code, std::function<void()> handler) = 0;
    // Runs a command for a key or a double click when shown and available.
    virtual bool runCommand(int code) = 0;
    // The change-approval button of the detail toolbar, and what it does.
    virtual QAction* changeApproveAction() const = 0;
    virtual void setChangeApproveHandler(std::function<void()> handler) = 0;
    // Calls `listener` after each successful sign-in while `context` lives.
    virtual void whenSignedIn(QObject* context, std::function<void()> listener) = 0;

    virtual void setCommandShown(int code, bool shown) = 0;
    virtual bool commandShown(int code) const = 0;
    virtual void setMenuHeadingShown(int hundred, bool shown) = 0;  // 100 … 500
    virtual void setBatchEntriesShown(bool shown) = 0;
    virtual void setApproveShown(bool shown) = 0;
    virtual void SignedIn(const QString& enteredName) = 0;

    // The surface of this process; nullptr before the main window exists.
    static CommandSurface* current();
    static void setCurrent(CommandSurface* surface);
};
