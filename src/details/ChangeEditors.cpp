#include "details/ChangeEditors.h"

#include "details/DetailEditors.h"
#include "details/TfrmContractBGedit.h"
#include "details/TfrmContractBGedit1.h"

void ShowChangeEditor(int mode, const DetailEditorContext& context)
{
    TfrmContractBGedit editor(context.contracts, context.grid, context.reopen, context.reopenContracts,
                              context.parent);
    editor.ShowEditor(mode);
}

bool ShowChangeManagerEditor(int mode, DataGrid* list, std::function<void()> refreshList, QWidget* parent)
{
    TfrmContractBGedit1 editor(list, std::move(refreshList), parent);
    editor.ShowEditor(mode);
    return editor.appliedToContract();
}
