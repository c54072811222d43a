/*
 * Tests the start-up connection of TdmData, the close-time backup and the schema upgrades done on
 * connect, each on folders made under the fixture's home(). ConnectDatabase reads the ds entry of
 * config.ini, opens the database it names or the default data/Contract.mdb, and on failure shows a
 * message and then the folder prompt, whose scripted answers come from desktop.answers while
 * desktop.dialogTitles records each prompt. Expected message fragments are queued on messages
 * before the call that shows them, and kinds() is checked afterwards to count what appeared. Tests
 * that shorten Connection::setLockWaitMs restore the saved value before releasing the other
 * connection's lock.
 */
#include "support/Fixture.h"

#include "data/AppState.h"
#include "data/Schema.h"
#include "contracts/TFrmMain.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

// The connect-and-prompt loop of start-up, on folders of its own.
class Connect : public KorvanTest {
protected:
    // Returns home()/name without a trailing separator and puts a copy of the template database
    // there as Contract.mdb, so the folder holds a database that opens; QFile::copy leaves an
    // existing target untouched.
    QString makeDatabaseFolder(const QString& name)
    {
        const QString folder = QDir(home()).filePath(name);
        QDir().mkpath(folder);
        QFile::copy(templateFile(), QDir(folder).filePath(QStringLiteral("Contract.mdb")));
        return folder;
    }
    // Stores value as [config] ds in the program folder's config.ini, which ConnectDatabase reads
    // when it is called, so this must run before that call.
    void writeDs(const QString& value)
    {
        IniSettings(ProgramFolder::file(QStringLiteral("config.ini"))).writeString(QStringLiteral("config"), QStringLiteral("ds"), value);
    }
    // Reads back the ds entry, so a test can check what ConnectDatabase saved after the folder
    // prompt.
    QString storedDs() const
    {
        return IniSettings(ProgramFolder::file(QStringLiteral("config.ini"))).readString(QStringLiteral("config"), QStringLiteral("ds"));
    }
};

// With an empty program folder and no config.ini, the first connect must create data/Contract.mdb,
// seed exactly one admin operator and show no prompt.
TEST_F(Connect, FirstStartCreatesTheDefaultDatabase)
{
    const QString fresh = QDir(home()).filePath(QStringLiteral("fresh"));
    // The program folder is switched before TdmData is built, so the default database path is
    // resolved inside fresh.
    ProgramFolder::set(fresh);
    QDir().mkpath(fresh);
    TdmData dm;
    EXPECT_TRUE(dm.ConnectDatabase());
    EXPECT_TRUE(dm.ConnectOk);
    EXPECT_TRUE(QFileInfo::exists(QDir(fresh).filePath(QStringLiteral("data/Contract.mdb"))));
    EXPECT_EQ(dm.QueryInt(QStringLiteral("select count(*) from OperList where F_Name = 'admin'")), 1);
    EXPECT_TRUE(desktop.dialogTitles.isEmpty());
}

// A ds of spaces only is treated as unset, so the default database from dbFile() is opened; both
// paths are canonicalised so different spellings of the same file still compare equal.
TEST_F(Connect, BlankDsUsesTheDefaultFolder)
{
    writeDs(QStringLiteral("   "));
    TdmData dm;
    EXPECT_TRUE(dm.ConnectDatabase());
    EXPECT_EQ(QFileInfo(dm.databaseFile()).canonicalFilePath(), QFileInfo(dbFile()).canonicalFilePath());
}

