#include "details/managers/Managers.h"

#include "details/DetailTabs.h"
#include "details/managers/RecordManager.h"
#include "platform/Messages.h"

#include <QScopeGuard>

namespace {
template <class Window>
bool showManager(QWidget* parent)
{
    // The main window's detail list, its memo boxes and the editors opened
    // from it must not carry values from before the manager: a memo edited
    // there is stored first, and the list is read again afterwards, however
    // the manager ends.
    DetailTabs* tabs = DetailTabs::of(parent);
    if (tabs) tabs->storeMemos();
    const auto reopen = qScopeGuard([tabs] {
        if (tabs) tabs->reopenDetailList();
    });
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
