/*
 * Shows the contract register: a contract-type tree, a project list, a search bar, the main
 * contract grid bound to qryMain_, and detail grids bound to qryDetail_, all filled by the current
 * contract's F_cltID. Filter controls feed currentFilter(), BuildContractQuery() turns that into a
 * statement, and openMain() runs it. openMain() then keeps the same contract current, reopens the
 * detail list in front, updates the count and emits contractScrolled. Only the detail page in
 * front (curDetailTab_, page + 1) is requeried. Bursts of search keystrokes are merged into one
 * refresh by a zero-interval single-shot timer. firstShow() must run once after construction to
 * load the tree, the lists, the layouts and the captions.
 */
#include "contracts/ContractBrowser.h"
#include "data/SqlParts.h"
#include "widgets/Icons.h"

#include "ui_ContractBrowser.h"

#include "data/AppState.h"
#include "data/DataDm.h"
#include "widgets/DataGrid.h"
#include "widgets/RowLegend.h"
#include "widgets/GridLayout.h"
#include "data/PubUnit.h"
#include "details/AttachmentStore.h"
#include "details/ChangeStore.h"
#include "details/DetailStore.h"

#include <QScopedValueRollback>
#include <QKeyEvent>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

namespace {
// Builds one grid column; the width is 80 unless given.
GridColumn col(const char* field, const char* title, int width = 80) { return makeGridColumn(field, title, width); }

QVector<GridColumn> mainColumns()
{
    // The F_totalPrice column gets its money format later, in setupGrids, which finds it by field
    // name.
    QVector<GridColumn> cols = {
        col("F_code", "合同编号", 91),      col("F_name", "合同名称", 130),     col("F_type", "合同类型", 110),
        col("F_empname", "业务员", 68),     col("F_date", "签订日期", 91),      col("F_totalPrice", "合同金额", 69),
        col("F_priceunit", "币种", 80),     col("F_dept", "部门", 80),          col("F_beginDate", "合同开始日期"),
        col("F_endDate", "合同截止日期"),   col("F_status", "合同状态", 79),    col("F_memo1", "合同主要内容", 132),
        col("F_memo2", "合同异常描述", 119), col("F_client1", "甲方单位", 80),   col("F_FZR1", "负责人", 80),
        col("F_client2", "乙方单位", 80),   col("F_FZR2", "负责人", 80),        col("F_GDflag", "归档", 32),
    };
    // Eleven spare fields get empty titles here; firstShow applies TdmData::ApplyCustomCaptions to
    // this grid afterwards.
    for (const char* f : {"F_ZF1", "F_ZF2", "F_ZF3", "F_ZF4", "F_ZF5", "F_SZ1", "F_SZ2", "F_SZ3", "F_RQ1", "F_RQ2", "F_RQ3"})
        cols << col(f, "");
    return cols;
}

// Columns for detail list n; n must match detailGrid(n) and qryDetail_[n - 1]. List 5 has no grid,
// so it falls to the empty default.
QVector<GridColumn> detailColumns(int n)
{
    switch (n) {
    case 1:
        return {col("F_date", "发生日期", 87), col("F_OldCode", "票据号码", 118), col("F_YSprice", "应收金额", 75),
                col("F_YSdate", "应收日期", 89), col("F_SKprice", "收款金额", 92), col("F_SKdate", "收款日期", 84),
                col("F_KPprice", "开票金额", 86)};
    case 2:
        return {col("F_ZXdate", "执行时间"), col("F_ZXmem", "执行情况"), col("F_GZL", "执行工作量"), col("F_JD", "执行进度"),
                col("F_empName", "业务员"), col("F_editDate", "编辑日期"), col("F_Memo1", "备注")};
    case 3:
        return {col("F_awokeDate", "提醒日期"), col("F_awokeTime", "提醒时间"), col("F_caption", "事务主题"),
                col("F_memo1", "详细描述"), col("F_editDate", "编辑日期"), col("F_operName", "录入人员")};
    case 4:
        return {col("F_HTcode", "合同编号"), col("F_HTname", "合同名称"), col("F_BGitem", "变更项目"),
                col("F_BGreason", "变更理由"), col("F_BGbegin", "变 更 前"), col("F_BGend", "变 更 后"),
                col("F_STemp", "申请人"), col("F_STdate", "申请日期"), col("F_PZemp", "批准人"),
                col("F_PZdate", "批准日期"), col("F_operName", "操作员"), col("F_editDate", "制单日期"),
                col("F_memo1", "备注")};
    case 6:
        return {col("F_fileName", "文件名", 80), col("F_filePos", "所在位置", 122), col("F_fileExt", "文件类型", 80),
                col("F_memo1", "主要内容", 163)};
    default: return {};
    }
}

// Indexed by detail number minus one; OpenDetail uses these names for the plain per-contract
// selects.
const char* const kDetailTables[] = {"t_SKrec", "t_ZXrec", "t_TXrec", "t_BGrec", "t_TPrec", "t_FJrec"};
// Indexed by detail number minus one and passed to LoadGridLayout in firstShow; entry 4 is empty
// because list 5 has no grid and is never looped.
const char* const kDetailLayouts[] = {"detail2", "detail3", "detail4", "detail5", "", "detail6"};
}

