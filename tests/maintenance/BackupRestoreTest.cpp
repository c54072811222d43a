/*
 * Tests the backup and restore window and the command-line restore against one database. The
 * fixture adds one client, writes a known-good backup, then adds a second client, so the client
 * left afterwards shows whether a restore took place. Restore cases form a table of rows, and each
 * row makes its own backup file and states the expected outcome. Each row runs through the window,
 * with a scripted password box, file choice and message answers, and again through the admin tool
 * as a separate process. The backup tests fill in the window's folder, press its button and
 * inspect the file written. Other tests cover the stored folder and mode, the folder chooser and
 * the instance locks a restore relies on, with many checks branching on whether a server or the
 * file engine holds the database.
 */
#include "MaintenanceSupport.h"

#include "data/AppState.h"
#include "data/DatabaseCheck.h"
#include "maintenance/DataBackup.h"
#include "maintenance/TFrmDataBack.h"
#include "platform/Clock.h"
#include "platform/db/InstanceLock.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

using namespace MaintenanceSupport;

namespace {
// kBefore is in the good backup and kAfter only in the live database. A working restore shows the
// first client and not the second.
const QString kBefore = QStringLiteral("备份前的客户");
const QString kAfter = QStringLiteral("备份后的客户");

// Widgets are found by object name. A missing name gives null, and the caller then crashes on use
// instead of failing cleanly.
QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(QLatin1String(name)); }
QLineEdit* pathEdit(QWidget* w) { return w->findChild<QLineEdit*>(QStringLiteral("edtPath")); }

// Driver for the password box: it checks the box's title and prompt, types the given text and
// accepts. The window must show this box before it offers any file choice.
ScriptedModals::Driver typePassword(const QString& text)
{
    return [text](QDialog* d) {
        auto* ask = qobject_cast<QInputDialog*>(d);
        EXPECT_EQ(ask->windowTitle(), QStringLiteral("密码提示"));
        EXPECT_EQ(ask->labelText(), QStringLiteral("请输入恢复密码"));
        ask->setTextValue(text);
        return int(QDialog::Accepted);
    };
}
}

// A database holding kBefore, a good backup of it, then kAfter added.
class BackupFixture : public KorvanTest {
protected:
    // The order matters: kBefore is added before WriteBackup and kAfter after it, so the good
    // backup holds only the first client. The backup folder sits under the test home, so kept
    // dumps that a server restore writes there can be listed.
    void SetUp() override
    {
        KorvanTest::SetUp();
        addClient(db(), kBefore);
        backups = QDir(home()).filePath(QStringLiteral("bak"));
        QDir().mkpath(backups);
        goodBackup = QDir(backups).filePath(QStringLiteral("good.back"));
        DataBackup::WriteBackup(db(), goodBackup);
        addClient(db(), kAfter);
    }
    // A second program instance with the database open.
    std::unique_ptr<TdmData> otherInstance()
    {
        // A second TdmData on its own connection acts as another running instance and holds the
        // database until it is destroyed.
        auto other = std::make_unique<TdmData>();
        other->attach(secondConnection());
        return other;
    }

public:  // read by the case table
    QString backups;
    QString goodBackup;
};

// ---- restore: one row per case, through the window and through korvan-admin ----

struct RestoreRow {
    // The row name, also used as the instance's test name and in failure output.
    const char* name;
    // The file to restore from, made in the fixture's backup folder ("" = cancel the choice).
    std::function<QString(BackupFixture&)> file;
    // otherInstance opens the database in a second instance before the restore; restores says
    // whether the restore is expected to complete.
    bool otherInstance = false;
    bool restores = false;
};
// Lets gtest print a row by its name instead of its raw bytes.
inline void PrintTo(const RestoreRow& r, std::ostream* os) { *os << r.name; }


