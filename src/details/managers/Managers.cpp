#include "details/managers/Managers.h"

#include "details/DetailTabs.h"
#include "details/managers/RecordManager.h"
#include "platform/Messages.h"

#include <QApplication>
#include <QScopeGuard>
#include <QScreen>

namespace {
// The width the contract's columns, the grouping list and the record's first
// columns take together.
constexpr int kListWidth = 1400;

// On a screen narrower than that the window takes the whole width (its height
// as placed), so that the record's columns are not pushed off the screen.
void widenOnSmallScreen(QWidget* window)
{
    const QScreen* screen = QApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    if (window->frameGeometry().width() >= qMin(area.width(), kListWidth)) return;
    const int frame = window->frameGeometry().width() - window->width();
    window->resize(area.width() - frame, window->height());
    window->move(area.left(), window->frameGeometry().top());
}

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
    widenOnSmallScreen(&frm);
    execModal(&frm);
    return frm.contractsChanged();
}
}

bool ShowReceiptManager(QWidget* parent) { return showManager<TfrmShouKuanMan>(parent); }
bool ShowExecutionManager(QWidget* parent) { return showManager<TfrmHTZXman>(parent); }
bool ShowChangeManager(QWidget* parent) { return showManager<TfrmContractBGman>(parent); }
bool ShowAttachmentManager(QWidget* parent) { return showManager<TfrmHTFJman>(parent); }