ContractBrowser::ContractBrowser(QWidget* parent) : QWidget(parent), ui(new Ui::ContractBrowser)
{
    ui->setupUi(this);
    ui->splitterMain->setStretchFactor(0, 0);
    ui->splitterMain->setStretchFactor(1, 1);
    ui->splitterMain->setSizes({200, 900});
    ui->splitterRight->setSizes({420, 220});
    // Index -1 means no search field is chosen at start, so currentFilter reports searchField -1.
    ui->ComboBox1->setCurrentIndex(-1);
    ui->vleList->setColumnCount(2);
    ui->vleList->setColumnWidth(0, 36);
    ui->BitBtn1->setShortcut(Qt::Key_F3);
    // With a zero interval, the single-shot timer fires only after the event loop has delivered
    // the events already queued, such as keystrokes typed during a refresh.
    searchSettle_ = new QTimer(this);
    searchSettle_->setSingleShot(true);
    searchSettle_->setInterval(0);
    connect(searchSettle_, &QTimer::timeout, this, [this] { onSearchSettled(); });
    setupGrids();
    connectHandlers();
}

ContractBrowser::~ContractBrowser() { delete ui; }

DataGrid* ContractBrowser::mainGrid() const { return ui->DBGridEh1; }

// Maps detail number to grid; 5 returns nullptr, so callers check the pointer before use.
DataGrid* ContractBrowser::detailGrid(int n) const
{
    switch (n) {
    case 1: return ui->DBGridEh2;
    case 2: return ui->DBGridEh3;
    case 3: return ui->DBGridEh4;
    case 4: return ui->DBGridEh5;
    case 6: return ui->DBGridEh6;
    default: return nullptr;
    }
}

