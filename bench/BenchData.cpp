/*
 * Builds and caches the demo databases the benchmarks share, and supplies their common fixtures.
 * The fixtures are the contract list statements, the typed-search text, an engine-level read loop
 * and memory figures from the kernel. A demo database is either a file in the cache folder or,
 * when KORVAN_BENCH_SERVER is set, a PostgreSQL database on that server. Both are built under a
 * temporary name and renamed only when complete, so a run that is interrupted leaves nothing that
 * later looks finished. open() picks the file or the server and adds indexes before returning the
 * connection.
 */
#include "BenchData.h"

#include "data/DemoData.h"
#include "data/Schema.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "platform/db/Dialect.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <libpq-fe.h>
#include <map>
#include <sqlcipher/sqlite3.h>
#include <vector>

namespace BenchData {
QString demoFile(int contracts)
{
    // The KORVAN_BENCH_CACHE environment variable overrides the folder compiled in, and the folder
    // is created if it is missing.
    const QString dir = qEnvironmentVariableIsEmpty("KORVAN_BENCH_CACHE")
                            ? QStringLiteral(KORVAN_BENCH_CACHE)
                            : qEnvironmentVariable("KORVAN_BENCH_CACHE");
    QDir().mkpath(dir);
    // The generator's version is part of the name: a changed generator (or page size) makes new files.
    const QString file = QDir(dir).filePath(QStringLiteral("demo2-%1.mdb").arg(contracts));
    // A file under the final name is always complete, because it only ever appears through the
    // rename below, so it is reused as it stands.
    if (QFileInfo::exists(file)) return file;
    const QString partial = file + QStringLiteral(".part");
    // Removes the remains of an earlier build that did not reach the rename.
    QFile::remove(partial);
    std::fprintf(stderr, "making demo database of %d contracts ...\n", contracts);
    {
        // The scope closes the connection before the rename, so the file is renamed only after it
        // is fully written and closed.
        auto c = Connection::open(partial, Schema::databasePassword(), Connection::OpenMode::Create);
        Schema::create(*c);
        FillDemoData(*c, contracts);
    }
    QFile::rename(partial, file);
    return file;
}

bool onServer() { return !qEnvironmentVariableIsEmpty("KORVAN_BENCH_SERVER"); }

namespace {
QString serverInfo(const QString& database)
{
    return qEnvironmentVariable("KORVAN_BENCH_SERVER") + QStringLiteral(" dbname=") + database;
}

std::unique_ptr<Connection> openServerDemo(int contracts)
{
    const QString name = QStringLiteral("korvan_demo2_%1").arg(contracts);
    auto admin = Connection::openServer(serverInfo(QStringLiteral("postgres")));
    // A count of zero means no finished database of this name exists yet, so one is built.
    if (admin->scalar(QStringLiteral("select count(*) from pg_database where datname = ?"), {name}).toInt() == 0) {
        // Made under another name and renamed when whole, as the file is.
        const QString partial = name + QStringLiteral("_part");
        // Drops a half-built database left by an interrupted run before creating it again.
        admin->execScript(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(partial));
        admin->execScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(partial));
        std::fprintf(stderr, "making demo database of %d contracts on the server ...\n", contracts);
        {
            auto c = Connection::openServer(serverInfo(partial));
            Schema::create(*c);
            FillDemoData(*c, contracts);
            c->compact();  // the tables vacuumed and their figures made, as the program does
        }
        // Gives the database its final name only after schema, data and compaction have all
        // succeeded.
        admin->execScript(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(partial, name));
    }
    auto c = Connection::openServer(serverInfo(name));
    Schema::tables();
    Schema::addMissingIndexes(*c);
    return c;
}
}

