// The six lists of the reminder dashboard on the demo databases, on the demo's
// "today" with the widest window (31 days) on every page.
#include "BenchData.h"

#include "platform/Clock.h"
#include "reports/AwokeStore.h"

#include <benchmark/benchmark.h>
#include <map>

namespace {
void reminders(benchmark::State& state)
{
    static std::map<int, std::unique_ptr<Connection>> open;
    const int contracts = static_cast<int>(state.range(0));
    auto& c = open[contracts];
    if (!c) c = BenchData::open(contracts);
    Clock::setFixed(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    int64_t rows = 0;
    int shown = 0;
    for (auto _ : state) {
        shown = 0;
        for (int list = 1; list <= AwokeStore::kLists; ++list) {
            const Dataset ds = AwokeStore::openList(*c, list, AwokeStore::kMaxDays);
            shown += ds.rowCount();
        }
        rows += shown;
    }
    Clock::reset();
    state.SetItemsProcessed(rows);
    state.counters["rows"] = shown;
}
}

BENCHMARK(reminders)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