void ContractBrowser::setupGrids()
{
    DataGrid* g = ui->DBGridEh1;
    QVector<GridColumn> cols = mainColumns();
    for (GridColumn& c : cols)
        if (c.fieldName == QLatin1String("F_totalPrice")) c.displayFormat = AppState().MoneyFormat;
    g->setColumns(cols);
    g->setMultiSelect(true);
    g->setFooterVisible(1);
    g->setEmptyDateFields({QStringLiteral("F_beginDate"), QStringLiteral("F_endDate"), QStringLiteral("F_editDate"),
                           QStringLiteral("F_RQ1"), QStringLiteral("F_RQ2"), QStringLiteral("F_RQ3")});
    // F_SHemp and F_GDflag are looked up for each row, because an advanced query can reopen
    // qryMain_ with other columns; a missing field gives -1 and its test is skipped. A non-blank
    // F_SHemp (approved) wins over the archive flag. For example, F_SHemp "x" with F_GDflag 1
    // paints blue; an empty F_SHemp with F_GDflag 1 paints red. Returning false leaves the row's
    // normal colors.
    g->setRowColor([this](int row, QColor& text, QColor& background) {
        const int sh = qryMain_.fieldIndex(QStringLiteral("F_SHemp"));
        const int gd = qryMain_.fieldIndex(QStringLiteral("F_GDflag"));
        if (sh >= 0 && !qryMain_.text(row, sh).trimmed().isEmpty()) {
            text = Qt::blue;
            background = Colors::tooltipBackground();
            return true;
        }
        if (gd >= 0 && qryMain_.integer(row, gd) != 0) {
            text = Qt::red;
            background = Colors::buttonFace();
            return true;
        }
        return false;
    });
    g->setDataset(&qryMain_);
    // The legend repeats the two color pairs used by the row colorer above, so the two must be
    // changed together.
    ui->countLayout->addWidget(new RowLegend({{QColor(Qt::blue), Colors::tooltipBackground(), QStringLiteral("已审批")},
                                              {QColor(Qt::red), Colors::buttonFace(), QStringLiteral("已归档")}},
                                             this));

    // Detail 5 is skipped because it has no grid; its dataset is still opened by OpenDetail.
    for (int n : {1, 2, 3, 4, 6}) {
        DataGrid* d = detailGrid(n);
        QVector<GridColumn> dc = detailColumns(n);
        for (GridColumn& c : dc)
            if (c.fieldName.endsWith(QLatin1String("price"), Qt::CaseInsensitive)) c.displayFormat = AppState().MoneyFormat;
        d->setColumns(dc);
        d->setDataset(&qryDetail_[n - 1]);
    }
    ChangeItems::showAmountsInList(detailGrid(4));
    ui->DBGridEh2->setEmptyDateFields({QStringLiteral("F_YSdate"), QStringLiteral("F_SKdate")});
    ui->DBGridEh4->setEmptyDateFields({QStringLiteral("F_awokeDate")});
}

void ContractBrowser::connectHandlers()
{
    connect(ui->DBGridEh1, &DataGrid::currentRowChanged, this, [this] { onMainRowChanged(); });
    connect(ui->tvTree, &QTreeWidget::itemDoubleClicked, this, [this] { onTreeDoubleClicked(); });
    connect(ui->tvTree, &QTreeWidget::currentItemChanged, this, [this] { paintTreePictures(); });
    connect(ui->vleList, &QTableWidget::cellClicked, this, [this] { onProjectRowClicked(); });
    // A list-type change and the refresh button both rebuild the project list, and that rebuild
    // itself refreshes the contracts.
    connect(ui->cbbListType, &QComboBox::currentIndexChanged, this, [this] { onListTypeChanged(); });
    connect(ui->btnRefreshList, &QPushButton::clicked, this, [this] { onListTypeChanged(); });
    connect(ui->ComboBox1, &QComboBox::currentIndexChanged, this, [this] { onSearchFieldChanged(); });
    connect(ui->Edit1, &QLineEdit::textChanged, this, [this] { onSearchTextChanged(); });
    // Single-character full-text searches are skipped while typing, so Enter is the way to run
    // them; other fields already refresh on each text change.
    connect(ui->Edit1, &QLineEdit::returnPressed, this, [this] {
        if (ui->ComboBox1->currentIndex() == kFullTextSearchField) RefreshContracts();
    });
    ui->SpeedButton1->setIcon(Icons::get("view-fullscreen"));
    connect(ui->SpeedButton1, &QToolButton::clicked, this, &ContractBrowser::navigationToggleRequested);
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { RefreshContracts(); });
    connect(ui->CheckBox1, &QCheckBox::clicked, this, [this] { RefreshContracts(); });
    for (QRadioButton* rb : {ui->rbAll, ui->rbReceive, ui->rbPay})
        connect(rb, &QRadioButton::clicked, this, [this] { RefreshContracts(); });
    // clicked passes the checked state, so down is true after the toggle has been pressed in.
    connect(ui->SpeedButton2, &QToolButton::clicked, this, [this](bool down) { onAdvancedToggled(down); });
    // Each entry's UserRole holds its page index; item is null while the list is cleared.
    connect(ui->ListView1, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item) SelectDetailTab(item->data(Qt::UserRole).toInt());
    });
}

