// What only the server engine does: korvan-admin on a server database, and
// backups and restores through the server's client programs.
#include "MaintenanceSupport.h"

#include "data/DatabaseCheck.h"
#include "maintenance/DataBackup.h"
#include "platform/db/ConnInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <libpq-fe.h>

using namespace MaintenanceSupport;

#define KORVAN_SERVER_ONLY()                                                            \
    do {                                                                                \
        if (!KorvanTest::onServer()) GTEST_SKIP() << "only the server engine has this"; \
    } while (0)

namespace {
struct AdminRun {
    int exitCode = -1;
    QString out;
};

AdminRun admin(const QStringList& args)
{
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/korvan-admin"), args);
    AdminRun r;
    if (!p.waitForFinished(120000)) return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    return r;
}

// An empty database on the test server, dropped at the end.
class EmptyServerDatabase {
public:
    EmptyServerDatabase()
        : admin_(Connection::openServer(KorvanTest::serverInfo(QStringLiteral("postgres")))),
          name_(QStringLiteral("korvan_e_%1").arg(QCoreApplication::applicationPid()))
    {
        admin_->execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
        admin_->execScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(name_));
    }
    ~EmptyServerDatabase() { admin_->execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_)); }
    QString info() const { return KorvanTest::serverInfo(name_); }

private:
    std::unique_ptr<Connection> admin_;
    QString name_;
};
}

TEST_F(KorvanTest, AdminToolMakesAndChecksAServerDatabase)
{
    KORVAN_SERVER_ONLY();
    EmptyServerDatabase empty;
    const QString info = empty.info();

    AdminRun r = admin({QStringLiteral("--server"), info, QStringLiteral("check")});
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("表 Contract"))) << r.out.toStdString();

    r = admin({QStringLiteral("--server"), info, QStringLiteral("init")});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
    r = admin({QStringLiteral("--server"), info, QStringLiteral("check")});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("ok"));
    {
        auto c = Connection::openServer(info);
        EXPECT_TRUE(Schema::missingParts(*c).isEmpty());
        EXPECT_GT(count(*c, QStringLiteral("t_code")), 0);  // the seed rows
    }

    // A database that holds tables already is left alone.
    r = admin({QStringLiteral("--server"), info, QStringLiteral("init")});
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
    EXPECT_EQ(r.out.count(QLatin1Char('\n')), 0) << r.out.toStdString();

    r = admin({QStringLiteral("--server"), info, QStringLiteral("demo"), QStringLiteral("5")});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    {
        auto c = Connection::openServer(info);
        EXPECT_EQ(count(*c, QStringLiteral("Contract")), 5);
        c->exec(QStringLiteral("alter table Client drop column F_Mem"));
    }
    r = admin({QStringLiteral("--server"), info, QStringLiteral("check")});
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("列 Client.F_Mem"))) << r.out.toStdString();
}

