/*
 * Opens the contract execution list as a modal dialog. The constructor first adapts the shared
 * filter panel: a plain date label, no status input, and an extra input for the execution notes.
 * It then gives the columns, blank-date fields, names, filter shape and ZXDetailSql to
 * SetupContractList. The StatListWindow that call returns fills QryMain and is kept for shape().
 */
#include "reports/TfrmZXdetailTJ.h"

#include "ui_TfrmZXdetailTJ.h"

#include "platform/Messages.h"
#include "reports/DetailListWindow.h"
#include "reports/DetailLists.h"
#include "reports/StatListWindow.h"
#include "reports/Statistics.h"

void ShowZXdetailTJ(QWidget* parent)
{
    TfrmZXdetailTJ frm(parent);
    DispFormPos(&frm, 0);
    execModal(&frm);
}

TfrmZXdetailTJ::TfrmZXdetailTJ(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmZXdetailTJ)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    ui->pnlFilter->setDateLabel(QStringLiteral("日    期："));
    // Unlike the reminder list, the direction input stays shown here.
    ui->pnlFilter->setStatusVisible(false);
    // No key is passed for the extra input, unlike the reminder list's txcaption.
    ui->pnlFilter->setExtraInput(QStringLiteral("合同执行情况："));
    const auto col = makeGridColumn;
    ContractListSetup s;
    s.columns = {
        col("F_code", "合同编号", 110), col("F_name", "合同名称", 160), col("F_type", "合同类型", 110),
        col("F_empName", "业务员", 60), col("c_date", "签订日期", 80), col("F_totalPrice", "合同金额", 100),
        col("F_beginDate", "合同开始日期", 90), col("F_endDate", "合同截止日期", 90), col("F_client1", "甲方单位", 160),
        col("F_fzr1", "负责人", 60), col("F_client2", "乙方单位", 160), col("F_fzr2", "负责人", 60),
        col("F_status", "合同状态", 70), col("F_ZXdate", "执行时间", 80), col("F_ZXmem", "执行情况", 200),
        col("F_GZL", "执行工作量", 80), col("F_JD", "执行进度", 70), col("F_YWemp", "执行业务员", 70),
        col("F_Memo1", "备注", 200),
    };
    // Only the contract's start and end dates are listed, not the execution date F_ZXdate or the
    // signing date c_date.
    s.emptyDateFields = {QStringLiteral("F_beginDate"), QStringLiteral("F_endDate")};
    s.gridName = QStringLiteral("zxdetailtj");
    s.templateName = QStringLiteral("frZXdetailTj");
    s.shape = ZXFilterShape();
    s.statement = ZXDetailSql;
    shape_ = SetupContractList(this, ui->DBGridEh1, ui->StatusBar1, ui->pnlFilter, &QryMain, s);
}

TfrmZXdetailTJ::~TfrmZXdetailTJ() { delete ui; }

DataGrid* TfrmZXdetailTJ::grid() const { return ui->DBGridEh1; }

ContractFilterPanel* TfrmZXdetailTJ::filter() const { return ui->pnlFilter; }
