/*
 * Lists the change records of contracts in a modal, maximisable window. The grid and status bar
 * are handed to a StatListWindow built in the constructor, which calls back compute() for the rows
 * and the period text for output. Both callbacks read values(), so the query and the printed
 * period always come from the same filter controls. The three drop-downs rebuild their lists from
 * the code table each time they take focus, through the event filter installed on them.
 */
#include "reports/TfrmBGdetailTJ.h"

#include "ui_TfrmBGdetailTJ.h"

#include "data/DataDm.h"
#include "details/ChangeStore.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "reports/ContractFilter.h"
#include "reports/StatListWindow.h"
#include "reports/Statistics.h"
#include "widgets/DataGrid.h"
#include "widgets/DateEdit.h"

#include <QEvent>

// The dialog lives on the stack, so it is positioned, run modally and destroyed when this call
// returns.
void ShowBGdetailTJ(QWidget* parent)
{
    TfrmBGdetailTJ frm(parent);
    DispFormPos(&frm, 0);
    execModal(&frm);
}

TfrmBGdetailTJ::TfrmBGdetailTJ(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmBGdetailTJ)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    const auto col = makeGridColumn;
    ui->DBGridEh1->setColumns({
        col("F_HTname", "合同名称", 160), col("F_BGitem", "变更项目", 90), col("F_BGreason", "变更理由", 160),
        col("F_BGbegin", "变更前", 120), col("F_BGend", "变更后", 120), col("F_BGdate", "变更日期", 80),
        col("F_STemp", "申请人", 60), col("F_STdate", "申请日期", 80), col("F_PZemp", "批准人", 60),
        col("F_PZdate", "批准日期", 80), col("F_memo1", "备注", 200),
    });
    ui->DBGridEh1->setDataset(&QryMain);
    ChangeItems::showAmountsInList(ui->DBGridEh1);

    StatListSetup setup;
    setup.gridName = QStringLiteral("bgdetailtj");
    setup.templateName = QStringLiteral("frBGdetailTJ");
    setup.exportTitle = windowTitle();
    // Both callbacks capture this and read the live filter controls each time the StatListWindow
    // calls them.
    setup.query = [this] { return compute(); };
    setup.periodText = [this] { return BGPeriodText(values(), Clock::today()); };
    shape_ = new StatListWindow(this, ui->DBGridEh1, ui->StatusBar1, setup);
    shape_->start();
    ui->DBGridEh1->setFooterVisible(0);  // this list has no footer row

    // Both date ranges start from the first of the current month to today and unticked, so
    // values() reports no date bound until one is ticked; on 15 March the shown range is 1 to 15
    // March.
    const QDate today = Clock::today();
    for (DateEdit* d : {ui->dtpBeginDate, ui->dtpPZbegin}) {
        d->setDate(QDate(today.year(), today.month(), 1));
        d->setChecked(false);
    }
    for (DateEdit* d : {ui->dtpEndDate, ui->dtpPZend}) {
        d->setDate(today);
        d->setChecked(false);
    }
    // The change-date panel is visible only while rbHistory is checked: set once here for the
    // initial state, then kept in step by the connection.
    ui->pnlBGdate->setVisible(ui->rbHistory->isChecked());
    connect(ui->rbHistory, &QRadioButton::toggled, ui->pnlBGdate, &QWidget::setVisible);
    // Index -1 leaves each drop-down blank; the installed filter lets eventFilter refill it
    // whenever it takes focus.
    for (QComboBox* c : {ui->cbbSTemp, ui->cbbPZemp, ui->cbbBGitem}) {
        c->setCurrentIndex(-1);
        c->installEventFilter(this);
    }
}

TfrmBGdetailTJ::~TfrmBGdetailTJ() { delete ui; }

DataGrid* TfrmBGdetailTJ::grid() const { return ui->DBGridEh1; }

// A plain snapshot of the controls with no checks, so a start date after the end date is passed on
// as it stands.
BGFilterValues TfrmBGdetailTJ::values() const
{
    BGFilterValues v;
    v.history = ui->rbHistory->isChecked();
    v.fromTicked = ui->dtpBeginDate->isChecked();
    v.from = ui->dtpBeginDate->date();
    v.toTicked = ui->dtpEndDate->isChecked();
    v.to = ui->dtpEndDate->date();
    v.pzFromTicked = ui->dtpPZbegin->isChecked();
    v.pzFrom = ui->dtpPZbegin->date();
    v.pzToTicked = ui->dtpPZend->isChecked();
    v.pzTo = ui->dtpPZend->date();
    v.stEmp = ui->cbbSTemp->currentText();
    v.pzEmp = ui->cbbPZemp->currentText();
    v.htName = ui->edtHTname->text();
    v.bgBegin = ui->edtBGbegin->text();
    v.bgReason = ui->edtBGreason->text();
    v.bgItem = ui->cbbBGitem->currentText();
    v.bgEnd = ui->edtBGend->text();
    v.memo = ui->edtMemo->text();
    return v;
}

// Returns the row count, or -1 when the query fails. The grid is bound again after the open so it
// shows the reopened rows.
int TfrmBGdetailTJ::compute()
{
    const SqlWithParams q = BGDetailSql(BuildBGFilter(values(), OperatorScope::current(), Clock::today()));
    const bool ok = dmData->OpenQuery(q.sql, QryMain, q.params);
    ui->DBGridEh1->setDataset(&QryMain);
    ui->DBGridEh1->refresh();
    return ok ? QryMain.rowCount() : -1;
}

// Only FocusIn is acted on, and every event is still passed to the base class, so nothing is
// swallowed.
bool TfrmBGdetailTJ::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == ui->cbbSTemp || watched == ui->cbbPZemp)
            refill(static_cast<QComboBox*>(watched), QStringLiteral("empname"), false);
        else if (watched == ui->cbbBGitem)
            refill(ui->cbbBGitem, QStringLiteral("bgitem"), true);
    }
    return QDialog::eventFilter(watched, event);
}

// The old item list is kept only to put back when keepWhenEmpty is set and the code table yields
// no rows; the staff lists may end up empty.
void TfrmBGdetailTJ::refill(QComboBox* combo, const QString& codeListType, bool keepWhenEmpty)
{
    // Entering a drop-down brings its list up to date; what is typed stays.
    const QString typed = combo->currentText();
    const QStringList before = [combo] {
        QStringList l;
        for (int i = 0; i < combo->count(); ++i) l << combo->itemText(i);
        return l;
    }();
    dmData->FillCombo(QStringLiteral("select distinct F_name from t_code where (F_name <> '') and F_type = ? "), combo,
                      {codeListType});
    // No window maintains the change items: an empty list keeps the fixed ones.
    if (keepWhenEmpty && combo->count() == 0) combo->addItems(before);
    // Clearing the index and then setting the edit text puts back what was typed, so a refill
    // never changes the filter value.
    combo->setCurrentIndex(-1);
    combo->setEditText(typed);
}