TEST_F(KorvanTest, AdminToolBacksUpAServerDatabaseUnderTheDaysName)
{
    KORVAN_SERVER_ONLY();
    addClient(db(), QStringLiteral("命令行备份"));
    const QString folder = QDir(home()).filePath(QStringLiteral("bak"));
    AdminRun r = admin({QStringLiteral("--server"), db().path(), QStringLiteral("backup"), folder});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
    const QString day = QDir(folder).filePath(QStringLiteral("dp%1.back").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
    EXPECT_TRUE(r.out.contains(day)) << r.out.toStdString();
    EXPECT_TRUE(DataBackup::CheckBackup(db(), day).ok());
    EXPECT_TRUE(backupHasClient(day, QStringLiteral("命令行备份")));
    // A second one the same day does not replace the first.
    r = admin({QStringLiteral("--server"), db().path(), QStringLiteral("backup"), folder});
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
}

// Without the server's client programs nothing is written or changed, and the
// message says which programs to install.
TEST_F(KorvanTest, WithoutTheServersClientProgramsBackupAndRestoreSayWhatIsMissing)
{
    KORVAN_SERVER_ONLY();
    const QString folder = QDir(home()).filePath(QStringLiteral("bak"));
    QDir().mkpath(folder);
    const QString good = QDir(folder).filePath(QStringLiteral("good.back"));
    DataBackup::WriteBackup(db(), good);
    addClient(db(), QStringLiteral("恢复前"));

    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray("/nonexistent"));
    const QString target = QDir(folder).filePath(QStringLiteral("dp20260309.back"));
    QString backupError;
    try {
        DataBackup::WriteBackup(db(), target);
    } catch (const DbError& e) {
        backupError = e.message();
    }
    const DatabaseCheck check = DataBackup::CheckBackup(db(), good);
    const DataBackup::RestoreOutcome restore = DataBackup::Restore(db(), good, QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
    qputenv("PATH", path);

    EXPECT_TRUE(backupError.contains(QStringLiteral("pg_dump"))) << backupError.toStdString();
    EXPECT_TRUE(backupError.contains(QStringLiteral("postgresql-client"))) << backupError.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("good.back")});
    EXPECT_FALSE(check.ok());
    EXPECT_TRUE(check.text(good).contains(QStringLiteral("pg_restore"))) << check.text(good).toStdString();
    EXPECT_EQ(restore.status, DataBackup::RestoreStatus::Refused);
    EXPECT_TRUE(hasClient(db(), QStringLiteral("恢复前")));
}

// A restore that fails part way leaves every row as it was.
TEST_F(KorvanTest, AServerRestoreThatFailsPartWayChangesNothing)
{
    KORVAN_SERVER_ONLY();
    const QString folder = QDir(home()).filePath(QStringLiteral("bak"));
    QDir().mkpath(folder);
    const QString good = QDir(folder).filePath(QStringLiteral("good.back"));
    addClient(db(), QStringLiteral("备份里的客户"));
    DataBackup::WriteBackup(db(), good);
    addClient(db(), QStringLiteral("备份后的客户"));
    // An object of the database's own that keeps the restore from dropping a table.
    db().execScript(QStringLiteral("create view client_names as select F_Name from Client"));
    const QDateTime now(QDate(2026, 3, 9), QTime(10, 0));

    // While the data module is connected, another user has the database.
    auto own = db().reopen();
    EXPECT_EQ(DataBackup::Restore(*own, good, now).status, DataBackup::RestoreStatus::InUse);

    dmData->disconnect();
    const DataBackup::RestoreOutcome r = DataBackup::Restore(*own, good, now);
    EXPECT_EQ(r.status, DataBackup::RestoreStatus::Failed);
    EXPECT_TRUE(r.detail.contains(QStringLiteral("public.client"))) << r.detail.toStdString();
    dmData->attach(own->reopen());
    EXPECT_TRUE(hasClient(db(), QStringLiteral("备份后的客户")));
    EXPECT_EQ(count(db(), QStringLiteral("client_names")), count(db(), QStringLiteral("Client")));
    EXPECT_TRUE(Schema::missingParts(db()).isEmpty());
}

// ---- the password never reaches a command line or a message ----

struct ConnInfoRow {
    const char* name;
    const char* conninfo;
    const char* password;  // what the string holds, as libpq reads it
    const char* secret;    // text that must not be left
    QStringList keeps;     // parts of the connection that must stay
};
inline void PrintTo(const ConnInfoRow& r, std::ostream* os) { *os << r.name; }

class ConnInfoCase : public ::testing::TestWithParam<ConnInfoRow> {};

