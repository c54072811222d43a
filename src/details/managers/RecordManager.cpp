/*
 * Runs one detail-record manager window from a ManagerDescription. The constructor builds the
 * controls. FormShow then sets the default dates, loads the stored layout and fills the grouping
 * list, and that fill runs the first RefreshRecordList. Every filter change ends in
 * RefreshRecordList, which turns the controls into a ManagerFilter, builds the statement with
 * ManagerListQuery, keeps it in lastQuery_ and runs it through reopenList. Editors and deletes
 * call only reopenList, so they rerun the statement last built. QryMain is the grid's dataset,
 * refilled in place by each reopen, and a zero-interval timer folds keystrokes queued behind a
 * refresh into one later refresh.
 */
#include "details/managers/RecordManager.h"

#include "ui_RecordManager.h"

#include "data/AppState.h"
#include "data/DataDm.h"
#include "reports/ReportServices.h"
#include "details/ChangeStore.h"
#include "details/GroupList.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "widgets/DataGrid.h"
#include "widgets/GridLayout.h"
#include "widgets/Icons.h"
#include "widgets/WindowKeys.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTimer>

RecordManager::RecordManager(const ManagerDescription& description, QWidget* parent)
    : QDialog(parent), d_(description), ui(new Ui::RecordManager)
{
    ui->setupUi(this);
    // moves_ ties the four move buttons to the grid; the tbFirst to tbLast slots and
    // setMoveButtons all go through it.
    moves_.attach(ui->DBGridEh1, ui->tbFirst, ui->tbPrior, ui->tbNext, ui->tbLast);
    setObjectName(d_.className);
    setWindowTitle(d_.caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // Four status panels: index 2 takes the spare width (stretch 1) and shows the record count,
    // and index 3 shows the maker banner set in FormShow.
    for (int i = 0; i < 4; ++i) {
        panels_[i] = new QLabel(ui->StatusBar1);
        // Named apart from the window's frame "Panel1".
        panels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        panels_[i]->setMinimumWidth(120);
        ui->StatusBar1->addWidget(panels_[i], i == 2 ? 1 : 0);
    }
    ui->Splitter1->setStretchFactor(0, 0);
    ui->Splitter1->setStretchFactor(1, 1);
    // The grouping list keeps its width when the window grows; only the grid side stretches.
    ui->Splitter1->setSizes({140, 1000});
    ui->vleList->setColumnCount(2);
    // Column 0 of the grouping list holds row numbers, such as the numbers FillGroupList gives the
    // change items; column 1 holds the names.
    ui->vleList->setColumnWidth(0, 36);

    {
        const QSignalBlocker quiet(ui->ComboBox1);
        for (const auto& s : d_.searchFields) ui->ComboBox1->addItem(s.title);
        ui->ComboBox1->setCurrentIndex(-1);  // no search field until one is chosen
    }
    {
        // Index 0 selects the first grouping caption, which FormShow's FillGroupList then reads.
        const QSignalBlocker quiet(ui->cbbListType);
        ui->cbbListType->addItems(d_.groupCaptions());
        ui->cbbListType->setCurrentIndex(0);
    }
    setupToolbar();
    setupGrid();

    // A refresh runs at once; keys queued behind it are taken together, once.
    searchSettle_ = new QTimer(this);
    // A zero interval fires once the events already queued have been handled. RefreshRecordList
    // starts it after each refresh, and while it is active Edit1Change only sets searchPending_.
    // With three keys queued, the first refreshes and starts the timer, the next two set the flag,
    // and the timeout refreshes once more with the full text. That refresh restarts the timer, and
    // its next timeout finds the flag clear and does nothing.
    searchSettle_->setSingleShot(true);
    searchSettle_->setInterval(0);
    connect(searchSettle_, &QTimer::timeout, this, [this] {
        if (searchPending_) RefreshRecordList();
    });

    connect(ui->ComboBox1, &QComboBox::currentIndexChanged, this, &RecordManager::ComboBox1Change);
    connect(ui->Edit1, &QLineEdit::textChanged, this, &RecordManager::Edit1Change);
    // A change of either date edit refreshes at once, without the folding used for the search
    // text.
    connect(ui->dtpFromDate, &DateEdit::changed, this, &RecordManager::RefreshRecordList);
    connect(ui->dtpToDate, &DateEdit::changed, this, &RecordManager::RefreshRecordList);
    connect(ui->SpeedButton1, &QPushButton::clicked, this, &RecordManager::RefreshRecordList);
    // Changing the grouping type or pressing btnRefreshList rebuilds the grouping list, which in
    // turn refreshes the records.
    connect(ui->cbbListType, &QComboBox::currentIndexChanged, this, &RecordManager::FillGroupList);
    connect(ui->btnRefreshList, &QPushButton::clicked, this, &RecordManager::FillGroupList);
    // A click on any cell reruns the statement with the row now selected as the grouping value.
    connect(ui->vleList, &QTableWidget::cellClicked, this, &RecordManager::vleListClick);
    connect(ui->SpeedButton2, &QToolButton::toggled, this, &RecordManager::SpeedButton2Click);

    keys_ = new WindowKeys(this);
    keys_->bind(QKeyCombination(Qt::ControlModifier, Qt::Key_A), ui->tbNew);
    keys_->bind(QKeyCombination(Qt::ControlModifier, Qt::Key_E), ui->tbEdit);
    keys_->bind(QKeyCombination(Qt::Key_Delete), ui->tbDel);
    keys_->bind(QKeyCombination(Qt::Key_Home), ui->tbFirst);
    keys_->bind(QKeyCombination(Qt::Key_PageUp), ui->tbPrior);
    keys_->bind(QKeyCombination(Qt::Key_PageDown), ui->tbNext);
    keys_->bind(QKeyCombination(Qt::Key_End), ui->tbLast);
    keys_->bind(QKeyCombination(Qt::Key_Escape), ui->tbExit);
    keys_->enterMovesFocus();

    // FormShow runs inside the constructor, so the list is already filled before the caller shows
    // the window.
    FormShow();
}

RecordManager::~RecordManager() { delete ui; }

DataGrid* RecordManager::grid() const { return ui->DBGridEh1; }

QString RecordManager::statusText(int panel) const
{
    // A panel index outside 0 to 3 gives an empty string instead of reading past panels_.
    return panel >= 0 && panel < 4 ? panels_[panel]->text() : QString();
}

void RecordManager::setupToolbar()
{
    // Each row pairs a button with its theme icon and slot. tbExit has no slot here; it is
    // connected to reject below, which ends the modal window.
    const struct { QToolButton* button; const char* icon; void (RecordManager::*slot)(); } tools[] = {
        {ui->tbNew, "document-new", &RecordManager::tbNewClick},
        {ui->tbEdit, "document-properties", &RecordManager::tbEditClick},
        {ui->tbDel, "edit-delete", &RecordManager::tbDelClick},
        {ui->tbFirst, "go-first", &RecordManager::tbFirstClick},
        {ui->tbPrior, "go-previous", &RecordManager::tbPriorClick},
        {ui->tbNext, "go-next", &RecordManager::tbNextClick},
        {ui->tbLast, "go-last", &RecordManager::tbLastClick},
        {ui->tbPrint, "document-print", &RecordManager::tbPrintClick},
        {ui->tbset, "preferences-system", &RecordManager::tbsetClick},
        {ui->tbExport, "x-office-spreadsheet", &RecordManager::tbExportClick},
        {ui->tbExit, "system-log-out", nullptr},
    };
    for (const auto& t : tools) {
        t.button->setIcon(Icons::get(t.icon));
        if (t.slot) connect(t.button, &QToolButton::clicked, this, t.slot);
    }
    connect(ui->tbExit, &QToolButton::clicked, this, &QDialog::reject);
}

void RecordManager::setupGrid()
{
    DataGrid* g = ui->DBGridEh1;
    g->setColumns(d_.columns);
    // Only the change records' table gets the amount display that ChangeItems sets up.
    if (d_.table == QLatin1String("t_BGrec")) ChangeItems::showAmountsInList(g);
    g->setEmptyDateFields(d_.emptyDateFields);
    // The grid shows QryMain, which reopenList refills in place, so after each query the grid
    // needs only refresh().
    g->setDataset(&QryMain);
    // The footer holds the sums of the record's amounts (or what a stored
    // layout puts there); with nothing to sum it is not shown.
    g->setFooterVisible(-1);
    // Activating a row edits it only while tbEdit is enabled, so activation follows the same state
    // as the button.
    connect(g, &DataGrid::rowActivated, this, [this] {
        if (ui->tbEdit->isEnabled()) tbEditClick();
    });

    PopupMenu1 = new QMenu(this);
    QAction* n1 = PopupMenu1->addAction(QStringLiteral("显示字段列表"), this, &RecordManager::N1Click);
    n1->setObjectName(QStringLiteral("N1"));
    QAction* n2 = PopupMenu1->addAction(QStringLiteral("保存当前设置"), this, &RecordManager::N2Click);
    n2->setObjectName(QStringLiteral("N2"));
    // The menu is placed by mapping from the viewport, because a scroll area's
    // customContextMenuRequested gives viewport coordinates.
    QTableView* view = g->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& pos) { PopupMenu1->popup(view->viewport()->mapToGlobal(pos)); });
}