// ds is joined to the file name with no separator added, so a folder without a trailing slash
// misses the database, the prompt opens once, and only the folder of the picked file is kept:
// other.mdb need not exist, x plus a slash is stored, and x/Contract.mdb is opened.
TEST_F(Connect, DsWithoutTrailingSeparatorFailsThenAPickedFileSetsTheFolder)
{
    const QString x = makeDatabaseFolder(QStringLiteral("x"));
    writeDs(x);  // x + "Contract.mdb" names a file that does not exist
    desktop.answers = {QDir(x).filePath(QStringLiteral("other.mdb"))};
    TdmData dm;
    QStringList splash;
    // Records splash changes so the test can check that the splash is hidden while the prompt is
    // up and shown again afterwards.
    dm.onSplashVisible = [&](bool v) { splash << (v ? QStringLiteral("show") : QStringLiteral("hide")); };
    EXPECT_TRUE(dm.ConnectDatabase());
    EXPECT_EQ(desktop.dialogTitles, QStringList{QStringLiteral("连接网络数据库")});
    EXPECT_EQ(storedDs(), x + QLatin1Char('/'));
    EXPECT_EQ(QFileInfo(dm.databaseFile()).canonicalFilePath(),
              QFileInfo(QDir(x).filePath(QStringLiteral("Contract.mdb"))).canonicalFilePath());
    EXPECT_EQ(splash, (QStringList{QStringLiteral("hide"), QStringLiteral("show")}));
}

// Two unusable files in turn: the first has no database format and the second is a real database
// keyed with another password; each failure shows one message, and the empty second answer cancels
// the prompt, so the connect fails after two prompts.
TEST_F(Connect, NotADatabaseOrWrongKeyAsksAgainAndCancelEnds)
{
    const QString bad = QDir(home()).filePath(QStringLiteral("bad"));
    QDir().mkpath(bad);
    // 4096 bytes of the same letter make a file that exists but cannot be opened as a database.
    QFile junk(QDir(bad).filePath(QStringLiteral("Contract.mdb")));
    junk.open(QIODevice::WriteOnly);
    junk.write(QByteArray(4096, 'j'));
    junk.close();
    const QString other = QDir(home()).filePath(QStringLiteral("otherkey"));
    QDir().mkpath(other);
    // The temporary connection returned by open is released at the end of this statement, so the
    // file is closed before TdmData tries it.
    Connection::open(QDir(other).filePath(QStringLiteral("Contract.mdb")), QStringLiteral("another"),
                     Connection::OpenMode::Create)->exec(QStringLiteral("create table Contract(F_ID integer)"));

    // The trailing slash makes ds plus Contract.mdb name the junk file, so the first failure is
    // the format one and not a missing file.
    writeDs(bad + QLatin1Char('/'));
    desktop.answers = {QDir(other).filePath(QStringLiteral("Contract.mdb")), QString()};
    messages.expect(QStringLiteral("不是数据库文件"), 1).expect(QStringLiteral("密码不正确"), 1);
    TdmData dm;
    EXPECT_FALSE(dm.ConnectDatabase());
    EXPECT_FALSE(dm.ConnectOk);
    EXPECT_EQ(desktop.dialogTitles.size(), 2);
}

// An existing default database that does not open is named with its reason,
// never changed, and the folder prompt follows.
struct StartupCase {
    // Also used as the gtest name suffix in the instantiation below, so it must stay a valid
    // identifier.
    const char* name;
    // Called with the target path and the template path before any connection to the file exists.
    std::function<void(const QString& file, const QString& tmpl)> make;  // writes the file from the template
    // Read as UTF-8 and expected in the one message the case shows.
    const char* reason;                               // a fragment of the message
    // When set, the test lowers the lock wait to 150 ms and keeps an exclusive transaction open on
    // the file during the connect.
    bool lockIt = false;                              // a second instance holds it beyond the wait
};

// Runs the Connect helpers once per StartupCase in kStartupCases.
class StartupOnExistingFile : public Connect, public ::testing::WithParamInterface<StartupCase> {};

