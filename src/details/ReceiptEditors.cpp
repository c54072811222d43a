/*
 * Constructs a receipt editor on the stack from the caller's context or list and runs it in the
 * given mode. The editor is destroyed when the function returns.
 */
#include "details/ReceiptEditors.h"

#include "details/DetailEditors.h"
#include "details/TfrmShouKuanEdit.h"
#include "details/TfrmShouKuanEdit1.h"
#include "platform/Messages.h"

void ShowReceiptEditor(int mode, const DetailEditorContext& context)
{
    TfrmShouKuanEdit editor(context.contracts, context.grid, context.reopen, context.parent);
    editor.ShowEditor(mode);
}

void ShowReceiptManagerEditor(int mode, DataGrid* list, std::function<void()> refreshList, QWidget* parent)
{
    TfrmShouKuanEdit1 editor(list, std::move(refreshList), parent);
    DispFormPos(&editor, 1);  // over the manager that opened it
    editor.ShowEditor(mode);
}
