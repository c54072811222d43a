#pragma once
#include <functional>

class DataGrid;
class QWidget;
struct DetailEditorContext;

// Entry operations of the execution, attachment and reminder editors.

// From the main window's tabs (mode 0 new, 1 modify): execution (tab 2),
// reminders (tab 3), attachments (tab 6).
void ShowExecutionEditor(int mode, const DetailEditorContext& context);
void ShowReminderEditor(int mode, const DetailEditorContext& context);
void ShowAttachmentEditor(int mode, const DetailEditorContext& context);

// From the execution and attachment managers: `list` holds the manager's
// columns (its current row is the record to modify; the attachment list leaves
// the content out), `refreshList` re-runs its statement; the editor positions
// the list on the saved record.
void ShowExecutionManagerEditor(int mode, DataGrid* list, std::function<void()> refreshList, QWidget* parent = nullptr);
void ShowAttachmentManagerEditor(int mode, DataGrid* list, std::function<void()> refreshList, QWidget* parent = nullptr);
