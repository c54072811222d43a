/*
 * Totals receipts and payments per party in a modal list window. The grid is set up and bound,
 * then the query and period callbacks are handed to a StatListWindow, which also colours rows by
 * F_OperFlag. The filter panel is initialised last, after the StatListWindow has started.
 */
#include "reports/TfrmKHSKtotalTJ.h"

#include "ui_TfrmKHSKtotalTJ.h"

#include "reports/ReportServices.h"
#include "platform/Messages.h"
#include "reports/ContractFilter.h"
#include "reports/SKTotalsList.h"
#include "reports/StatListWindow.h"
#include "reports/Statistics.h"
#include "widgets/DataGrid.h"

// Stack dialog: positioned, run modally and destroyed on return.
void ShowKHSKtotalTJ(QWidget* parent)
{
    TfrmKHSKtotalTJ frm(parent);
    DispFormPos(&frm, 0);
    execModal(&frm);
}

TfrmKHSKtotalTJ::TfrmKHSKtotalTJ(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmKHSKtotalTJ)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    SetupSKTotalsGrid(ui->DBGridEh1, true);
    ui->DBGridEh1->setDataset(&QryMain);
    StatListSetup setup;
    setup.gridName = QStringLiteral("khsktotaltj");
    setup.templateName = QStringLiteral("frKHSKtotalTj");
    setup.exportTitle = windowTitle();
    // Both callbacks capture this and read the filter panel afresh each time they run.
    setup.query = [this] { return ComputeSKTotals(true, ui->pnlFilter->values(), QryMain, ui->DBGridEh1); };
    setup.periodText = [this] { return PeriodText(ui->pnlFilter->fromDate(), ui->pnlFilter->toDate()); };
    shape_ = new StatListWindow(this, ui->DBGridEh1, ui->StatusBar1, setup);
    shape_->paintPayableRows(QStringLiteral("F_OperFlag"), false);
    shape_->start();
    ui->pnlFilter->initialise();
}

TfrmKHSKtotalTJ::~TfrmKHSKtotalTJ() { delete ui; }

DataGrid* TfrmKHSKtotalTJ::grid() const { return ui->DBGridEh1; }

ContractFilterPanel* TfrmKHSKtotalTJ::filter() const { return ui->pnlFilter; }