// The tree is loaded first so that currentFilter sees its selected root. Signals are blocked while
// the index is set, so onListTypeChanged runs exactly once, explicitly, even when the index was
// already 0. At this point curDetailTab_ is 0, so the contract refresh opens no detail list.
void ContractBrowser::firstShow()
{
    LoadTree();
    ui->cbbListType->blockSignals(true);
    ui->cbbListType->setCurrentIndex(0);
    ui->cbbListType->blockSignals(false);
    onListTypeChanged();  // fills the project list, which refreshes the contracts
    RebuildDetailKinds();
    LoadGridLayout(ui->DBGridEh1, QStringLiteral("clientmain"));
    for (int n : {1, 2, 3, 4, 6}) LoadGridLayout(detailGrid(n), QString::fromLatin1(kDetailLayouts[n - 1]));
    TdmData::ApplyCustomCaptions(*ui->DBGridEh1);
    ui->DBGridEh1->columnsChanged();
    // Selecting row 0 emits currentItemChanged, which reaches SelectDetailTab through the
    // ListView1 handler. With no permitted entries, page 0 is brought forward directly.
    if (ui->ListView1->count() > 0) ui->ListView1->setCurrentRow(0);
    else SelectDetailTab(0);
}

void ContractBrowser::LoadTree()
{
    dmData->LoadCodeTree(ui->tvTree, QStringLiteral("合同类型"), QStringLiteral("type"));
    if (QTreeWidgetItem* root = ui->tvTree->topLevelItem(0)) {
        root->setExpanded(true);
        ui->tvTree->setCurrentItem(root);
    }
    // The explicit repaint also covers a reload in which the current item did not change, so
    // currentItemChanged never fired.
    paintTreePictures();
}

// Repaints the whole tree on each change of the current item. Level 0 gets the drive icon. Level-1
// nodes with children get the folder icons (open when current). Every other node gets the document
// icons, for example a childless level-1 node.
void ContractBrowser::paintTreePictures()
{
    const QIcon rootIcon = Icons::get("drive-harddisk");
    const QIcon folder = Icons::get("folder");
    const QIcon folderOpen = Icons::get("folder-open");
    const QIcon leaf = Icons::get("text-x-generic");
    const QIcon chosen = Icons::get("document-open");
    QTreeWidgetItem* current = ui->tvTree->currentItem();
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int level) {
        QIcon icon;
        if (level == 0) icon = rootIcon;
        else if (level == 1 && item->childCount() > 0) icon = item == current ? folderOpen : folder;
        else icon = item == current ? chosen : leaf;
        item->setIcon(0, icon);
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), level + 1);
    };
    for (int i = 0; i < ui->tvTree->topLevelItemCount(); ++i) walk(ui->tvTree->topLevelItem(i), 0);
}

// Administrators get scope 0. A category path is set only for a node with a parent, so a selected
// root filters nothing. Direction is 1 for receive, 2 for pay and 0 for all. Row 0 of the project
// list is "全部", so only rows above 0 give a project value. The engine is set only while connected.
ContractFilter ContractBrowser::currentFilter() const
{
    ContractFilter f;
    f.scope = AppState().isAdmin() ? 0 : AppState().ScopeFlag;
    f.operName = AppState().OperName;
    f.deptList = AppState().DeptList;
    f.searchField = ui->ComboBox1->currentIndex();
    f.searchText = ui->Edit1->text().trimmed();
    if (dmData && dmData->isConnected()) f.engine = dmData->ADOcnn().engine();
    if (QTreeWidgetItem* node = ui->tvTree->currentItem(); node && node->parent())
        f.categoryPath = TreeNodeData::of(node).likeCode;
    f.direction = ui->rbReceive->isChecked() ? 1 : ui->rbPay->isChecked() ? 2 : 0;
    f.includeArchived = ui->CheckBox1->isChecked();
    f.projectType = ui->cbbListType->currentIndex();
    const int row = ui->vleList->currentRow();
    if (row > 0 && ui->vleList->item(row, 1)) f.projectValue = ui->vleList->item(row, 1)->text();
    return f;
}

// setChecked does not emit clicked, so onAdvancedToggled is not re-entered here.
void ContractBrowser::releaseAdvanced()
{
    if (!ui->SpeedButton2->isChecked()) return;
    ui->SpeedButton2->setChecked(false);
    ui->SpeedButton2->setStyleSheet(QString());
}

