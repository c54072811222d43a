/*
 * Opens the per-contract receipts-and-payments totals list as a modal dialog. The grid's columns
 * come from SetupSKTotalsGrid, and the StatListWindow runs each query through ComputeSKTotals.
 * That call reads the filter panel's values and fills QryMain, which the grid shows by pointer.
 */
#include "reports/TfrmSKtotalTJ.h"

#include "ui_TfrmSKtotalTJ.h"

#include "reports/ReportServices.h"
#include "platform/Messages.h"
#include "reports/ContractFilter.h"
#include "reports/SKTotalsList.h"
#include "reports/StatListWindow.h"
#include "reports/Statistics.h"
#include "widgets/DataGrid.h"

void ShowSKtotalTJ(QWidget* parent)
{
    TfrmSKtotalTJ frm(parent);
    DispFormPos(&frm, 0);
    execModal(&frm);
}

TfrmSKtotalTJ::TfrmSKtotalTJ(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmSKtotalTJ)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    SetupSKTotalsGrid(ui->DBGridEh1, false);
    // The grid is bound to QryMain before the window is built, so the window starts on a grid
    // already tied to the list that each query refills.
    ui->DBGridEh1->setDataset(&QryMain);
    StatListSetup setup;
    setup.gridName = QStringLiteral("sktotaltj");
    setup.templateName = QStringLiteral("frSKtotalTj");
    setup.exportTitle = windowTitle();
    setup.query = [this] { return ComputeSKTotals(false, ui->pnlFilter->values(), QryMain, ui->DBGridEh1); };
    setup.periodText = [this] { return PeriodText(ui->pnlFilter->fromDate(), ui->pnlFilter->toDate()); };
    shape_ = new StatListWindow(this, ui->DBGridEh1, ui->StatusBar1, setup);
    // Unlike the detail list, which paints by F_SFflag with true, this list marks payable rows by
    // F_OperFlag with false.
    shape_->paintPayableRows(QStringLiteral("F_OperFlag"), false);
    shape_->start();
    ui->pnlFilter->initialise();
}

TfrmSKtotalTJ::~TfrmSKtotalTJ() { delete ui; }

DataGrid* TfrmSKtotalTJ::grid() const { return ui->DBGridEh1; }

ContractFilterPanel* TfrmSKtotalTJ::filter() const { return ui->pnlFilter; }
