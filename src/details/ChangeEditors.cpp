/*
 * Opens each change editor as a local object that lives only for the call; the manager's entry
 * places it over the manager and, after ShowEditor returns, reports appliedToContract() from that
 * same editor.
 */
#include "details/ChangeEditors.h"

#include "details/DetailEditors.h"
#include "details/TfrmContractBGedit.h"
#include "details/TfrmContractBGedit1.h"
#include "platform/Messages.h"

void ShowChangeEditor(int mode, const DetailEditorContext& context)
{
    TfrmContractBGedit editor(context.contracts, context.grid, context.reopen, context.reopenContracts,
                              context.parent);
    editor.ShowEditor(mode);
}

bool ShowChangeManagerEditor(int mode, DataGrid* list, std::function<void()> refreshList, QWidget* parent)
{
    TfrmContractBGedit1 editor(list, std::move(refreshList), parent);
    DispFormPos(&editor, 1);  // over the manager that opened it
    editor.ShowEditor(mode);
    return editor.appliedToContract();
}