void RecordManager::FormShow()
{
    const QDate today = Clock::today();
    {
        // Signals are blocked so that setting the two dates runs no refreshes before the layout
        // and grouping list are ready. The range runs from the 1st of the current month to today.
        const QSignalBlocker a(ui->dtpFromDate), b(ui->dtpToDate);
        ui->dtpFromDate->setDate(QDate(today.year(), today.month(), 1));
        ui->dtpFromDate->setChecked(true);
        ui->dtpToDate->setDate(today);
        ui->dtpToDate->setChecked(true);
    }
    // The stored layout is loaded before the first query fills the grid.
    LoadGridLayout(ui->DBGridEh1, d_.layoutLoad);
    // FillGroupList ends in RefreshRecordList, so this is the window's first query.
    FillGroupList();
    panels_[3]->setText(AppStateRecord::MakerBanner + QStringLiteral("  "));
}

ManagerFilter RecordManager::currentFilter() const
{
    // The operator's scope comes from forOperator; the window's controls overwrite every other
    // field.
    ManagerFilter f = ManagerFilter::forOperator();
    f.fromTicked = ui->dtpFromDate->isChecked();
    f.from = ui->dtpFromDate->date();
    f.toTicked = ui->dtpToDate->isChecked();
    f.to = ui->dtpToDate->date();
    // With no search field chosen, the index is -1, which the filter treats as no search.
    f.searchField = ui->ComboBox1->currentIndex();
    f.searchText = ui->Edit1->text().trimmed();
    f.groupType = ui->cbbListType->currentIndex();
    f.groupValue = GroupList::selectedValue(ui->vleList);
    return f;
}