namespace {
// The QFile closes when it goes out of scope, so the bytes are on disk before the test reads them
// back.
void writeBytes(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// An xorshift32 generator with a fixed seed, so the RandomBytes case writes the same bytes on
// every run; each byte takes the low eight bits of the state.
QByteArray noise(int n)
{
    QByteArray b(n, 0);
    quint32 x = 2463534242u;
    for (char& c : b) {
        x ^= x << 13; x ^= x >> 17; x ^= x << 5;
        c = char(x);
    }
    return b;
}
// Keeps the start of a valid database and cuts off its last 300 bytes; the template must be larger
// than that for the resize to work.
void copyTemplateTruncated(const QString& file, const QString& tmpl)
{
    QFile::copy(tmpl, file);
    QFile f(file);
    f.open(QIODevice::ReadWrite);
    f.resize(f.size() - 300);
}
// Each row pairs a way to spoil or block an existing default database with the fragment its
// message must carry: wrong or no format, empty, another password, the right password but no
// Contract table, cut short, or locked.
const StartupCase kStartupCases[] = {
    {"RandomBytes", [](const QString& f, const QString&) { writeBytes(f, noise(8192)); }, "密码不正确，或不是本软件的数据库"},
    {"TextFile", [](const QString& f, const QString&) { writeBytes(f, QByteArray(4096, 'j')); }, "不是数据库文件"},
    {"EmptyFile", [](const QString& f, const QString&) { writeBytes(f, {}); }, "空文件"},
    {"AnotherPassword",
     [](const QString& f, const QString&) {
         // The returned connection is released at the end of this statement, so the file is closed
         // again before the test reads its bytes.
         Connection::open(f, QStringLiteral("another"), Connection::OpenMode::Create)
             ->exec(QStringLiteral("create table Contract(F_ID integer)"));
     },
     "密码不正确"},
    {"KeyedButNotOurs",
     [](const QString& f, const QString&) {
         Connection::open(f, Schema::databasePassword(), Connection::OpenMode::Create)
             ->exec(QStringLiteral("create table Other(F_ID integer)"));
     },
     "不是本软件的合同数据库"},
    {"Truncated", copyTemplateTruncated, "已损坏"},
    {"LockedByAnotherInstance", [](const QString& f, const QString& tmpl) { QFile::copy(tmpl, f); }, "正被其他程序锁定",
     true},
};
}

// For every case the one message names its reason, the prompt follows and is cancelled, and the
// file keeps its exact bytes.
TEST_P(StartupOnExistingFile, SaysWhyAndLeavesItByteIdentical)
{
    const StartupCase& c = GetParam();
    const QString fresh = QDir(home()).filePath(QStringLiteral("case"));
    QDir().mkpath(QDir(fresh).filePath(QStringLiteral("data")));
    ProgramFolder::set(fresh);
    // The default database path, which the connect tries because ProgramFolder was set to fresh
    // and no ds is configured.
    const QString file = QDir(fresh).filePath(QStringLiteral("data/Contract.mdb"));
    c.make(file, templateFile());
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // A copy of the bytes taken before any connection, compared after the connect to prove nothing
    // was written or repaired.
    const QByteArray before = in.readAll();
    in.close();

    std::unique_ptr<Connection> holder;
    // The global wait is saved so it can be restored at once after the connect; later tests would
    // otherwise inherit 150 ms.
    const int wait = Connection::lockWaitMs();
    if (c.lockIt) {
        Connection::setLockWaitMs(150);
        holder = Connection::open(file, Schema::databasePassword());
        // Holding an exclusive transaction keeps the file locked for longer than the shortened
        // wait, so the connect gives up within about 150 ms.
        holder->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    messages.expect(QString::fromUtf8(c.reason), 1);
    desktop.answers = {QString()};  // the folder prompt follows, and is cancelled
    TdmData dm;
    EXPECT_FALSE(dm.ConnectDatabase());
    // Restored before the holder is dropped, ending the lock.
    Connection::setLockWaitMs(wait);
    holder.reset();

    EXPECT_EQ(desktop.dialogTitles, QStringList{QStringLiteral("连接网络数据库")});
    // A single entry proves the case's reason was the only message shown.
    EXPECT_EQ(messages.kinds(), QList<int>{2});
    // The one message must also carry this second fixed fragment alongside the case's reason.
    EXPECT_TRUE(messages.shown().value(0).contains(QStringLiteral("文件未做任何改动")));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), before);
    // Beside it only the instance lock's side file, taken before the file is opened.
    EXPECT_EQ(QDir(QDir(fresh).filePath(QStringLiteral("data"))).entryList(QDir::Files),
              (QStringList{QStringLiteral("Contract.mdb"), QStringLiteral("Contract.mdb.lock")}));
}

