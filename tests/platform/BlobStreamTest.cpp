/*
 * Tests how blob values stream through Connection. writeBlob copies a declared number of bytes
 * from a QIODevice into one cell, and readBlob hands the cell back in chunks to a sink that can
 * stop the read. The fixture opens a fresh database in a temporary directory with table t and one
 * row, id 1, whose data starts out null. ShortDevice acts as a source that runs dry partway.
 */
#include "platform/db/Connection.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

namespace {
class BlobStream : public ::testing::Test {
protected:
    void SetUp() override
    {
        c = Connection::open(dir.filePath(QStringLiteral("b.mdb")), QStringLiteral("k"), Connection::OpenMode::Create);
        c->exec(QStringLiteral("create table t(id integer primary key, name text, data blob)"));
        c->exec(QStringLiteral("insert into t(id, name) values(1, 'a')"));
    }
    QByteArray stored()
    {
        return c->scalar(QStringLiteral("select data from t where id = 1")).toByteArray();
    }
    static QByteArray bytes(int size)
    {
        QByteArray b(size, Qt::Uninitialized);
        // Adding i >> 13 shifts the pattern every 8192 bytes. i * 7 alone repeats every 256 bytes,
        // so chunks swapped on 1 MiB boundaries would still compare equal.
        for (int i = 0; i < size; ++i) b[i] = char(i * 7 + (i >> 13));
        return b;
    }
    QTemporaryDir dir;
    std::unique_ptr<Connection> c;
};

// A device that fails after handing out `limit` bytes (a file cut short while read).
class ShortDevice : public QIODevice {
public:
    explicit ShortDevice(qint64 limit) : limit_(limit) { open(QIODevice::ReadOnly); }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        // Hands out at most what is left of limit_, filled with 'z'; once given_ reaches limit_,
        // the read returns -1 as an error.
        const qint64 n = qMin(max, limit_ - given_);
        if (n <= 0) return -1;
        memset(data, 'z', size_t(n));
        given_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 limit_;
    qint64 given_ = 0;
};
}

TEST_F(BlobStream, RoundTripsAcrossChunksAndSizes)
{
    // Covers an empty value, a single byte, sizes just below and just above 1 MiB, and a size many
    // MiB long, where chunk boundaries fall.
    for (int size : {0, 1, (1 << 20) - 1, (1 << 20) + 1, (17 << 20) + 5}) {
        SCOPED_TRACE(size);
        QByteArray in = bytes(size);
        QBuffer source(&in);
        source.open(QIODevice::ReadOnly);
        c->writeBlob(QStringLiteral("t"), QStringLiteral("data"), 1, source, size);
        QByteArray out;
        int chunks = 0;
        c->readBlob(QStringLiteral("t"), QStringLiteral("data"), 1, [&](const char* d, int n) {
            out.append(d, n);
            ++chunks;
            return true;
        });
        EXPECT_EQ(out, in);
        // Allows at most one chunk per whole MiB plus one: (1 << 20) + 1 bytes may arrive in no
        // more than 2 chunks, and 0 bytes in at most 1.
        EXPECT_LE(chunks, size / (1 << 20) + 1);
        // A large value narrows the page cache only while it streams.
        EXPECT_EQ(c->scalar(QStringLiteral("PRAGMA cache_size")).toLongLong(), -qint64(kPageCacheKiB));
    }
}

TEST_F(BlobStream, ASinkStopsTheRead)
{
    QByteArray in = bytes(3 << 20);
    QBuffer source(&in);
    source.open(QIODevice::ReadOnly);
    c->writeBlob(QStringLiteral("t"), QStringLiteral("data"), 1, source, in.size());
    int chunks = 0;
    // The sink returns true on its first call and false on its second, so exactly two calls show
    // that readBlob stops at once.
    c->readBlob(QStringLiteral("t"), QStringLiteral("data"), 1, [&](const char*, int) { return ++chunks < 2; });
    EXPECT_EQ(chunks, 2);
}

TEST_F(BlobStream, AShortSourceRollsTheTransactionBack)
{
    QByteArray old("kept");
    c->exec(QStringLiteral("update t set data = ? where id = 1"), {old});
    // The device fails 10 bytes past 1 MiB while writeBlob is promised 5 MiB, so the copy fails
    // midway.
    ShortDevice source((1 << 20) + 10);
    {
        auto tx = c->transaction(true);
        // After the throw, the transaction object leaves its scope without a commit, and that must
        // undo any partial write.
        EXPECT_THROW(c->writeBlob(QStringLiteral("t"), QStringLiteral("data"), 1, source, 5 << 20), DbError);
    }
    EXPECT_EQ(stored(), old);
}

// Sizes beyond the engine's limit are refused, never cut short.
TEST_F(BlobStream, OversizedValuesAreRefused)
{
    // Lowers the engine's length limit on the raw handle to 1000 bytes, so that 1001-byte values
    // are just over it.
    sqlite3_limit(c->handle(), SQLITE_LIMIT_LENGTH, 1000);
    EXPECT_EQ(c->maxValueBytes(), 1000);
    struct Row {
        const char* name;
        QVariant value;
    };
    const Row rows[] = {{"Blob", QVariant(QByteArray(1001, 'b'))}, {"Text", QVariant(QString(1001, QLatin1Char('t')))}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        try {
            c->exec(QStringLiteral("update t set data = ? where id = 1"), {r.value});
            ADD_FAILURE() << "stored";
        } catch (const DbError& e) {
            EXPECT_EQ(e.code(), SQLITE_TOOBIG);
            // The message must carry the refused size in bytes; 1001 Latin letters make 1001 bytes
            // of text.
            EXPECT_TRUE(e.message().contains(QStringLiteral("1001 字节"))) << e.message().toStdString();
        }
    }
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    // 4500 MiB is declared while the device is empty, so the refusal must come from the size alone
    // and leave data null.
    EXPECT_THROW(c->writeBlob(QStringLiteral("t"), QStringLiteral("data"), 1, empty, qint64(4500) << 20), DbError);
    EXPECT_TRUE(c->scalar(QStringLiteral("select data is null from t where id = 1")).toBool());
}

TEST_F(BlobStream, AMissingRowIsAnError)
{
    QByteArray in("x");
    QBuffer source(&in);
    source.open(QIODevice::ReadOnly);
    // Row 99 does not exist in t, so both directions must throw rather than write or read nothing.
    EXPECT_THROW(c->writeBlob(QStringLiteral("t"), QStringLiteral("data"), 99, source, 1), DbError);
    EXPECT_THROW(c->readBlob(QStringLiteral("t"), QStringLiteral("data"), 99, [](const char*, int) { return true; }),
                 DbError);
}