class RestoreCase : public BackupFixture, public ::testing::WithParamInterface<RestoreRow> {
protected:
    // Puts back the restart handler captured at construction, so the counting lambda a test
    // installs, which refers to that test's local, does not outlive the test.
    void TearDown() override
    {
        TFrmDataBack::restartHandler() = saved_;
        BackupFixture::TearDown();
    }
    // Checks a refused restore: still connected, kAfter still present, no kept copy in the data
    // folder or the backup folder, and the database passes its engine's check.
    void expectUnchanged()
    {
        ASSERT_TRUE(dmData->isConnected());
        EXPECT_TRUE(hasClient(db(), kAfter));
        EXPECT_TRUE(filesEndingWith(QDir(home()).filePath(QStringLiteral("data")), QStringLiteral(".before-restore")).isEmpty());
        EXPECT_TRUE(QDir(backups).entryList({QStringLiteral("*before-restore*")}, QDir::Files).isEmpty());
        if (onServer()) EXPECT_TRUE(Schema::missingParts(db()).isEmpty());
        else EXPECT_TRUE(DatabaseCheck::of(dbFile()).ok());
    }
    // The file engine keeps the replaced file under keptName; a server keeps
    // a dump of it beside the backup (no backup folder is set), returned.
    QString expectRestored(const QString& keptName)
    {
        // A failing ASSERT inside this immediately-called lambda only leaves the lambda, so the
        // kept-copy checks below still run.
        [&] {
            ASSERT_TRUE(dmData->isConnected());
            EXPECT_TRUE(hasClient(db(), kBefore));
            EXPECT_FALSE(hasClient(db(), kAfter));
            EXPECT_TRUE(Schema::missingParts(db()).isEmpty());
        }();
        // On a server nothing is renamed in the data folder; the replaced data is dumped into the
        // backup folder as exactly one "-before-restore-" file, and that file must still hold
        // kAfter.
        if (onServer()) {
            EXPECT_TRUE(filesEndingWith(QDir(home()).filePath(QStringLiteral("data")), QStringLiteral(".before-restore")).isEmpty());
            const QStringList kept = QDir(backups).entryList({QStringLiteral("*-before-restore-*.back")}, QDir::Files);
            if (kept.size() != 1) {
                ADD_FAILURE() << "kept copies: " << kept.join(QLatin1Char(' ')).toStdString();
                return {};
            }
            const QString keptFile = QDir(backups).filePath(kept[0]);
            EXPECT_TRUE(backupHasClient(keptFile, kAfter));
            return keptFile;
        }
        // On the file engine exactly one renamed file must sit in the data folder under the
        // expected name. Opened with the database password, it must pass the check and still show
        // kAfter.
        const QStringList kept = filesEndingWith(QDir(home()).filePath(QStringLiteral("data")), QStringLiteral(".before-restore"));
        if (kept.size() != 1) {
            ADD_FAILURE() << "kept copies: " << kept.join(QLatin1Char(' ')).toStdString();
            return {};
        }
        EXPECT_EQ(kept[0], keptName);
        const QString keptFile = QDir(home()).filePath(QStringLiteral("data/") + kept[0]);
        EXPECT_TRUE(DatabaseCheck::of(keptFile).ok());
        auto old = Connection::open(keptFile, Schema::databasePassword());
        EXPECT_TRUE(hasClient(*old, kAfter));
        return keptFile;
    }

private:
    // Captured when the fixture is built, before any test body replaces the handler.
    std::function<void()> saved_ = TFrmDataBack::restartHandler();
};

