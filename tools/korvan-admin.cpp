// Command-line care of a Korvan database: a file, or a database on a server.
#include "data/DatabaseCheck.h"
#include "data/DemoData.h"
#include "details/DemoPictures.h"
#include "fulltext/FullTextWorker.h"
#include "data/Schema.h"
#include "maintenance/DataBackup.h"
#include "maintenance/ExcelImport.h"
#include "platform/SpreadsheetReader.h"
#include "platform/Clock.h"
#include "platform/db/ConnInfo.h"
#include "platform/db/Connection.h"
#include "platform/IniSettings.h"
#include "platform/ProgramFolder.h"
#include "platform/db/InstanceLock.h"
#include "platform/db/OpenFailure.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <unistd.h>
#include <cstdio>
#include <functional>
#include <map>

namespace {
// Prints the whole synopsis to stderr and returns 2. This is the exit code for any command line
// that matches none of the accepted shapes; both main and server fall back to it.
int usage()
{
    std::fprintf(stderr,
                 "usage: korvan-admin where [--home DIR]\n"
                 "                                      the program folder korvan uses for this user, and its database\n"
                 "       korvan-admin init DIR          new database DIR/Contract.mdb with schema and seed rows\n"
                 "       korvan-admin check [--verbose] [FILE]\n"
                 "                                      open with the password and verify every table and column\n"
                 "                                      (without FILE: the database of the program folder); a damaged\n"
                 "                                      file in one line, with --verbose every problem found\n"
                 "       korvan-admin backup FILE DIR   consistent copy DIR/dp<yyyymmdd>.back\n"
                 "       korvan-admin restore BACKUP FILE\n"
                 "                                      replace FILE with a proven BACKUP, keeping FILE beside it\n"
                 "       korvan-admin demo FILE N       fill FILE with N demo contracts\n"
                 "       korvan-admin import FILE WORKBOOK contract|client [SHEET]\n"
                 "                                      import a sheet (.xls, .xlsx, .csv) through the stored mapping;\n"
                 "                                      with any rejected row nothing is written\n"
                 "       korvan-admin index FILE [--rebuild]\n"
                 "                                      read the text of every contract, scan and attachment not read\n"
                 "                                      yet into the search index; --rebuild reads everything again\n"
                 "       korvan-admin --server CONNINFO init|check|demo N|backup DIR|restore BACKUP|import WORKBOOK ...\n"
                 "                                      |index [--rebuild]\n"
                 "                                      the same on a PostgreSQL database (a libpq connection string;\n"
                 "                                      the password from ~/.pgpass or PGPASSWORD); init needs an\n"
                 "                                      empty database\n");
    return 2;
}

// Each error becomes one stderr line starting with "error:" and exit code 1, so callers can write
// return fail(...). check ignores the value and returns 1 itself, after its verbose report.
int fail(const QString& text)
{
    std::fprintf(stderr, "error: %s\n", text.toUtf8().constData());
    return 1;
}

// The shared instance lock a program instance holds, taken before the file is
// opened for anything: a restore waits for it, and a running restore keeps
// this command out (DbError, reported in one line). Nothing for a file that
// is not there and that the command does not make: no stray side file.
std::unique_ptr<InstanceLock> useLock(const QString& file, bool creating = false)
{
    // Returns null for a file that is absent when the command does not create it, so such a
    // command goes on without a lock. The lock is asked for under the absolute path, so a relative
    // and an absolute argument reach forUse as the same path.
    if (!creating && !QFileInfo::exists(file)) return nullptr;
    return InstanceLock::forUse(QFileInfo(file).absoluteFilePath());
}

// Refuses an existing Contract.mdb before touching anything. mkpath also succeeds when the folder
// is already there.
int init(const QString& dir)
{
    const QString file = QDir(dir).filePath(QStringLiteral("Contract.mdb"));
    if (QFileInfo::exists(file)) return fail(QStringLiteral("文件“%1”已存在").arg(file));
    if (!QDir().mkpath(dir)) return fail(QStringLiteral("无法创建文件夹“%1”").arg(dir));
    // creating is true because the file does not exist yet. The lock lives to the end of the
    // function, so it covers both the open and the schema creation.
    const auto lock = useLock(file, true);
    // A DbError thrown by the open or by Schema::create is caught in main and reported through
    // fail.
    auto c = Connection::open(file, Schema::databasePassword(), Connection::OpenMode::Create);
    Schema::create(*c);
    std::printf("created %s\n", file.toUtf8().constData());
    return 0;
}

// The program folder by korvan's own rules, judged from the folder of the korvan
// program installed with this tool (the same folder, or the one above in a build tree).
ProgramFolder::Choice programFolder(const QString& homeArgument)
{
    // Falls back to the parent folder when the tool has no korvan beside it but one sits a level
    // up. For example, tool/korvan-admin with ../korvan makes exe the folder above, cleaned of its
    // "..".
    QString exe = QCoreApplication::applicationDirPath();
    if (!QFileInfo(QDir(exe).filePath(QStringLiteral("korvan"))).isFile() &&
        QFileInfo(QDir(exe).filePath(QStringLiteral("../korvan"))).isFile())
        exe = QDir(exe).absoluteFilePath(QStringLiteral(".."));
    // The candidates go to choose in this order: the --home argument, the folder holding korvan,
    // the per-user folder, and an empty fourth entry.
    return ProgramFolder::choose({homeArgument, QDir::cleanPath(exe), ProgramFolder::userFolder(), {}});
}

// The database file korvan opens from the program folder: [config] ds of its config.ini,
// or data/ below the folder.
QString databaseFile(const QString& folder)
{
    // A non-blank ds is used verbatim as a prefix, so it needs its own trailing separator.
    // "D:/db/" gives "D:/db/Contract.mdb"; only the data/ default gets a slash added here.
    const IniSettings ini(QDir(folder).filePath(QStringLiteral("config.ini")));
    const QString ds = ini.readString(QStringLiteral("config"), QStringLiteral("ds"));
    const QString dataFolder = ds.trimmed().isEmpty() ? QDir(folder).filePath(QStringLiteral("data")) + QLatin1Char('/') : ds;
    return dataFolder + QStringLiteral("Contract.mdb");
}

// Source None is an error, with the note as its message. Any other note goes to stderr without
// stopping the command.
int where(const QString& homeArgument)
{
    const ProgramFolder::Choice c = programFolder(homeArgument);
    if (c.source == ProgramFolder::Source::None) return fail(c.note);
    if (!c.note.isEmpty()) std::fprintf(stderr, "%s\n", c.note.toUtf8().constData());
    // Any source other than HomeArgument or Portable is shown as per-user.
    const char* how = c.source == ProgramFolder::Source::HomeArgument ? "--home"
                      : c.source == ProgramFolder::Source::Portable   ? "portable"
                                                                      : "per-user";
    // Neither the folder nor the database has to exist. Each missing one is marked "- not made
    // yet" instead of failing, and the exit code stays 0.
    const QString db = databaseFile(c.folder);
    std::printf("program folder: %s (%s)%s\ndatabase: %s%s\n", c.folder.toUtf8().constData(), how,
                QFileInfo(c.folder).isDir() ? "" : " - not made yet", db.toUtf8().constData(),
                QFileInfo(db).isFile() ? "" : " - not made yet");
    return 0;
}

// The lock comes first, so a check never runs while a restore holds the file.
int check(const QString& file, bool verbose)
{
    const auto lock = useLock(file);
    const DatabaseCheck r = DatabaseCheck::of(file);
    if (!r.ok()) {
        fail(r.text(file));
        // With --verbose, every line of the report follows the one-line summary on stderr.
        if (verbose)
            for (const QString& line : r.report) std::fprintf(stderr, "%s\n", line.toUtf8().constData());
        return 1;
    }
    std::printf("ok\n");
    return 0;
}

// One line for a restore's outcome; the exit code says whether it happened.
int restoreResult(const DataBackup::RestoreOutcome& r, const QString& backup, const QString& database)
{
    // Only Restored gives exit code 0. Refused quotes the backup's check, and InUse names the
    // database. Failed, and any status the switch does not list, fall out to the last line and
    // report r.detail.
    switch (r.status) {
    case DataBackup::RestoreStatus::Restored:
        // An empty keptFile gives the short message. Otherwise the message also says where the
        // replaced database was kept.
        if (r.keptFile.isEmpty())
            std::printf("%s\n", QStringLiteral("已从“%1”恢复数据库“%2”").arg(backup, database).toUtf8().constData());
        else
            std::printf("%s\n", QStringLiteral("已从“%1”恢复数据库“%2”，被替换的数据库保存为“%3”")
                                     .arg(backup, database, r.keptFile).toUtf8().constData());
        return 0;
    case DataBackup::RestoreStatus::Refused:
        return fail(QStringLiteral("拒绝恢复：%1 数据库没有任何改变。").arg(r.check.text(backup)));
    case DataBackup::RestoreStatus::InUse:
        return fail(QStringLiteral("拒绝恢复：数据库“%1”正被运行中的本软件打开，请先关闭程序。数据库没有任何改变。").arg(database));
    case DataBackup::RestoreStatus::Failed:
        break;
    }
    return fail(QStringLiteral("恢复失败：%1 数据库没有任何改变。").arg(r.detail));
}

// The command line is the administrator's own: no restore password is asked.
int restore(const QString& backup, const QString& file)
{
    // Only an existing regular file is accepted. Restore receives the absolute path, while the
    // messages show the argument as typed, together with the current time from Clock.
    if (!QFileInfo(file).isFile()) return fail(QStringLiteral("数据库文件“%1”不存在").arg(file));
    return restoreResult(DataBackup::Restore(QFileInfo(file).absoluteFilePath(), backup, Clock::now()), backup, file);
}

int backup(const QString& file, const QString& dir)
{
    // The order is lock, open, then make the target folder. A database that cannot be opened
    // therefore fails before any folder is created.
    const auto lock = useLock(file);
    auto c = Connection::open(file, Schema::databasePassword());
    if (!QDir().mkpath(dir)) return fail(QStringLiteral("无法创建文件夹“%1”").arg(dir));
    // The name is dp plus today's Clock date as yyyyMMdd, so every backup made on one day gets the
    // same name.
    const QString target =
        QDir(dir).filePath(QStringLiteral("dp%1.back").arg(Clock::today().toString(QStringLiteral("yyyyMMdd"))));
    c->backupTo(target);
    std::printf("backed up to %s\n", target.toUtf8().constData());
    return 0;
}

// The wizard's steps without the windows: the same reader, stored mapping,
// checks and all-or-nothing write.
int import(const std::function<std::unique_ptr<Connection>()>& open, const QString& workbook, const QString& target,
           const QString& sheet)
{
    // The kind is matched trimmed and lower-cased, so " Client " counts as client. TargetTable
    // gives an empty name for any other word.
    const QString kind = target.trimmed().toLower();
    if (ExcelImport::TargetTable(kind).isEmpty()) return fail(QStringLiteral("导入目标只能是 contract 或 client：%1").arg(target));
    // The connection is opened before the workbook is read, because the mapping is stored in the
    // database itself.
    auto c = open();
    SpreadsheetReader reader;
    if (!reader.open(workbook)) return fail(QStringLiteral("无法读取工作簿“%1”：%2").arg(workbook, reader.error()));
    // Without a sheet name the first sheet, index 0, is read. A given name has to match one of
    // sheetNames exactly.
    int index = 0;
    if (!sheet.isEmpty()) {
        index = reader.sheetNames().indexOf(sheet);
        if (index < 0) return fail(QStringLiteral("工作簿中没有工作表“%1”").arg(sheet));
    }
    SheetTable table;
    if (!reader.readSheet(index, &table)) return fail(QStringLiteral("无法读取工作表：%1").arg(reader.error()));
    // The note about ignored content is only printed; the import goes on.
    if (const QString note = ExcelImport::IgnoredNote(table); !note.isEmpty()) std::printf("%s\n", note.toUtf8().constData());
    const QVector<ExcelImport::Mapping> mapping = ExcelImport::LoadMapping(*c, kind);
    Dataset preview;
    QString bad;
    // On failure BuildPreview fills bad with the offending field, and nothing has been written
    // yet.
    if (!ExcelImport::BuildPreview(table, mapping, kind, &preview, &bad))
        return fail(QStringLiteral("字段“%1”出错，导入失败！").arg(bad));
    const ExcelImport::WriteResult w = ExcelImport::Write(*c, kind, mapping, preview);
    // Rejected rows are each printed with their sheet row, then the count is reported as the
    // error. The messages state that nothing was written.
    if (!w.check.ok()) {
        for (const ExcelImport::RowIssue& r : w.check.rejected)
            std::printf("%s\n", QStringLiteral("第%1行：%2").arg(r.sheetRow).arg(r.reason).toUtf8().constData());
        return fail(QStringLiteral("%1行未通过检查，没有导入任何数据").arg(w.check.rejected.size()));
    }
    // A zero failedSheetRow leaves out the row prefix, so only the write error is shown.
    if (!w.ok)
        return fail(QStringLiteral("导入失败，没有导入任何数据：%1%2")
                        .arg(w.failedSheetRow ? QStringLiteral("第%1行：").arg(w.failedSheetRow) : QString(), w.error));
    // Skipped rows are listed only after a successful write. The summary counts them separately
    // from rows with a repeated code.
    for (const ExcelImport::RowIssue& r : w.check.skipped)
        std::printf("%s\n", QStringLiteral("第%1行：%2").arg(r.sheetRow).arg(r.reason).toUtf8().constData());
    std::printf("imported %d rows into %s (%d with a repeated code, %d left out without code or name)\n", w.written,
                ExcelImport::TargetTable(kind).toUtf8().constData(), static_cast<int>(w.check.duplicates.size()),
                static_cast<int>(w.check.skipped.size()));
    return 0;
}

int demo(const QString& file, const QString& count)
{
    // The count must parse as an int that is not negative. "abc" and "-3" are refused, while "0"
    // passes, adds no contracts, and still runs FillDemoPictures.
    bool ok = false;
    const int n = count.toInt(&ok);
    if (!ok || n < 0) return fail(QStringLiteral("合同数量必须是非负整数：%1").arg(count));
    // The parent folder is made first, so a new file can be created below it.
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return fail(QStringLiteral("无法创建文件夹“%1”").arg(QFileInfo(file).absolutePath()));
    // creating is true because the file may not exist yet. An existing file is filled as it is; a
    // missing one is created and given the schema first.
    const auto lock = useLock(file, true);
    std::unique_ptr<Connection> c;
    if (QFileInfo::exists(file)) {
        c = Connection::open(file, Schema::databasePassword());
    } else {
        c = Connection::open(file, Schema::databasePassword(), Connection::OpenMode::Create);
        Schema::create(*c);
    }
    // The timer starts after the open, so the printed seconds cover only the demo data and
    // pictures.
    QElapsedTimer timer;
    timer.start();
    FillDemoData(*c, n);
    const int pages = FillDemoPictures(*c);
    std::printf("added %d demo contracts with %d scanned pages to %s in %.1f s\n", n, pages, file.toUtf8().constData(),
                timer.elapsed() / 1000.0);
    return 0;
}
// Reads every pending document as the program's background worker does, one
// after another, with a progress line. A document the reader cannot read is
// recorded with its reason and not tried again.
int index(Connection& c, bool rebuild)
{
    // The full-text tables are ensured first, so the deletes below and the pending queries have
    // tables to work on.
    FullText::EnsureSchema(c);
    if (rebuild) {
        // Both deletes run in one committed transaction. t_FTindex is cleared only for the File
        // engine, and t_FTtext for both engines.
        auto tx = c.transaction(true);
        if (c.engine() == Connection::Engine::File) c.exec(QStringLiteral("delete from t_FTindex"));
        c.exec(QStringLiteral("delete from t_FTtext"));
        tx.commit();
    }
    const ReadLimits limits = ReadLimits::fromSettings();
    // total is counted once. The progress line shows qMax(done, total), so done never appears
    // above total when more documents become pending during the run.
    const int total = FullText::PendingCount(c);
    // On a terminal the progress line is rewritten in place after every document. Otherwise a new
    // line appears at most every 5 s, plus one for the last counted document.
    const bool terminal = isatty(fileno(stdout));
    QElapsedTimer timer, shown;
    timer.start();
    shown.start();
    int done = 0;
    QSet<QString> tried;  // a document still waiting after its read changed meanwhile is left for the next run
    for (;;) {
        // Each pass takes up to 50 pending documents. A pass with no unseen key ends the loop,
        // whether the batch was empty or held only documents already tried, so a document that
        // stays pending cannot make the loop endless.
        const QList<FullText::PendingDocument> batch = FullText::Pending(c, 50);
        int fresh = 0;
        for (const FullText::PendingDocument& d : batch) {
            // The key joins source and record id, e.g. "2/17", so the same record id under two
            // sources counts as two documents.
            const QString key = QStringLiteral("%1/%2").arg(int(d.source)).arg(d.recordId);
            if (tried.contains(key)) continue;
            tried.insert(key);
            ++fresh;
            FullText::IndexDocument(c, d, limits);
            ++done;
            if (terminal || shown.elapsed() >= 5000 || done == total) {
                std::printf(terminal ? "\r%s" : "%s\n",
                            QStringLiteral("正在识别文档 %1/%2").arg(done).arg(qMax(done, total)).toUtf8().constData());
                std::fflush(stdout);
                shown.restart();
            }
        }
        if (fresh == 0) break;
    }
    // Ends the line that the carriage returns kept rewriting.
    if (terminal && done > 0) std::printf("\n");
    // Failures and the pending count are read again after the loop, so the summary shows the
    // database's state at the end.
    const int failed = int(FullText::Failures(c).size());
    std::printf("read %d documents in %.1f s; %d could not be read (listed in the program), %d still waiting\n", done,
                timer.elapsed() / 1000.0, failed, FullText::PendingCount(c));
    return 0;
}

int indexFile(const QString& file, bool rebuild)
{
    // Unlike check, indexing needs an existing file; no database is created for it.
    if (!QFileInfo(file).isFile()) return fail(QStringLiteral("数据库文件“%1”不存在").arg(file));
    const auto lock = useLock(file);
    auto c = Connection::open(file, Schema::databasePassword());
    return index(*c, rebuild);
}

// ---- a database on a server ----

// The connection string without a password, for the lines printed.
QString serverName(const QString& conninfo) { return ConnInfo::withoutPassword(conninfo); }

// Any table in the current schema refuses the init. For example, 3 tables gives a message naming 3
// and changes nothing.
int serverInit(const QString& conninfo)
{
    auto c = Connection::openServer(conninfo);
    const int tables =
        c->scalar(QStringLiteral("select count(*) from pg_tables where schemaname = current_schema()")).toInt();
    if (tables > 0)
        return fail(QStringLiteral("数据库“%1”已有 %2 个表，只能在空数据库中建立，未做任何改变").arg(serverName(conninfo)).arg(tables));
    Schema::create(*c);
    std::printf("created the tables and seed rows in %s\n", serverName(conninfo).toUtf8().constData());
    return 0;
}

// Every part missing from the schema is named in one comma-separated error line.
int serverCheck(const QString& conninfo)
{
    auto c = Connection::openServer(conninfo);
    const QStringList missing = Schema::missingParts(*c);
    if (!missing.isEmpty())
        return fail(QStringLiteral("数据库“%1”不是完整的本系统数据库，缺少：%2。")
                        .arg(serverName(conninfo), missing.join(QStringLiteral(", "))));
    std::printf("ok\n");
    return 0;
}

// Unlike init, this does not need an empty database. The schema is created only when the Contract
// table is missing.
int serverDemo(const QString& conninfo, const QString& count)
{
    bool ok = false;
    const int n = count.toInt(&ok);
    if (!ok || n < 0) return fail(QStringLiteral("合同数量必须是非负整数：%1").arg(count));
    auto c = Connection::openServer(conninfo);
    if (!c->hasTable(QStringLiteral("Contract"))) Schema::create(*c);
    QElapsedTimer timer;
    timer.start();
    FillDemoData(*c, n);
    const int pages = FillDemoPictures(*c);
    std::printf("added %d demo contracts with %d scanned pages to %s in %.1f s\n", n, pages,
                serverName(conninfo).toUtf8().constData(), timer.elapsed() / 1000.0);
    return 0;
}

// The day's file name comes from DayFileName. An existing file of that name is refused rather than
// written over.
int serverBackup(const QString& conninfo, const QString& dir)
{
    auto c = Connection::openServer(conninfo);
    if (!QDir().mkpath(dir)) return fail(QStringLiteral("无法创建文件夹“%1”").arg(dir));
    const QString target = QDir(dir).filePath(DataBackup::DayFileName(Clock::today()));
    if (QFileInfo::exists(target)) return fail(QStringLiteral("备份文件“%1”已存在").arg(target));
    DataBackup::WriteBackup(*c, target);
    std::printf("backed up to %s\n", target.toUtf8().constData());
    return 0;
}

int serverRestore(const QString& conninfo, const QString& backup)
{
    // The full-text tables are made first, as the program's own open does.
    auto c = Connection::openServer(conninfo);
    // As the program has it when it opens the database, so that a backup it made restores.
    FullText::EnsureSchema(*c);
    const DataBackup::RestoreOutcome r = DataBackup::Restore(*c, backup, Clock::now());
    return restoreResult(r, backup, serverName(conninfo));
}

// a[0] is the program and a[1] is "--server". main only calls this with at least four arguments,
// so a[2] is the connection string and a[3] the command.
int server(const QStringList& a)
{
    // a: --server CONNINFO COMMAND [ARG]
    const QString& info = a[2];
    const QString cmd = a.value(3);
    // Each command needs an exact argument count: 4 for init and check, 5 for demo, backup and
    // restore, 4 or 5 with --rebuild for index, and 6 or 7 for import (workbook, target, optional
    // sheet). Anything else gives usage.
    if (cmd == QLatin1String("init") && a.size() == 4) return serverInit(info);
    if (cmd == QLatin1String("check") && a.size() == 4) return serverCheck(info);
    if (cmd == QLatin1String("demo") && a.size() == 5) return serverDemo(info, a[4]);
    if (cmd == QLatin1String("backup") && a.size() == 5) return serverBackup(info, a[4]);
    if (cmd == QLatin1String("restore") && a.size() == 5) return serverRestore(info, a[4]);
    if (cmd == QLatin1String("index") && (a.size() == 4 || (a.size() == 5 && a[4] == QLatin1String("--rebuild")))) {
        auto c = Connection::openServer(info);
        return index(*c, a.size() == 5);
    }
    if (cmd == QLatin1String("import") && (a.size() == 6 || a.size() == 7))
        return import([&] { return Connection::openServer(info); }, a[4], a[5], a.size() == 7 ? a[6] : QString());
    return usage();
}
}

