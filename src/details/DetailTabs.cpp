/*
 * Wires the detail area under the contract list to the command window. Commands 901–907 and 31
 * dispatch on the browser's CurDetailTab, where tabs 1–4 and 6 are grids described by kTabs and
 * tab 5 is the scanned-picture list. Grid commands open editors or delete rows, and reopenAt then
 * reloads the lists and puts the cursor back on the record by F_ID; picture commands go through
 * DetailStore and rebuild the thumbnails. Two memo boxes follow the current row of the receipts
 * and changes grids, and storeMemos writes any pending edit before anything that reloads, opens an
 * editor, exports or closes the window. Command visibility is recomputed from permissions on tab
 * change and sign-in.
 */
#include "details/DetailTabs.h"

#include "access/CommandSurface.h"

#include "contracts/ContractBrowser.h"
#include "data/AppState.h"
#include "data/DataDm.h"
#include "data/PubUnit.h"
#include "details/ChangeStore.h"
#include "details/DetailEditors.h"
#include "details/DetailStore.h"
#include "details/PictureImages.h"
#include "details/RecordSave.h"
#include "details/TDLGeditCurList.h"
#include "details/TfrmImageDisp.h"
#include "details/ThumbnailBuilder.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Messages.h"
#include "widgets/DataGrid.h"
#include "widgets/Icons.h"
#include "widgets/GridLayout.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString kNotOpen = QStringLiteral("该功能尚未开放");
const QString kOpenFilter = QStringLiteral("Image Files (*.bmp *.jpg *.jpeg);;Bitmap Files (*.jpg *.jpeg);;Bitmap Files (*.bmp)");
const QString kPicturePrompt = QStringLiteral("请输入图片的名称：");
const QString kPictureCaption = QStringLiteral("提示 ");
// CurDetailTab numbers tabs from 1, while the page index from detailTabSelected and the argument
// of applyTabCommands count from 0, so the picture page there is kPictureTab - 1, that is 4.
constexpr int kPictureTab = 5;

// What each grid tab needs, by CurDetailTab.
struct TabInfo {
    int tab;
    const char* table;
    const char* layout;
    const char* exportTitle;  // nullptr: no export
    const char* emptyAdd;
    const char* emptyModify;
    const char* deleteDate;
    const char* deleteTail;
};
const TabInfo kTabs[] = {
    {1, "t_SKrec", "detail2", "收付款项", "请先选择要增加收付款项记录的合同！", "此表为空，没有收付款记录需要修改！", "F_date",
     "日的收付款记录吗？"},
    {2, "t_ZXrec", "detail3", "执行情况", "请先选择要增加执行情况的合同！", "此表为空，没有执行情况记录需要修改！", "F_ZXdate",
     "日的合同执行情况记录吗？"},
    {3, "t_TXrec", "detail4", "合同提醒", "请先选择要增加提醒事务的合同！", "此表为空，没有提醒记录需要修改！", "F_editdate",
     "日的事务提醒记录吗？"},
    {4, "t_BGrec", "detail5", "合同变更", "请先选择要增加变更记录的合同！", "此表为空，没有合同变更记录需要修改！", "F_editdate",
     "日的合同变更记录吗？"},
    {6, "t_FJrec", "detail6", nullptr, "请先选择要增加合同附件的合同！", "此表为空，没有合同附件记录需要修改！", "F_editDate",
     "日的合同附件记录吗？"},
};

// Returns nullptr for tab 0, the picture tab 5 and any number not listed, which is how the
// grid-only commands skip those tabs.
const TabInfo* tabInfo(int tab)
{
    for (const TabInfo& t : kTabs)
        if (t.tab == tab) return &t;
    return nullptr;
}

// The table's texts are UTF-8 narrow literals, so they are converted with fromUtf8.
QString u(const char* text) { return QString::fromUtf8(text); }
}

DetailTabs* InstallDetailTabs(CommandSurface* surface, ContractBrowser* browser)
{
    return new DetailTabs(surface, browser);
}