bool ContractBrowser::queryMode() const { return ui->SpeedButton2->isChecked(); }

// Scans the whole list linearly by F_ID. A list without F_ID or an id of 0 or less gives false.
bool ContractBrowser::locateContract(qint64 id)
{
    const int col = qryMain_.fieldIndex(QStringLiteral("F_ID"));
    if (col < 0 || id <= 0) return false;
    for (int row = 0; row < qryMain_.rowCount(); ++row) {
        if (qryMain_.integer(row, col) != id) continue;
        mainGrid()->setCurrentRow(row);
        return true;
    }
    return false;
}

// Any refresh from the simple filters first leaves advanced-query mode.
void ContractBrowser::RefreshContracts()
{
    releaseAdvanced();
    openMain(BuildContractQuery(currentFilter()));
}

// An empty stored statement means the list was never opened, so the statement is built from the
// filters instead.
void ContractBrowser::ReopenContracts()
{
    if (qryMain_.sql().isEmpty()) RefreshContracts();
    else openMain({qryMain_.sql(), qryMain_.params()});
}

void ContractBrowser::openMain(const SqlWithParams& q)
{
    // This list answers every text typed so far (or replaces the filters).
    searchPending_ = false;
    // Read before reopening, because the reopen moves the dataset's current row.
    const int keepCltId = currentCltId();
    // A failed open leaves an empty dataset, so the grid shows no rows.
    if (!dmData->OpenQuery(q.sql, qryMain_, q.params)) qryMain_ = Dataset();
    {
        // The grid's reset and the kept row each move the current row; the
        // detail list follows only where it ends.
        const QScopedValueRollback<bool> opening(openingMain_, true);
        ui->DBGridEh1->refresh();
        if (keepCltId > 0) {
            // If the kept contract is no longer in the list, the current row stays where refresh()
            // placed it.
            const int row = qryMain_.find(qryMain_.fieldIndex(QStringLiteral("F_cltID")), keepCltId);
            if (row >= 0) ui->DBGridEh1->setCurrentRow(row);
        }
    }
    // Runs after openingMain_ is restored, so the details follow the final row once.
    OpenDetail(false);
    updateCount();
    emit contractScrolled();
    // An active timer tells onSearchTextChanged that a refresh has just run in this turn of the
    // event loop.
    searchSettle_->start();
}

void ContractBrowser::showQueryResult(const SqlWithParams& query)
{
    // An empty statement means the dialog gave no query; the toggle goes back up and the list is
    // left as it is.
    if (query.sql.trimmed().isEmpty()) {
        ui->SpeedButton2->setChecked(false);
        ui->SpeedButton2->setStyleSheet(QString());
        return;
    }
    ui->SpeedButton2->setChecked(true);
    ui->SpeedButton2->setStyleSheet(QStringLiteral("color: red;"));
    openMain(query);
}

void ContractBrowser::onAdvancedToggled(bool down)
{
    // The owner answers this signal with showQueryResult; releasing the toggle returns to the
    // simple filters.
    if (down) {
        emit advancedQueryRequested();
    } else {
        ui->SpeedButton2->setStyleSheet(QString());
        RefreshContracts();
    }
}

void ContractBrowser::updateCount() { ui->lblHTnum->setText(countText()); }

QString ContractBrowser::countText() const
{
    // For example, 12 rows give "合同总数： 12 个".
    return QStringLiteral("合同总数： %1 个").arg(qryMain_.rowCount());
}

int ContractBrowser::currentCltId() const
{
    // With no current row this gives 0, and the detail queries then run with F_cltID 0.
    if (qryMain_.eof()) return 0;
    return static_cast<int>(qryMain_.integer(QStringLiteral("F_cltID")));
}

void ContractBrowser::onMainRowChanged()
{
    // While openMain is moving the row, it opens the details itself afterwards.
    if (openingMain_) return;
    OpenDetail(false);
    emit contractScrolled();
}

