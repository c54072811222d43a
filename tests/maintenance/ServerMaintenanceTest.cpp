// What only the server engine does: korvan-admin on a server database, and
// backups and restores without the server's client programs.
#include "MaintenanceSupport.h"

#include "data/DatabaseCheck.h"
#include "maintenance/DataBackup.h"

#include <QCoreApplication>
#include <QProcess>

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
