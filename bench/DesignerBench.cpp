// What a change on the report designer's visual page costs before the preview
// shows it: the template written from the layout, the page in view laid out
// (the designer prepares that page alone first) and painted, for the contract
// list (frHtList) of demo databases of 198 and 10,000 contracts.
#include "BenchData.h"

#include "platform/report/ReportEngine.h"
#include "platform/report/ReportFiles.h"
#include "reports/ReportLayout.h"
#include "widgets/DataGrid.h"
#include "widgets/ReportSources.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {
void visualChange(benchmark::State& state)
{
    auto c = BenchData::open(static_cast<int>(state.range(0)));
    Dataset ds = c->query(QStringLiteral("select * from Contract order by F_code"));
    DataGrid grid;
    grid.setColumns({makeGridColumn("F_code", "合同编号", 90), makeGridColumn("F_name", "合同名称", 130)});
    grid.setDataset(&ds);

    ReportLayout layout;
    if (!ReadLayout(ReportFiles::defaultText(QStringLiteral("frHtList")), &layout)) {
        state.SkipWithError("the shipped frHtList is not a visual layout");
        return;
    }
    ReportInput in;
    in.name = QStringLiteral("frHtList");
    in.sources.insert(QStringLiteral("frxMain"), std::make_shared<GridReportSource>(&grid));
    in.variables.insert(QStringLiteral("sCurKHname"), QStringLiteral("示例贸易有限公司"));
    int n = 0;
    for (auto _ : state) {
        layout.title = QStringLiteral("合同列表 %1").arg(++n);  // one edit of the title
        in.templateText = GenerateTemplate(layout);
        PreparedReport r;
        if (r.prepare(in, nullptr, {}, 1) != PreparedReport::Ok) state.SkipWithError(r.error().toUtf8().constData());
        QImage img(r.pageSizePoints().toSize(), QImage::Format_RGB32);
        QPainter p(&img);
        r.paintPage(p, 0);
    }
    state.counters["rows"] = ds.rowCount();
}
}

BENCHMARK(visualChange)->Arg(198)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return BenchData::runWithWindows(argc, argv); }
