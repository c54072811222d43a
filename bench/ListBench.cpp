// Time of the contract list refresh on demo databases of 1,000, 10,000 and
// 100,000 contracts, against the floor of the bare engine reading the same rows.
#include "BenchData.h"

#include "widgets/DataGrid.h"
#include "widgets/DatasetModel.h"
#include "contracts/ContractQuery.h"
#include "data/Schema.h"
#include "platform/db/Dialect.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <map>
#include <sqlcipher/sqlite3.h>

namespace {
Connection& connection(int contracts)
{
    static std::map<int, std::unique_ptr<Connection>> open;
    auto& c = open[contracts];
    if (!c) {
        c = BenchData::open(contracts);
        // One untimed read, so that no benchmark pays for the first touch of the file.
        benchmark::DoNotOptimize(c->query(BenchData::listSql(false)).rowCount());
    }
    return *c;
}

QVariantList params(bool search)
{
    return search ? QVariantList{BenchData::searchPattern()} : QVariantList{};
}

// (a) The refresh as the main window runs it: statement, snapshot, model reset.
void refresh(benchmark::State& state, bool search)
{
    Connection& c = connection(static_cast<int>(state.range(0)));
    const QString sql = BenchData::listSql(search);
    DatasetModel model;
    Dataset ds;
    model.setDataset(&ds);
    int64_t rows = 0;
    for (auto _ : state) {
        ds = c.query(sql, params(search));
        model.reload();
        rows += ds.rowCount();
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(rows);
    state.counters["rows"] = static_cast<double>(ds.rowCount());
    state.counters["MB"] = static_cast<double>(ds.memoryBytes()) / (1024.0 * 1024.0);
    int cacheUsed = 0, highwater = 0;
    if (c.handle()) sqlite3_db_status(c.handle(), SQLITE_DBSTATUS_CACHE_USED, &cacheUsed, &highwater, 0);
    state.counters["cacheMB"] = cacheUsed / (1024.0 * 1024.0);
}

// The statement the main window runs with its filters as first shown (all
// contracts, archived hidden, ordered by the signing date).
void refreshWindow(benchmark::State& state)
{
    Connection& c = connection(static_cast<int>(state.range(0)));
    ContractFilter all;
    const SqlWithParams q = BuildContractQuery(all);
    DatasetModel model;
    Dataset ds;
    model.setDataset(&ds);
    for (auto _ : state) {
        ds = c.query(q.sql, q.params);
        model.reload();
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["rows"] = static_cast<double>(ds.rowCount());
}

// The same with the list grid on screen (view, header and footer follow the reset).
void refreshGrid(benchmark::State& state, bool search)
{
    Connection& c = connection(static_cast<int>(state.range(0)));
    const QString sql = BenchData::listSql(search);
    DataGrid grid;
    Dataset ds;
    grid.setDataset(&ds);
    grid.resize(1000, 600);
    int64_t rows = 0;
    for (auto _ : state) {
        ds = c.query(sql, params(search));
        grid.refresh();
        rows += ds.rowCount();
    }
    state.SetItemsProcessed(rows);
}

// A handle of the bare engine with its own default settings (page cache
// included), opened once per size: the floor the connection settings lower.
sqlite3* defaultHandle(int contracts)
{
    static std::map<int, sqlite3*> open;
    sqlite3*& h = open[contracts];
    if (!h) h = openKeyedHandle(BenchData::demoFile(contracts), Schema::databasePassword(), false);
    return h;
}

// (b) The floor: the bare engine steps every row and reads every column, keeping nothing.
void floorOn(benchmark::State& state, sqlite3* handle, bool search)
{
    const QByteArray sql = Dialect::translate(BenchData::listSql(search)).toUtf8();
    const QByteArray pattern = BenchData::searchPattern().toUtf8();
    int64_t rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(handle, sql.constData(), static_cast<int>(sql.size()), &st, nullptr);
        if (search) sqlite3_bind_text(st, 1, pattern.constData(), static_cast<int>(pattern.size()), SQLITE_STATIC);
        const int cols = sqlite3_column_count(st);
        uint64_t sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < cols; ++i) {
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER: sum += static_cast<uint64_t>(sqlite3_column_int64(st, i)); break;
                case SQLITE_FLOAT: sum += static_cast<uint64_t>(sqlite3_column_double(st, i)); break;
                case SQLITE_TEXT:
                    sum += reinterpret_cast<uintptr_t>(sqlite3_column_text(st, i)) & 1;
                    sum += static_cast<uint64_t>(sqlite3_column_bytes(st, i));
                    break;
                case SQLITE_BLOB:
                    sum += reinterpret_cast<uintptr_t>(sqlite3_column_blob(st, i)) & 1;
                    sum += static_cast<uint64_t>(sqlite3_column_bytes(st, i));
                    break;
                default: break;
                }
            }
            ++rows;
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(rows);
}

// A server's floor: its bare client library reads the same rows.
void floorOnServer(benchmark::State& state, bool search)
{
    Connection& c = connection(static_cast<int>(state.range(0)));
    const QStringList values = search ? QStringList{BenchData::searchPattern()} : QStringList{};
    int64_t rows = 0;
    for (auto _ : state) rows += BenchData::bareRead(c, BenchData::listSql(search), values);
    state.SetItemsProcessed(rows);
}

void floorRead(benchmark::State& state, bool search)
{
    if (BenchData::onServer()) return floorOnServer(state, search);
    floorOn(state, connection(static_cast<int>(state.range(0))).handle(), search);
}

// The same on the bare engine's default page cache, as before the connection
// settings (a server has no page cache of ours: its own floor).
void floorReadDefault(benchmark::State& state, bool search)
{
    if (BenchData::onServer()) return floorOnServer(state, search);
    const int contracts = static_cast<int>(state.range(0));
    connection(contracts);
    floorOn(state, defaultHandle(contracts), search);
}

// (c) The in-memory sort of the snapshot by one column, as a title click does.
void sortBy(benchmark::State& state, const char* spec)
{
    Connection& c = connection(static_cast<int>(state.range(0)));
    Dataset ds = c.query(BenchData::listSql(false));
    for (auto _ : state) {
        ds.sort(QString::fromLatin1(spec));
        state.PauseTiming();
        ds.sort(QString());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * ds.rowCount());
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}
}

BENCHMARK_CAPTURE(refresh, list, false)->Apply(sizes);
BENCHMARK_CAPTURE(refresh, search, true)->Apply(sizes);
BENCHMARK(refreshWindow)->Apply(sizes);
BENCHMARK_CAPTURE(refreshGrid, list, false)->Apply(sizes);
BENCHMARK_CAPTURE(floorRead, list, false)->Apply(sizes);
BENCHMARK_CAPTURE(floorRead, search, true)->Apply(sizes);
BENCHMARK_CAPTURE(floorReadDefault, list, false)->Apply(sizes);
BENCHMARK_CAPTURE(floorReadDefault, search, true)->Apply(sizes);
BENCHMARK_CAPTURE(sortBy, text, "F_name ASC")->Apply(sizes);
BENCHMARK_CAPTURE(sortBy, date, "F_date DESC")->Apply(sizes);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The demo databases are made before any timing starts.
    for (int n : {1000, 10000, 100000}) connection(n);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