void RecordManager::RefreshRecordList()
{
    // The flag is cleared first, so a refresh from any source also takes the place of a pending
    // search refresh.
    searchPending_ = false;
    // The statement is kept so that reopenList, called by editors and deletes, reruns exactly what
    // built the current list.
    lastQuery_ = ManagerListQuery(d_, currentFilter());
    reopenList();
    // After each new list, both move directions are enabled again.
    setMoveButtons(true, true);
    searchSettle_->start();
}

void RecordManager::reopenList()
{
    dmData->OpenQuery(lastQuery_.sql, QryMain, lastQuery_.params);
    ui->DBGridEh1->refresh();
    // Panel 2 shows the row count of the statement just run.
    panels_[2]->setText(QStringLiteral("记录数：%1").arg(QryMain.rowCount()));
}

void RecordManager::FillGroupList()
{
    // An empty combo gives -1, which is clamped to type 0.
    const int type = qMax(0, ui->cbbListType->currentIndex());
    const SqlWithParams names = ManagerGroupNames(d_, type);
    Dataset rows;
    dmData->OpenQuery(names.sql, rows, names.params);
    const QStringList captions = d_.groupCaptions();
    // Row "全部" is selected without counting as a click, then the list follows it.
    GroupList::fill(ui->vleList, rows, captions.value(type));
    // The refresh runs with row "全部" selected, so the change items appended below do not alter its
    // result.
    RefreshRecordList();
    // For the change items the statement returns no row, so the items are added here with the
    // list's signals blocked. With twelve texts the list has 13 rows: "全部", then items numbered 1
    // to 12.
    if (ManagerGroupIsChangeItems(d_, type)) {
        const QSignalBlocker quiet(ui->vleList);
        const QStringList items = ChangeItems::texts();
        ui->vleList->setRowCount(static_cast<int>(items.size()) + 1);
        for (int i = 0; i < items.size(); ++i) {
            ui->vleList->setItem(i + 1, 0, new QTableWidgetItem(QString::number(i + 1)));
            ui->vleList->setItem(i + 1, 1, new QTableWidgetItem(items[i]));
        }
    }
}

