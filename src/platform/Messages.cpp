/*
 * Shows the program's message boxes and modal windows through handlers that tests can replace.
 * FailureScope objects form a per-thread stack in which ShowMess shows only the first error box of
 * the innermost action. After a noted connection loss, that box also asks whether to reconnect,
 * and a yes runs the reconnect handler when the scope is destroyed. The title, gateways and
 * reconnect handler are process-wide; the scope stack and the loss flag are per thread.
 */
#include "platform/Messages.h"
#include "platform/MessageTitle.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <vector>

namespace {
Gateways::MessageHandler g_message;
Gateways::ModalHandler g_modal;
QString g_title = QStringLiteral("Korvan");

int showMessageBox(const QString& text, int kind)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(g_title);
    box.setText(text);
    switch (kind) {
    case MessQuestion: {
        box.setIcon(QMessageBox::Question);
        QPushButton* yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
        box.exec();
        // Escape, closing the box and clicking no all leave some button other than yes, so
        // anything but a yes answers 2.
        return box.clickedButton() == yes ? 1 : 2;
    }
    case MessWarning: box.setIcon(QMessageBox::Warning); break;
    case MessError: box.setIcon(QMessageBox::Critical); break;
    default: box.setIcon(QMessageBox::Information); break;
    }
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.exec();
    return 1;
}
}

namespace {
struct Scope {
    bool shown = false;      // an error box of this action was shown
    bool reconnect = false;  // the user asked to connect again
};
// The innermost action is at the back. Each thread keeps its own stack, so scopes on another
// thread never hide this thread's boxes.
thread_local std::vector<Scope> g_scopes;
thread_local bool g_lost = false;  // a lost connection not yet put to the user
std::function<void()> g_reconnect;

int show(const QString& text, int kind)
{
    if (g_message) return g_message(text, kind);
    return showMessageBox(text, kind);
}
}

FailureScope::FailureScope()
{
    if (g_scopes.empty()) g_lost = false;  // a loss nobody reported belongs to no later action
    g_scopes.emplace_back();
}

FailureScope::~FailureScope()
{
    // The reconnection and the lists read anew still belong to this action:
    // its error box has been shown, so theirs are not.
    if (g_scopes.back().reconnect) {
        // The flag is cleared before the handler runs, so one yes runs it once.
        g_scopes.back().reconnect = false;
        try {
            if (g_reconnect) g_reconnect();
        } catch (...) {
            // The handler reports its own failures; a destructor lets nothing out.
        }
        // A loss noted during the reconnection is dropped too, so no enclosing or later action
        // asks about it again.
        g_lost = false;
    }
    g_scopes.pop_back();
}

void setMessageTitle(const QString& title) { g_title = title; }
QString messageTitle() { return g_title; }

// Example: inside one scope the first MessError is shown and returns 1, and a second returns 1 at
// once without a box. Other kinds, and errors outside any scope, always go to show().
int ShowMess(const QString& text, int kind)
{
    if (kind == MessError && !g_scopes.empty()) {
        if (g_scopes.back().shown) return 1;
        g_scopes.back().shown = true;
        if (g_lost && g_reconnect) {
            g_lost = false;
            // The loss flag is cleared before asking, so the question comes once. The caller gets
            // 1 whatever the answer.
            if (show(text + QLatin1Char('\n') + ConnectionLoss::question(), MessQuestion) == 1)
                g_scopes.back().reconnect = true;
            return 1;
        }
    }
    return show(text, kind);
}

namespace ConnectionLoss {
void noteLost() { g_lost = true; }
void setReconnectHandler(std::function<void()> handler) { g_reconnect = std::move(handler); }
QString question() { return QStringLiteral("是否重新连接数据库服务器？"); }
}

int AskOkCancel(const QString& title, const QString& text)
{
    // The handler sees the text as a question and is not given the title.
    if (g_message) return g_message(text, MessQuestion);
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(text);
    box.setIcon(QMessageBox::Question);
    QPushButton* ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == ok ? 1 : 2;
}

int execModal(QDialog* dialog)
{
    if (g_modal) return g_modal(dialog);
    return dialog->exec();
}

// Example for mode 2 on an available area of 1920×1080: the window becomes 1728×972, or its
// minimum size where that is larger, and is then centred. Mode 1 falls back to the screen centre
// when no other window is active.
void DispFormPos(QWidget* window, int mode)
{
    QScreen* screen = QApplication::primaryScreen();
    if (!window || !screen) return;
    const QRect area = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    switch (mode) {
    case 2: {
        const QSize size(area.width() * 9 / 10, area.height() * 9 / 10);
        window->resize(size.expandedTo(window->minimumSize()));
        // The frame is read again because the resize changed it.
        frame = window->frameGeometry();
        frame.moveCenter(area.center());
        break;
    }
    case 1:
        if (QWidget* active = QApplication::activeWindow(); active && active != window) {
            frame.moveCenter(active->frameGeometry().center());
            break;
        }
        [[fallthrough]];
    default:
        frame.moveCenter(area.center());
        break;
    }
    window->move(frame.topLeft());
}

namespace Gateways {
void setMessageHandler(MessageHandler handler) { g_message = std::move(handler); }
void setModalHandler(ModalHandler handler) { g_modal = std::move(handler); }
}
