#pragma once
#include <QString>

// What sign-in needs of the window that holds the numbered commands: show or
// hide each command and menu heading, and hear who signed in. The main window
// implements it and registers itself, so access control knows no window.
class CommandSurface {
public:
    virtual ~CommandSurface() = default;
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
