#pragma once

class QWidget;

// Entry operations of the detail-record managers: each opens its window
// modally, placed to fill most of the screen, and destroys it when it closes.
// Each returns whether a save made there changed a contract, so that the
// caller can refresh its contract list.
bool ShowReceiptManager(QWidget* parent = nullptr);
bool ShowExecutionManager(QWidget* parent = nullptr);
bool ShowChangeManager(QWidget* parent = nullptr);
bool ShowAttachmentManager(QWidget* parent = nullptr);
