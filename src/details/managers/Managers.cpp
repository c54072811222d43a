#include "details/managers/Managers.h"

#include "details/managers/RecordManager.h"
#include "platform/Messages.h"

namespace {
template <class Window>
bool showManager(QWidget* parent)
{
    Window frm(parent);
    DispFormPos(&frm, 2);
    execModal(&frm);
    return frm.contractsChanged();
}
}

bool ShowReceiptManager(QWidget* parent) { return showManager<TfrmShouKuanMan>(parent); }
bool ShowExecutionManager(QWidget* parent) { return showManager<TfrmHTZXman>(parent); }
bool ShowChangeManager(QWidget* parent) { return showManager<TfrmContractBGman>(parent); }
bool ShowAttachmentManager(QWidget* parent) { return showManager<TfrmHTFJman>(parent); }
