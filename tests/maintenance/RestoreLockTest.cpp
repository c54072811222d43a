// A restore and the program instances, tools and backups around it: nothing
// is written into a database file while a restore may swap it.
#include "MaintenanceSupport.h"

#include "data/DatabaseCheck.h"
#include "maintenance/DataBackup.h"
#include "maintenance/TFrmDataBack.h"
#include "platform/Clock.h"
#include "platform/db/FileConnection.h"
#include "platform/db/InstanceLock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QProcess>
#include <QPushButton>
#include <QThread>

#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace MaintenanceSupport;

namespace {
const QString kBefore = QStringLiteral("备份前的客户");
const QString kAfter = QStringLiteral("备份后的客户");
const QString kRestoring = QStringLiteral("数据库正在恢复，请稍后再试。");

QString adminProgram() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/korvan-admin"); }

// Runs korvan-admin to its end: exit code and everything it printed.
std::pair<int, QString> runAdmin(const QStringList& args)
{
    QProcess p;
    p.start(adminProgram(), args);
    if (!p.waitForFinished(60000)) return {-1, QStringLiteral("korvan-admin did not end")};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed()};
}

QStringList integrityReport(const QString& file)
{
    auto c = Connection::open(file, Schema::databasePassword());
    const Dataset ds = c->query(QStringLiteral("PRAGMA integrity_check"));
    QStringList lines;
    for (int i = 0; i < ds.rowCount(); ++i) lines << ds.text(i, 0);
    return lines;
}

// Restores as the window and korvan-admin do, and runs `whileHeld` while the
// restore holds the database alone.
class HeldRestore {
public:
    explicit HeldRestore(std::function<void()> whileHeld) { FileConnection::beforeRestoreSwap() = std::move(whileHeld); }
    ~HeldRestore() { FileConnection::beforeRestoreSwap() = nullptr; }
};
}

class RestoreLock : public KorvanTest {
protected:
    void SetUp() override
    {
        KorvanTest::SetUp();
        addClient(db(), kBefore);
        backup = QDir(home()).filePath(QStringLiteral("good.back"));
        DataBackup::WriteBackup(db(), backup);
        addClient(db(), kAfter);
    }
    QString dataFolder() const { return QDir(home()).filePath(QStringLiteral("data")); }

    QString backup;
};

// A second program instance starting, and korvan-admin writing demo rows,
// while a restore runs longer than the wait for the lock: both give up in one
// message, the kept file is the database as it was, the new one is sound.
TEST_F(RestoreLock, InstancesStartingDuringALongRestoreWriteNothing)
{
    KORVAN_FILE_ENGINE_ONLY();  // the instance lock is a side file of the database file
    // An older file without one index: a start-up that got in would add it.
    db().exec(QStringLiteral("drop index ix_contract_date"));
    dmData->disconnect();
    const QByteArray before = bytes(dbFile());

    bool ranHeld = false;
    int adminExit = -1;
    QString adminOut;
    bool secondConnected = true;
    QElapsedTimer held;
    HeldRestore hook([&] {
        ranHeld = true;
        held.start();
        QProcess admin;
        admin.start(adminProgram(), {QStringLiteral("demo"), dbFile(), QStringLiteral("3")});
        messages.expect(kRestoring);
        desktop.answers = {QString()};  // the folder prompt that follows is cancelled
        TdmData second;
        secondConnected = second.ConnectDatabase() || second.isConnected();
        ASSERT_TRUE(admin.waitForFinished(60000));
        adminExit = admin.exitCode();
        adminOut = QString::fromUtf8(admin.readAllStandardOutput() + admin.readAllStandardError()).trimmed();
        // Held past the old fixed wait of 5 s, whatever the wait is now.
        while (held.elapsed() < 5500) QThread::msleep(50);
    });
    const DataBackup::RestoreOutcome r = DataBackup::Restore(dbFile(), backup, Clock::now());

    ASSERT_TRUE(ranHeld);
    EXPECT_FALSE(secondConnected);
    EXPECT_EQ(messages.shown(), QStringList{kRestoring});
    EXPECT_EQ(adminExit, 1);
    EXPECT_EQ(adminOut, QStringLiteral("error: ") + kRestoring);

    ASSERT_EQ(r.status, DataBackup::RestoreStatus::Restored) << r.detail.toStdString();
    EXPECT_EQ(bytes(r.keptFile), before);
    EXPECT_EQ(integrityReport(dbFile()), QStringList{QStringLiteral("ok")});
    EXPECT_TRUE(DatabaseCheck::of(dbFile()).ok());
    EXPECT_TRUE(filesEndingWith(dataFolder(), QStringLiteral("-journal")).isEmpty());
    auto restored = Connection::open(dbFile(), Schema::databasePassword());
    EXPECT_TRUE(hasClient(*restored, kBefore));
    EXPECT_FALSE(hasClient(*restored, kAfter));
    EXPECT_EQ(count(*restored, QStringLiteral("Contract")), 0);
}