// Each row's file lambda runs inside the test body, after the fixture has made the good backup.
// Only the last two rows name that backup itself.
const RestoreRow kRestoreRows[] = {
    {"CancelledChoice", [](BackupFixture&) { return QString(); }},
    {"TextFile",
     [](BackupFixture& f) {
         const QString p = QDir(f.backups).filePath(QStringLiteral("notes.back"));
         // Repeated text makes a file of some size that is still not a database.
         writeBytes(p, QByteArray("这不是数据库\n").repeated(500));
         return p;
     }},
    {"OtherPassword",
     [](BackupFixture& f) {
         const QString p = QDir(f.backups).filePath(QStringLiteral("other.back"));
         // A real database with the full schema, created under a different password, so only the
         // key differs from a good backup.
         auto c = Connection::open(p, QStringLiteral("another"), Connection::OpenMode::Create);
         Schema::create(*c);
         return p;
     }},
    {"TruncatedBackup",
     [](BackupFixture& f) {
         const QString p = QDir(f.backups).filePath(QStringLiteral("cut.back"));
         const QByteArray good = bytes(f.goodBackup);
         // The first half of the good backup's bytes: the start looks right, but the file is
         // incomplete.
         writeBytes(p, good.left(good.size() / 2));
         return p;
     }},
    {"LacksATable",
     [](BackupFixture& f) {
         const QString p = QDir(f.backups).filePath(QStringLiteral("old.back"));
         // On a server the backup is a dump, so the table is dropped in a copy restored from it,
         // which is then dumped again. On the file engine the copied file is opened and changed in
         // place.
         if (KorvanTest::onServer()) {
             withBackup(f.goodBackup, [&](Connection& c) {
                 c.exec(QStringLiteral("drop table t_code"));
                 c.backupTo(p);
             });
         } else {
             QFile::copy(f.goodBackup, p);
             Connection::open(p, Schema::databasePassword())->exec(QStringLiteral("drop table t_code"));
         }
         return p;
     }},
    {"AnotherInstanceOpen", [](BackupFixture& f) { return f.goodBackup; }, true},
    {"GoodBackup", [](BackupFixture& f) { return f.goodBackup; }, false, true},
};

// Instance names come from the row, so a failure names its case.
std::string rowName(const ::testing::TestParamInfo<RestoreRow>& info) { return info.param.name; }

TEST_P(RestoreCase, WindowRestoresOnlyAProvenBackupIntoAnUnusedDatabase)
{
    const RestoreRow& row = GetParam();
    // The file is made before the window opens, so the scripted file choice can return its path.
    const QString file = row.file(*this);
    // The second instance, when present, is held for the whole test and released at scope end.
    auto other = row.otherInstance ? otherInstance() : nullptr;
    int restarts = 0;
    TFrmDataBack::restartHandler() = [&restarts] { ++restarts; };

    modals.expect(QStringLiteral("QInputDialog"), typePassword(TFrmDataBack::kRestorePassword));
    desktop.answers.push_back(file);
    // proven is true for a cancelled choice and for the good backup; any other file must be
    // refused without the data-loss question. Example: "TruncatedBackup" gives a non-empty path
    // other than goodBackup, so proven is false and only "恢复失败！" is expected.
    // "AnotherInstanceOpen" uses the good backup, so the question is answered and then the in-use
    // and failure messages follow.
    const bool proven = file.isEmpty() || file == goodBackup;
    // The data-loss question comes only for the good backup; a cancelled choice never reaches it.
    if (proven && !file.isEmpty()) messages.expect(QStringLiteral("此操作将使上次备份以来的所有数据丢失，是否继续？"), 1);
    if (row.restores) messages.expect(QStringLiteral("数据恢复成功,重新启动当前程序吗？"), 1);
    if (row.otherInstance) {
        messages.expect(QStringLiteral("数据库正在被使用！请确定已关闭其它使用该数据库程序！"));
        messages.expect(QStringLiteral("恢复失败！"));
    }
    if (!proven) messages.expect(QStringLiteral("恢复失败！"));

    TFrmDataBack frm;
    button(&frm, "RecoverData")->click();

    EXPECT_EQ(frm.windowTitle(), QStringLiteral("数据备份及恢复"));
    // Exactly one file dialog is shown, even when the choice is cancelled.
    EXPECT_EQ(desktop.dialogTitles.size(), 1);
    // Only a cancelled choice leaves "恢复" off; every attempt turns it on again.
    EXPECT_EQ(button(&frm, "RecoverData")->isEnabled(), !file.isEmpty());
    if (row.restores) {
        // The name passed here is checked only on the file engine; on a server expectRestored
        // looks for the dump in the backup folder instead.
        const QString kept = expectRestored(QStringLiteral("Contract.mdb.20260309-100000.before-restore"));
        EXPECT_EQ(restarts, 1);
        // The question names what was kept, on either engine.
        EXPECT_TRUE(messages.shown().last().contains(QStringLiteral("（原来的数据库已保留为：%1）").arg(QDir::toNativeSeparators(kept))))
            << messages.shown().last().toStdString();
        // A kept server dump ends with the fixed suffix checked here.
        if (onServer()) EXPECT_TRUE(kept.endsWith(QStringLiteral("-before-restore-20260309-100000.back"))) << kept.toStdString();
    } else {
        // This also covers the cancelled choice: nothing is kept and no restart is asked for.
        expectUnchanged();
        EXPECT_EQ(restarts, 0);
    }
}

