// Files made with the old 1,024-byte cipher page and new ones alike open, copy,
// compact and restore with every row kept and their own page size.
#include "MaintenanceSupport.h"

#include "maintenance/DataBackup.h"
#include "platform/Compaction.h"

#include <QFileInfo>
#include <sqlcipher/sqlite3.h>

using namespace MaintenanceSupport;

namespace {
// Each step is one operation on the source file; every step ends in expectWhole, so each must keep
// all rows and the source's page size.
enum class Step { Open, Backup, Compact, Restore };
struct PageRow {
    const char* name;
    // The result must keep this page size too: a backup, compaction or restore passes only if its
    // file still reads back with this size.
    int pageSize;  // of the file the step starts from
    Step step;
};
// gtest calls this to print a parameter; printing only the name keeps failure messages readable
// instead of dumping the struct's bytes.
inline void PrintTo(const PageRow& r, std::ostream* os) { *os << r.name; }

// expectWhole counts these rows and looks up the last one, "客户399", so a lost tail page would
// show.
constexpr int kClients = 400;  // spans many pages of either size

class PageSizeCase : public KorvanTest, public ::testing::WithParamInterface<PageRow> {
protected:
    // A database of our schema and kClients clients, with the given cipher page.
    QString makeDatabase(const QString& name, int pageSize)
    {
        const QString file = QDir(home()).filePath(name);
        // A raw keyed handle lets the page size be chosen; NewFilesGetTheNewPage shows
        // Connection::open with Create always gives kCipherPageSize, so an old-page file can only
        // be made this way.
        sqlite3* h = openKeyedHandle(file, Schema::databasePassword(), true, pageSize);
        // The first write fixes the file's page size.
        EXPECT_EQ(sqlite3_exec(h, "create table Seed(x); drop table Seed;", nullptr, nullptr, nullptr), SQLITE_OK);
        // The raw handle is closed before Connection::open opens the same file.
        sqlite3_close(h);
        auto c = Connection::open(file, Schema::databasePassword());
        // The connection must take the page size from the file, not apply its own default.
        EXPECT_EQ(c->pageSize(), pageSize);
        Schema::create(*c);
        // One transaction for all 400 inserts.
        auto tx = c->transaction();
        for (int i = 0; i < kClients; ++i) addClient(*c, QStringLiteral("客户%1").arg(i));
        tx.commit();
        return file;
    }

    void expectWhole(const QString& file, int pageSize)
    {
        // A fresh connection, so the checks read what is on disk.
        auto c = Connection::open(file, Schema::databasePassword());
        EXPECT_EQ(c->pageSize(), pageSize);
        EXPECT_EQ(count(*c, QStringLiteral("Client")), kClients);
        EXPECT_TRUE(hasClient(*c, QStringLiteral("客户%1").arg(kClients - 1)));
        // quick_check returns the single row "ok" when it finds nothing wrong.
        EXPECT_EQ(c->scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
        // Every page has the same size, so a sound file is a whole number of pages: 40 pages of
        // 1,024 bytes make 40,960 bytes, and 40,960 % 1,024 is 0.
        EXPECT_EQ(QFileInfo(file).size() % pageSize, 0);
    }
};

TEST_P(PageSizeCase, KeepsRowsAndPageSize)
{
    const PageRow& row = GetParam();
    const QString source = makeDatabase(QStringLiteral("source.mdb"), row.pageSize);
    switch (row.step) {
    case Step::Open: {
        expectWhole(source, row.pageSize);
        // A wrong password is refused with the same words at either page size.
        try {
            Connection::open(source, QStringLiteral("wrong"));
            ADD_FAILURE() << "opened with a wrong password";
        } catch (const DbError& e) {
            // SQLite keeps the primary result code in the low 8 bits of an extended code, so
            // masking with 0xff compares against SQLITE_NOTADB whatever extended code was raised.
            EXPECT_EQ(e.code() & 0xff, SQLITE_NOTADB);
            EXPECT_EQ(e.message(), QStringLiteral("文件不是有效的数据库，或数据库密码不正确。"));
        }
        break;
    }
    case Step::Backup: {
        const QString copy = QDir(home()).filePath(QStringLiteral("copy.back"));
        Connection::open(source, Schema::databasePassword())->backupTo(copy);
        expectWhole(copy, row.pageSize);
        // The backup must leave no ".part" file next to the copy.
        EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral(".part")));
        break;
    }
    case Step::Compact: {
        {
            auto c = Connection::open(source, Schema::databasePassword());
            // Adding and then deleting a row gives compaction something to reclaim.
            addClient(*c, QStringLiteral("删除的客户"));
            c->exec(QStringLiteral("delete from Client where F_Name = ?"), {QStringLiteral("删除的客户")});
        }
        ASSERT_TRUE(CompactDatabase(source, Schema::databasePassword()));
        expectWhole(source, row.pageSize);
        break;
    }
    case Step::Restore: {
        // Restored over a database of the other page size.
        const QString database = makeDatabase(QStringLiteral("current.mdb"),
                                               row.pageSize == kCipherPageSize ? kOldCipherPageSize : kCipherPageSize);
        const DataBackup::RestoreOutcome out =
            DataBackup::Restore(database, source, QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
        ASSERT_EQ(out.status, DataBackup::RestoreStatus::Restored) << out.detail.toStdString();
        expectWhole(database, row.pageSize);
        break;
    }
    }
}

// Eight rows, each of the four steps at both page sizes; the lambda turns each row's name into its
// test name, such as "old_compact".
INSTANTIATE_TEST_SUITE_P(
    OldAndNewFiles, PageSizeCase,
    ::testing::Values(PageRow{"old_open", kOldCipherPageSize, Step::Open},
                      PageRow{"new_open", kCipherPageSize, Step::Open},
                      PageRow{"old_backup", kOldCipherPageSize, Step::Backup},
                      PageRow{"new_backup", kCipherPageSize, Step::Backup},
                      PageRow{"old_compact", kOldCipherPageSize, Step::Compact},
                      PageRow{"new_compact", kCipherPageSize, Step::Compact},
                      PageRow{"old_restore", kOldCipherPageSize, Step::Restore},
                      PageRow{"new_restore", kCipherPageSize, Step::Restore}),
    [](const auto& info) { return std::string(info.param.name); });

// A new database file gets the new page.
TEST(PageSize, NewFilesGetTheNewPage)
{
    // A plain TEST has no fixture home folder, so it uses a temporary folder of its own.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("n.mdb"));
    {
        // The inner scope closes this connection before the file is reopened below.
        auto c = Connection::open(file, Schema::databasePassword(), Connection::OpenMode::Create);
        EXPECT_EQ(c->pageSize(), kCipherPageSize);
        Schema::create(*c);
    }
    EXPECT_EQ(Connection::open(file, Schema::databasePassword())->pageSize(), kCipherPageSize);
    EXPECT_EQ(QFileInfo(file).size() % kCipherPageSize, 0);
}
}
