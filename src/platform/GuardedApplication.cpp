/*
 * Routes every event through one catch point. An exception escaping a handler is shown as a 操作失败
 * message, and the event counts as unhandled.
 */
#include "platform/GuardedApplication.h"

#include "platform/InputLook.h"
#include "platform/Messages.h"
#include "platform/Reported.h"

#include <optional>

namespace {
// The events by which a user starts an action of their own.
bool startsAnAction(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Shortcut:
        return true;
    default:
        return false;
    }
}
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) { InputLook::install(this); }

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    // A FailureScope exists only while a user-started event, such as a click or a key press, is
    // being delivered.
    std::optional<FailureScope> action;
    if (startsAnAction(event)) action.emplace();
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowMess(QStringLiteral("操作失败：") + failureText(e), MessError);
    } catch (...) {
        ShowMess(QStringLiteral("操作失败：未知错误"), MessError);
    }
    return false;
}