TEST_F(RestoreLock, ARestoreIsRefusedWhileAStartedInstanceIsConnected)
{
    KORVAN_FILE_ENGINE_ONLY();  // the instance lock is a side file of the database file
    dmData->disconnect();
    TdmData other;
    ASSERT_TRUE(other.ConnectDatabase());
    const QByteArray before = bytes(dbFile());
    bool reached = false;
    HeldRestore hook([&] { reached = true; });
    const DataBackup::RestoreOutcome r = DataBackup::Restore(dbFile(), backup, Clock::now());
    EXPECT_EQ(r.status, DataBackup::RestoreStatus::InUse);
    EXPECT_FALSE(reached);
    EXPECT_TRUE(r.detail.startsWith(QStringLiteral("数据库正在被使用！"))) << r.detail.toStdString();
    EXPECT_EQ(bytes(dbFile()), before);
    EXPECT_TRUE(filesEndingWith(dataFolder(), QStringLiteral(".before-restore")).isEmpty());
}

// After a restore through the window the program holds the lock again and
// brings the restored file up to date as start-up does.
TEST_F(RestoreLock, TheWindowReconnectsUnderTheLockAndUpgradesTheRestoredFile)
{
    KORVAN_FILE_ENGINE_ONLY();  // the instance lock is a side file of the database file
    const QString older = QDir(home()).filePath(QStringLiteral("older.back"));
    ASSERT_TRUE(QFile::copy(backup, older));
    Connection::open(older, Schema::databasePassword())->exec(QStringLiteral("drop index ix_contract_date"));

    const std::function<void()> saved = TFrmDataBack::restartHandler();
    TFrmDataBack::restartHandler() = [] {};
    modals.expect(QStringLiteral("QInputDialog"), [](QDialog* d) {
        qobject_cast<QInputDialog*>(d)->setTextValue(TFrmDataBack::kRestorePassword);
        return int(QDialog::Accepted);
    });
    desktop.answers.push_back(older);
    messages.expect(QStringLiteral("此操作将使上次备份以来的所有数据丢失，是否继续？"), 1)
        .expect(QStringLiteral("数据恢复成功,重新启动当前程序吗？"), 2);
    {
        TFrmDataBack frm;
        frm.findChild<QPushButton*>(QStringLiteral("RecoverData"))->click();
    }
    TFrmDataBack::restartHandler() = saved;

    ASSERT_TRUE(dmData->isConnected());
    EXPECT_TRUE(hasClient(db(), kBefore));
    EXPECT_TRUE(db().hasIndex(QStringLiteral("ix_contract_date")));
    InstanceLock::Result held = InstanceLock::Result::Taken;
    EXPECT_EQ(InstanceLock::exclusive(dbFile(), &held), nullptr);
    EXPECT_EQ(held, InstanceLock::Result::Held);
}

// ---- the side file ----

