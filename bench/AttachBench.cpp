// Attachments: storing and opening a 200 MB file through the attachment store
// (streamed in chunks), against copying the same file; and the attachment tab's
// list of a contract with 100 attachments of 10 MB. Goals: peak memory growth
// under 64 MB, time within twice the copy, the list under 50 ms.
#include "data/Schema.h"
#include "details/AttachmentStore.h"
#include "details/managers/ManagerQuery.h"
#include "details/DetailRecords.h"
#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <fstream>
#include <string>

namespace {
// 200 << 20 is 209,715,200 bytes, which is exactly 200 chunks of the 1 MiB used below.
constexpr qint64 kBigBytes = qint64(200) << 20;
constexpr int kListed = 100;
constexpr qint64 kListedBytes = qint64(10) << 20;

// Every benchmark file lives in the folder named by KORVAN_BENCH_CACHE at build time.
QString cacheFile(const char* name) { return QDir(QStringLiteral(KORVAN_BENCH_CACHE)).filePath(QLatin1String(name)); }

// A file of distinct bytes, written once.
QString sourceFile(const char* name, qint64 size)
{
    const QString path = cacheFile(name);
    // A file that already has the requested size is reused without being rewritten. Any other size
    // causes the whole file to be written again.
    if (QFileInfo(path).size() == size) return path;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 done = 0; done < size; done += chunk.size()) {
        // Each byte is derived from its absolute offset, so the content does not depend on where
        // the chunk boundaries fall.
        for (int i = 0; i < chunk.size(); ++i) chunk[i] = char((done + i) * 131 >> 7);
        // Shortens only the last write when the size is not a multiple of 1 MiB. For example, 10
        // << 20 bytes is exactly 10 full chunks.
        f.write(chunk.constData(), qMin<qint64>(chunk.size(), size - done));
    }
    return path;
}

std::unique_ptr<Connection> freshDatabase(const QString& file)
{
    // Removes any earlier database so each benchmark starts from an empty schema with one
    // contract.
    QFile::remove(file);
    auto c = Connection::open(file, Schema::databasePassword(), Connection::OpenMode::Create);
    Schema::create(*c);
    c->exec(QStringLiteral("insert into Contract(F_cltID,F_name) values(1,'附件')"));
    return c;
}

// Returns the value after the key in kB. std::stol skips the leading spaces and stops before "
// kB". A missing key gives 0.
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
    // Writing "5" to clear_refs makes the kernel reset VmHWM to the current RSS, so the next peak
    // reading covers only what follows.
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

qint64 attach(Connection& c, const QString& path)
{
    AttachmentStore::Content content;
    // If openContent returns a non-empty result, nothing is stored and the function returns 0.
    if (!AttachmentStore::openContent(path, content).isEmpty()) return 0;
    AttachmentRecord r;
    r.filePos = path;
    r.fileName = QFileInfo(path).fileName();
    // Stays 0 unless save writes the new id through the pointer.
    qint64 id = 0;
    AttachmentStore::save(c, r, &content, 1, 0, false, false, &id);
    return id;
}

void copyFile(benchmark::State& state)
{
    const QString source = sourceFile("attach200.bin", kBigBytes);
    const QString target = cacheFile("attach200.copy");
    for (auto _ : state) {
        QFile::remove(target);
        QFile in(source), out(target);
        in.open(QIODevice::ReadOnly);
        out.open(QIODevice::WriteOnly);
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        qint64 n;
        while ((n = in.read(chunk.data(), chunk.size())) > 0) out.write(chunk.constData(), n);
        out.flush();
    }
    QFile::remove(target);
    state.SetBytesProcessed(state.iterations() * kBigBytes);
}
BENCHMARK(copyFile)->Name("attach/copy_200MB")->Iterations(3)->Unit(benchmark::kMillisecond);

void attachBig(benchmark::State& state)
{
    const QString source = sourceFile("attach200.bin", kBigBytes);
    // Attachments accumulate across iterations in this one database; only the first store starts
    // from an empty table.
    auto c = freshDatabase(cacheFile("attach200.mdb"));
    double growth = 0;
    for (auto _ : state) {
        const long before = statusKb("VmRSS:");
        resetPeak();
        benchmark::DoNotOptimize(attach(*c, source));
        // Growth is peak RSS minus RSS before the call, in MB, and the largest value over the
        // iterations is kept. For example, 100,000 kB before and a peak of 150,000 kB gives about
        // 48.8 MB.
        growth = qMax(growth, (statusKb("VmHWM:") - before) / 1024.0);
    }
    state.counters["peak_growth_MB"] = growth;
    state.SetBytesProcessed(state.iterations() * kBigBytes);
}
BENCHMARK(attachBig)->Name("attach/store_200MB")->Iterations(3)->Unit(benchmark::kMillisecond);

