#pragma once
#include <QApplication>

// The program's application object. Every event handler runs under one last
// guard: a failure that escapes a handler is reported in one message and the
// program keeps running, instead of unwinding through the event loop.
class GuardedApplication : public QApplication {
public:
    // Read-only inputs take the program's read-only look from the start.
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
