#pragma once
#include <QString>
#include <functional>

class QDialog;
class QWidget;

// Message kinds as the callers name them.
enum MessKind { MessInfo = 0, MessQuestion = 1, MessWarning = 2, MessError = 3 };

// Shows a modal message box. For a question the answer is 1 (yes) or 2 (no);
// the other kinds return 1.
int ShowMess(const QString& text, int kind);

// A question box with its own title and the buttons OK and Cancel: 1 for OK,
// 2 for Cancel. Goes through the same gateway as ShowMess (as a question).
int AskOkCancel(const QString& title, const QString& text);

// One user action, one error box. A database that cannot be reached fails
// every step of a command (the list, each drop-down, the summary…); the first
// error box says why, and the errors after it within the same action are not
// shown. Command entry points and each input event open a scope; scopes nest
// (a click inside a window a command opened is an action of its own).
class FailureScope {
public:
    FailureScope();
    ~FailureScope();
    FailureScope(const FailureScope&) = delete;
    FailureScope& operator=(const FailureScope&) = delete;
};

// A lost server connection. The engine notes the loss as it reports it; the
// first error box of the action then also asks whether to connect again, and
// a "yes" is acted on when the action has ended (nothing of the failed
// command still runs). Outside an action the error box is shown as it is.
namespace ConnectionLoss {
void noteLost();
// What a "yes" runs (the data module's reconnection); empty: nothing is asked.
void setReconnectHandler(std::function<void()> handler);
// The question added to the error box.
QString question();
}

// Runs a modal sub-window (editor, picker, dialog) and returns its result code.
// Every modal window goes through here so that tests can drive it without an event loop.
int execModal(QDialog* dialog);

// Places a newly created window before it is shown: 0 centred on the screen,
// 1 centred over the active window, 2 filling most of the screen.
void DispFormPos(QWidget* window, int mode);

namespace Gateways {
using MessageHandler = std::function<int(const QString& text, int kind)>;
using ModalHandler = std::function<int(QDialog* dialog)>;
void setMessageHandler(MessageHandler handler);  // empty: the real message box
void setModalHandler(ModalHandler handler);      // empty: QDialog::exec
}