const ConnInfoRow kConnInfoRows[] = {
    {"KeyValue", "host=db.example port=5432 user=korvan password=s3cretA dbname=office", "s3cretA", "s3cretA",
     {"host=db.example", "port=5432", "user=korvan", "dbname=office"}},
    {"SpacesAroundEquals", "host=db.example password = s3cretB dbname=office", "s3cretB", "s3cretB",
     {"host=db.example", "dbname=office"}},
    {"QuotedWithABlank", "host=db.example password='two words' dbname=office", "two words", "two words",
     {"host=db.example", "dbname=office"}},
    {"EscapedQuote", R"(host=db.example password='it\'s' dbname=office)", "it's", "it",
     {"host=db.example", "dbname=office"}},
    {"Uri", "postgresql://korvan:s3cretC@db.example:5432/office", "s3cretC", "s3cretC",
     {"host=db.example", "port=5432", "user=korvan", "dbname=office"}},
    {"UriQueryPassword", "postgres://korvan@db.example/office?password=s3cretD&sslmode=disable", "s3cretD", "s3cretD",
     {"host=db.example", "user=korvan", "dbname=office", "sslmode=disable"}},
    {"UriPercentEncoded", "postgresql://korvan:p%40ss%3Aword@db.example/office", "p@ss:word", "ss",
     {"host=db.example", "user=korvan", "dbname=office"}},
    {"NoPassword", "host=db.example dbname=office", "", "", {"host=db.example", "dbname=office"}},
    {"DatabaseNameOnly", "office", "", "", {"office"}},
    {"UnreadableKeyValue", "host=db.example password=s3cretE oops", "", "s3cretE", {"host=db.example"}},
    {"UnreadableUri", "postgresql://korvan:s3cretF@db.example/office?=x", "", "s3cretF", {"db.example"}},
};

TEST_P(ConnInfoCase, ThePasswordIsTakenOutOfEitherForm)
{
    const ConnInfoRow& row = GetParam();
    const ConnInfo::Split split = ConnInfo::splitPassword(QString::fromUtf8(row.conninfo));
    EXPECT_EQ(split.password, QString::fromUtf8(row.password));
    if (*row.secret) EXPECT_FALSE(split.conninfo.contains(QString::fromUtf8(row.secret))) << split.conninfo.toStdString();
    EXPECT_FALSE(split.conninfo.contains(QLatin1String("password"))) << split.conninfo.toStdString();
    for (const QString& part : row.keeps) EXPECT_TRUE(split.conninfo.contains(part)) << split.conninfo.toStdString();
    EXPECT_EQ(ConnInfo::withoutPassword(QString::fromUtf8(row.conninfo)), split.conninfo);
    if (!split.password.isEmpty())
        EXPECT_FALSE(ConnInfo::scrubbed(QStringLiteral("错误：%1！").arg(split.password), split.password).contains(split.password));
}

INSTANTIATE_TEST_SUITE_P(Rows, ConnInfoCase, ::testing::ValuesIn(kConnInfoRows),
                         [](const ::testing::TestParamInfo<ConnInfoRow>& i) { return std::string(i.param.name); });

namespace {
// Scripts put first on PATH under the server programs' names, for the test's length.
class FakeTools {
public:
    FakeTools() : path_(qgetenv("PATH")) { qputenv("PATH", QFile::encodeName(dir_.path()) + ':' + path_); }
    ~FakeTools() { qputenv("PATH", path_); }
    // The real program of that name (as found without the fakes).
    QString real(const QString& name) const
    {
        return QStandardPaths::findExecutable(name, QString::fromLocal8Bit(path_).split(QLatin1Char(':')));
    }
    void add(const QString& name, const QString& body) const
    {
        const QString file = dir_.filePath(name);
        writeBytes(file, ("#!/bin/sh\n" + body + "\n").toUtf8());
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A program that writes its arguments, one a line, and its PGPASSWORD to
    // <name>.log, then runs the real one.
    void recording(const QString& name) const
    {
        add(name, QStringLiteral("log='%1'\nfor a in \"$@\"; do printf 'arg %s\\n' \"$a\" >>\"$log\"; done\n"
                                 "printf 'env %s\\nend\\n' \"$PGPASSWORD\" >>\"$log\"\nexec '%2' \"$@\"")
                      .arg(log(name), real(name)));
    }
    QString log(const QString& name) const { return dir_.filePath(name + QStringLiteral(".log")); }
    // Each run's lines of the log, without their "arg "/"env " marks kept apart.
    struct Run {
        QStringList args;
        QString password;
    };
    QList<Run> runs(const QString& name) const
    {
        QList<Run> out(1);
        for (const QString& line : QString::fromUtf8(bytes(log(name))).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1String("arg "))) out.last().args << line.mid(4);
            else if (line.startsWith(QLatin1String("env "))) out.last().password = line.mid(4);
            else if (line == QLatin1String("end")) out.append(Run());
        }
        out.removeLast();
        return out;
    }

private:
    QTemporaryDir dir_;
    QByteArray path_;
};

