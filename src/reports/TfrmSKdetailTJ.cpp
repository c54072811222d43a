#include "reports/TfrmSKdetailTJ.h"

#include "ui_TfrmSKdetailTJ.h"

#include "data/AppState.h"
#include "data/DataDm.h"
#include "reports/ReportServices.h"
#include "platform/Messages.h"
#include "reports/ContractFilter.h"
#include "reports/SKStatistics.h"
#include "reports/StatListWindow.h"
#include "reports/Statistics.h"
#include "widgets/DataGrid.h"
#include "widgets/DatasetModel.h"

#include <QTimer>

void ShowSKdetailTJ(QWidget* parent)
{
    TfrmSKdetailTJ frm(parent);
    DispFormPos(&frm, 0);
    execModal(&frm);
}

ContractFilterShape TfrmSKdetailTJ::filterShape()
{
    using C = FilterClause;
    ContractFilterShape s;
    s.dateColumn = QStringLiteral("s.F_date");
    s.order = {C::Scope, C::From, C::To, C::Name, C::Code, C::Type, C::Salesman, C::Dept, C::Status,
               C::Client1, C::Client2, C::Direction, C::Archive};
    return s;
}

TfrmSKdetailTJ::TfrmSKdetailTJ(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmSKdetailTJ)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    const auto col = makeGridColumn;
    QVector<GridColumn> columns{
        col("F_code", "合同编号", 110), col("F_name", "合同名称", 160), col("F_type", "合同类型", 110),
        col("F_empname", "业务员", 60), col("c_date", "签订日期", 80), col("F_totalPrice", "合同金额", 100),
        col("F_client1", "甲方单位", 160), col("F_fzr1", "负责人", 60), col("F_client2", "乙方单位", 160),
        col("F_fzr2", "负责人", 60), col("F_status", "合同状态", 70), col("F_GDflag", "是否归档", 60),
        col("F_date", "发生日期", 80), col("F_oldcode", "原始单号", 80), col("F_ysPrice", "应收金额", 100),
        col("F_ysDate", "应收日期", 80), col("F_skPrice", "实收金额", 100), col("F_skDate", "实收日期", 80),
        col("F_kpPrice", "开票金额", 100), col("F_operName", "操作员", 60), col("F_memo1", "备  注", 200),
    };
    for (GridColumn& c : columns) {
        if (c.fieldName.endsWith(QLatin1String("Price"), Qt::CaseInsensitive)) c.displayFormat = AppState().MoneyFormat;
        // The contract's amount repeats on each of its records: only the records' amounts are summed.
        if (c.fieldName.compare(QLatin1String("F_totalPrice"), Qt::CaseInsensitive) == 0) c.footerType = kNoFooter;
    }
    // Payments count negative here: the sums read receivables minus payables.
    columns[0].footerType = 1;
    columns[0].footerValue = QStringLiteral("合计");
    for (GridColumn& c : columns)
        if (c.fieldName.endsWith(QLatin1String("Price"), Qt::CaseInsensitive) && c.footerType != kNoFooter) c.footerType = 2;
    ui->DBGridEh1->setColumns(columns);
    ui->DBGridEh1->setEmptyDateFields(
        {QStringLiteral("F_date"), QStringLiteral("F_ysDate"), QStringLiteral("F_skDate"), QStringLiteral("c_date")});
    ui->DBGridEh1->setDataset(&QryMain);
    ui->pnlFilter->setDateLabel(QStringLiteral("款项日期："));

    StatListSetup setup;
    setup.gridName = QStringLiteral("skdetailtj");
    setup.templateName = QStringLiteral("frSKdetailTj");
    setup.exportTitle = windowTitle();
    setup.query = [this] { return compute(); };
    setup.periodText = [this] { return PeriodText(ui->pnlFilter->fromDate(), ui->pnlFilter->toDate()); };
    shape_ = new StatListWindow(this, ui->DBGridEh1, ui->StatusBar1, setup);
    shape_->paintPayableRows(QStringLiteral("F_SFflag"), true);
    shape_->start();
    ui->pnlFilter->initialise();

    // The rest of a long list is read in parts between the user's events, so
    // that the statement (and on the file its read lock) ends soon.
    idle_ = new QTimer(this);
    idle_->setInterval(0);
    connect(idle_, &QTimer::timeout, this, [this] {
        if (!ui->DBGridEh1->model()->readMore(idleRows_)) idle_->stop();
    });
}

TfrmSKdetailTJ::~TfrmSKdetailTJ()
{
    // The model may not call back into a reader being destroyed.
    ui->DBGridEh1->model()->setRowFeed(nullptr);
    delete ui;
}

void TfrmSKdetailTJ::setReadParts(int firstRows, int idleRows)
{
    firstRows_ = qMax(1, firstRows);
    idleRows_ = qMax(1, idleRows);
}

DataGrid* TfrmSKdetailTJ::grid() const { return ui->DBGridEh1; }

ContractFilterPanel* TfrmSKdetailTJ::filter() const { return ui->pnlFilter; }

int TfrmSKdetailTJ::compute()
{
    const SqlWithParams filter = BuildContractFilter(ui->pnlFilter->values(), OperatorScope::current(), filterShape());
    const SqlWithParams q = SKDetailSql(filter);
    // The list shown is let go before the next is read: a million records are
    // not held twice.
    idle_->stop();
    reader_.reset();
    QryMain = Dataset();
    ui->DBGridEh1->setDataset(&QryMain);
    Connection& cnn = dmData->ADOcnn();
    int count = 0;
    QHash<QString, double> sums;
    try {
        std::unique_ptr<Connection::Reader> reader = cnn.reader(q.sql, q.params);
        Dataset rows;
        if (reader->read(rows, firstRows_)) {
            // On the file the open statement keeps other instances from
            // writing, so the sums read the same records as the list.
            const SqlWithParams all = SKDetailSumsSql(filter);
            const Dataset totals = cnn.query(all.sql, all.params);
            count = static_cast<int>(totals.integer(0, totals.fieldIndex(QStringLiteral("F_count"))));
            for (const QString& f : SKDetailSummedFields()) sums.insert(f, totals.number(0, totals.fieldIndex(f)));
            reader_ = std::move(reader);
        } else {
            count = rows.rowCount();
        }
        QryMain = std::move(rows);
    } catch (const DbError& e) {
        // A failed query is reported and leaves the list closed.
        reader_.reset();
        QryMain = Dataset();
        ui->DBGridEh1->setDataset(&QryMain);
        ShowMess(QStringLiteral("打开操作失败，请检查数据连接... ") + QLatin1Char('\n') + e.message(), MessError);
        return -1;
    }
    ui->DBGridEh1->setDataset(&QryMain);
    if (reader_) {
        DatasetModel* model = ui->DBGridEh1->model();
        model->setRowFeed([this](int maxRows) { return readRows(maxRows); });
        model->setFieldSums(sums);
        idle_->start();
    }
    return count;
}

bool TfrmSKdetailTJ::readRows(int maxRows)
{
    if (!reader_) return false;
    try {
        if (reader_->read(QryMain, maxRows)) return true;
    } catch (const DbError& e) {
        ShowMess(QStringLiteral("打开操作失败，请检查数据连接... ") + QLatin1Char('\n') + e.message(), MessError);
    }
    reader_.reset();
    idle_->stop();
    return false;
}