// With all false, only the list whose number equals curDetailTab_ is opened. For example, page 2
// in front gives curDetailTab_ 3, so only t_TXrec is queried. curDetailTab_ 0 opens none.
void ContractBrowser::OpenDetail(bool all)
{
    const int cltId = currentCltId();
    // Lists not in front are brought up to date when their page is shown.
    for (int n = 1; n <= 6; ++n) {
        if (!all && n != curDetailTab_) continue;
        Dataset& ds = qryDetail_[n - 1];
        // The picture and attachment lists leave the content out: it is read by F_ID when needed.
        const QString sql = n == 5   ? DetailStore::pictureListSql()
                            : n == 6 ? AttachmentStore::listSql()
                                     : QStringLiteral("select * from %1 where F_cltID = ?").arg(QLatin1String(kDetailTables[n - 1]));
        dmData->OpenQuery(sql, ds, {cltId});
        // List 5 has no grid, so only its dataset is refreshed.
        if (DataGrid* g = detailGrid(n)) g->refresh();
    }
}

// The rows are queried first, but the contract refresh runs while the list holds only the selected
// "全部" row. currentFilter therefore sees row 0 and applies no project value. The header title
// comes from type clamped to 1..3: status, staff, department. Column 0 numbers the rows from 1,
// and column 1 takes the first column of the query.
void ContractBrowser::FillProjectList(const QString& sql, int type, const QVariantList& params)
{
    Dataset rows;
    dmData->OpenQuery(sql, rows, params);
    ui->vleList->setRowCount(0);
    ui->vleList->setRowCount(1);
    ui->vleList->setItem(0, 0, new QTableWidgetItem(QStringLiteral("0")));
    ui->vleList->setItem(0, 1, new QTableWidgetItem(QStringLiteral("全部")));
    suspendProjectClick_ = true;
    ui->vleList->setCurrentCell(0, 1);
    RefreshContracts();
    suspendProjectClick_ = false;
    static const char* titles[] = {"合同状态", "业 务 员", "部    门"};
    ui->vleList->setHorizontalHeaderLabels({QString(), QString::fromUtf8(titles[qBound(1, type, 3) - 1])});
    ui->vleList->setRowCount(rows.rowCount() + 1);
    for (int r = 0; r < rows.rowCount(); ++r) {
        ui->vleList->setItem(r + 1, 0, new QTableWidgetItem(QString::number(r + 1)));
        ui->vleList->setItem(r + 1, 1, new QTableWidgetItem(rows.text(r, 0)));
    }
}

void ContractBrowser::onProjectRowClicked()
{
    if (!suspendProjectClick_) RefreshContracts();
}

// Index 1 lists staff, index 2 lists departments, and any other index lists statuses.
void ContractBrowser::onListTypeChanged()
{
    switch (ui->cbbListType->currentIndex()) {
    case 1:
        FillProjectList(QStringLiteral("select F_name from t_code where (F_name <> '') and F_type = 'empName' order by F_ID"), 2);
        break;
    case 2:
        // A non-administrator with ScopeFlag 2 sees only the departments of DeptList, passed as
        // bound parameters.
        if (!AppState().isAdmin() && AppState().ScopeFlag == 2) {
            QVariantList params;
            const QString in = DeptInClause(QStringLiteral("F_name"), AppState().DeptList, params);
            FillProjectList(QStringLiteral("select F_name from t_code where (F_name <> '') and F_type = 'dept' and %1 order by F_ID").arg(in),
                            3, params);
        } else {
            FillProjectList(QStringLiteral("select F_name from t_code where (F_name <> '') and F_type = 'dept' order by F_ID"), 3);
        }
        break;
    default:
        FillProjectList(QStringLiteral("select F_name from t_code where (F_name <> '') and F_type = 'status' order by F_ID"), 1);
        break;
    }
}

// The flag stops the clear() below from refreshing through textChanged, so the list refreshes only
// once.
void ContractBrowser::onSearchFieldChanged()
{
    // Another field starts an empty search, which refreshes the list.
    suspendSearch_ = true;
    ui->Edit1->clear();
    suspendSearch_ = false;
    RefreshContracts();
}