// The engine's own cost of one 200 MB value: the whole file read into memory
// and bound at once (what streaming avoids), for comparison.
void bindWhole(benchmark::State& state)
{
    const QString source = sourceFile("attach200.bin", kBigBytes);
    auto c = freshDatabase(cacheFile("attach200.mdb"));
    for (auto _ : state) {
        QFile in(source);
        in.open(QIODevice::ReadOnly);
        // The whole file is held in memory as one QByteArray and bound as a single parameter.
        c->exec(QStringLiteral("insert into t_FJrec(F_cltID,F_fileOLE) values(1,?)"), {in.readAll()});
    }
    state.SetBytesProcessed(state.iterations() * kBigBytes);
}
BENCHMARK(bindWhole)->Name("attach/bind_whole_200MB")->Iterations(3)->Unit(benchmark::kMillisecond);

void openBig(benchmark::State& state)
{
    const QString source = sourceFile("attach200.bin", kBigBytes);
    auto c = freshDatabase(cacheFile("attach200.mdb"));
    const qint64 id = attach(*c, source);
    // Closes the connection that wrote the attachment and reopens the file without Create, so the
    // read goes through a newly opened connection.
    c.reset();
    c = Connection::open(cacheFile("attach200.mdb"), Schema::databasePassword());
    const QString target = cacheFile("attach200.out");
    double growth = 0;
    for (auto _ : state) {
        QFile::remove(target);
        const long before = statusKb("VmRSS:");
        resetPeak();
        AttachmentStore::writeCopy(*c, id, target, nullptr);
        growth = qMax(growth, (statusKb("VmHWM:") - before) / 1024.0);
    }
    QFile::remove(target);
    state.counters["peak_growth_MB"] = growth;
    state.SetBytesProcessed(state.iterations() * kBigBytes);
}
BENCHMARK(openBig)->Name("attach/open_200MB")->Iterations(3)->Unit(benchmark::kMillisecond);

void listTab(benchmark::State& state)
{
    const QString file = cacheFile("attach100x10.mdb");
    // The database is built under a .part name and renamed only after all attachments are stored,
    // so an interrupted build never passes this existence check.
    if (!QFile::exists(file)) {
        const QString source = sourceFile("attach10.bin", kListedBytes);
        auto made = freshDatabase(file + QStringLiteral(".part"));
        for (int i = 0; i < kListed; ++i) attach(*made, source);
        made.reset();
        QFile::rename(file + QStringLiteral(".part"), file);
    }
    auto c = Connection::open(file, Schema::databasePassword());
    for (auto _ : state) {
        // The parameter 1 is the same value attach passes to save and that freshDatabase gives the
        // one contract.
        const Dataset ds = c->query(AttachmentStore::listSql(), {1});
        benchmark::DoNotOptimize(ds.rowCount());
    }
}
BENCHMARK(listTab)->Name("attach/tab_100x10MB")->Unit(benchmark::kMillisecond);

// The attachment manager's list, every date, over 1,000 attachments of 1 MB:
// its time and its memory, which must not follow the attachments' size.
void managerList(benchmark::State& state)
{
    const QString file = cacheFile("attach1000x1.mdb");
    if (!QFile::exists(file)) {
        const QString source = sourceFile("attach1.bin", qint64(1) << 20);
        auto made = freshDatabase(file + QStringLiteral(".part"));
        for (int i = 0; i < 1000; ++i) attach(*made, source);
        made.reset();
        QFile::rename(file + QStringLiteral(".part"), file);
    }
    auto c = Connection::open(file, Schema::databasePassword());
    ManagerFilter f;
    // Clears both date limits, so the list spans every date.
    f.fromTicked = f.toTicked = false;
    const SqlWithParams q = ManagerListQuery(ManagerDescription::attachments(), f);
    // The baseline is taken once before the loop, so the peak growth covers the whole run.
    const long before = statusKb("VmRSS:");
    resetPeak();
    int rows = 0;
    for (auto _ : state) {
        const Dataset ds = c->query(q.sql, q.params);
        rows = ds.rowCount();
    }
    state.counters["rows"] = rows;
    state.counters["peak_growth_MB"] = (statusKb("VmHWM:") - before) / 1024.0;
}
BENCHMARK(managerList)->Name("attach/manager_1000x1MB")->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    // Creates the application object before any benchmark runs, so Qt has an instance for the
    // whole run.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