DetailTabs::DetailTabs(CommandSurface* surface, ContractBrowser* browser)
    : QObject(surface->commandWindow()), surface_(surface), frm_(surface->commandWindow()), browser_(browser)
{
    CommandSurface* frm = surface;
    setObjectName(QStringLiteral("DetailTabs"));
    // Pages change only through the detail-kind list, which knows the permissions.
    auto* pages = browser->findChild<QTabWidget*>(QStringLiteral("pcDetail"));
    pages->tabBar()->hide();

    toolBar_ = new QToolBar(browser);
    toolBar_->setObjectName(QStringLiteral("ToolBar2"));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar_->setIconSize(QSize(16, 16));
    // The toolbar carries add, modify, delete, rename, sort and export plus the approve button;
    // the context menu adds columns and layout but has no rename or export.
    for (int code : {901, 902, 903, 907, 904, 31}) toolBar_->addAction(frm->action(code));
    toolBar_->addAction(frm->changeApproveAction());
    // Inserted at index 1 of the bottom layout only when that layout exists; otherwise the toolbar
    // stays a child of the browser with no place in a layout.
    if (auto* bottom = browser->findChild<QVBoxLayout*>(QStringLiteral("bottomLayout"))) bottom->insertWidget(1, toolBar_);

    menu_ = new QMenu(browser);
    menu_->setObjectName(QStringLiteral("PopupMenu2"));
    menu_->setToolTipsVisible(true);
    for (int code : {901, 902, 903}) menu_->addAction(frm->action(code));
    menu_->addSeparator();
    for (int code : {904, 31, 905, 906}) menu_->addAction(frm->action(code));

    // Each handler runs the method for whichever tab is in front. 907 starts hidden until
    // applyTabCommands sees the picture page.
    frm->setCommandHandler(901, [this] { Add(); });
    frm->setCommandHandler(902, [this] { Modify(); });
    frm->setCommandHandler(903, [this] { Delete(); });
    frm->setCommandHandler(904, [this] { Sort(); });
    frm->setCommandHandler(905, [this] { Columns(); });
    frm->setCommandHandler(906, [this] { SaveLayout(); });
    frm->setCommandHandler(907, [this] { Rename(); });
    frm->setCommandHandler(31, [this] { Export(); });
    frm->setCommandShown(907, false);
    frm->setChangeApproveHandler([this] { tbPZClick(); });

    auto popupOn = [this](QWidget* w) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint& at) {
            // For a scroll area Qt reports the position in its viewport's coordinates, so mapping
            // from the viewport places the menu at the cursor.
            QWidget* origin = qobject_cast<QAbstractScrollArea*>(w) ? qobject_cast<QAbstractScrollArea*>(w)->viewport() : w;
            menu_->popup(origin->mapToGlobal(at));
        });
    };
    // The grid tabs; tab 5, the picture list, gets the same menu, filter and double-click below.
    for (int n : {1, 2, 3, 4, 6}) {
        DataGrid* g = browser->detailGrid(n);
        popupOn(g->view());
        g->view()->installEventFilter(this);
        // Double-click runs 902 through the command surface rather than calling Modify directly;
        // the connection's context is frm_, so it lasts as long as that window.
        connect(g, &DataGrid::rowActivated, frm_, [frm] { frm->runCommand(902); });
    }
    popupOn(pages);

    view_ = browser->findChild<QListWidget*>(QStringLiteral("ListView2"));
    view_->setViewMode(QListView::IconMode);
    view_->setIconSize(QSize(PictureImages::kTileSize, PictureImages::kTileSize));
    view_->setGridSize(QSize(90, 120));
    view_->setMovement(QListView::Static);
    view_->setResizeMode(QListView::Adjust);
    view_->setWrapping(true);
    view_->setWordWrap(true);
    view_->setUniformItemSizes(true);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->installEventFilter(this);
    popupOn(view_);
    connect(view_, &QListWidget::itemDoubleClicked, frm_, [frm] { frm->runCommand(902); });

    thumbnails_ = new ThumbnailBuilder(
        [](qint64 id) -> std::optional<QByteArray> {
            // Database errors become nullopt here, so one failing picture reaches the builder as a
            // missing picture instead of an exception.
            try {
                return DetailStore::readPicture(dmData->ADOcnn(), id);
            } catch (const DbError&) {
                return std::nullopt;
            }
        },
        this);
    connect(thumbnails_, &ThumbnailBuilder::tileReady, this, [this](int index, const QImage& tile, bool) {
        // index is the position in the rows passed to start, which matches the order in which
        // LoadImageTab creates the items; a null item is skipped.
        if (QListWidgetItem* item = view_->item(index)) item->setIcon(QIcon(QPixmap::fromImage(tile)));
    });
    connect(thumbnails_, &ThumbnailBuilder::finished, this, [this](const QStringList& broken) {
        view_->unsetCursor();
        // One message per rebuild names every picture that could not be read.
        if (!broken.isEmpty()) ShowMess(PictureImages::unreadableMessage(broken.join(QStringLiteral("、"))), MessError);
    });

    // The tab numbers 1 and 4 match CurDetailTab, which Delete compares to drop an edit of a
    // deleted record.
    memos_[0] = Memo{browser->findChild<QPlainTextEdit*>(QStringLiteral("DBMemo1")), browser->detailGrid(1), 1,
                     QStringLiteral("t_SKrec")};
    memos_[1] = Memo{browser->findChild<QPlainTextEdit*>(QStringLiteral("DBMemo2")), browser->detailGrid(4), 4,
                     QStringLiteral("t_BGrec")};
    for (Memo& m : memos_) installMemo(m);

    connect(browser, &ContractBrowser::detailTabSelected, this, [this](int page) {
        // The pending memo edit is stored before the commands change. Leaving the picture page
        // cancels any thumbnails still being built.
        storeMemos();
        applyTabCommands(page);
        if (page == kPictureTab - 1) LoadImageTab();
        else thumbnails_->cancel();
    });
    connect(browser, &ContractBrowser::contractScrolled, this, [this] {
        // Here CurDetailTab is the 1-based tab, so it compares with kPictureTab itself, not
        // kPictureTab - 1.
        if (browser_->CurDetailTab() == kPictureTab) LoadImageTab();
        // Moving to another contract also re-evaluates the approve button against the new changes
        // list.
        updateChangeApproval();
    });
    connect(browser->detailGrid(4), &DataGrid::currentRowChanged, this, [this] { updateChangeApproval(); });
    // The sign-in callback and the initial call both pass the 0-based page.
    frm->whenSignedIn(this, [this] { applyTabCommands(browser_->CurDetailTab() - 1); });
    frm_->installEventFilter(this);
    applyTabCommands(browser->CurDetailTab() - 1);
}