// The command line runs the same cases, without a password: the exit code and
// one line tell the outcome; a refusal changes nothing.
TEST_P(RestoreCase, AdminToolRestoresOnlyAProvenBackupIntoAnUnusedDatabase)
{
    const RestoreRow& row = GetParam();
    const QString file = row.file(*this);
    // The command line has no file dialog, so the cancel row has nothing to run.
    if (file.isEmpty()) GTEST_SKIP() << "the command line has no file choice";
    // This test's own program instance lets go of the database, as a closed program would.
    const QStringList args = onServer() ? QStringList{QStringLiteral("--server"), db().path(), QStringLiteral("restore"), file}
                                        : QStringList{QStringLiteral("restore"), file, dbFile()};
    // This process must let go first, or its own instance would make every row look like
    // AnotherInstanceOpen.
    dmData->disconnect();
    auto other = row.otherInstance ? otherInstance() : nullptr;

    QProcess admin;
    // The tool is looked up in a tools folder beside the test binary's folder. If it does not run,
    // waitForFinished returns false and the assert fails.
    admin.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/korvan-admin"), args);
    ASSERT_TRUE(admin.waitForFinished(60000));
    // Both output streams are joined and trimmed, and the check below allows exactly one line in
    // total.
    const QString out = QString::fromUtf8(admin.readAllStandardOutput() + admin.readAllStandardError()).trimmed();
    EXPECT_EQ(out.count(QLatin1Char('\n')), 0) << out.toStdString();
    EXPECT_EQ(admin.exitCode(), row.restores ? 0 : 1) << out.toStdString();
    if (row.otherInstance) EXPECT_TRUE(out.contains(QStringLiteral("正被运行中的本软件打开"))) << out.toStdString();

    // The other instance is released and this one reconnects on a new connection, so the checks
    // read what the tool left behind.
    other.reset();
    dmData->attach(secondConnection());
    if (row.restores && onServer()) {
        // The server's kept dump name is not known beforehand; expectRestored finds it, and the
        // tool's output must name it.
        const QString kept = expectRestored(QString());
        EXPECT_TRUE(out.contains(kept)) << out.toStdString();
    } else if (row.restores) {
        // On the file engine the kept name is found in the data folder first and then passed in,
        // so the name check inside expectRestored agrees with it.
        const QStringList kept = filesEndingWith(QDir(home()).filePath(QStringLiteral("data")), QStringLiteral(".before-restore"));
        ASSERT_EQ(kept.size(), 1);
        expectRestored(kept[0]);
        EXPECT_TRUE(out.contains(kept[0])) << out.toStdString();
    } else {
        expectUnchanged();
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, RestoreCase, ::testing::ValuesIn(kRestoreRows), rowName);

// The folder is one of the machine that writes the backup: the database's own
// on the file engine, this computer on a server (its dump program writes it).
TEST_F(BackupFixture, TheNoteSaysWhoseFolderThePathIs)
{
    TFrmDataBack frm;
    auto* note = frm.findChild<QLabel*>(QStringLiteral("Label2"));
    // Label2 is the note under the path, and its text depends only on the engine.
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), onServer() ? QStringLiteral("注意：路径指的是本机上的目录，备份由本机的 pg_dump 写入")
                                       : QStringLiteral("注意：路径指的是数据库所在机器上的目录"));
}