TEST_F(RestoreLock, SideFileIsMadeReadableByAllAndLockedByAUserWhoMayOnlyReadIt)
{
    KORVAN_FILE_ENGINE_ONLY();  // the instance lock is a side file of the database file
    dmData->disconnect();
    QFile::remove(InstanceLock::sideFile(dbFile()));
    const mode_t savedMask = ::umask(077);
    auto first = InstanceLock::shared(dbFile(), 0);
    ::umask(savedMask);
    ASSERT_NE(first, nullptr);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(InstanceLock::sideFile(dbFile())).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0044, 0044u);
    first.reset();

    // Another account's view of it: read-only.
    ASSERT_TRUE(QFile::setPermissions(InstanceLock::sideFile(dbFile()), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    auto reader = InstanceLock::shared(dbFile(), 0);
    ASSERT_NE(reader, nullptr);
    InstanceLock::Result r = InstanceLock::Result::Taken;
    EXPECT_EQ(InstanceLock::exclusive(dbFile(), &r), nullptr);
    EXPECT_EQ(r, InstanceLock::Result::Held);
}

TEST_F(RestoreLock, AFolderWhereNoSideFileCanBeMadeOpensReadOnlyWithoutOne)
{
    KORVAN_FILE_ENGINE_ONLY();  // the instance lock is a side file of the database file
    dmData->disconnect();
    QFile::remove(InstanceLock::sideFile(dbFile()));
    ASSERT_TRUE(QFile::setPermissions(dataFolder(), QFile::ReadOwner | QFile::ExeOwner));
    if (QFileInfo(dataFolder()).isWritable()) {
        QFile::setPermissions(dataFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "running as root";
    }
    TdmData dm;
    const bool connected = dm.ConnectDatabase();
    QFile::setPermissions(dataFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(connected);
    EXPECT_EQ(dm.QueryInt(QStringLiteral("select count(*) from Client where F_Name = ?"), {kAfter}), 1);
    EXPECT_FALSE(QFileInfo::exists(InstanceLock::sideFile(dbFile())));
}

// ---- korvan-admin ----

// Every command that opens the file waits for a restore, then says so in one
// line and leaves the file alone.
TEST_F(RestoreLock, AdminCommandsStayOutWhileARestoreHoldsTheDatabase)
{
    KORVAN_FILE_ENGINE_ONLY();  // the instance lock is a side file of the database file
    dmData->disconnect();
    const QByteArray before = bytes(dbFile());
    const QString out = QDir(home()).filePath(QStringLiteral("out"));
    auto restore = InstanceLock::exclusive(dbFile());
    ASSERT_NE(restore, nullptr);
    const QList<QStringList> commands = {
        {QStringLiteral("check"), dbFile()},
        {QStringLiteral("backup"), dbFile(), out},
        {QStringLiteral("demo"), dbFile(), QStringLiteral("2")},
        {QStringLiteral("import"), dbFile(), QDir(home()).filePath(QStringLiteral("none.csv")), QStringLiteral("client")},
    };
    // Side by side: each waits its full time for the lock.
    std::vector<std::unique_ptr<QProcess>> running;
    for (const QStringList& args : commands) {
        running.push_back(std::make_unique<QProcess>());
        running.back()->start(adminProgram(), args);
    }
    for (size_t i = 0; i < running.size(); ++i) {
        QProcess& p = *running[i];
        const std::string name = commands[int(i)].join(' ').toStdString();
        ASSERT_TRUE(p.waitForFinished(60000)) << name;
        EXPECT_EQ(p.exitCode(), 1) << name;
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed(),
                  QStringLiteral("error: ") + kRestoring)
            << name;
    }
    EXPECT_EQ(bytes(dbFile()), before);
    EXPECT_FALSE(QFileInfo::exists(out));
}

// A damaged file is named in one line; --verbose lists what the engine found.
TEST_F(RestoreLock, AdminCheckNamesTheDamageInOneLine)
{
    KORVAN_FILE_ENGINE_ONLY();  // damages the file through the engine's own schema table
    const QString damaged = QDir(home()).filePath(QStringLiteral("damaged.mdb"));
    ASSERT_TRUE(QFile::copy(templateFile(), damaged));
    {
        auto c = Connection::open(damaged, Schema::databasePassword());
        c->exec(QStringLiteral("create table Scratch(a integer, b integer)"));
        c->exec(QStringLiteral("BEGIN"));
        for (int i = 0; i < 150; ++i) c->exec(QStringLiteral("insert into Scratch values(?, ?)"), {i, -i});
        c->exec(QStringLiteral("COMMIT"));
        c->exec(QStringLiteral("create index ScratchA on Scratch(a)"));
        // The index now claims the other column: every row is missing from it.
        c->execScript(QStringLiteral("PRAGMA writable_schema = ON; "
                                     "update sqlite_master set sql = 'CREATE INDEX ScratchA on Scratch(b)' "
                                     "where name = 'ScratchA'; PRAGMA writable_schema = OFF;"));
    }
    const auto [code, text] = runAdmin({QStringLiteral("check"), damaged});
    EXPECT_EQ(code, 1);
    EXPECT_EQ(text.count(QLatin1Char('\n')), 0) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("damaged.mdb")) && text.contains(QStringLiteral("已损坏"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ScratchA"))) << text.toStdString();

    const auto [verboseCode, report] = runAdmin({QStringLiteral("check"), QStringLiteral("--verbose"), damaged});
    EXPECT_EQ(verboseCode, 1);
    EXPECT_TRUE(report.startsWith(text)) << report.toStdString();
    EXPECT_GE(report.count(QLatin1Char('\n')), 100);  // the engine stops listing at 100
}

// ---- a backup while other instances keep writing ----

TEST_F(RestoreLock, ABackupEndsWhileAnotherInstanceWritesSteadily)
{
    // Enough pages for a copy in several steps.
    db().exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < 3000; ++i)
        db().exec(QStringLiteral("insert into Contract(F_cltID,F_name,F_memo1) values(?,?,?)"),
                  {i + 1, QStringLiteral("合同%1").arg(i), QString(1000, QLatin1Char('m'))});
    db().exec(QStringLiteral("COMMIT"));
    const int contracts = count(db(), QStringLiteral("Contract"));
    const QString target = QDir(home()).filePath(QStringLiteral("steady.back"));

    // Another instance adds two rows per transaction, until the backup is done
    // or a generous bound runs out.
    std::atomic<bool> done{false};
    std::atomic<int> commits{0};
    std::atomic<bool> boundReached{false};
    auto writer = secondConnection();
    std::thread writing([&] {
        QElapsedTimer bound;
        bound.start();
        for (int i = 0; !done; ++i) {
            if (bound.elapsed() > 60000) {
                boundReached = true;
                break;
            }
            try {
                auto tx = writer->transaction(true);
                addClient(*writer, QStringLiteral("成对%1a").arg(i));
                addClient(*writer, QStringLiteral("成对%1b").arg(i));
                tx.commit();
                ++commits;
            } catch (const DbError&) {
                // waited too long for the backup's read: try again
            }
        }
    });
    while (commits < 3) QThread::msleep(5);
    EXPECT_NO_THROW(DataBackup::WriteBackup(db(), target));
    done = true;
    writing.join();
    writer.reset();

    EXPECT_FALSE(boundReached);
    ASSERT_TRUE(QFileInfo::exists(target));
    EXPECT_TRUE(DataBackup::CheckBackup(db(), target).ok());
    withBackup(target, [&](Connection& copy) {
        EXPECT_EQ(count(copy, QStringLiteral("Contract")), contracts);
        EXPECT_EQ(count(copy, QStringLiteral("Client"), QStringLiteral("F_Name like '成对%a'")),
                  count(copy, QStringLiteral("Client"), QStringLiteral("F_Name like '成对%b'")));
        EXPECT_GE(count(copy, QStringLiteral("Client"), QStringLiteral("F_Name like '成对%'")), 6);
    });
}