DetailTabs::~DetailTabs() = default;

// --- which commands a tab shows ---

void DetailTabs::applyTabCommands(int page)
{
    const bool admin = AppState().isAdmin();
    // Before any connection (a window made for its commands alone) nothing is permitted.
    const bool connected = dmData && dmData->isConnected();
    // allowed is false for everyone while no connection exists; an admin gets every code without a
    // permission lookup.
    auto allowed = [admin, connected](const char* code) {
        return connected && (admin || dmData->HasPermission(QLatin1String(code)));
    };
    // Sort, columns, layout and export hide on the picture page and rename shows only there, each
    // also needing its own permission code.
    const bool pictures = page == kPictureTab - 1;
    surface_->setCommandShown(904, !pictures && allowed("204"));
    surface_->setCommandShown(905, !pictures && allowed("205"));
    surface_->setCommandShown(906, !pictures && allowed("206"));
    // The detail export follows the list export; the contract list's own export stays.
    surface_->setCommandShown(31, !pictures && allowed("301"));
    surface_->setCommandShown(907, pictures && allowed("907"));
    updateChangeApproval();
}

void DetailTabs::updateChangeApproval()
{
    QAction* pz = surface_->changeApproveAction();
    Dataset& changes = browser_->QryDetail(4);
    // The approve button shows only to users with CanApprove, on the changes tab, when that list
    // has rows.
    const bool show = AppState().CanApprove && browser_->CurDetailTab() == 4 && !changes.isEmpty();
    pz->setVisible(show);
    if (!show) return;
    // A current change row with a non-blank approver reads as approved, so the button offers
    // revoke; otherwise it offers approve.
    const bool approved = !changes.eof() && !changes.text(QStringLiteral("F_PZemp")).trimmed().isEmpty();
    pz->setText(approved ? QStringLiteral("撤消") : QStringLiteral("批准"));
    pz->setIcon(Icons::get(approved ? "edit-undo" : "emblem-readonly"));
}

