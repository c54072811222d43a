/*
 * Opens the contract reminder list as a modal dialog. The constructor first adapts the shared
 * filter panel: a reminder-date label, no status or direction inputs, and an extra input for the
 * reminder subject. It then hands the columns, blank-date fields, names, filter shape and the
 * reminder statement to SetupContractList. That call builds the StatListWindow that fills QryMain
 * and is kept for shape().
 */
#include "reports/TfrmTXdetailTJ.h"

#include "ui_TfrmTXdetailTJ.h"

#include "platform/Messages.h"
#include "reports/DetailListWindow.h"
#include "reports/DetailLists.h"
#include "reports/StatListWindow.h"
#include "reports/Statistics.h"

void ShowTXdetailTJ(QWidget* parent)
{
    TfrmTXdetailTJ frm(parent);
    DispFormPos(&frm, 0);
    execModal(&frm);
}

TfrmTXdetailTJ::TfrmTXdetailTJ(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmTXdetailTJ)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    ui->pnlFilter->setDateLabel(QStringLiteral("提醒日期："));
    ui->pnlFilter->setStatusVisible(false);
    ui->pnlFilter->setDirectionVisible(false);
    // The second argument gives the extra input the key txcaption; the execution list passes none.
    ui->pnlFilter->setExtraInput(QStringLiteral("提醒主题："), QStringLiteral("txcaption"));
    const auto col = makeGridColumn;
    ContractListSetup s;
    s.columns = {
        col("F_code", "合同编号", 110), col("F_name", "合同名称", 160), col("F_type", "合同类型", 110),
        col("F_empname", "业务员", 60), col("c_date", "签订日期", 80), col("F_totalPrice", "合同金额", 100),
        col("F_beginDate", "合同开始日期", 90), col("F_endDate", "合同截止日期", 90), col("F_client1", "甲方单位", 160),
        col("F_fzr1", "负责人", 60), col("F_client2", "乙方单位", 160), col("F_fzr2", "负责人", 60),
        col("F_status", "合同状态", 70), col("F_awokeDate", "提醒日期", 80), col("F_awokeTime", "提醒时间", 70),
        col("F_caption", "主  题", 160), col("F_memo1", "备注", 200),
    };
    // F_editDate is listed here although no column of this list shows it.
    s.emptyDateFields = {QStringLiteral("F_awokeDate"), QStringLiteral("c_date"), QStringLiteral("F_editDate")};
    s.gridName = QStringLiteral("txdetailtj");
    s.templateName = QStringLiteral("frTXdetailTj");
    s.shape = TXFilterShape();
    // TXDetailSql is passed uncalled, so the statement can be built later from the filter of each
    // run.
    s.statement = TXDetailSql;
    shape_ = SetupContractList(this, ui->DBGridEh1, ui->StatusBar1, ui->pnlFilter, &QryMain, s);
}

TfrmTXdetailTJ::~TfrmTXdetailTJ() { delete ui; }

DataGrid* TfrmTXdetailTJ::grid() const { return ui->DBGridEh1; }

ContractFilterPanel* TfrmTXdetailTJ::filter() const { return ui->pnlFilter; }
