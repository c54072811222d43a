// The receipts manager's list on the demo register: a month of records (its
// opening view) and every date, each beside the bare engine stepping the same
// statement (count of its rows), which is the floor the list can reach.
#include "BenchData.h"

#include "details/managers/ManagerQuery.h"
#include "widgets/DataGrid.h"

#include <benchmark/benchmark.h>
#include <map>

namespace {
Connection& managerConnection(int contracts)
{
    static std::map<int, std::unique_ptr<Connection>> open;
    auto& c = open[contracts];
    if (!c) c = BenchData::open(contracts);
    return *c;
}

ManagerFilter filterOf(bool month)
{
    ManagerFilter f;
    f.fromTicked = f.toTicked = month;
    f.from = QDate(2026, 2, 1);  // the demo register's last month
    f.to = QDate(2026, 2, 28);
    return f;
}

void receiptsList(benchmark::State& state, bool month)
{
    Connection& c = managerConnection(static_cast<int>(state.range(0)));
    const SqlWithParams q = ManagerListQuery(ManagerDescription::receipts(), filterOf(month));
    DataGrid grid;
    Dataset ds;
    grid.setColumns(ManagerDescription::receipts().columns);
    grid.setDataset(&ds);
    grid.resize(1200, 600);
    int64_t rows = 0;
    for (auto _ : state) {
        ds = c.query(q.sql, q.params);
        grid.refresh();
        rows += ds.rowCount();
    }
    state.SetItemsProcessed(rows);
}

void receiptsFloor(benchmark::State& state, bool month)
{
    Connection& c = managerConnection(static_cast<int>(state.range(0)));
    const SqlWithParams q = ManagerListQuery(ManagerDescription::receipts(), filterOf(month));
    const QString counted = QStringLiteral("select count(*) from (%1)").arg(q.sql);
    int64_t rows = 0;
    for (auto _ : state) rows += c.scalar(counted, q.params).toLongLong();
    state.SetItemsProcessed(rows);
}

void receiptsMonth(benchmark::State& s) { receiptsList(s, true); }
void receiptsAllDates(benchmark::State& s) { receiptsList(s, false); }
void receiptsMonthFloor(benchmark::State& s) { receiptsFloor(s, true); }
void receiptsAllDatesFloor(benchmark::State& s) { receiptsFloor(s, false); }
}

BENCHMARK(receiptsMonth)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(receiptsMonthFloor)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(receiptsAllDates)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(receiptsAllDatesFloor)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
