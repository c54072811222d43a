#pragma once
#include <functional>

class QWidget;

// The reminder dashboard as the main window opens it. `locate` makes a contract
// (by F_ID) current in the main contract list and says whether it found it.

// 402 "业务提醒": modal, destroyed when it closes.
void ShowReminders(QWidget* parent, std::function<bool(qint64)> locate);

// At start-up: not modal, on top of the other windows, owned by `parent`.
// Closed again at once (its settings written) when all six lists are empty;
// returns the open dashboard or nullptr.
QWidget* OpenStartupReminders(QWidget* parent, std::function<bool(qint64)> locate);