class ToolWait {
public:
    explicit ToolWait(int ms) { Connection::setToolWaitMs(ms); }
    ~ToolWait() { Connection::setToolWaitMs(saved_); }

private:
    int saved_ = Connection::toolWaitMs();
};

const QDateTime kNow(QDate(2026, 3, 9), QTime(10, 0));

// The folder's files, sorted.
QStringList filesOf(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

// The test server's host, port, user and password, by libpq's own parser (the
// password from the pgpass file the connection string names, if any).
QMap<QString, QString> serverParts()
{
    QMap<QString, QString> parts;
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(qgetenv("KORVAN_TEST_SERVER").constData(), &error);
    if (!options) {
        PQfreemem(error);
        return parts;
    }
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val) parts.insert(QString::fromLatin1(o->keyword), QString::fromUtf8(o->val));
    PQconninfoFree(options);
    if (!parts.contains(QStringLiteral("password"))) {
        const QString passfile = parts.value(QStringLiteral("passfile"), qEnvironmentVariable("PGPASSFILE"));
        const QByteArray lines = passfile.isEmpty() ? QByteArray() : bytes(passfile);
        for (const QString& line : QString::fromUtf8(lines).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (line.section(QLatin1Char(':'), 3, 3) == parts.value(QStringLiteral("user"))) {
                parts.insert(QStringLiteral("password"), line.section(QLatin1Char(':'), 4));
                break;
            }
    }
    // Without one, the server does not ask (a local trusted login), and any will do.
    if (parts.value(QStringLiteral("password")).isEmpty()) parts.insert(QStringLiteral("password"), QStringLiteral("Pw-0f-the-test"));
    return parts;
}

// A dump of the database in folder/source.back; with change, a dump of a
// scratch database restored from it and then changed, at file.
QString makeDump(Connection& db, const QString& file, const std::function<void(Connection&)>& change = {})
{
    const QString folder = QFileInfo(file).absolutePath();
    QDir().mkpath(folder);
    const QString good = QDir(folder).filePath(QStringLiteral("source.back"));
    if (!QFileInfo::exists(good)) DataBackup::WriteBackup(db, good);
    if (!change) return good;
    withBackup(good, [&](Connection& c) {
        change(c);
        c.backupTo(file);
    });
    return file;
}
}

// A good dump restores completely; what it replaced is kept in the backup
// folder as a dump of its own, which restores the data of before.
TEST_F(KorvanTest, AServerRestoreKeepsWhatItReplacesInTheBackupFolder)
{
    KORVAN_SERVER_ONLY();
    const QString backups = QDir(home()).filePath(QStringLiteral("bak"));
    const QString keep = QDir(home()).filePath(QStringLiteral("keep"));
    QDir().mkpath(backups);
    QDir().mkpath(keep);
    DataBackup::StoreFolder(db(), keep);
    addClient(db(), QStringLiteral("备份里的客户"));
    const QString good = QDir(backups).filePath(QStringLiteral("good.back"));
    DataBackup::WriteBackup(db(), good);
    addClient(db(), QStringLiteral("恢复前的客户"));
    const QString database = db().scalar(QStringLiteral("select current_database()")).toString();

    auto own = db().reopen();
    dmData->disconnect();
    DataBackup::RestoreOutcome r = DataBackup::Restore(*own, good, kNow);
    ASSERT_EQ(r.status, DataBackup::RestoreStatus::Restored) << r.detail.toStdString();
    EXPECT_EQ(r.keptFile, QDir(keep).filePath(database + QStringLiteral("-before-restore-20260309-100000.back")));
    EXPECT_EQ(filesOf(keep), QStringList{QFileInfo(r.keptFile).fileName()});
    EXPECT_EQ(filesOf(backups), QStringList{QStringLiteral("good.back")});
    {
        auto c = own->reopen();
        EXPECT_TRUE(hasClient(*c, QStringLiteral("备份里的客户")));
        EXPECT_FALSE(hasClient(*c, QStringLiteral("恢复前的客户")));
        EXPECT_TRUE(Schema::missingParts(*c).isEmpty());
        // Keys go on after the restored rows; indexes and the key's constraint are back.
        const qint64 top = c->scalar(QStringLiteral("select max(F_ID) from Client")).toLongLong();
        addClient(*c, QStringLiteral("恢复后的客户"));
        EXPECT_GT(c->scalar(QStringLiteral("select F_ID from Client where F_Name = ?"), {QStringLiteral("恢复后的客户")}).toLongLong(), top);
        EXPECT_TRUE(c->hasIndex(QStringLiteral("ix_client_code")));
        EXPECT_THROW(c->exec(QStringLiteral("insert into Client(F_ID,F_Code,F_Name) values(?,'x','x')"), {top}), DbError);
    }

    // The kept copy is itself a backup that brings the replaced data back.
    const QString kept = r.keptFile;
    own = own->reopen();
    r = DataBackup::Restore(*own, kept, kNow.addSecs(1));
    ASSERT_EQ(r.status, DataBackup::RestoreStatus::Restored) << r.detail.toStdString();
    auto c = own->reopen();
    EXPECT_TRUE(hasClient(*c, QStringLiteral("恢复前的客户")));
    EXPECT_FALSE(hasClient(*c, QStringLiteral("恢复后的客户")));
    dmData->attach(std::move(c));
}

