/*
 * Registers screenshot routines for the report features, each starting from seeded demo data and
 * saving widget pictures through Shots::save. Report pictures follow one path: a report job from a
 * contract browser, a list grid or a window grid goes through MakeReportInput into PreparedReport,
 * is written as a PDF and converted by pdftoppm, or painted directly when that fails. Window
 * pictures open a statistics, reminder, preview, designer or manager window, drive its controls by
 * object name and save it. The reminders routine fixes the clock and writes settings first, then
 * resets the clock at the end.
 */
#include "shots/Shots.h"

#include "contracts/ContractBrowser.h"
#include "contracts/ContractReports.h"
#include "data/AppState.h"
#include "data/DataDm.h"
#include "data/DemoData.h"
#include "reports/ReportServices.h"
#include "platform/report/ReportFiles.h"
#include "reports/AwokeReport.h"
#include "reports/TFrmReportGl.h"
#include "reports/TfrmAwokeGl.h"
#include "platform/Clock.h"
#include "platform/IniSettings.h"
#include "reports/ChartOutput.h"
#include "reports/TfrmBGdetailTJ.h"
#include "reports/TfrmCltStatCx.h"
#include "reports/TfrmTXdetailTJ.h"
#include "reports/TfrmZXdetailTJ.h"
#include "reports/TfrmKHSKtotalTJ.h"
#include "reports/TfrmSKdetailTJ.h"
#include "reports/TfrmSKtotalTJ.h"
#include "reports/TfrmReportDesign.h"
#include "reports/TfrmReportPreview.h"
#include "widgets/DataGrid.h"
#include "widgets/DateEdit.h"

#include <QListWidget>
#include <QRadioButton>

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QToolButton>

namespace {
// Demo contracts with their records, once per run of the tool.
void seedDemo()
{
    Connection& c = dmData->ADOcnn();
    // Fills only when t_SKrec is empty, so calling seedDemo from every routine does not duplicate
    // records.
    if (c.scalar(QStringLiteral("select count(*) from t_SKrec")).toInt() == 0) FillDemoData(c, 40);
    // An existing company name is kept; only an empty one is replaced.
    if (AppState().CompanyName.isEmpty()) AppState().CompanyName = QStringLiteral("示例贸易有限公司");
    ReportFiles::deployDefaults();
}

// The first page of a report as a PDF reader shows it (pdftoppm), or as the
// engine paints it when poppler is missing.
void savePdfPage(const ReportInput& in, const QString& shot)
{
    PreparedReport r;
    // On failure the shot name and error go to stderr and no picture is saved, so later shots
    // still run.
    if (r.prepare(in) != PreparedReport::Ok) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(shot), qPrintable(r.error()));
        return;
    }
    // The temporary directory and its PDF and PNG are deleted when the function returns.
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("r.pdf"));
    QImage page;
    // Options ask for PNG at 80 dpi of page 1 only, and -singlefile drops the page suffix, so the
    // output is exactly p.png.
    if (r.writePdf(pdf) && !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) {
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                       QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                       QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                                                       tmp.filePath(QStringLiteral("p"))});
        page.load(tmp.filePath(QStringLiteral("p.png")));
    }
    // A failed write, a missing pdftoppm or an unreadable PNG all leave page null and fall back to
    // painting.
    if (page.isNull()) {
        // Size in points times 0.85, rounded: an A4 page of 595x842 points gives a 506x716 image.
        page = QImage((r.pageSizePoints() * 0.85).toSize(), QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        // Scaling before paintPage maps the engine's point coordinates onto the smaller image.
        p.scale(0.85, 0.85);
        r.paintPage(p, 0);
    }
    QLabel label;
    label.setPixmap(QPixmap::fromImage(page));
    // The label is sized to the image so the saved picture is just the page.
    label.resize(page.size());
    Shots::save(&label, shot);
}

void contractPage(const char* name)
{
    seedDemo();
    ContractBrowser b;
    b.firstShow();
    // Row 2 is made current before makeJob is built from the browser.
    b.mainGrid()->setCurrentRow(2);
    savePdfPage(MakeReportInput(ContractReports::makeJob(&b, QString::fromLatin1(name), nullptr)),
                QStringLiteral("reports_pdf_") + QString::fromLatin1(name));
}
}

namespace {
void contractShots()
{
    // Each name produces a picture called reports_pdf_ followed by that name.
    for (const char* n : {"frHtXianqing", "frHtShouKuan", "frHtList", "frHTreport1", "frHTreport2", "frHTreport3", "frHTreport4"})
        contractPage(n);
}
}

REGISTER_SHOT("reports_pdf_contracts", contractShots);