// The lambda turns each case's name into the test's name, so a failure reports which kind of file
// was involved.
INSTANTIATE_TEST_SUITE_P(Cases, StartupOnExistingFile, ::testing::ValuesIn(kStartupCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A data folder the owner can only read and enter must yield the cannot-create message and leave
// no file at all, not even a lock side file.
TEST_F(Connect, UnwritableDefaultFolderLeavesNothingAndSaysSo)
{
    const QString fresh = QDir(home()).filePath(QStringLiteral("ro"));
    QDir().mkpath(QDir(fresh).filePath(QStringLiteral("data")));
    QFile::setPermissions(QDir(fresh).filePath(QStringLiteral("data")), QFile::ReadOwner | QFile::ExeOwner);
    ProgramFolder::set(fresh);
    // Checked after the permissions are set, because root ignores them and the folder would still
    // be writable.
    if (QFileInfo(QDir(fresh).filePath(QStringLiteral("data"))).isWritable()) GTEST_SKIP() << "running as root";
    messages.expect(QStringLiteral("无法创建数据库文件"), 1);
    desktop.answers = {QString()};
    TdmData dm;
    EXPECT_FALSE(dm.ConnectDatabase());
    EXPECT_TRUE(QDir(QDir(fresh).filePath(QStringLiteral("data"))).entryList(QDir::Files).isEmpty());
}

// backupDue takes a mode and a day: mode 0 is never due, mode 1 is due on the Tuesday too, mode 2
// on the Monday but not the Tuesday, and mode 3 on the first of the month but not the second.
TEST(BackupDecision, ByModeAndDay)
{
    const QDate monday(2026, 3, 9), tuesday(2026, 3, 10), first(2026, 4, 1), second(2026, 4, 2);
    EXPECT_FALSE(TFrmMain::backupDue(0, monday));
    EXPECT_TRUE(TFrmMain::backupDue(1, tuesday));
    EXPECT_TRUE(TFrmMain::backupDue(2, monday));
    EXPECT_FALSE(TFrmMain::backupDue(2, tuesday));
    EXPECT_TRUE(TFrmMain::backupDue(3, first));
    EXPECT_FALSE(TFrmMain::backupDue(3, second));
}

class Backup : public KorvanTest {};

// The backup folder is two levels deep and missing, so BackupOnExit first asks to create it; the
// copy is named dp plus the clock's day digits and .back.
TEST_F(Backup, CopiesOncePerDayIntoAKeyedFile)
{
    KORVAN_FILE_ENGINE_ONLY();  // reads the copy as a keyed file; the server's dump is tested with the backup window
    const QString dir = QDir(home()).filePath(QStringLiteral("bak/deeper"));
    db().exec(QStringLiteral("update SysInfo set F_BakPath = ?"), {dir});
    db().exec(QStringLiteral("insert into Contract(F_cltID,F_name) values(1,'第一份')"));
    messages.expect(QStringLiteral("不存在，是否创建"), 1);
    dmData->BackupOnExit();
    const QString target = QDir(dir).filePath(QStringLiteral("dp20260309.back"));
    ASSERT_TRUE(QFileInfo::exists(target));
    const qint64 firstSize = QFileInfo(target).size();

    db().exec(QStringLiteral("insert into Contract(F_cltID,F_name) values(2,'第二份')"));
    dmData->BackupOnExit();  // same day: the first copy stays as it was
    // Opening with the schema password and finding one contract shows the copy was not replaced by
    // the second call, which had two rows to copy.
    auto copy = Connection::open(target, Schema::databasePassword());
    EXPECT_EQ(copy->scalar(QStringLiteral("select count(*) from Contract")).toInt(), 1);
    EXPECT_EQ(QFileInfo(target).size(), firstSize);
    // A wrong password must fail, so the copy is keyed like the live database.
    EXPECT_THROW(Connection::open(target, QStringLiteral("wrong")), DbError);
    // No leftover .part file may remain beside the finished copy.
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".part")));
}