void RecordManager::vleListClick() { RefreshRecordList(); }

void RecordManager::ComboBox1Change()
{
    // Another field starts a new search; clearing the text refreshes the list.
    if (ui->Edit1->text().isEmpty()) RefreshRecordList();
    else ui->Edit1->clear();
}

void RecordManager::Edit1Change()
{
    // A refresh ran in this turn of the event loop: more keys may be queued
    // behind this one. Wait for them and refresh once with the latest text.
    if (searchSettle_->isActive()) {
        searchPending_ = true;
        return;
    }
    RefreshRecordList();
}

void RecordManager::openEditor(int mode)
{
    // An empty editor function means this manager has no editor yet, so the command only shows a
    // notice.
    if (!d_.editor) {
        ShowMess(QStringLiteral("该功能尚未开放"), MessInfo);
        return;
    }
    // The editor gets reopenList as its refresh, so its save reruns the current statement.
    // contractsChanged_ is only ever set, never cleared, so one changing save is enough for the
    // caller.
    if (d_.editor(mode, ui->DBGridEh1, [this] { reopenList(); }, this)) contractsChanged_ = true;
}

void RecordManager::tbNewClick() { openEditor(0); }

void RecordManager::tbEditClick()
{
    // An empty list shows an error instead of opening the editor in modify mode.
    if (QryMain.isEmpty()) {
        ShowMess(QStringLiteral("此表为空，没有记录需要修改！"), MessError);
        return;
    }
    openEditor(1);
}

void RecordManager::tbDelClick()
{
    const int row = ui->DBGridEh1->currentRow();
    // With an empty list or no current row, nothing happens and no message is shown.
    if (QryMain.isEmpty() || row < 0) return;
    // The question names the record's date when deleteDateField is a column of the list; otherwise
    // the date part is empty.
    const int dateCol = QryMain.fieldIndex(d_.deleteDateField);
    const QString date = dateCol < 0 ? QString() : QryMain.text(row, dateCol);
    // A reply of 2 leaves the record; any other reply goes on to delete.
    if (ShowMess(QStringLiteral("真的要删除当前") + date + d_.deleteTail, MessQuestion) == 2) return;
    // A record another instance deleted meanwhile deletes nothing; the list still reopens.
    if (dmData->DeleteById(d_.table, QryMain.integer(row, QryMain.fieldIndex(QStringLiteral("F_ID"))))) {
        reopenList();
        // After a delete, both move directions are enabled again, as after a refresh.
        setMoveButtons(true, true);
    }
}

void RecordManager::setMoveButtons(bool backward, bool forward) { moves_.set(backward, forward); }
void RecordManager::tbFirstClick() { moves_.first(); }
void RecordManager::tbPriorClick() { moves_.prior(); }
void RecordManager::tbNextClick() { moves_.next(); }
void RecordManager::tbLastClick() { moves_.last(); }

QString RecordManager::reportVariable(const QString& name) const
{
    // Only memoDate is answered here, from the two date edits; every other name goes to the
    // company variables.
    if (name == QLatin1String("memoDate")) return PeriodText(ui->dtpFromDate, ui->dtpToDate, QString());
    return CompanyVariables()(name);
}

void RecordManager::tbPrintClick()
{
    // Printing and design share the manager's template name and variable lookup, with the grid as
    // the data.
    PrintReport(d_.templateName, ui->DBGridEh1, [this](const QString& n) { return reportVariable(n); }, this);
}

void RecordManager::tbsetClick()
{
    DesignReport(d_.templateName, ui->DBGridEh1, [this](const QString& n) { return reportVariable(n); }, this);
}

void RecordManager::tbExportClick() { ExportGridToExcel(ui->DBGridEh1, d_.exportTitle, true); }

// The toggle shows or hides the panel that holds the grouping list.
void RecordManager::SpeedButton2Click(bool shown) { ui->pnlList->setVisible(shown); }

void RecordManager::N1Click() { ChooseGridColumns(ui->DBGridEh1); }

void RecordManager::N2Click()
{
    // Only a reply of 1 saves the layout.
    if (ShowMess(QStringLiteral("真的要保存当前网格设置吗？"), MessQuestion) != 1) return;
    // The layout is saved under layoutSave, while FormShow loads from layoutLoad.
    SaveGridLayout(ui->DBGridEh1, d_.layoutSave);
}
