// Thumbnails of the scanned-images tab for one contract with 200 scanned A4
// pages (300 dpi JPEG, about 1.5 MB each), read from the encrypted database one
// by one and decoded at tile size, as the tab builds them. Reports the time to
// the first screenful (16 tiles) and to the last tile, and the growth of the
// peak resident memory during a build. Goals: under 0.5 s, under 4 s, under 100 MB.
#include "BenchData.h"

#include "data/Schema.h"
#include "details/DemoPictures.h"
#include "details/DetailStore.h"
#include "details/PictureImages.h"
#include "details/ThumbnailBuilder.h"
#include "platform/db/Connection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <fstream>
#include <string>

namespace {
constexpr int kPages = 200;
constexpr int kFirstScreen = 16;
constexpr int kDistinctPages = 8;  // pages repeat: making 200 different 300 dpi scans takes minutes

Connection& scans()
{
    static std::unique_ptr<Connection> c;
    if (c) return *c;
    const QString file = QDir(QStringLiteral(KORVAN_BENCH_CACHE)).filePath(QStringLiteral("scans200.mdb"));
    if (!QFile::exists(file)) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        const QString part = file + QStringLiteral(".part");
        QFile::remove(part);
        {
            auto made = Connection::open(part, Schema::databasePassword(), Connection::OpenMode::Create);
            Schema::create(*made);
            made->exec(QStringLiteral("insert into Contract(F_cltID,F_name) values(1,'扫描件')"));
            QVector<QByteArray> pages;
            for (int i = 0; i < kDistinctPages; ++i) pages << DemoScanPage(i, 300, 85);
            auto tx = made->transaction(true);
            for (int i = 0; i < kPages; ++i)
                made->exec(QStringLiteral("insert into t_TPrec(F_cltID,F_FileName,F_FileExt,F_HTimage) values(1,?,'.jpg',?)"),
                           {QStringLiteral("第%1页").arg(i + 1), pages[i % kDistinctPages]});
            tx.commit();
        }
        QFile::rename(part, file);
    }
    c = Connection::open(file, Schema::databasePassword());
    return *c;
}

long statusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
    return 0;
}

void resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";  // resets VmHWM to the current resident size
}

void thumbnails(benchmark::State& state)
{
    Connection& c = scans();
    const Dataset list = c.query(DetailStore::pictureListSql(), {1});
    QVector<ThumbnailBuilder::Row> rows;
    for (int r = 0; r < list.rowCount(); ++r)
        rows << ThumbnailBuilder::Row{list.integer(r, list.fieldIndex(QStringLiteral("F_ID"))),
                                      list.text(r, list.fieldIndex(QStringLiteral("F_FileName"))),
                                      list.text(r, list.fieldIndex(QStringLiteral("F_FileExt")))};
    const double pageMB = c.scalar(QStringLiteral("select avg(length(F_HTimage)) from t_TPrec")).toDouble() / (1024 * 1024);
    ThumbnailBuilder builder([&c](qint64 id) { return DetailStore::readPicture(c, id); });
    double first = 0, all = 0, growth = 0;
    int tiles = 0, broken = 0;
    QElapsedTimer clock;
    QObject::connect(&builder, &ThumbnailBuilder::tileReady, [&](int index, const QImage&, bool bad) {
        ++tiles;
        broken += bad ? 1 : 0;
        if (index == kFirstScreen - 1) first = clock.nsecsElapsed() / 1e9;
    });
    for (auto _ : state) {
        tiles = broken = 0;
        const long before = statusKb("VmRSS:");
        resetPeak();
        clock.start();
        builder.start(rows);
        builder.finish();
        all = clock.nsecsElapsed() / 1e9;
        growth = (statusKb("VmHWM:") - before) / 1024.0;
        state.SetIterationTime(all);
    }
    state.counters["first_screen_s"] = first;
    state.counters["all_s"] = all;
    state.counters["peak_growth_MB"] = growth;
    state.counters["tiles"] = tiles;
    state.counters["broken"] = broken;
    state.counters["page_MB"] = pageMB;
}
BENCHMARK(thumbnails)->Name("thumbnails/200_scans")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The two halves apart: reading the pictures from the database, and decoding
// one page at tile size.
void readOnly(benchmark::State& state)
{
    Connection& c = scans();
    const Dataset list = c.query(DetailStore::pictureListSql(), {1});
    for (auto _ : state)
        for (int r = 0; r < list.rowCount(); ++r)
            benchmark::DoNotOptimize(DetailStore::readPicture(c, list.integer(r, 0))->size());
    state.SetItemsProcessed(state.iterations() * list.rowCount());
}
BENCHMARK(readOnly)->Name("thumbnails/read_200")->Iterations(2)->Unit(benchmark::kMillisecond);

void decodeOnly(benchmark::State& state)
{
    const QByteArray page = *DetailStore::readPicture(scans(), 1);
    for (auto _ : state) benchmark::DoNotOptimize(PictureImages::decodeForTile(page).width());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(decodeOnly)->Name("thumbnails/decode_one")->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv) { return BenchData::runWithWindows(argc, argv); }
