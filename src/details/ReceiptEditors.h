#pragma once
#include <functional>

class DataGrid;
class QWidget;
struct DetailEditorContext;

// Entry operations of the receipt and payment editors.

// From the main window's receipts tab (mode 0 new, 1 modify).
void ShowReceiptEditor(int mode, const DetailEditorContext& context);

// From the receipts manager: `list` holds the manager's columns (its current
// row is the record to modify), `refreshList` re-runs its statement; the editor
// positions the list on the saved record.
void ShowReceiptManagerEditor(int mode, DataGrid* list, std::function<void()> refreshList, QWidget* parent = nullptr);