void DetailTabs::tbPZClick()
{
    Dataset& changes = browser_->QryDetail(4);
    if (changes.isEmpty() || changes.eof()) return;
    const qint64 id = changes.integer(QStringLiteral("F_ID"));
    const bool approved = !changes.text(QStringLiteral("F_PZemp")).trimmed().isEmpty();
    DetailStore::SaveResult r;
    // Revoking clears the approver and stores kEmptyDate; approving stores the operator's name and
    // today's date as yyyy-MM-dd.
    try {
        r = approved ? ChangeStore::setApproval(dmData->ADOcnn(), id, QString(), kEmptyDate)
                     : ChangeStore::setApproval(dmData->ADOcnn(), id, AppState().OperName,
                                                Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
    } catch (const DbError& e) {
        ShowMess(QStringLiteral("操作失败，请检查连接...") + QLatin1Char('\n') + e.message(), MessError);
        return;
    }
    // Reopened from the database: the row shows what is stored, and the button follows it.
    reopenAt(4, id);
    updateChangeApproval();
    if (r != DetailStore::SaveResult::Saved) {
        ShowMess(DetailStore::refusalText(r), MessWarning);
        return;
    }
    ShowMess(approved ? QStringLiteral("撤消记录成功！") : QStringLiteral("批准记录成功！"), MessInfo);
}

// --- grid tabs ---

bool DetailTabs::contractListEmpty(int tab)
{
    // A main list that is empty or positioned past its end counts as no contract, and true tells
    // the caller to stop. A tab with no TabInfo other than 5 shows nothing but still returns true.
    if (!browser_->QryMain().isEmpty() && !browser_->QryMain().eof()) return false;
    if (tab == kPictureTab) {
        ShowMess(QStringLiteral("请先选择要增加合同扫描图片的合同！"), MessInfo);
    } else if (const TabInfo* t = tabInfo(tab)) {
        ShowMess(u(t->emptyAdd), MessInfo);
        browser_->mainGrid()->view()->setFocus();
    }
    return true;
}

bool DetailTabs::refuseUnlinkedContract()
{
    // Detail rows are added under the contract's link key, so one without a positive key is
    // refused.
    if (browser_->currentCltId() > 0) return false;
    ShowMess(QStringLiteral("当前合同还没有合同关联号，不能增加明细记录。请先打开并保存一次该合同！"), MessInfo);
    return true;
}

void DetailTabs::reopenAt(int tab, qint64 id)
{
    // OpenDetail(false) reloads the detail lists first. The picture tab then rebuilds its
    // thumbnails and selects id; a grid moves to the row holding that F_ID.
    browser_->OpenDetail(false);
    if (tab == kPictureTab) {
        reloadPictures(id);
        return;
    }
    Dataset& ds = browser_->QryDetail(tab);
    const int row = ds.find(ds.fieldIndex(QStringLiteral("F_ID")), id);
    // If the record is gone, the grid keeps whatever row the reload left current.
    if (row >= 0) browser_->detailGrid(tab)->setCurrentRow(row);
}

void DetailTabs::Add()
{
    const int tab = browser_->CurDetailTab();
    // Tab 0 means no detail tab is in front.
    if (tab == 0 || contractListEmpty(tab)) return;
    if (tab == kPictureTab) {
        AddPicture();
        return;
    }
    const DetailEditorEntry editor = detailEditor(tab);
    if (!editor) {
        ShowMess(kNotOpen, MessInfo);
        return;
    }
    // Checked after the editor lookup, so a tab without an editor reports that first.
    if (refuseUnlinkedContract()) return;
    // Memo edits are written first because the editor is handed reopenAt, which reloads the lists
    // the boxes read from.
    storeMemos();
    // Add passes 0 and Modify passes 1. The context carries the contract and detail datasets,
    // reopenAt to put the cursor on the saved record, the grid, and a callback that reopens the
    // contract list.
    editor(0, DetailEditorContext{browser_->QryMain(), browser_->QryDetail(tab),
                                  [this, tab](qint64 id) { reopenAt(tab, id); }, frm_, browser_->detailGrid(tab),
                                  [this] { browser_->ReopenContracts(); }});
}

void DetailTabs::Modify()
{
    const int tab = browser_->CurDetailTab();
    if (tab == kPictureTab) {
        ViewPicture();
        return;
    }
    const TabInfo* t = tabInfo(tab);
    if (!t) return;
    Dataset& ds = browser_->QryDetail(tab);
    // Only emptiness is checked; the editor gets the dataset at its current row.
    if (ds.isEmpty()) {
        ShowMess(u(t->emptyModify), MessError);
        return;
    }
    const DetailEditorEntry editor = detailEditor(tab);
    if (!editor) {
        ShowMess(kNotOpen, MessInfo);
        return;
    }
    storeMemos();
    editor(1, DetailEditorContext{browser_->QryMain(), ds, [this, tab](qint64 id) { reopenAt(tab, id); }, frm_,
                                  browser_->detailGrid(tab), [this] { browser_->ReopenContracts(); }});
}

void DetailTabs::Delete()
{
    const int tab = browser_->CurDetailTab();
    if (tab == 0) {
        ShowMess(QStringLiteral("请点击一下相关的表格。"), MessInfo);
        return;
    }
    if (tab == kPictureTab) {
        DeletePicture();
        return;
    }
    const TabInfo* t = tabInfo(tab);
    Dataset& ds = browser_->QryDetail(tab);
    // Nothing happens for a tab without TabInfo or when there is no current row.
    if (!t || ds.isEmpty() || ds.eof()) return;
    const qint64 id = ds.integer(QStringLiteral("F_ID"));
    // The row position is kept so the cursor can return near it after the reload.
    const int row = ds.recNo();
    // Any answer other than 2 goes on to delete.
    if (ShowMess(QStringLiteral("真的要删除当前") + ds.text(u(t->deleteDate)) + u(t->deleteTail), MessQuestion) == 2) return;
    // An edit of the deleted record's memo goes with it.
    for (Memo& m : memos_)
        if (m.tab == tab && m.id == id) m.box->document()->setModified(false);
    // Nothing is reloaded when DeleteById reports false.
    if (!dmData->DeleteById(QLatin1String(t->table), id)) return;
    browser_->OpenDetail(false);
    // The cursor returns to the deleted row's position, clamped to the new last row: a saved
    // position of 4 with four rows left gives qMin(4, 3) = 3.
    if (!browser_->QryDetail(tab).isEmpty()) browser_->detailGrid(tab)->setCurrentRow(qMin(row, browser_->QryDetail(tab).rowCount() - 1));
}

void DetailTabs::Sort()
{
    const int tab = browser_->CurDetailTab();
    // Grid tabs only; the sort ChooseGridSort returns is applied straight to the grid.
    if (!tabInfo(tab)) return;
    DataGrid* g = browser_->detailGrid(tab);
    g->setSortSpec(ChooseGridSort(g));
}

void DetailTabs::Columns()
{
    const int tab = browser_->CurDetailTab();
    if (tabInfo(tab)) ChooseGridColumns(browser_->detailGrid(tab));
}

void DetailTabs::SaveLayout()
{
    const TabInfo* t = tabInfo(browser_->CurDetailTab());
    if (!t) return;
    // Stored under the tab's layout key only on a reply of 1.
    if (ShowMess(QStringLiteral("真的要保存当前网格设置吗？"), MessQuestion) == 1)
        SaveGridLayout(browser_->detailGrid(t->tab), QLatin1String(t->layout));
}

void DetailTabs::Export()
{
    const TabInfo* t = tabInfo(browser_->CurDetailTab());
    if (!t || !t->exportTitle) return;
    // storeMemo also writes the stored text into the grid's dataset, so the export sees what was
    // typed.
    storeMemos();
    ExportGridToExcel(browser_->detailGrid(t->tab), u(t->exportTitle), true);
}

// --- memos ---

void DetailTabs::installMemo(Memo& m)
{
    // A box or grid not found leaves that memo inert: nothing is connected, and storeMemo skips it
    // because its id stays 0.
    if (!m.box || !m.grid) return;
    // Tab inserts a tab character in the memo instead of moving focus.
    m.box->setTabChangesFocus(false);
    // &m refers to an element of memos_, which lives as long as this object. Storing before
    // loading writes the edit of the row being left before the box shows the new row.
    connect(m.grid, &DataGrid::currentRowChanged, this, [this, &m] {
        storeMemo(m);
        loadMemo(m);
    });
    loadMemo(m);
}

void DetailTabs::loadMemo(Memo& m)
{
    Dataset* ds = m.grid->dataset();
    // Without a current row the box is cleared, read-only and has id 0, so storeMemo has nothing
    // to write.
    const bool none = !ds || ds->isEmpty() || ds->eof();
    m.id = none ? 0 : ds->integer(QStringLiteral("F_ID"));
    m.box->setPlainText(none ? QString() : ds->text(QStringLiteral("F_memo1")));
    m.box->setReadOnly(none);
    // Cleared after loading, so only later typing counts as an edit.
    m.box->document()->setModified(false);
}

void DetailTabs::storeMemo(Memo& m)
{
    if (!m.box || m.id <= 0 || !m.box->document()->isModified()) return;
    const QString text = m.box->toPlainText();
    // The flag is cleared before the write, so a refused or failed write is reported once and
    // later triggers do not write the same text again.
    m.box->document()->setModified(false);
    try {
        const DetailStore::SaveResult r = DetailStore::storeMemo(dmData->ADOcnn(), m.table, m.id, text);
        if (r != DetailStore::SaveResult::Saved) {
            ShowMess(DetailStore::refusalText(r), MessWarning);
            return;
        }
    } catch (const DbError& e) {
        ShowMess(QStringLiteral("备注保存失败：") + e.message(), MessError);
        return;
    }
    // The list may already hold the record again (reopened): it shows the stored text.
    if (Dataset* ds = m.grid->dataset()) {
        const int row = ds->find(ds->fieldIndex(QStringLiteral("F_ID")), m.id);
        const int col = ds->fieldIndex(QStringLiteral("F_memo1"));
        if (row >= 0 && col >= 0) {
            ds->setValue(row, col, text);
            m.grid->refreshRow(row);
        }
    }
}

void DetailTabs::storeMemos()
{
    for (Memo& m : memos_) storeMemo(m);
}

void DetailTabs::reopenDetailList()
{
    const int tab = browser_->CurDetailTab();
    if (tab == 0) return;
    if (tab == kPictureTab) {
        // The selected picture's id, or 0 when nothing is selected, which reloads without a
        // selection.
        reopenAt(tab, pictureId(selectedPicture()));
        return;
    }
    // The memo boxes follow the reopened grid (it reports its current row anew).
    reopenAt(tab, RecordSave::currentId(browser_->detailGrid(tab)));
    updateChangeApproval();
}

DetailTabs* DetailTabs::of(QWidget* mainWindow)
{
    if (!mainWindow) return nullptr;
    // Only direct children are searched, matching the parent and object name the constructor sets.
    return mainWindow->findChild<DetailTabs*>(QStringLiteral("DetailTabs"), Qt::FindDirectChildrenOnly);
}

bool DetailTabs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == frm_) {
        // Closing the command window stores pending memo edits; the event itself is never
        // consumed.
        if (event->type() == QEvent::Close) storeMemos();
        return false;
    }
    // Delete on a detail list deletes from that list (903), not the contract.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            // Accepting ShortcutOverride makes Qt deliver plain Delete as a KeyPress to the
            // watched widget instead of firing a window shortcut; that KeyPress then runs 903
            // through the surface. Delete with any modifier passes through.
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            surface_->runCommand(903);
            return true;
        }
    }
    return false;
}