namespace {
void listShots()
{
    seedDemo();
    // The left join keeps payment records whose F_cltID matches no contract, with empty code and
    // name.
    Dataset ds = dmData->ADOcnn().query(QStringLiteral(
        "select c.F_code,c.F_name,sk.F_date,sk.F_OldCode,sk.F_YSprice,sk.F_SKprice,sk.F_KPprice,sk.F_memo1 "
        "from t_SKrec as sk left join Contract as c on sk.F_cltID = c.F_cltID order by sk.F_date"));
    DataGrid grid;
    QVector<GridColumn> cols = {makeGridColumn("F_code", "合同编号", 110), makeGridColumn("F_name", "合同名称", 160),
                                makeGridColumn("F_date", "发生日期"), makeGridColumn("F_OldCode", "原始单号"),
                                makeGridColumn("F_YSprice", "应收金额"), makeGridColumn("F_SKprice", "实收金额"),
                                makeGridColumn("F_KPprice", "开票金额"), makeGridColumn("F_memo1", "备  注", 120)};
    // The first column's footer shows the fixed total label, while the money columns get footer
    // type 2 below.
    cols[0].footerType = 1;
    cols[0].footerValue = QStringLiteral("合  计");
    // Indexes 4, 5 and 6 are the YS, SK and KP amount columns, shown in the application's money
    // format.
    for (int i : {4, 5, 6}) {
        cols[i].displayFormat = AppState().MoneyFormat;
        cols[i].footerType = 2;
    }
    grid.setColumns(cols);
    grid.setDataset(&ds);
    // memoDate resolves to the period text for 2026-01-01 to 2026-12-11; every other variable name
    // resolves to the company name.
    const ReportVariables vars = [](const QString& n) {
        return n == QLatin1String("memoDate") ? PeriodText(QDate(2026, 1, 1), true, QDate(2026, 12, 11), true, QString())
                                              : AppState().CompanyName;
    };
    savePdfPage(MakeReportInput(ListReportJob(QStringLiteral("frShouKuanMan"), &grid, vars)),
                QStringLiteral("reports_pdf_frShouKuanMan"));

    // The preview window on the same report.
    auto report = std::make_unique<PreparedReport>();
    // Built again because this input is moved into the preview below.
    ReportInput in = MakeReportInput(ListReportJob(QStringLiteral("frShouKuanMan"), &grid, vars));
    if (report->prepare(in) == PreparedReport::Ok) {
        TfrmReportPreview preview;
        preview.resize(1100, 760);
        preview.show();
        // The preview takes ownership of both the prepared report and its input, so prepare must
        // succeed first.
        preview.setReport(std::move(report), std::move(in));
        preview.gotoPage(1);
        Shots::save(&preview, QStringLiteral("reports_preview"));
    }

    TfrmReportDesign designer;
    designer.resize(1280, 760);
    designer.show();
    designer.setJob(ListReportJob(QStringLiteral("frShouKuanMan"), &grid, vars));
    Shots::save(&designer, QStringLiteral("reports_designer"));
    // Columns of its own instead of the grid's.
    designer.findChild<QCheckBox*>(QStringLiteral("chkGridColumns"))->setChecked(false);
    designer.refreshPreview();
    Shots::save(&designer, QStringLiteral("reports_designer_columns"));
    auto* tabs = designer.findChild<QTabWidget*>(QStringLiteral("tabMode"));
    // Tab 1 of tabMode is the text page shown by the following shots.
    tabs->setCurrentIndex(1);
    Shots::save(&designer, QStringLiteral("reports_designer_text"));
    // A text edited by hand: only the text page, with its note.
    designer.setTemplateText(designer.templateText() + QStringLiteral("<p>签字：</p>\n"));
    designer.refreshPreview();
    Shots::save(&designer, QStringLiteral("reports_designer_handedited"));
}

void managerShot()
{
    // The manager gets three callbacks: one always returning true and two that ignore their
    // string.
    TFrmReportGl m({[] { return true; }, [](const QString&) {}, [](const QString&) {}});
    Shots::save(&m, QStringLiteral("reports_manager"));
}
}

REGISTER_SHOT("reports_pdf_lists", listShots);

REGISTER_SHOT("reports_manager", managerShot);