TEST_F(Backup, LockHeldByAnotherInstanceEndsWithinTheWaitAndLeavesNoFile)
{
    KORVAN_FILE_ENGINE_ONLY();  // reads the copy as a keyed file; the server's dump is tested with the backup window
    // Enough rows for the copy to take several steps.
    db().exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < 3000; ++i)
        db().exec(QStringLiteral("insert into Contract(F_cltID,F_name,F_memo1) values(?,?,?)"),
                  {i + 1, QStringLiteral("合同%1").arg(i), QString(200, QLatin1Char('m'))});
    db().exec(QStringLiteral("COMMIT"));
    const QString dir = QDir(home()).filePath(QStringLiteral("bak"));
    QDir().mkpath(dir);
    const QString target = QDir(dir).filePath(QStringLiteral("dp20260309.back"));

    const int wait = Connection::lockWaitMs();
    // A 200 ms wait bounds how long backupTo may block on the other instance's lock before
    // throwing.
    Connection::setLockWaitMs(200);
    // The copy is read in one transaction, so another instance's lock can only
    // be in its way at the start.
    auto other = secondConnection();
    other->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    // The copy must fail with DbError while the exclusive lock is held, and leave the folder
    // empty.
    EXPECT_THROW(db().backupTo(target), DbError);
    // The wait is restored before ROLLBACK frees the lock.
    Connection::setLockWaitMs(wait);
    other->exec(QStringLiteral("ROLLBACK"));
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());

    // The close-time backup reports it and the program goes on.
    db().exec(QStringLiteral("update SysInfo set F_BakPath = ?"), {dir});
    // With the folder existing there is no create prompt, so the failure message is the only one
    // expected.
    Connection::setLockWaitMs(100);
    other->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    messages.expect(QStringLiteral("数据备份失败"), 1);
    // BackupOnExit catches the failure, shows one message and returns normally.
    dmData->BackupOnExit();
    Connection::setLockWaitMs(wait);
    other->exec(QStringLiteral("ROLLBACK"));
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());
}

TEST_F(Backup, FolderThatCannotBeCreatedOrDeclined)
{
    // An ordinary file used as a path segment, so the folder below it can never be created.
    QFile blocker(QDir(home()).filePath(QStringLiteral("file")));
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    db().exec(QStringLiteral("update SysInfo set F_BakPath = ?"), {blocker.fileName() + QStringLiteral("/sub")});
    messages.expect(QStringLiteral("不存在，是否创建"), 1).expect(QStringLiteral("创建失败,请检测路径是否合法"), 1);
    // First call: the create question, then the creation failure message.
    dmData->BackupOnExit();
    messages.expect(QStringLiteral("不存在，是否创建"), 2);
    // Second call, with a different reply queued, stops after the question, so three messages are
    // shown in all.
    dmData->BackupOnExit();
    EXPECT_EQ(messages.kinds(), (QList<int>{1, 3, 1}));
}