// --- scanned pictures ---

void DetailTabs::LoadImageTab()
{
    // A build still running is cancelled before the items it fills are cleared.
    thumbnails_->cancel();
    view_->clear();
    view_->unsetCursor();
    Dataset& ds = browser_->QryDetail(kPictureTab);
    // An empty list leaves the view empty, with no busy cursor and no build started.
    if (ds.isEmpty()) return;
    // The busy cursor stays until the builder's finished signal unsets it.
    view_->setCursor(Qt::BusyCursor);
    // Every item first shows the same blank tile in the button-face colour, which tileReady
    // replaces.
    QImage blank(PictureImages::kTileSize, PictureImages::kTileSize, QImage::Format_RGB32);
    blank.fill(Colors::buttonFace());
    const QIcon waiting(QPixmap::fromImage(blank));
    const int idCol = ds.fieldIndex(QStringLiteral("F_ID"));
    const int nameCol = ds.fieldIndex(QStringLiteral("F_FileName"));
    const int extCol = ds.fieldIndex(QStringLiteral("F_FileExt"));
    QVector<ThumbnailBuilder::Row> rows;
    rows.reserve(ds.rowCount());
    for (int r = 0; r < ds.rowCount(); ++r) {
        ThumbnailBuilder::Row row{ds.integer(r, idCol), ds.text(r, nameCol), ds.text(r, extCol)};
        auto* item = new QListWidgetItem(waiting, row.name, view_);
        // The F_ID kept on the item is how a selected thumbnail maps back to its record.
        item->setData(Qt::UserRole, row.id);
        item->setToolTip(row.name + row.ext);
        rows << row;
    }
    thumbnails_->start(rows);
}