namespace {
// The dashboard on the demo data, on the demo's "today" with a month's window
// on every page, one picture per page.
void remindersShots()
{
    seedDemo();
    // Every date the dashboard computes is relative to 2026-03-01 09:00 until Clock::reset below.
    Clock::setFixed(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    IniSettings& ini = dmData->settings();
    // All three keys in the set section get 31 days, and awokeflag enables the dashboard, before
    // the window reads them in FormShow.
    for (const char* key : {"awokeday", "awokeday1", "awokeday2"})
        ini.writeInt(QStringLiteral("set"), QLatin1String(key), 31);
    ini.writeBool(QStringLiteral("set"), QStringLiteral("awokeflag"), true);
    TfrmAwokeGl d;
    d.resize(1100, 680);
    d.FormShow();
    auto* tabs = d.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    // Pages 1 to 3 map to tab indexes 0 to 2, giving reports_reminders_1 to reports_reminders_3.
    for (int page = 1; page <= 3; ++page) {
        tabs->setCurrentIndex(page - 1);
        Shots::save(&d, QStringLiteral("reports_reminders_%1").arg(page));
    }
    savePdfPage(MakeReportInput(AwokePageJob(1, d.grid(1), d.grid(2))), QStringLiteral("reports_pdf_reminders"));
    // The dialog is closed before the real clock is restored.
    d.reject();
    Clock::reset();
}
}

REGISTER_SHOT("reports_reminders", remindersShots);

namespace {
// A statistics window after "查询" on the demo contracts.
template <class W>
void statShot(const char* name, int width)
{
    seedDemo();
    W f;
    f.resize(width, 640);
    // The template keyword is required because findChild is a member template called on the
    // dependent type W.
    f.template findChild<QToolButton*>(QStringLiteral("tbQuery"))->click();
    // Row 2 is selected after the query, once the grid holds its results.
    f.grid()->setCurrentRow(2);
    Shots::save(&f, QString::fromLatin1(name));
}
}

// Each window shares statShot and differs only in type, picture name and width.
REGISTER_SHOT("reports_sktotaltj", [] { statShot<TfrmSKtotalTJ>("reports_sktotaltj", 1150); });
REGISTER_SHOT("reports_khsktotaltj", [] { statShot<TfrmKHSKtotalTJ>("reports_khsktotaltj", 1100); });
REGISTER_SHOT("reports_skdetailtj", [] { statShot<TfrmSKdetailTJ>("reports_skdetailtj", 1250); });

REGISTER_SHOT("reports_txdetailtj", [] { statShot<TfrmTXdetailTJ>("reports_txdetailtj", 1250); });
REGISTER_SHOT("reports_zxdetailtj", [] { statShot<TfrmZXdetailTJ>("reports_zxdetailtj", 1250); });
REGISTER_SHOT("reports_bgdetailtj", [] {
    seedDemo();
    TfrmBGdetailTJ f;
    f.resize(1150, 640);
    // History mode is chosen before tbQuery is clicked so the query runs in that mode.
    f.findChild<QRadioButton*>(QStringLiteral("rbHistory"))->setChecked(true);
    f.findChild<QToolButton*>(QStringLiteral("tbQuery"))->click();
    f.grid()->setCurrentRow(2);
    Shots::save(&f, QStringLiteral("reports_bgdetailtj"));
});

namespace {
// The analysis chart over all dated demo contracts by department: both pages,
// the exported chart PDF and the report with the chart.
void chartShots()
{
    seedDemo();
    TfrmCltStatCx f;
    f.resize(1000, 660);
    // Unchecking both date edits removes the begin and end limits.
    f.findChild<DateEdit*>(QStringLiteral("dtpBeginDate"))->setChecked(false);
    f.findChild<DateEdit*>(QStringLiteral("dtpEndDate"))->setChecked(false);
    f.findChild<QListWidget*>(QStringLiteral("lbStatType"))->setCurrentRow(2);
    Shots::save(&f, QStringLiteral("reports_cltstatcx_chart"));
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("chart.pdf"));
    // Without -f and -l, -singlefile converts only the first page of the chart PDF, here at 60
    // dpi.
    if (SaveChart(f.chartView(), pdf) && !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) {
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                       QStringLiteral("-singlefile"), pdf, tmp.filePath(QStringLiteral("p"))});
        QLabel label;
        const QPixmap page(tmp.filePath(QStringLiteral("p.png")));
        label.setPixmap(page);
        // The whole page: adjustSize would cut a window to two thirds of the screen.
        label.setFixedSize(page.size());
        Shots::save(&label, QStringLiteral("reports_cltstatcx_pdf"));
    }
    // The variable callback captures the window by reference, valid because the job is used only
    // while f is alive.
    ReportJob job = ListReportJob(QStringLiteral("frStatFx"), f.grid(), [&f](const QString& n) { return f.variable(n); }, &f);
    // Adding these names lets the report resolve Memo1, Memo2 and chartImage through f.variable.
    job.variableNames << QStringLiteral("Memo1") << QStringLiteral("Memo2") << QStringLiteral("chartImage");
    savePdfPage(MakeReportInput(job), QStringLiteral("reports_pdf_frStatFx"));
    // Switching to the list page gives the final picture of the same results as a table.
    f.showPage(false);
    Shots::save(&f, QStringLiteral("reports_cltstatcx_list"));
}
}

REGISTER_SHOT("reports_cltstatcx", chartShots);
