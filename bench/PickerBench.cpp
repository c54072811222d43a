// Time of the contract picker's list per keystroke in its code text, beside
// the contract list refresh of ListBench (refreshGrid): the picker lists every
// contract of the scope in code order and narrows it on each change.
#include "BenchData.h"

#include "details/ContractPicker.h"
#include "widgets/DataGrid.h"

#include <benchmark/benchmark.h>
#include <map>

namespace {
Connection& pickerConnection(int contracts)
{
    static std::map<int, std::unique_ptr<Connection>> open;
    auto& c = open[contracts];
    if (!c) c = BenchData::open(contracts);
    return *c;
}

// Each iteration is one keystroke: the code text grows by one character of
// "HT-2", then starts again, so the list narrows as typed. The picker reads
// its contracts once when it opens (pickerOpen) and narrows them in memory.
void pickerKeystroke(benchmark::State& state)
{
    Connection& c = pickerConnection(static_cast<int>(state.range(0)));
    const QString typed = QStringLiteral("HT-2");
    DataGrid grid;
    Dataset ds = c.query(ContractPickerQuery({}).sql);
    grid.setDataset(&ds);
    grid.resize(1000, 600);
    int64_t rows = 0;
    int at = 0;
    for (auto _ : state) {
        ContractPickFilter f;
        f.code = typed.left(at % typed.size() + 1);
        ++at;
        NarrowContractPicks(ds, f);
        grid.refresh();
        rows += ds.rowCount();
    }
    state.SetItemsProcessed(rows);
}

void pickerOpen(benchmark::State& state)
{
    Connection& c = pickerConnection(static_cast<int>(state.range(0)));
    DataGrid grid;
    Dataset ds;
    grid.setDataset(&ds);
    grid.resize(1000, 600);
    for (auto _ : state) {
        ds = c.query(ContractPickerQuery({}).sql);
        grid.refresh();
    }
    state.counters["rows"] = ds.rowCount();
}
}

BENCHMARK(pickerKeystroke)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(pickerOpen)->Arg(100000)->Unit(benchmark::kMillisecond);