int main(int argc, char** argv)
{
    // The application object comes first, because arguments() and applicationDirPath in
    // programFolder need it.
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    // With no command at all, only the synopsis is printed.
    if (a.size() < 2) return usage();
    const QString cmd = a[1];
    try {
        if (cmd == QLatin1String("--server") && a.size() >= 4) return server(a);
        if (cmd == QLatin1String("where") && a.size() == 2) return where({});
        if (cmd == QLatin1String("where") && a.size() == 4 && a[2] == QLatin1String("--home")) return where(a[3]);
        if (cmd == QLatin1String("check")) {
            QStringList rest = a.mid(2);
            // --verbose may appear anywhere after check, and every copy of it is removed. One
            // remaining argument is the file, and none means the program folder's database. Two or
            // more fall through to usage.
            const bool verbose = rest.removeAll(QStringLiteral("--verbose")) > 0;
            if (rest.size() == 1) return check(rest[0], verbose);
            if (rest.isEmpty()) {
                const ProgramFolder::Choice c = programFolder({});
                if (c.source == ProgramFolder::Source::None) return fail(c.note);
                return check(databaseFile(c.folder), verbose);
            }
        }
        if (cmd == QLatin1String("init") && a.size() == 3) return init(a[2]);
        if (cmd == QLatin1String("backup") && a.size() == 4) return backup(a[2], a[3]);
        if (cmd == QLatin1String("restore") && a.size() == 4) return restore(a[2], a[3]);
        if (cmd == QLatin1String("demo") && a.size() == 4) return demo(a[2], a[3]);
        if (cmd == QLatin1String("index") && a.size() == 3) return indexFile(a[2], false);
        if (cmd == QLatin1String("index") && a.size() == 4 && a[3] == QLatin1String("--rebuild"))
            return indexFile(a[2], true);
        if (cmd == QLatin1String("import") && (a.size() == 5 || a.size() == 6)) {
            // The lock is declared outside the lambda so that it outlives the lambda's call. It is
            // taken just before the open, after the kind check.
            std::unique_ptr<InstanceLock> lock;  // held until the import is done
            return import(
                [&] {
                    lock = useLock(a[2]);
                    return Connection::open(a[2], Schema::databasePassword());
                },
                a[3], a[4], a.size() == 6 ? a[5] : QString());
        }
    } catch (const DbError& e) {
        return fail(e.message());
    }
    return usage();
}
