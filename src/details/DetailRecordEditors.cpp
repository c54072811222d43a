/*
 * Maps each entry operation to its editor class. Tab editors get the contract list, the tab's
 * grid, the reopen callback and the parent from the context; manager editors get the manager's
 * list and refresh callback and are placed over the manager before showing. The editor object
 * lives only for its ShowEditor call.
 */
#include "details/DetailRecordEditors.h"

#include "details/DetailEditors.h"
#include "details/TfrmAwokeEdit.h"
#include "details/TfrmHTFJedit.h"
#include "details/TfrmHTFJedit1.h"
#include "details/TfrmHTZXedit.h"
#include "details/TfrmHTZXedit1.h"
#include "platform/Messages.h"

namespace {
template <class Editor>
void showTabEditor(int mode, const DetailEditorContext& context)
{
    // Only contracts, grid, reopen and parent are taken from the context.
    Editor editor(context.contracts, context.grid, context.reopen, context.parent);
    editor.ShowEditor(mode);
}

template <class Editor>
void showManagerEditor(int mode, DataGrid* list, std::function<void()> refreshList, QWidget* parent)
{
    // refreshList is moved into the editor, which calls it to re-run the manager's statement.
    Editor editor(list, std::move(refreshList), parent);
    DispFormPos(&editor, 1);  // over the manager that opened it
    editor.ShowEditor(mode);
}
}

void ShowExecutionEditor(int mode, const DetailEditorContext& context) { showTabEditor<TfrmHTZXedit>(mode, context); }
void ShowReminderEditor(int mode, const DetailEditorContext& context) { showTabEditor<TfrmAwokeEdit>(mode, context); }
void ShowAttachmentEditor(int mode, const DetailEditorContext& context) { showTabEditor<TfrmHTFJedit>(mode, context); }

void ShowExecutionManagerEditor(int mode, DataGrid* list, std::function<void()> refreshList, QWidget* parent)
{
    showManagerEditor<TfrmHTZXedit1>(mode, list, std::move(refreshList), parent);
}

void ShowAttachmentManagerEditor(int mode, DataGrid* list, std::function<void()> refreshList, QWidget* parent)
{
    showManagerEditor<TfrmHTFJedit1>(mode, list, std::move(refreshList), parent);
}