TEST_F(BackupFixture, WrongRestorePasswordKeepsTheConnectionAndChangesNothing)
{
    // A wrong password brings one message and no file dialog, and the button stays enabled for
    // another try.
    modals.expect(QStringLiteral("QInputDialog"), typePassword(QStringLiteral("123456")));
    messages.expect(QStringLiteral("对不起,恢复密码错误，你没有恢复数据的权限！"));
    TFrmDataBack frm;
    button(&frm, "RecoverData")->click();
    EXPECT_TRUE(desktop.dialogTitles.isEmpty());
    EXPECT_TRUE(button(&frm, "RecoverData")->isEnabled());
    // Exactly one message is shown, of the kind recorded here.
    EXPECT_EQ(messages.kinds(), QList<int>{3});
    ASSERT_TRUE(dmData->isConnected());
    EXPECT_TRUE(hasClient(db(), kAfter));

    // Cancelling the password box does nothing at all.
    modals.expect(QStringLiteral("QInputDialog"), [](QDialog*) { return int(QDialog::Rejected); });
    button(&frm, "RecoverData")->click();
    EXPECT_TRUE(button(&frm, "RecoverData")->isEnabled());
}

TEST_F(BackupFixture, DecliningTheRestoreLeavesTheDatabaseAndTheButtonOff)
{
    modals.expect(QStringLiteral("QInputDialog"), typePassword(TFrmDataBack::kRestorePassword));
    desktop.answers.push_back(goodBackup);
    // The data-loss question is answered with 2 here. The database keeps kAfter, and the button
    // stays disabled although nothing changed.
    messages.expect(QStringLiteral("此操作将使上次备份以来的所有数据丢失，是否继续？"), 2);
    TFrmDataBack frm;
    button(&frm, "RecoverData")->click();
    EXPECT_FALSE(button(&frm, "RecoverData")->isEnabled());
    EXPECT_TRUE(hasClient(db(), kAfter));
}

// ---- backup ----

class BackupWindow : public BackupFixture {
protected:
    // The name the window is expected to give the day's backup in folder.
    QString dayFile(const QString& folder) const
    {
        return QDir(folder).filePath(QStringLiteral("dp20260309.back"));
    }
    // Each call opens a new window, so every backup starts from the window's first state; the
    // messages must be scripted before the call.
    void backUp(const QString& folder)
    {
        TFrmDataBack frm;
        pathEdit(&frm)->setText(folder);
        button(&frm, "BackData")->click();
    }
};

TEST_F(BackupWindow, MakesTheMissingFolderWithItsParentsAndAKeyedConsistentCopy)
{
    // Three missing levels, so the window must create the parents as well as the last folder.
    const QString folder = QDir(home()).filePath(QStringLiteral("a/b/c"));
    messages.expect(QStringLiteral("当前目录") + folder + QStringLiteral(" 不存在，是否创建！"), 1)
        .expect(QStringLiteral("是否需要压缩当前数据库！"), 2)
        .expect(QStringLiteral("数据备份成功！"));
    // The blanks around the path show that it is trimmed before use.
    backUp(QStringLiteral("  ") + folder + QStringLiteral(" "));
    ASSERT_TRUE(QFileInfo::exists(dayFile(folder)));
    // CheckBackup against the live connection must accept the new file.
    EXPECT_TRUE(DataBackup::CheckBackup(db(), dayFile(folder)).ok());
    if (onServer()) {
        // The dump tool's own custom format, which its restore program lists.
        EXPECT_TRUE(bytes(dayFile(folder)).startsWith("PGDMP"));
        QProcess list;
        list.start(QStringLiteral("pg_restore"), {QStringLiteral("--list"), dayFile(folder)});
        ASSERT_TRUE(list.waitForFinished(60000));
        EXPECT_EQ(list.exitCode(), 0);
        // The listing must include the client table entry.
        EXPECT_TRUE(list.readAllStandardOutput().contains(" TABLE public client "));
    } else {
        EXPECT_TRUE(DatabaseCheck::of(dayFile(folder)).ok());
        // The copy must not begin with the plain SQLite header, which shows that it is keyed.
        EXPECT_FALSE(bytes(dayFile(folder)).startsWith("SQLite format 3"));  // keyed, not clear text
    }
    EXPECT_TRUE(backupHasClient(dayFile(folder), kAfter));
    // Only the backup file is left in the folder, with no temporary copy beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("dp20260309.back")});
}

