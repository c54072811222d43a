// Receipt/payment statistics on the demo databases: the totals by contract and
// by client end to end (statement, dataset, grid), against one hand-written
// GROUP BY giving the same rows stepped through the bare engine API, and the
// detail list (time and peak memory, and where its time goes). The detail
// list shows its first rows and reads the rest while idle: its time is to
// the first painted screen with the count and the footers.
#include "BenchData.h"

#include "data/DataDm.h"
#include "reports/ContractFilter.h"
#include "reports/SKStatistics.h"
#include "reports/SKTotalsList.h"
#include "reports/StatListWindow.h"
#include "reports/TfrmSKdetailTJ.h"
#include "widgets/DataGrid.h"
#include "widgets/DatasetModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <ctime>

namespace {
void totals(benchmark::State& state, bool byClient)
{
    auto c = BenchData::open(static_cast<int>(state.range(0)));
    DataGrid grid;
    SetupSKTotalsGrid(&grid, byClient);
    Dataset ds;
    const SqlWithParams q = SKTotalsSql(byClient, BuildContractFilter({}, {}));
    ds = OpenStatistics(*c, q);  // warm the page cache, as the bare run below does
    int rows = 0;
    for (auto _ : state) {
        ds = OpenStatistics(*c, q);
        grid.setDataset(&ds);
        grid.refresh();
        rows = ds.rowCount();
    }
    state.counters["rows"] = rows;
}

// The same rows by one GROUP BY, every column read as text or number.
const char* kGroupByContract =
    "select c.F_code,c.F_name,c.F_empName,c.F_dept,c.F_client1,c.F_client2,c.F_totalPrice,c.F_priceUnit,"
    "total(s.F_SKprice),c.F_totalPrice - total(s.F_SKprice),total(s.F_KPprice),c.F_totalPrice - total(s.F_KPprice),"
    "c.F_SFflag from Contract c left join t_SKrec s on s.F_cltID = c.F_cltID group by c.F_ID order by c.F_code";
const char* kGroupByClient =
    "select c.F_client1,c.F_client2,c.F_priceUnit,c.F_SFflag,sum(c.F_totalPrice),sum(r.sk),"
    "sum(c.F_totalPrice) - sum(r.sk),sum(r.kp),sum(c.F_totalPrice) - sum(r.kp) from Contract c left join "
    "(select F_cltID,total(F_SKprice) as sk,total(F_KPprice) as kp from t_SKrec group by F_cltID) r "
    "on r.F_cltID = c.F_cltID group by 1,2,3,4 order by 1,2,3,4";

void groupBy(benchmark::State& state, const char* sql)
{
    auto c = BenchData::open(static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(c->query(QString::fromLatin1(sql)).rowCount());  // warm the page cache
    int64_t rows = 0;
    for (auto _ : state) rows = BenchData::bareRead(*c, QString::fromLatin1(sql));
    state.counters["rows"] = static_cast<double>(rows);
}

// The window as the operator uses it: "查询" pressed on an empty filter, the
// list painted with sum footers under the four amount columns (as a saved
// layout gives them). The peak is the whole process's, after the window has
// read the rest of the list while idle; firstPeakMB is the peak when the first
// screen showed. Run it apart.
void detail(benchmark::State& state)
{
    TdmData dm;
    dmData = &dm;
    dm.attach(BenchData::open(static_cast<int>(state.range(0))));
    int rows = 0;
    double datasetMB = 0, firstPeakMB = 0, restS = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto frm = std::make_unique<TfrmSKdetailTJ>();
        DataGrid* grid = frm->grid();
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->column(c).fieldName.endsWith(QLatin1String("Price"), Qt::CaseInsensitive)) grid->column(c).footerType = 2;
        grid->columnsChanged();
        frm->resize(1200, 700);
        frm->show();
        QApplication::processEvents();
        state.ResumeTiming();
        frm->findChild<QToolButton*>(QStringLiteral("tbQuery"))->click();
        QApplication::processEvents();
        benchmark::DoNotOptimize(frm->grab().width());  // painted once with its list and footers
        state.PauseTiming();
        rows = frm->shape()->statusText(2).section(QLatin1Char('/'), 1).toInt();
        if (firstPeakMB == 0) firstPeakMB = BenchData::statusMB("VmHWM:");
        QElapsedTimer rest;
        rest.start();
        while (frm->reading()) QApplication::processEvents();
        restS = static_cast<double>(rest.elapsed()) / 1000.0;
        datasetMB = static_cast<double>(frm->list().memoryBytes()) / (1024.0 * 1024.0);
        if (frm->list().rowCount() != rows) state.SkipWithError("the list read to its end differs from its count");
        frm.reset();
        state.ResumeTiming();
    }
    dmData = nullptr;
    state.counters["rows"] = rows;
    state.counters["datasetMB"] = datasetMB;
    state.counters["firstPeakMB"] = firstPeakMB;
    state.counters["restS"] = restS;  // wall seconds reading the rest while idle
    state.counters["peakMB"] = BenchData::statusMB("VmHWM:");
    if (rows <= 0) state.SkipWithError("the detail list showed no records");
}

// Where the time of one "查询" goes, in CPU seconds of this process (steadier
// than wall time on a shared machine), the page cache warm: the bare engine
// stepping through the whole statement, the whole statement read into a
// dataset (what the rest of the list costs while idle), a title click's sort
// of the whole list in memory, the first rows read,
// the count and sums statement, the grid taking the first rows, the first
// paint with its footers.
void detailStages(benchmark::State& state)
{
    auto c = BenchData::open(static_cast<int>(state.range(0)));
    const SqlWithParams q = SKDetailSql(BuildContractFilter({}, {}));
    benchmark::DoNotOptimize(BenchData::bareRead(*c, q.sql));  // warm the page cache: both reads below find it full
    double stage[7] = {};
    const auto cpu = [] {
        timespec ts;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
    };
    for (auto _ : state) {
        double at = cpu();
        const auto lap = [&](int i) {
            const double now = cpu();
            stage[i] += now - at;
            at = now;
        };
        benchmark::DoNotOptimize(BenchData::bareRead(*c, q.sql));
        lap(0);
        {
            Dataset whole = OpenStatistics(*c, q);
            lap(1);
            whole.sort(QStringLiteral("F_skPrice ASC"));
            lap(2);
        }
        lap(2);  // letting the whole list go counts with sorting it
        Dataset ds;
        auto reader = c->reader(q.sql, q.params);
        benchmark::DoNotOptimize(reader->read(ds, TfrmSKdetailTJ::kFirstRows));
        lap(3);
        const SqlWithParams all = SKDetailSumsSql(BuildContractFilter({}, {}));
        benchmark::DoNotOptimize(c->query(all.sql, all.params).rowCount());
        lap(4);
        DataGrid grid;
        grid.resize(1200, 700);
        grid.setDataset(&ds);
        grid.refresh();
        lap(5);
        grid.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(grid.grab().width());
        lap(6);
    }
    const double n = static_cast<double>(state.iterations());
    const char* names[] = {"engineS", "wholeS", "sortS", "firstS", "totalsS", "gridS", "paintS"};
    for (int i = 0; i < 7; ++i) state.counters[names[i]] = stage[i] / n;
}
}

BENCHMARK_CAPTURE(totals, contract, false)->Name("totals/contract")->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(totals, client, true)->Name("totals/client")->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(groupBy, contract, kGroupByContract)->Name("groupby/contract")->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(groupBy, client, kGroupByClient)->Name("groupby/client")->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(detail)->Name("detail")->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(detailStages)->Name("detailStages")->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return BenchData::runWithWindows(argc, argv); }