// A dump holding anything but our tables and what belongs to them is refused
// before anything happens: by the check, and by the engine's restore itself.
struct ForeignDumpRow {
    const char* name;
    const char* script;  // run in a scratch database of our schema before its dump
    const char* entry;   // the first entry that is not ours, as the message names it
    const char* trace;   // a statement counting what the dump would have made here
};
inline void PrintTo(const ForeignDumpRow& r, std::ostream* os) { *os << r.name; }

class ForeignDumpCase : public KorvanTest, public ::testing::WithParamInterface<ForeignDumpRow> {};

const ForeignDumpRow kForeignDumpRows[] = {
    {"FunctionAndTrigger",
     "create function evil() returns trigger language plpgsql as $$ begin new.f_name := 'x'; return new; end $$; "
     "create trigger evil before insert on client for each row execute function evil();",
     "FUNCTION public evil()", "select count(*) from pg_proc where proname = 'evil'"},
    {"AnotherSchema", "create schema other; create table other.client(f_id integer primary key); insert into other.client values(1);",
     "SCHEMA - other", "select count(*) from pg_namespace where nspname = 'other'"},
    {"TableNotOurs", "create table notes(f_id integer primary key); insert into notes values(1);", "TABLE public notes",
     "select count(*) from pg_tables where tablename = 'notes'"},
};

TEST_P(ForeignDumpCase, IsRefusedAndNothingChanges)
{
    KORVAN_SERVER_ONLY();
    const ForeignDumpRow& row = GetParam();
    const QString backups = QDir(home()).filePath(QStringLiteral("bak"));
    const QString dump = makeDump(db(), QDir(backups).filePath(QStringLiteral("foreign.back")),
                                  [&](Connection& c) { c.execScript(QString::fromUtf8(row.script)); });
    addClient(db(), QStringLiteral("恢复前的客户"));
    const QStringList before = filesOf(backups);
    const QString expected = QStringLiteral("备份文件中含有不属于本程序数据的内容：%1，未做任何恢复。").arg(QString::fromUtf8(row.entry));

    auto own = db().reopen();
    dmData->disconnect();
    const DataBackup::RestoreOutcome r = DataBackup::Restore(*own, dump, kNow);
    EXPECT_EQ(r.status, DataBackup::RestoreStatus::Refused);
    EXPECT_EQ(r.check.text(dump), expected);
    try {
        own->restoreFrom(dump, QStringLiteral("20260309-100000"), backups);
        ADD_FAILURE() << "restored";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), expected);
    }
    dmData->attach(own->reopen());
    EXPECT_TRUE(hasClient(db(), QStringLiteral("恢复前的客户")));
    EXPECT_EQ(db().scalar(QString::fromUtf8(row.trace)).toInt(), 0);
    EXPECT_EQ(filesOf(backups), before);
}

