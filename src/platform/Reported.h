#pragma once
#include <QObject>
#include <QString>
#include <exception>
#include <functional>

// The text of a failure the program raised (a database error, a code that
// could not be formed, anything else thrown), as the user reads it.
QString failureText(const std::exception& e);

// Runs one command handler. A failure it raises is shown in one message,
// `prefix` + the reason, and the handler simply ends: no error leaves a
// command and reaches the event loop. Returns false when it failed.
bool runReported(const std::function<void()>& handler,
                 const QString& prefix = QStringLiteral("操作失败："));

// Connects a signal to a handler of `receiver` run through runReported: for
// the buttons of a window whose handlers reach the database.
template <class Sender, class Signal, class Receiver>
void connectReported(Sender* sender, Signal signal, Receiver* receiver, void (Receiver::*handler)())
{
    QObject::connect(sender, signal, receiver, [receiver, handler] { runReported([&] { (receiver->*handler)(); }); });
}