void DetailTabs::finishImages() { thumbnails_->finish(); }
bool DetailTabs::imagesPending() const { return thumbnails_->busy(); }

bool DetailTabs::selectPicture(qint64 id)
{
    // A linear search by the F_ID stored on each item; the first match becomes current, selected
    // and scrolled into view.
    for (int i = 0; i < view_->count(); ++i) {
        if (pictureId(view_->item(i)) == id) {
            view_->setCurrentItem(view_->item(i));
            view_->item(i)->setSelected(true);
            view_->scrollToItem(view_->item(i));
            return true;
        }
    }
    return false;
}

void DetailTabs::reloadPictures(qint64 selectId)
{
    LoadImageTab();
    view_->setFocus();
    // A selectId of 0 or less reloads without selecting anything.
    if (selectId > 0) selectPicture(selectId);
}

QListWidgetItem* DetailTabs::selectedPicture() const
{
    const QList<QListWidgetItem*> chosen = view_->selectedItems();
    // The view allows single selection, so the first selected item is the only one.
    return chosen.isEmpty() ? nullptr : chosen.first();
}

qint64 DetailTabs::pictureId(const QListWidgetItem* item) const
{
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

int DetailTabs::pictureRow(qint64 id) const
{
    Dataset& ds = browser_->QryDetail(kPictureTab);
    // Negative when the list no longer holds that id; callers then fall back to the item's caption
    // or treat the record as gone.
    return ds.find(ds.fieldIndex(QStringLiteral("F_ID")), id);
}

void DetailTabs::AddPicture()
{
    if (refuseUnlinkedContract()) return;
    const qint64 cltId = browser_->currentCltId();
    const QString path = Desktop::instance().openFileName(frm_, QStringLiteral("打开图片"), QString(), kOpenFilter);
    if (path.isEmpty()) return;
    QByteArray bytes;
    // Only a file that decodes as the kind its name says becomes a row.
    if (!PictureImages::readPictureFile(path, &bytes, nullptr)) {
        ShowMess(PictureImages::unreadableMessage(path), MessError);
        return;
    }
    // The prompt starts from the file's name part; the extension comes from the path and is not
    // edited here.
    const QString name = EditCurList(kPicturePrompt, PictureImages::namePart(path), kPictureCaption, frm_);
    // A blank answer cancels the add.
    if (name.trimmed().isEmpty()) return;
    qint64 id = 0;
    try {
        const DetailStore::SaveResult r =
            DetailStore::insertPicture(dmData->ADOcnn(), cltId, name, PictureImages::extensionPart(path), bytes, &id);
        if (r != DetailStore::SaveResult::Saved) {
            ShowMess(DetailStore::refusalText(r), MessWarning);
            return;
        }
    } catch (const DbError& e) {
        ShowMess(QStringLiteral("图片保存失败：") + e.message(), MessError);
        return;
    }
    // Reloads and selects the new row by the id that insertPicture set.
    reopenAt(kPictureTab, id);
}

void DetailTabs::ViewPicture()
{
    Dataset& ds = browser_->QryDetail(kPictureTab);
    if (ds.isEmpty()) {
        ShowMess(QStringLiteral("此表为空，没有合同图片需要修改！"), MessError);
        return;
    }
    QListWidgetItem* item = selectedPicture();
    if (!item) {
        ShowMess(QStringLiteral("没有图片选择，请选择需要修改的合同图片！"), MessInfo);
        return;
    }
    const qint64 id = pictureId(item);
    const int row = pictureRow(id);
    std::optional<QByteArray> bytes;
    try {
        bytes = DetailStore::readPicture(dmData->ADOcnn(), id);
    } catch (const DbError& e) {
        ShowMess(QStringLiteral("读取图片失败：") + e.message(), MessError);
        return;
    }
    // A row missing from the list or from the table counts as deleted elsewhere: the message, then
    // a reload with nothing selected.
    if (row < 0 || !bytes) {
        ShowMess(DetailStore::refusalText(DetailStore::SaveResult::RecordGone), MessWarning);
        reopenAt(kPictureTab, 0);
        return;
    }
    const QString name = ds.text(row, ds.fieldIndex(QStringLiteral("F_FileName")))
                         + ds.text(row, ds.fieldIndex(QStringLiteral("F_FileExt")));
    // An unreadable row opens empty, so that a good file can be loaded in its place.
    const ImageResult result = ShowImage(name, PictureImages::decode(*bytes), frm_);
    // Only an accepted dialog with a newly loaded, non-null picture writes anything; closing the
    // viewer on the stored image changes nothing.
    if (!result.accepted || !result.loaded || result.picture.isNull()) return;
    const QString file = QFileInfo(result.fileName).fileName();
    try {
        // The stored name and extension are replaced by those of the loaded file, not kept from
        // the old row.
        const DetailStore::SaveResult r = DetailStore::replacePicture(
            dmData->ADOcnn(), id, PictureImages::namePart(file), PictureImages::extensionPart(file), result.loadedBytes);
        if (r != DetailStore::SaveResult::Saved) {
            ShowMess(DetailStore::refusalText(r), MessWarning);
            if (r == DetailStore::SaveResult::RecordGone) reopenAt(kPictureTab, 0);
            return;
        }
    } catch (const DbError& e) {
        ShowMess(QStringLiteral("图片保存失败：") + e.message(), MessError);
        return;
    }
    reopenAt(kPictureTab, id);
}

void DetailTabs::DeletePicture()
{
    Dataset& ds = browser_->QryDetail(kPictureTab);
    if (ds.isEmpty()) {
        ShowMess(QStringLiteral("此表为空，没有图片信息记录需要删除！"), MessError);
        return;
    }
    QListWidgetItem* item = selectedPicture();
    if (!item) {
        ShowMess(QStringLiteral("没有图片选择，请选择需要删除的配件图片！"), MessInfo);
        return;
    }
    const qint64 id = pictureId(item);
    const int row = pictureRow(id);
    // Falls back to the thumbnail's caption when the list no longer has the row.
    const QString name = row >= 0 ? ds.text(row, ds.fieldIndex(QStringLiteral("F_FileName"))) : item->text();
    if (ShowMess(QStringLiteral("真的要删除当前图片 “") + name + QStringLiteral("”吗？"), MessQuestion) == 2) return;
    if (!dmData->DeleteById(QStringLiteral("t_TPrec"), id)) return;
    // The deleted picture cannot be reselected, so the reload passes 0.
    reopenAt(kPictureTab, 0);
}

void DetailTabs::Rename()
{
    // Does nothing off the picture tab.
    if (browser_->CurDetailTab() != kPictureTab) return;
    Dataset& ds = browser_->QryDetail(kPictureTab);
    if (ds.isEmpty()) {
        ShowMess(QStringLiteral("此表为空，没有合同图片名称需要修改！"), MessError);
        return;
    }
    QListWidgetItem* item = selectedPicture();
    if (!item) {
        ShowMess(QStringLiteral("没有图片选择，请选择需要更名的合同图片！"), MessInfo);
        return;
    }
    const qint64 id = pictureId(item);
    const int row = pictureRow(id);
    const int nameCol = ds.fieldIndex(QStringLiteral("F_FileName"));
    const QString old = row >= 0 ? ds.text(row, nameCol) : item->text();
    const QString name = EditCurList(kPicturePrompt, old, kPictureCaption, frm_);
    // A blank or unchanged name writes nothing.
    if (name.trimmed().isEmpty() || name == old) return;
    try {
        const DetailStore::SaveResult r = DetailStore::renamePicture(dmData->ADOcnn(), id, name);
        if (r != DetailStore::SaveResult::Saved) {
            ShowMess(DetailStore::refusalText(r), MessWarning);
            if (r == DetailStore::SaveResult::RecordGone) reopenAt(kPictureTab, 0);
            return;
        }
    } catch (const DbError& e) {
        ShowMess(QStringLiteral("图片更名失败：") + e.message(), MessError);
        return;
    }
    // Stored first, so the caption never shows a name the row does not have.
    item->setText(name);
    // The cached list cell is updated too, so a later rename or delete reads the new name without
    // a reload.
    if (row >= 0) ds.setValue(row, nameCol, name);
}
