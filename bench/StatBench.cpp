// Receipt/payment statistics on the demo databases: the totals by contract and
// by client end to end (statement, dataset, grid), against one hand-written
// GROUP BY giving the same rows stepped through the bare engine API, and the
// detail list (time and resident memory).
#include "BenchData.h"

#include "reports/ContractFilter.h"
#include "reports/SKStatistics.h"
#include "reports/SKTotalsList.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {
double statusMB(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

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

void detail(benchmark::State& state)
{
    auto c = BenchData::open(static_cast<int>(state.range(0)));
    Dataset ds;
    const SqlWithParams q = SKDetailSql(BuildContractFilter({}, {}));
    const double before = statusMB("VmRSS:");
    int rows = 0;
    for (auto _ : state) {
        ds = Dataset();
        ds = OpenStatistics(*c, q);
        rows = ds.rowCount();
    }
    state.counters["rows"] = rows;
    state.counters["datasetMB"] = static_cast<double>(ds.memoryBytes()) / (1024.0 * 1024.0);
    state.counters["rssGrowthMB"] = statusMB("VmRSS:") - before;
    state.counters["peakMB"] = statusMB("VmHWM:");
}
}

BENCHMARK_CAPTURE(totals, contract, false)->Name("totals/contract")->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(totals, client, true)->Name("totals/client")->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(groupBy, contract, kGroupByContract)->Name("groupby/contract")->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(groupBy, client, kGroupByClient)->Name("groupby/client")->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(detail)->Name("detail")->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
