/*
 * Counts contracts and sums their amounts by a chosen grouping in a modal dialog, shown as a pie
 * chart on one page and a list on the other. Each option change and "查询" run compute(), which
 * builds the SQL from values(), reopens QryMain, rebinds the grid and rebuilds the pie slices from
 * the same rows. fitPie then shrinks the pie so its outside labels fit, and runs again whenever
 * the plot area changes. The title is held twice, as plain text in title_ for reports and
 * HTML-escaped on the chart. Printing, report variables and export all read the chart and list as
 * the last compute left them.
 */
#include "reports/TfrmCltStatCx.h"

#include "ui_TfrmCltStatCx.h"

#include "data/AppState.h"
#include "data/DataDm.h"
#include "reports/ReportServices.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Messages.h"
#include "reports/ChartOutput.h"
#include "reports/Statistics.h"
#include "widgets/DataGrid.h"
#include "widgets/DateEdit.h"
#include "widgets/PrintGrid.h"

#include <QChart>
#include <QChartView>
#include <QFileInfo>
#include <QPieSeries>
#include <QPieSlice>
#include <QPointer>
#include <QTextDocument>

#include <algorithm>

namespace {
// The pie's share of its view when the labels leave it room.
constexpr qreal kPieSize = 0.62;
}

// Stack dialog: positioned, run modally and destroyed on return.
void ShowCltStatCx(QWidget* parent)
{
    TfrmCltStatCx frm(parent);
    DispFormPos(&frm, 0);
    execModal(&frm);
}

TfrmCltStatCx::TfrmCltStatCx(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmCltStatCx)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    // The chart has no parent; the QChartView created below takes ownership of it.
    chart_ = new QChart;
    setChartTitle(ContractStatDefaultTitle());
    QFont titleFont = chart_->titleFont();
    titleFont.setPointSize(12);
    titleFont.setBold(true);
    chart_->setTitleFont(titleFont);
    // Each slice shows its own label, so the legend would only repeat them.
    chart_->legend()->hide();
    Series1 = new QPieSeries(chart_);
    Series1->setObjectName(QStringLiteral("Series1"));
    Series1->setPieSize(kPieSize);
    chart_->addSeries(Series1);
    // A wider or narrower view leaves the labels another room.
    connect(chart_, &QChart::plotAreaChanged, this, &TfrmCltStatCx::fitPie);
    DBChart1 = new QChartView(chart_, ui->tsChart);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    DBChart1->setRenderHint(QPainter::Antialiasing);
    DBChart1->setInteractive(false);
    ui->tsChartLayout->addWidget(DBChart1);

    // Row 0 is selected before the signals are connected, so this selection computes nothing.
    ui->lbStatType->addItems(ContractStatGroupings());
    ui->lbStatType->setCurrentRow(0);

    const auto col = makeGridColumn;
    QVector<GridColumn> columns{col("F_name", "合同类型", 200), col("F_num", "数量", 90),
                                col("F_totalprice", "金额", 140)};
    // Column 0 carries the fixed total caption in the footer row; the amount column uses the
    // application's money format.
    columns[0].footerType = 1;
    columns[0].footerValue = QStringLiteral("合    计");
    columns[1].footerType = 2;
    columns[2].footerType = 2;
    columns[2].displayFormat = AppState().MoneyFormat;
    ui->DBGridEh1->setColumns(columns);
    ui->DBGridEh1->setFooterVisible(1);
    ui->DBGridEh1->setDataset(&QryMain);

    // Both dates are set and ticked before the connections below, so opening the dialog runs no
    // query.
    const QDate today = Clock::today();
    ui->dtpBeginDate->setDate(QDate(today.year(), today.month(), 1));
    ui->dtpBeginDate->setChecked(true);
    ui->dtpEndDate->setDate(today);
    ui->dtpEndDate->setChecked(true);
    showPage(true);

    // Every option change computes again; nothing is computed at opening.
    connect(ui->lbStatType, &QListWidget::currentRowChanged, this, &TfrmCltStatCx::compute);
    connect(ui->dtpBeginDate, &DateEdit::changed, this, &TfrmCltStatCx::compute);
    connect(ui->dtpEndDate, &DateEdit::changed, this, &TfrmCltStatCx::compute);
    // A switch toggles one button off and another on; the on check makes each switch compute once
    // instead of twice.
    for (QRadioButton* r : {ui->rbSFall, ui->rbSFin, ui->rbSFout, ui->rbGDall, ui->rbGDno, ui->rbGDyes})
        connect(r, &QRadioButton::toggled, this, [this](bool on) { if (on) compute(); });
    connect(ui->btnQuery, &QPushButton::clicked, this, &TfrmCltStatCx::compute);
    connect(ui->btnPrint, &QPushButton::clicked, this, &TfrmCltStatCx::printUpper);
    connect(ui->btnReport, &QPushButton::clicked, this, &TfrmCltStatCx::printReport);
    connect(ui->btnExport, &QPushButton::clicked, this, &TfrmCltStatCx::exportChart);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnChart, &QToolButton::clicked, this, [this] { showPage(true); });
    connect(ui->btnList, &QToolButton::clicked, this, [this] { showPage(false); });
}

