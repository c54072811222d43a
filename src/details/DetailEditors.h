#pragma once
#include <QtGlobal>
#include <functional>

class DataGrid;
class Dataset;
class QWidget;

// What a detail editor opened from the main window works on: the contract
// list (its current row is the contract), the tab's own list (its current row
// is the record to modify), and a way to reopen that list positioned on a
// saved record. `grid` shows `records`; the editors' navigators move it.
struct DetailEditorContext {
    Dataset& contracts;
    Dataset& records;
    std::function<void(qint64 savedId)> reopen;
    QWidget* parent = nullptr;
    DataGrid* grid = nullptr;
    // Reopens the contract list on the same contract (after a change was applied to it).
    std::function<void()> reopenContracts;
};

// Opens a tab's editor: mode 0 new, 1 modify.
using DetailEditorEntry = void (*)(int mode, const DetailEditorContext& context);

// The editor of a detail tab (1 receipts, 2 execution, 3 reminders, 4 changes,
// 6 attachments); nullptr while that editor is not built. Each editor adds one
// line to the table in DetailEditors.cpp.
DetailEditorEntry detailEditor(int tab);
