// The receipts manager's list on the demo register: a month of records (its
// opening view) and every date, each beside the bare engine stepping the same
// statement and reading every value, which is the floor the list can reach.
#include "BenchData.h"

#include "details/managers/ManagerQuery.h"
#include "platform/db/Dialect.h"
#include "widgets/DataGrid.h"

#include <benchmark/benchmark.h>
#include <map>
#include <sqlcipher/sqlite3.h>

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

// The bare engine stepping the same statement and reading every value, as
// the list's own fetch does, without building anything from them.
void receiptsFloor(benchmark::State& state, bool month)
{
    Connection& c = managerConnection(static_cast<int>(state.range(0)));
    const SqlWithParams q = ManagerListQuery(ManagerDescription::receipts(), filterOf(month));
    const QByteArray sql = Dialect::translate(q.sql).toUtf8();
    QVector<QByteArray> params;
    for (const QVariant& v : q.params) params << v.toString().toUtf8();
    int64_t rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(c.handle(), sql.constData(), static_cast<int>(sql.size()), &st, nullptr);
        for (int i = 0; i < params.size(); ++i)
            sqlite3_bind_text(st, i + 1, params[i].constData(), static_cast<int>(params[i].size()), SQLITE_STATIC);
        const int cols = sqlite3_column_count(st);
        uint64_t sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < cols; ++i) {
                if (sqlite3_column_type(st, i) == SQLITE_TEXT) sum += static_cast<uint64_t>(sqlite3_column_bytes(st, i));
                else benchmark::DoNotOptimize(sqlite3_column_double(st, i));
            }
            ++rows;
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
    }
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