INSTANTIATE_TEST_SUITE_P(Rows, ForeignDumpCase, ::testing::ValuesIn(kForeignDumpRows),
                         [](const ::testing::TestParamInfo<ForeignDumpRow>& i) { return std::string(i.param.name); });

// Without the copy of what it would replace, a restore does nothing.
TEST_F(KorvanTest, AServerRestoreWhoseCopyCannotBeMadeRestoresNothing)
{
    KORVAN_SERVER_ONLY();
    const QString backups = QDir(home()).filePath(QStringLiteral("bak"));
    const QString good = makeDump(db(), QDir(backups).filePath(QStringLiteral("good.back")));
    addClient(db(), QStringLiteral("恢复前的客户"));
    const QString blocker = QDir(home()).filePath(QStringLiteral("afile"));
    writeBytes(blocker, "not a folder");
    struct Row {
        const char* name;
        QString folder;
        QString dumpTool;  // the fake pg_dump's script; empty: the real one
        QString why;
    } rows[] = {
        {"FolderNotWritable", QDir(blocker).filePath(QStringLiteral("bak")), QString(), QStringLiteral("无法在文件夹")},
        {"DumpFails", backups, QStringLiteral("echo 'pg_dump: error: could not write: No space left on device' >&2; exit 1"),
         QStringLiteral("No space left on device")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeTools fakes;
        if (!row.dumpTool.isEmpty()) fakes.add(QStringLiteral("pg_dump"), row.dumpTool);
        DataBackup::StoreFolder(db(), row.folder);
        const QStringList before = filesOf(backups);
        auto own = db().reopen();
        dmData->disconnect();
        const DataBackup::RestoreOutcome r = DataBackup::Restore(*own, good, kNow);
        dmData->attach(own->reopen());
        EXPECT_EQ(r.status, DataBackup::RestoreStatus::Failed);
        EXPECT_TRUE(r.detail.startsWith(QStringLiteral("恢复前无法保留原来的数据库"))) << r.detail.toStdString();
        EXPECT_TRUE(r.detail.contains(row.why)) << r.detail.toStdString();
        EXPECT_TRUE(r.detail.endsWith(QStringLiteral("未做任何恢复。"))) << r.detail.toStdString();
        EXPECT_TRUE(hasClient(db(), QStringLiteral("恢复前的客户")));
        EXPECT_EQ(filesOf(backups), before);
    }
}

// A dump or restore program that does not finish is stopped at the bound and
// reported; it leaves no half-written file and no change.
TEST_F(KorvanTest, AServerToolThatDoesNotFinishIsStoppedAndLeavesNothing)
{
    KORVAN_SERVER_ONLY();
    const QString backups = QDir(home()).filePath(QStringLiteral("bak"));
    const QString good = makeDump(db(), QDir(backups).filePath(QStringLiteral("good.back")));
    addClient(db(), QStringLiteral("恢复前的客户"));
    struct Row {
        const char* name;
        const char* tool;
        QString script;
        std::function<QString()> run;  // the failure's text
    } rows[] = {
        {"Dump", "pg_dump", QStringLiteral("exec sleep 30"),
         [&] {
             try {
                 DataBackup::WriteBackup(db(), QDir(backups).filePath(QStringLiteral("dp20260309.back")));
             } catch (const DbError& e) {
                 return e.message();
             }
             return QString();
         }},
        {"Restore", "pg_restore", QString(),  // sleeps only when it would restore
         [&] {
             auto own = db().reopen();
             dmData->disconnect();
             const DataBackup::RestoreOutcome r = DataBackup::Restore(*own, good, kNow);
             dmData->attach(own->reopen());
             return r.status == DataBackup::RestoreStatus::Failed ? r.detail : QString();
         }},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeTools fakes;
        const QString script = row.script.isEmpty()
                                   ? QStringLiteral("case \" $* \" in *' --clean '*) exec sleep 30;; esac\nexec '%1' \"$@\"")
                                         .arg(fakes.real(QString::fromLatin1(row.tool)))
                                   : row.script;
        fakes.add(QString::fromLatin1(row.tool), script);
        const ToolWait bound(1500);
        const QStringList before = filesOf(backups);
        QElapsedTimer clock;
        clock.start();
        const QString failure = row.run();
        EXPECT_LT(clock.elapsed(), 15000);
        EXPECT_TRUE(failure.contains(QStringLiteral("%1 超过 1.5 秒仍未完成").arg(QString::fromLatin1(row.tool))))
            << failure.toStdString();
        EXPECT_EQ(filesOf(backups), before);
        EXPECT_TRUE(hasClient(db(), QStringLiteral("恢复前的客户")));
    }
}

// The dump and restore programs get the password through their environment,
// never their command line, and a file name after "--", so a name that looks
// like an option is still a file.
TEST_F(KorvanTest, ServerToolsNeverSeeThePasswordOnTheirCommandLine)
{
    KORVAN_SERVER_ONLY();
    const QMap<QString, QString> parts = serverParts();
    const QString password = parts.value(QStringLiteral("password"));
    const QString database = db().scalar(QStringLiteral("select current_database()")).toString();
    const QString host = parts.value(QStringLiteral("host"), QStringLiteral("localhost"));
    const QString port = parts.value(QStringLiteral("port"), QStringLiteral("5432"));
    const QString user = parts.value(QStringLiteral("user"));
    const struct {
        const char* name;
        QString conninfo;
    } rows[] = {
        {"KeyValue", QStringLiteral("host=%1 port=%2 user=%3 password='%4' dbname=%5")
                         .arg(host, port, user, QString(password).replace(QLatin1Char('\''), QStringLiteral("\\'")), database)},
        {"Uri", QStringLiteral("postgresql://%1:%2@%3:%4/%5")
                    .arg(QString::fromLatin1(QUrl::toPercentEncoding(user)), QString::fromLatin1(QUrl::toPercentEncoding(password)),
                         QString::fromLatin1(QUrl::toPercentEncoding(host)), port, database)},
    };
    const QString folder = QDir(home()).filePath(QStringLiteral("bak"));
    QDir().mkpath(folder);
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(folder);
    int serial = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeTools fakes;
        fakes.recording(QStringLiteral("pg_dump"));
        fakes.recording(QStringLiteral("pg_restore"));
        auto c = Connection::openServer(row.conninfo);
        // A name that would be an option, given as it is.
        const QString file = QStringLiteral("-x%1.back").arg(++serial);
        DataBackup::WriteBackup(*c, file);
        ASSERT_TRUE(QFileInfo::exists(file));
        dmData->disconnect();
        const DataBackup::RestoreOutcome r = DataBackup::Restore(*c, file, kNow.addSecs(serial));
        dmData->attach(c->reopen());
        EXPECT_EQ(r.status, DataBackup::RestoreStatus::Restored) << r.detail.toStdString();

        const QList<FakeTools::Run> dumps = fakes.runs(QStringLiteral("pg_dump"));
        const QList<FakeTools::Run> restores = fakes.runs(QStringLiteral("pg_restore"));
        EXPECT_EQ(dumps.size(), 2);  // the backup and the copy kept before the restore
        EXPECT_GE(restores.size(), 2);
        // The runs that reach the server have the password, from their environment.
        int connected = 0;
        for (const FakeTools::Run& run : dumps + restores) {
            for (const QString& arg : run.args) EXPECT_FALSE(arg.contains(password)) << arg.toStdString();
            if (!run.args.filter(QRegularExpression(QStringLiteral("^--dbname="))).isEmpty()) {
                ++connected;
                EXPECT_EQ(run.password, password);
            }
        }
        EXPECT_EQ(connected, 3);  // two dumps and the restore
        // Every file a restore program reads comes last, after "--".
        for (const FakeTools::Run& run : restores) {
            ASSERT_GE(run.args.size(), 2);
            EXPECT_EQ(run.args[run.args.size() - 2], QStringLiteral("--"));
            EXPECT_EQ(run.args.last(), file);
        }
    }
    QDir::setCurrent(cwd);
}