// Suppose "ab" is typed quickly. The first key refreshes and starts searchSettle_. The second key
// arrives while the timer is active and only sets searchPending_. The timer then refreshes once
// with "ab", and openMain clears the flag.
void ContractBrowser::onSearchTextChanged()
{
    if (suspendSearch_) return;
    // One character of the full text is in a great part of all texts: it is
    // looked for on Enter or F3, not while the phrase is being typed.
    if (ui->ComboBox1->currentIndex() == kFullTextSearchField && ui->Edit1->text().trimmed().size() == 1) return;
    // A refresh ran in this turn of the event loop: more keys may be queued
    // behind this one. Wait for them and refresh once with the latest text.
    if (searchSettle_->isActive()) {
        searchPending_ = true;
        return;
    }
    RefreshContracts();
}

void ContractBrowser::onSearchSettled()
{
    // Nothing is pending when no key arrived during the refresh, so no second refresh runs.
    if (searchPending_) RefreshContracts();
}

void ContractBrowser::onTreeDoubleClicked() { RefreshContracts(); }

// Entries with a permission code are shown only to administrators or to holders of that code;
// "合同提醒" and "合同扫描" are always listed. Signals are blocked during the rebuild so that selecting a
// row does not open the page twice. SelectDetailTab then runs once, explicitly. While
// curDetailTab_ is 0 (before firstShow selects a page) nothing is selected.
void ContractBrowser::RebuildDetailKinds()
{
    struct Kind { const char* caption; int page; const char* code; };
    static const Kind kinds[] = {{"收付款项", 0, "209"}, {"执行情况", 1, "210"}, {"合同提醒", 2, nullptr},
                                 {"合同变更", 3, "211"}, {"合同扫描", 4, nullptr}, {"合同附件", 5, "212"}};
    const bool admin = AppState().isAdmin();
    ui->ListView1->blockSignals(true);
    ui->ListView1->clear();
    for (const Kind& k : kinds) {
        if (k.code && !admin && !dmData->HasPermission(QString::fromLatin1(k.code))) continue;
        auto* item = new QListWidgetItem(QString::fromUtf8(k.caption), ui->ListView1);
        item->setData(Qt::UserRole, k.page);
    }
    // After a re-login the page in front stays while the new operator may see
    // it, else the first entry comes forward; CurDetailTab follows either way,
    // so the detail commands never act on a page the operator may not see.
    int row = 0;
    for (int i = 0; i < ui->ListView1->count(); ++i)
        if (ui->ListView1->item(i)->data(Qt::UserRole).toInt() == curDetailTab_ - 1) row = i;
    // With an empty list, row 0 is not below the count, so nothing is selected.
    if (curDetailTab_ > 0 && row < ui->ListView1->count()) ui->ListView1->setCurrentRow(row);
    ui->ListView1->blockSignals(false);
    if (curDetailTab_ > 0 && row < ui->ListView1->count())
        SelectDetailTab(ui->ListView1->item(row)->data(Qt::UserRole).toInt());
}

// A page of -1 matches the first entry. When that entry is already current, setCurrentItem would
// emit nothing, so SelectDetailTab is called directly to reopen its list.
bool ContractBrowser::showDetailKind(int page)
{
    for (int i = 0; i < ui->ListView1->count(); ++i) {
        QListWidgetItem* item = ui->ListView1->item(i);
        if (page >= 0 && item->data(Qt::UserRole).toInt() != page) continue;
        if (ui->ListView1->currentItem() == item) SelectDetailTab(item->data(Qt::UserRole).toInt());
        else ui->ListView1->setCurrentItem(item);
        return true;
    }
    return false;
}

QComboBox* ContractBrowser::searchFieldBox() const { return ui->ComboBox1; }
QLineEdit* ContractBrowser::searchTextBox() const { return ui->Edit1; }
void ContractBrowser::addDetailSidePanel(QWidget* panel) { ui->detailLayout->addWidget(panel); }

// page indexes the pcDetail stack. curDetailTab_ becomes page + 1, matching the detail numbering
// 1..6, and it is set before OpenDetail so that the new page's list is the one opened.
void ContractBrowser::SelectDetailTab(int page)
{
    ui->pcDetail->setCurrentIndex(page);
    curDetailTab_ = page + 1;
    OpenDetail(false);
    emit detailTabSelected(page);
}