TfrmCltStatCx::~TfrmCltStatCx() { delete ui; }

DataGrid* TfrmCltStatCx::grid() const { return ui->DBGridEh1; }

QString TfrmCltStatCx::chartTitle() const { return title_; }

void TfrmCltStatCx::setChartTitle(const QString& title)
{
    title_ = title;
    chart_->setTitle(title.toHtmlEscaped());  // the chart reads its title as HTML
}

// A missing current row falls back to grouping 0; a row past the list's end gives an empty string.
QString TfrmCltStatCx::groupingText() const
{
    const int row = ui->lbStatType->currentRow();
    return ContractStatGroupings().value(row < 0 ? 0 : row);
}

ContractStatValues TfrmCltStatCx::values() const
{
    ContractStatValues v;
    v.grouping = ui->lbStatType->currentRow();
    v.fromTicked = ui->dtpBeginDate->isChecked();
    v.from = ui->dtpBeginDate->date();
    v.toTicked = ui->dtpEndDate->isChecked();
    v.to = ui->dtpEndDate->date();
    // 1 when rbSFin is checked, 2 for rbSFout, else 0; the archive choice maps rbGDno and rbGDyes
    // the same way.
    v.direction = ui->rbSFin->isChecked() ? 1 : ui->rbSFout->isChecked() ? 2 : 0;
    v.archive = ui->rbGDno->isChecked() ? 1 : ui->rbGDyes->isChecked() ? 2 : 0;
    return v;
}

void TfrmCltStatCx::showPage(bool chart)
{
    ui->PageControl1->setCurrentWidget(chart ? ui->tsChart : ui->tsList);
    ui->btnChart->setChecked(chart);
    ui->btnList->setChecked(!chart);
}

void TfrmCltStatCx::compute()
{
    // The reselection happens under a signal blocker, so it does not start a second, nested
    // compute.
    if (ui->lbStatType->currentRow() < 0) {
        const QSignalBlocker block(ui->lbStatType);
        ui->lbStatType->setCurrentRow(0);
    }
    const ContractStatValues v = values();
    ui->DBGridEh1->setColumnTitle(0, groupingText());
    const SqlWithParams q = ContractStatSql(v);
    const bool ok = dmData->OpenQuery(q.sql, QryMain, q.params);
    ui->DBGridEh1->setDataset(&QryMain);
    ui->DBGridEh1->refresh();
    // An empty or failed result leaves no slices beside the empty list; the title stays.
    Series1->clear();
    if (!ok || QryMain.isEmpty()) return;
    const int name = QryMain.fieldIndex(QStringLiteral("F_name"));
    const int num = QryMain.fieldIndex(QStringLiteral("F_num"));
    // One slice per row, sized by F_num (the count, not the amount) and coloured by its row index.
    for (int r = 0; r < QryMain.rowCount(); ++r) {
        QPieSlice* slice = Series1->append(QryMain.text(r, name), double(QryMain.integer(r, num)));
        slice->setLabelVisible(true);
        slice->setColor(ContractStatSliceColor(r));
        slice->setBorderColor(Qt::white);
    }
    // Labels are rewritten in a second pass because a slice's percentage is only final once every
    // slice is in the series.
    for (QPieSlice* slice : Series1->slices()) slice->setLabel(ContractStatSliceLabel(slice->label(), slice->percentage()));
    // The title changes only after a successful, non-empty result.
    setChartTitle(ContractStatTitle(v.grouping));
    fitPie();
}