TEST_F(BackupWindow, DecliningTheNewFolderStops)
{
    const QString folder = QDir(home()).filePath(QStringLiteral("none"));
    // A partial match on the folder question, answered with 2: neither the folder nor a backup is
    // made.
    messages.expect(QStringLiteral("不存在，是否创建！"), 2);
    backUp(folder);
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(BackupWindow, ASecondBackupOfTheDayAsksAndKeepsTheFirstUntilTheNewOneIsWhole)
{
    // The first backup of the day asks no overwrite question, and the compaction question is
    // answered with 2.
    messages.expect(QStringLiteral("是否需要压缩"), 2).expect(QStringLiteral("数据备份成功！"));
    backUp(backups);
    const QByteArray first = bytes(dayFile(backups));
    addClient(db(), QStringLiteral("第二次备份前"));
    const QString question = QStringLiteral("备份文件 \"") + dayFile(backups) + QStringLiteral("\" 已经存在，\n真的要复盖当前备份吗？");

    // Declined: the first file stays.
    messages.expect(question, 2);
    backUp(backups);
    EXPECT_EQ(bytes(dayFile(backups)), first);

    // The new copy cannot be made: the first file stays whole.
    const QString fresh = dayFile(backups) + QStringLiteral(".new-%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(fresh + QStringLiteral("/x"));
    messages.expect(question, 1).expect(QStringLiteral("数据备份失败！"));
    backUp(backups);
    EXPECT_EQ(bytes(dayFile(backups)), first);
    // Removed so that the next attempt can write its temporary copy.
    QDir(fresh).removeRecursively();

    // Agreed: replaced by a complete copy holding the new row.
    messages.expect(question, 1).expect(QStringLiteral("是否需要压缩"), 2).expect(QStringLiteral("数据备份成功！"));
    backUp(backups);
    EXPECT_TRUE(backupHasClient(dayFile(backups), QStringLiteral("第二次备份前")));
    EXPECT_EQ(messages.kinds().last(), 0);
}

TEST_F(BackupWindow, CopiesTheCommittedStateWhileAnotherInstanceWrites)
{
    auto other = secondConnection();
    // An open write transaction on a second connection holds an uncommitted row during the backup.
    // The backup must contain only committed rows, and it is checked after the commit.
    auto tx = other->transaction(true);
    addClient(*other, QStringLiteral("未提交"));
    messages.expect(QStringLiteral("是否需要压缩"), 2).expect(QStringLiteral("数据备份成功！"));
    backUp(backups);
    tx.commit();
    ASSERT_TRUE(DataBackup::CheckBackup(db(), dayFile(backups)).ok());
    withBackup(dayFile(backups), [](Connection& copy) {
        EXPECT_TRUE(hasClient(copy, kAfter));
        EXPECT_FALSE(hasClient(copy, QStringLiteral("未提交")));
    });
}

TEST_F(BackupWindow, CopiesTheDatabaseInUseWhereverItsFolderIs)
{
    KORVAN_FILE_ENGINE_ONLY();  // a database file in another folder
    const QString elsewhere = QDir(home()).filePath(QStringLiteral("shared/Contract.mdb"));
    QDir().mkpath(QFileInfo(elsewhere).path());
    ASSERT_TRUE(QFile::copy(dbFile(), elsewhere));
    // The data module is switched to the moved copy, so the backup must follow the live connection
    // and not a fixed data folder.
    dmData->attach(Connection::open(elsewhere, Schema::databasePassword()));
    addClient(db(), QStringLiteral("共享库里的客户"));
    messages.expect(QStringLiteral("是否需要压缩"), 2).expect(QStringLiteral("数据备份成功！"));
    backUp(backups);
    EXPECT_TRUE(hasClient(*Connection::open(dayFile(backups), Schema::databasePassword()), QStringLiteral("共享库里的客户")));
}

TEST_F(BackupWindow, ACompactionThatFailsIsReportedAndTheConnectionComesBack)
{
    KORVAN_FILE_ENGINE_ONLY();  // a server compacts beside other writers
    auto other = secondConnection();
    // The write lock held by another connection makes compaction fail; the backup itself still
    // succeeds and is reported.
    other->exec(QStringLiteral("BEGIN IMMEDIATE"));  // VACUUM cannot have the file
    messages.expect(QStringLiteral("是否需要压缩当前数据库！"), 1)
        .expect(QStringLiteral("压缩数据库失败！"))
        .expect(QStringLiteral("数据备份成功！"));
    backUp(backups);
    other->exec(QStringLiteral("ROLLBACK"));
    // Three messages in this order: the compaction question, the compaction failure and the backup
    // success.
    EXPECT_EQ(messages.kinds(), (QList<int>{1, 3, 0}));
    ASSERT_TRUE(dmData->isConnected());
    EXPECT_TRUE(hasClient(db(), kAfter));

    // Once the lock is gone, a second run on the same day asks to overwrite and compacts, and the
    // connection must still be there afterwards.
    messages.clear();
    messages.expect(QStringLiteral("已经存在"), 1).expect(QStringLiteral("是否需要压缩当前数据库！"), 1).expect(QStringLiteral("数据备份成功！"));
    backUp(backups);
    ASSERT_TRUE(dmData->isConnected());
    EXPECT_TRUE(hasClient(db(), kAfter));
}

// ---- the stored folder and mode ----

struct FolderRow {
    const char* name;
    QString typed;  // "%H" stands for the program folder
    bool stored;
};
inline void PrintTo(const FolderRow& r, std::ostream* os) { *os << r.name; }


class FolderCase : public KorvanTest, public ::testing::WithParamInterface<FolderRow> {};

// Only an existing absolute folder is stored; blank and relative text are refused with the failure
// message. ExistingWithBlanks shows that the text is trimmed before it is stored.
const FolderRow kFolderRows[] = {
    {"Blank", QStringLiteral("   "), false},
    {"Relative", QStringLiteral("backups/here"), false},
    {"Existing", QStringLiteral("%H/data"), true},
    {"ExistingWithBlanks", QStringLiteral("  %H/data  "), true},
};

TEST_P(FolderCase, OkStoresOnlyAFolderOfThisMachine)
{
    const FolderRow& row = GetParam();
    // The rows are static, so %H is replaced with the test home at run time.
    const QString typed = QString(row.typed).replace(QStringLiteral("%H"), home());
    const QString before = DataBackup::StoredFolder(db());
    if (row.stored) messages.expect(QStringLiteral("当前软件设置更改成功！"));
    else messages.expect(QStringLiteral("创建失败,请检测路径是否合法!"));
    TFrmDataBack frm;
    // rbBak2 chooses mode 2. The mode reaches both AppState and the "ibak" setting only when the
    // folder is accepted; otherwise both stay 0.
    frm.findChild<QRadioButton*>(QStringLiteral("rbBak2"))->setChecked(true);
    pathEdit(&frm)->setText(typed);
    button(&frm, "btnOK")->click();
    EXPECT_EQ(DataBackup::StoredFolder(db()), row.stored ? typed.trimmed() : before);
    EXPECT_EQ(AppState().BackupMode, row.stored ? 2 : 0);
    EXPECT_EQ(dmData->settings().readInt(QStringLiteral("config"), QStringLiteral("ibak"), 0), row.stored ? 2 : 0);
    EXPECT_EQ(frm.result(), row.stored ? QDialog::Accepted : QDialog::Rejected);
}

INSTANTIATE_TEST_SUITE_P(Rows, FolderCase, ::testing::ValuesIn(kFolderRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KorvanTest, BackupFolderWithQuotesIsStoredAndARowMadeWhenThereIsNone)
{
    // With no SysInfo row left, OK must insert one; an update alone would change nothing.
    db().exec(QStringLiteral("delete from SysInfo"));
    // Both quote kinds in the path check that the folder is stored and read back unchanged.
    const QString folder = QDir(home()).filePath(QStringLiteral("O'Neil \"备份\""));
    messages.expect(QStringLiteral("不存在，是否创建！"), 1).expect(QStringLiteral("当前软件设置更改成功！"));
    // Set before the window opens, so it comes up with rbBak3 checked; with no row, the path
    // starts empty.
    AppState().BackupMode = 3;
    TFrmDataBack frm;
    EXPECT_TRUE(frm.findChild<QRadioButton*>(QStringLiteral("rbBak3"))->isChecked());
    EXPECT_TRUE(pathEdit(&frm)->text().isEmpty());
    pathEdit(&frm)->setText(folder);
    button(&frm, "btnOK")->click();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(count(db(), QStringLiteral("SysInfo")), 1);
    EXPECT_EQ(DataBackup::StoredFolder(db()), folder);
}

TEST_F(KorvanTest, FolderChooserReturnsTheTrimmedChoiceOrTheTextItWasOpenedWith)
{
    const QString data = QDir(home()).filePath(QStringLiteral("data"));
    // The first chooser run accepts padded text, which must come back trimmed. The second types
    // another path and is rejected, so the edit keeps its earlier text.
    modals.expect(QStringLiteral("TDlgSelectPath"), [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("选择文件路径"));
        d->findChild<QLineEdit*>(QStringLiteral("edtPathName"))->setText(QStringLiteral(" ") + data + QStringLiteral(" "));
        return int(QDialog::Accepted);
    });
    modals.expect(QStringLiteral("TDlgSelectPath"), [&](QDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("edtPathName"))->setText(QStringLiteral("/tmp"));
        return int(QDialog::Rejected);
    });
    TFrmDataBack frm;
    pathEdit(&frm)->setText(home());
    frm.findChild<QAbstractButton*>(QStringLiteral("btnPath"))->click();
    EXPECT_EQ(pathEdit(&frm)->text(), data);
    frm.findChild<QAbstractButton*>(QStringLiteral("btnPath"))->click();
    EXPECT_EQ(pathEdit(&frm)->text(), data);
}

TEST_F(KorvanTest, InstanceLocksLetARestoreInOnlyWhenNoInstanceHoldsTheDatabase)
{
    KORVAN_FILE_ENGINE_ONLY();  // the lock is on a side file of the database file
    // The fixture's data module holds the shared lock while connected.
    InstanceLock::Result r;
    // While the fixture's data module is connected, the exclusive lock is refused with Held. After
    // the disconnect it is given with Taken.
    EXPECT_EQ(InstanceLock::exclusive(dbFile(), &r), nullptr);
    EXPECT_EQ(r, InstanceLock::Result::Held);
    dmData->disconnect();
    auto alone = InstanceLock::exclusive(dbFile(), &r);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(r, InstanceLock::Result::Taken);
    // A starting instance waits for the restore, a bounded time.
    EXPECT_EQ(InstanceLock::shared(dbFile(), 50), nullptr);
    alone.reset();
    EXPECT_NE(InstanceLock::shared(dbFile(), 50), nullptr);
}

TEST_F(BackupWindow, ACompactionAfterTheBackupKeepsTheRowsAndTheConnection)
{
    // 200 rows inserted and then deleted leave space for compaction to reclaim. The remaining rows
    // and the connection must survive the compaction.
    for (int i = 0; i < 200; ++i) addClient(db(), QStringLiteral("将删除%1").arg(i));
    db().exec(QStringLiteral("delete from Client where F_Name like '将删除%'"));
    messages.expect(QStringLiteral("是否需要压缩当前数据库！"), 1).expect(QStringLiteral("数据备份成功！"));
    backUp(backups);
    EXPECT_EQ(messages.kinds(), (QList<int>{1, 0}));
    ASSERT_TRUE(dmData->isConnected());
    EXPECT_TRUE(hasClient(db(), kAfter));
    EXPECT_EQ(count(db(), QStringLiteral("Client"), QStringLiteral("F_Name like '将删除%'")), 0);
}