TEST_F(Backup, ConsistentWhileAnotherInstanceHoldsAWriteLock)
{
    KORVAN_FILE_ENGINE_ONLY();  // reads the copy as a keyed file; the server's dump is tested with the backup window
    const QString dir = QDir(home()).filePath(QStringLiteral("bak"));
    QDir().mkpath(dir);
    db().exec(QStringLiteral("update SysInfo set F_BakPath = ?"), {dir});
    db().exec(QStringLiteral("insert into Contract(F_cltID,F_name) values(1,'已提交')"));
    auto other = secondConnection();
    // BEGIN IMMEDIATE takes only SQLite's write lock, so the backup can still read and must see
    // just the committed row.
    other->exec(QStringLiteral("BEGIN IMMEDIATE"));
    other->exec(QStringLiteral("insert into Contract(F_cltID,F_name) values(2,'未提交')"));
    dmData->BackupOnExit();
    other->exec(QStringLiteral("ROLLBACK"));
    auto copy = Connection::open(QDir(dir).filePath(QStringLiteral("dp20260309.back")), Schema::databasePassword());
    EXPECT_EQ(copy->scalar(QStringLiteral("select count(*) from Contract")).toInt(), 1);
    // integrity_check must report ok, so the copy is whole, not just readable.
    EXPECT_EQ(copy->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// A database made before the signing-date index gets it when the program
// connects; while another instance holds the write lock it connects without it
// and lists the same contracts in the same order.
TEST_F(Connect, OlderDatabaseGetsTheDateIndexWhenItCanBeWritten)
{
    // free connects with no other writer and must add the index; locked must still connect,
    // without it.
    const struct {
        const char* name;
        bool otherHoldsWriteLock;
        bool indexed;
    } cases[] = {{"free", false, true}, {"locked", true, false}};
    const QString dateIndex = QStringLiteral(
        "select count(*) from sqlite_master where type = 'index' and name = 'ix_contract_date'");
    // Two of the four dates are equal, so matching lists also show that ties come back in the same
    // order with and without the index.
    const QString list = QStringLiteral("select F_ID from Contract where (1=1) and F_GDflag = false order by F_date");
    // Saved once and restored after each connect, since only the locked case lowers it.
    const int savedWait = Connection::lockWaitMs();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = makeDatabaseFolder(QString::fromLatin1(c.name));
        const QString file = QDir(folder).filePath(QStringLiteral("Contract.mdb"));
        QString before;
        {
            // This connection is scoped to the block, so it closes before TdmData opens the file.
            auto old = Connection::open(file, Schema::databasePassword());
            // Dropping the index makes the file look like a database made before it existed.
            old->exec(QStringLiteral("drop index ix_contract_date"));
            const char* dates[] = {"2024-05-01", "2023-01-09", "2024-05-01", "2022-12-31"};
            for (const char* d : dates)
                old->exec(QStringLiteral("insert into Contract(F_code, F_date, F_GDflag) values(?, ?, 0)"),
                          {QString::fromLatin1(d), QString::fromLatin1(d)});
            const Dataset rows = old->query(list);
            for (int r = 0; r < rows.rowCount(); ++r) before += rows.text(r, 0) + QLatin1Char(',');
        }
        std::unique_ptr<Connection> other;
        if (c.otherHoldsWriteLock) {
            Connection::setLockWaitMs(100);
            other = Connection::open(file, Schema::databasePassword());
            other->exec(QStringLiteral("BEGIN IMMEDIATE"));
        }
        // The trailing slash makes ds plus Contract.mdb name this case's file.
        writeDs(folder + QLatin1Char('/'));
        TdmData dm;
        // A lock held by another writer must not make the connect fail; it only skips the upgrade.
        ASSERT_TRUE(dm.ConnectDatabase());
        Connection::setLockWaitMs(savedWait);
        if (other) other->exec(QStringLiteral("ROLLBACK"));
        EXPECT_EQ(dm.QueryInt(dateIndex) > 0, c.indexed);
        QString after;
        const Dataset rows = dm.ADOcnn().query(list);
        for (int r = 0; r < rows.rowCount(); ++r) after += rows.text(r, 0) + QLatin1Char(',');
        EXPECT_EQ(after, before);
        // All four rows have F_GDflag 0, so each passes the filter.
        EXPECT_EQ(rows.rowCount(), 4);
    }
}

// A database whose change table has the first, narrower columns is rebuilt
// with the wider ones when the program connects, keeping every row and key;
// while another instance holds the write lock it stays as it was.
TEST_F(Connect, OlderChangeTableIsWidenedKeepingRowsAndKeys)
{
    // Copy of the current t_BGrec definition whose three widened columns are set back to
    // 50-character text, giving the older shape.
    Schema::Table narrow;
    for (const Schema::Table& t : Schema::tables())
        if (qstrcmp(t.name, "t_BGrec") == 0) narrow = t;
    // Fails here if no table named t_BGrec was found in Schema::tables().
    ASSERT_FALSE(narrow.columns.isEmpty());
    for (Schema::Column& col : narrow.columns) {
        const QLatin1String name(col.name);
        if (name == QLatin1String("F_HTname") || name == QLatin1String("F_BGbegin") || name == QLatin1String("F_BGend"))
            col = {col.name, Schema::ColType::Text, 50};
    }
    // Sixty characters, over the old 50 limit, so an insert of it succeeds only once the table is
    // widened.
    const QString longName(60, QChar(0x540D));
    const QString countIndex = QStringLiteral(
        "select count(*) from sqlite_master where type = 'index' and name = 'ix_bgrec_cltid'");
    const int savedWait = Connection::lockWaitMs();
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "free");
        const QString folder = makeDatabaseFolder(locked ? QStringLiteral("locked") : QStringLiteral("free"));
        const QString file = QDir(folder).filePath(QStringLiteral("Contract.mdb"));
        {
            auto old = Connection::open(file, Schema::databasePassword());
            old->exec(QStringLiteral("drop table t_BGrec"));
            // The table is rebuilt in its narrow form and its index is made again by hand, as an
            // older database would have them.
            old->exec(Schema::tableSql(narrow));
            old->exec(QStringLiteral("CREATE INDEX ix_bgrec_cltid ON t_BGrec(F_cltID)"));
            old->exec(QStringLiteral("insert into t_BGrec(F_ID,F_cltID,F_HTname,F_BGitem,F_BGbegin,F_BGend,F_PZemp) "
                                     "values(5,1,'甲','合同名称','旧','新','王经理'),(9,2,'乙','合同金额','1500','0','')"));
            // Keys 10 to 12 are marked as already given out, so a widened table that keeps the
            // sequence must hand out 13 next.
            old->exec(QStringLiteral("update sqlite_sequence set seq = 12 where name = 't_BGrec'"));
        }
        std::unique_ptr<Connection> other;
        if (locked) {
            Connection::setLockWaitMs(100);
            other = Connection::open(file, Schema::databasePassword());
            other->exec(QStringLiteral("BEGIN IMMEDIATE"));
        }
        writeDs(folder + QLatin1Char('/'));
        TdmData dm;
        // In the locked case the connect still succeeds, leaving the table narrow.
        ASSERT_TRUE(dm.ConnectDatabase());
        Connection::setLockWaitMs(savedWait);
        if (other) other->exec(QStringLiteral("ROLLBACK"));
        Connection& c = dm.ADOcnn();
        const Dataset rows = c.query(QStringLiteral("select F_ID,F_HTname,F_BGend,F_PZemp from t_BGrec order by F_ID"));
        ASSERT_EQ(rows.rowCount(), 2);
        // Row 5 keeps its id, name, end value and approver after the rebuild.
        EXPECT_EQ(rows.text(0, 0) + rows.text(0, 1) + rows.text(0, 2) + rows.text(0, 3), QStringLiteral("5甲新王经理"));
        // The second row's approver is empty, so only three columns are joined.
        EXPECT_EQ(rows.text(1, 0) + rows.text(1, 1) + rows.text(1, 2), QStringLiteral("9乙0"));
        // Exactly one index after the rebuild: it is restored, not lost or doubled.
        EXPECT_EQ(dm.QueryInt(countIndex), 1);
        if (locked) {
            // Still narrow while locked, so the 60-character name is refused with DbError and the
            // rest of the loop is skipped.
            EXPECT_THROW(c.exec(QStringLiteral("insert into t_BGrec(F_cltID,F_HTname) values(1,?)"), {longName}),
                         DbError);
            continue;
        }
        // The widened columns take the 60-character name and 300 characters in F_BGbegin.
        c.exec(QStringLiteral("insert into t_BGrec(F_cltID,F_HTname,F_BGbegin) values(1,?,?)"),
               {longName, QString(300, QChar(0x5185))});
        EXPECT_EQ(c.lastInsertId(), 13) << "keys of deleted records are not given again";
        // No table named t_BGrec_old may be left in the schema after the rebuild.
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from sqlite_master where name = 't_BGrec_old'")).toInt(), 0);
        EXPECT_EQ(c.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
}