// Radius is the least of three limits. With a 600×400 plot area and labels 120×20: 0.62×400/2 =
// 124, (300−120−6)/1.15 ≈ 151, (200−20−6)/1.15 ≈ 151, so 124 and a size of 0.62. With 400×400 and
// labels 150 wide: (200−150−6)/1.15 ≈ 38, giving 0.19, which is raised to the 0.2 floor.
void TfrmCltStatCx::fitPie()
{
    const QRectF area = chart_->plotArea();
    // An empty plot area (view not yet laid out) returns early, before anything is divided by its
    // side.
    if (area.isEmpty()) return;
    // Labels stand outside the pie at the end of an arm of 0.15 radius: the
    // widest and the tallest label need their room beside and above the pie.
    QSizeF text(0, 0);
    for (QPieSlice* slice : Series1->slices()) {
        // Each label is measured as rich text in the slice's own label font.
        QTextDocument doc;
        doc.setDefaultFont(slice->labelFont());
        doc.setHtml(slice->label());
        text = text.expandedTo(doc.size());
    }
    const qreal arm = 1.15;
    const qreal side = qMin(area.width(), area.height());
    const qreal radius = std::min({kPieSize * side / 2, (area.width() / 2 - text.width() - 6) / arm,
                                   (area.height() / 2 - text.height() - 6) / arm});
    Series1->setPieSize(qBound(0.2, 2 * radius / side, kPieSize));
}

// Prints whatever page is shown: the chart picture, or the list as a grid printout.
void TfrmCltStatCx::printUpper()
{
    if (ui->PageControl1->currentWidget() == ui->tsChart) PreviewChart(DBChart1, QStringLiteral("合同档案统计分析图表"), this);
    else PrintGrid(ui->DBGridEh1, QStringLiteral("合同档案统计分析图表"), 1, QStringLiteral("date"), QString(), this);
}

QString TfrmCltStatCx::variable(const QString& name) const
{
    if (name == QLatin1String("Memo1")) return chartTitle();
    if (name == QLatin1String("Memo2")) return ContractStatCaption(ui->lbStatType->currentRow());
    if (name == QLatin1String("chartImage")) return ChartImageUrl(DBChart1);
    return CompanyVariables()(name);
}

void TfrmCltStatCx::printReport()
{
    // Nothing is printed while the list is empty, including before the first compute.
    if (QryMain.isEmpty()) return;
    // The variable callback may outlive the dialog; through the QPointer it then answers an empty
    // string.
    QPointer<const TfrmCltStatCx> alive(this);
    ReportJob job = ListReportJob(QStringLiteral("frStatFx"), ui->DBGridEh1,
                                  [alive](const QString& name) { return alive ? alive->variable(name) : QString(); },
                                  this);
    job.variableNames << QStringLiteral("Memo1") << QStringLiteral("Memo2") << QStringLiteral("chartImage");
    PrintReport(job);
}

void TfrmCltStatCx::exportChart()
{
    QString file = Desktop::instance().saveFileName(this, QStringLiteral("导出图表"),
                                                    QStringLiteral("合同档案统计分析图表.png"),
                                                    QStringLiteral("PNG 图片 (*.png);;PDF 文件 (*.pdf)"));
    if (file.isEmpty()) return;
    // Any other suffix gets ".png" appended: "图表.jpg" becomes "图表.jpg.png".
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix != QLatin1String("png") && suffix != QLatin1String("pdf")) file += QStringLiteral(".png");
    QString error;
    // A failed write shows the file name and the error text.
    if (!SaveChart(DBChart1, file, &error))
        ShowMess(QStringLiteral("文件“") + file + QStringLiteral("”无法写入，请检查路径是否正确！\n") + error, MessError);
}
