#pragma once
#include <functional>

class DataGrid;
class QWidget;
struct DetailEditorContext;

// Entry operations of the contract change editors.

// From the main window's changes tab (mode 0 new, 1 modify).
void ShowChangeEditor(int mode, const DetailEditorContext& context);

// From the change manager: `list` holds the manager's columns (its current row
// is the record to modify), `refreshList` re-runs its statement; the editor
// positions the list on the saved record. Returns whether a save wrote a change
// into a contract, so that the caller can refresh the contract list.
bool ShowChangeManagerEditor(int mode, DataGrid* list, std::function<void()> refreshList, QWidget* parent = nullptr);