// Runs the statement straight through libpq or SQLite and touches every value of every row without
// building a Dataset, so the result is the engine's own cost. It returns the number of rows
// stepped.
int64_t bareRead(Connection& c, const QString& jetSql, const QStringList& values)
{
    uint64_t sum = 0;
    int64_t rows = 0;
    std::vector<QByteArray> bytes;
    // The values are converted to UTF-8 once and kept in this vector until the end, because both
    // engines read the bound values from these buffers while the statement runs.
    for (const QString& v : values) bytes.push_back(v.toUtf8());
    if (c.engine() == Connection::Engine::Server) {
        const QByteArray sql = Dialect::translateForServer(jetSql).text.toUtf8();
        std::vector<const char*> pointers;
        for (const QByteArray& b : bytes) pointers.push_back(b.constData());
        // The connection string opens a second, bare session once per statement text.
        static std::map<QString, PGconn*> sessions;
        // A reference into the map, so the connection opened below is stored there and reused by
        // later calls with the same connection path for the rest of the process.
        PGconn*& pg = sessions[c.path()];
        if (!pg) pg = PQconnectdb(c.path().toUtf8().constData());
        // The values are passed as text: with no types, lengths or formats given, the server
        // infers the types, and result format 0 asks for text results.
        PGresult* r = PQexecParams(pg, sql.constData(), static_cast<int>(pointers.size()), nullptr, pointers.data(),
                                   nullptr, nullptr, 0);
        const int n = PQntuples(r), cols = PQnfields(r);
        for (int row = 0; row < n; ++row) {
            // Each value adds its length plus the low bit of its first byte, so the value itself
            // is actually read and the loop cannot be skipped.
            for (int i = 0; i < cols; ++i) sum += static_cast<uint64_t>(PQgetlength(r, row, i)) + (*PQgetvalue(r, row, i) & 1);
            ++rows;
        }
        PQclear(r);
    } else {
        const QByteArray sql = Dialect::translate(jetSql).toUtf8();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(c.handle(), sql.constData(), static_cast<int>(sql.size()), &st, nullptr);
        for (int i = 0; i < static_cast<int>(bytes.size()); ++i)
            sqlite3_bind_text(st, i + 1, bytes[i].constData(), static_cast<int>(bytes[i].size()), SQLITE_STATIC);
        const int cols = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < cols; ++i) {
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER: sum += static_cast<uint64_t>(sqlite3_column_int64(st, i)); break;
                case SQLITE_FLOAT: sum += static_cast<uint64_t>(sqlite3_column_double(st, i)); break;
                case SQLITE_TEXT:
                case SQLITE_BLOB:
                    // The blob pointer is fetched before its size, the order SQLite asks for, and
                    // its low bit is added so the fetch is not discarded.
                    sum += reinterpret_cast<uintptr_t>(sqlite3_column_blob(st, i)) & 1;
                    sum += static_cast<uint64_t>(sqlite3_column_bytes(st, i));
                    break;
                // NULL values add nothing to the sum.
                default: break;
                }
            }
            ++rows;
        }
        sqlite3_finalize(st);
    }
    benchmark::DoNotOptimize(sum);
    return rows;
}

std::unique_ptr<Connection> open(int contracts)
{
    if (onServer()) return openServerDemo(contracts);
    // The program adds later indexes when it connects; so does the benchmark.
    auto c = Connection::open(demoFile(contracts), Schema::databasePassword());
    Schema::addMissingIndexes(*c);
    return c;
}

QString listSql(bool withSearch)
{
    // Hides archived contracts. For example, listSql(true) gives "select * from Contract where
    // (F_GDflag = false) and F_name like ? order by F_ID".
    QString sql = QStringLiteral("select * from Contract where (F_GDflag = false) ");
    if (withSearch) sql += QStringLiteral("and F_name like ? ");
    return sql + QStringLiteral("order by F_ID");
}

QString searchPattern() { return QStringLiteral("%A%"); }

int typedField() { return 1; }  // 合同名称
QString typedText() { return QStringLiteral("包装材料采"); }
// Wraps the typed text in wildcards so it matches anywhere in the name: "%包装材料采%".
QString typedPattern() { return QLatin1Char('%') + typedText() + QLatin1Char('%'); }
QString typedCountSql()
{
    // Uses the same filter as listSql(true), so its count is the number of rows the searched list
    // should show.
    return QStringLiteral("select count(*) from Contract where (F_GDflag = false) and F_name like ?");
}

double statusMB(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

int runWithWindows(int argc, char** argv)
{
    // Defaults to the offscreen platform so windows can be made without a display, while keeping
    // any platform already set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
}
