// The contract-list report (frHtList) over demo databases of 10,000 and
// 100,000 contracts: every row placed on pages; the preview's first page; the
// whole PDF written. Peak memory is read by run.sh around the PDF alone.
#include "BenchData.h"

#include "platform/report/ReportEngine.h"
#include "platform/report/ReportFiles.h"
#include "widgets/DataGrid.h"
#include "widgets/ReportSources.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {
// The main list with the eleven columns of the contract grid.
struct ListReport {
    std::unique_ptr<Connection> c;
    Dataset ds;
    DataGrid grid;
    ReportInput in;
    explicit ListReport(int contracts);
};

ListReport::ListReport(int contracts)
{
    c = BenchData::open(contracts);
    ds = c->query(BenchData::listSql(false));
    QVector<GridColumn> cols;
    for (const auto& [f, t] : std::initializer_list<std::pair<const char*, const char*>>{
             {"F_code", "合同编号"}, {"F_name", "合同名称"}, {"F_type", "合同类型"}, {"F_empname", "业务员"},
             {"F_date", "签订日期"}, {"F_totalPrice", "合同金额"}, {"F_priceunit", "币种"}, {"F_dept", "部门"},
             {"F_status", "合同状态"}, {"F_client1", "甲方单位"}, {"F_client2", "乙方单位"}}) {
        GridColumn g = makeGridColumn(f, t, 90);
        if (QLatin1String(f) == QLatin1String("F_totalPrice")) g.displayFormat = QStringLiteral(",0.00");
        cols << g;
    }
    grid.setColumns(cols);
    grid.setDataset(&ds);

    in.name = QStringLiteral("frHtList");
    in.templateText = ReportFiles::defaultText(in.name);
    in.sources.insert(QStringLiteral("frxMain"), std::make_shared<GridReportSource>(&grid));
    in.variables.insert(QStringLiteral("sCurKHname"), QStringLiteral("示例贸易有限公司"));
}

void prepareList(benchmark::State& state)
{
    ListReport list(static_cast<int>(state.range(0)));
    const ReportInput& in = list.in;
    const Dataset& ds = list.ds;
    const double before = BenchData::statusMB("VmRSS:");
    int pages = 0;
    for (auto _ : state) {
        PreparedReport r;
        if (r.prepare(in) != PreparedReport::Ok) state.SkipWithError(r.error().toUtf8().constData());
        pages = r.pageCount();
        // The preview's first page and the last, painted from their rows again.
        QImage img(r.pageSizePoints().toSize(), QImage::Format_RGB32);
        QPainter p(&img);
        r.paintPage(p, 0);
        r.paintPage(p, pages - 1);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * ds.rowCount());
    state.counters["pages"] = pages;
    state.counters["listMB"] = double(ds.memoryBytes()) / (1024.0 * 1024.0);
    state.counters["rssBeforeMB"] = before;
    state.counters["peakMB"] = BenchData::statusMB("VmHWM:");
}

// The preview's first page: the first rows placed and the page painted.
void reportFirstPage(benchmark::State& state)
{
    ListReport list(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        PreparedReport r;
        if (r.prepareFirst(list.in, nullptr, 1) != PreparedReport::Ok) state.SkipWithError(r.error().toUtf8().constData());
        QImage img(r.pageSizePoints().toSize(), QImage::Format_RGB32);
        QPainter p(&img);
        r.paintPage(p, 0);
    }
}

// The whole report written to a PDF file.
void reportPdf(benchmark::State& state)
{
    ListReport list(static_cast<int>(state.range(0)));
    const QString file = QDir::temp().filePath(QStringLiteral("korvan-bench-report.pdf"));
    int pages = 0;
    double placeS = 0, writeS = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        PreparedReport r;
        if (r.prepare(list.in) != PreparedReport::Ok) state.SkipWithError(r.error().toUtf8().constData());
        placeS = t.nsecsElapsed() / 1e9;
        if (!r.writePdf(file)) state.SkipWithError("the PDF was not written");
        writeS = t.nsecsElapsed() / 1e9 - placeS;
        pages = r.pageCount();
    }
    state.counters["placeS"] = placeS;  // rows measured and placed on pages
    state.counters["writeS"] = writeS;  // pages painted into the file
    state.counters["pages"] = pages;
    state.counters["pdfMB"] = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
    state.counters["peakMB"] = BenchData::statusMB("VmHWM:");
    QFile::remove(file);
}
}

BENCHMARK(prepareList)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(reportFirstPage)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(reportPdf)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) { return BenchData::runWithWindows(argc, argv); }
