#include "platform/db/Connection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const QString kKey = QStringLiteral("k");

QString listText(Connection& c)
{
    QString s;
    const Dataset ds = c.query(QStringLiteral("select v from t order by id"));
    for (int r = 0; r < ds.rowCount(); ++r) s += ds.text(r, 0) + QLatin1Char(',');
    return s;
}
}

// Every connection, new file or existing one, gets the named page cache.
TEST(ConnectionCache, EveryOpenGetsTheNamedPageCache)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("c.mdb"));
    for (const auto mode : {Connection::OpenMode::Create, Connection::OpenMode::Existing}) {
        auto c = Connection::open(file, kKey, mode);
        EXPECT_EQ(c->scalar(QStringLiteral("PRAGMA cache_size")).toLongLong(), -qint64(kPageCacheKiB));
    }
}

// Pages kept in one instance's cache never hide what another instance wrote
// meanwhile: each read after the other's commit shows the new rows.
TEST(ConnectionCache, KeptPagesFollowAnotherInstancesWrites)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("c.mdb"));
    auto mine = Connection::open(file, kKey, Connection::OpenMode::Create);
    mine->exec(QStringLiteral("create table t(id integer primary key, v text)"));
    {
        auto tx = mine->transaction();
        for (int i = 1; i <= 2000; ++i)
            mine->exec(QStringLiteral("insert into t(id, v) values(?, ?)"), {i, QStringLiteral("r%1").arg(i)});
        tx.commit();
    }
    auto other = Connection::open(file, kKey);
    const struct {
        const char* name;
        const char* sql;
        const char* expectedTail;  // the list's end after the change
        int rows;
    } cases[] = {
        {"update", "update t set v = 'changed' where id = 2000", "r1999,changed,", 2000},
        {"insert", "insert into t(id, v) values(2001, 'added')", "changed,added,", 2001},
        {"delete", "delete from t where id > 1999", "r1998,r1999,", 1999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        listText(*mine);  // the pages are in this instance's cache now
        other->exec(QString::fromLatin1(c.sql));
        const QString after = listText(*mine);
        EXPECT_TRUE(after.endsWith(QString::fromLatin1(c.expectedTail))) << after.right(40).toStdString();
        EXPECT_EQ(mine->scalar(QStringLiteral("select count(*) from t")).toInt(), c.rows);
    }
}
