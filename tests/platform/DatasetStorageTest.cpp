#include "support/Fixture.h"

// A list stores a value met before only once; every cell must still read back
// as the engine gave it, wherever it repeats and after one of them is edited.
namespace {

struct StoredCase {
    const char* name;
    QVariant cltID;  // read as cltID * 2^32 + cltID: past 32 bits on both engines
    QVariant code, amount, date, memo;
};

const QVariant kNull;

const StoredCase kStoredCases[] = {
    {"LargeInteger", 1999, QStringLiteral("A"), 1.0, QStringLiteral("2026-03-05"), QStringLiteral("x")},
    {"NegativeLargeInteger", -7, QStringLiteral("A"), 1.0, QStringLiteral("2026-03-05"), QStringLiteral("x")},
    {"NegativeAmount", 1, QStringLiteral("A"), -1234.5, QStringLiteral("2026-03-05"), QStringLiteral("x")},
    {"Null", kNull, kNull, kNull, kNull, kNull},
    {"EmptyText", 1, QStringLiteral(""), 0.0, QStringLiteral(""), QStringLiteral("")},
    {"TextWithTrailingBlank", 1, QStringLiteral("A "), 1.0, QStringLiteral("2026-03-05"), QStringLiteral("x ")},
    {"EarlyDate", 1, QStringLiteral("A"), 1.0, QStringLiteral("1900-08-14"), QStringLiteral("多行\n备注")},
};

class DatasetStorage : public KorvanTest {
protected:
    static QVariant expectedBig(const QVariant& cltID)
    {
        return cltID.isNull() ? QVariant() : QVariant(cltID.toLongLong() * (qint64(1) << 32) + cltID.toLongLong());
    }
};

TEST_F(DatasetStorage, RepeatedValuesReadBackAsStored)
{
    // First many distinct codes and amounts (columns that stop being looked up
    // by value), then every case apart from its repeats, then each twice in a row.
    std::vector<const StoredCase*> order;
    for (const StoredCase& c : kStoredCases) order.push_back(&c);
    for (auto it = std::rbegin(kStoredCases); it != std::rend(kStoredCases); ++it) order.push_back(&*it);
    const int distinct = 1500;
    {
        auto tx = db().transaction();
        const QString insert = QStringLiteral(
            "insert into t_SKrec(F_cltID,F_OldCode,F_SKprice,F_date,F_memo1) values(?,?,?,?,?)");
        for (int i = 0; i < distinct; ++i)
            db().exec(insert, {i, QStringLiteral("n%1").arg(i), i * 0.25, QStringLiteral("2026-01-01"), QStringLiteral("x")});
        for (const StoredCase* c : order) db().exec(insert, {c->cltID, c->code, c->amount, c->date, c->memo});
        for (const StoredCase* c : order) {  // each case twice in a row
            db().exec(insert, {c->cltID, c->code, c->amount, c->date, c->memo});
            db().exec(insert, {c->cltID, c->code, c->amount, c->date, c->memo});
        }
        tx.commit();
    }
    Dataset ds = db().query(QStringLiteral(
        "select F_cltID * 4294967296 + F_cltID as big,F_OldCode,F_SKprice,F_date,F_memo1 from t_SKrec order by F_ID"));
    std::vector<const StoredCase*> rows(order);
    for (const StoredCase* c : order) rows.insert(rows.end(), {c, c});
    ASSERT_EQ(ds.rowCount(), distinct + int(rows.size()));
    for (int i = 0; i < distinct; ++i) {
        ASSERT_EQ(ds.text(i, 1), QStringLiteral("n%1").arg(i));
        ASSERT_EQ(ds.number(i, 2), i * 0.25);
    }
    const auto check = [&](int row, const StoredCase& c) {
        const QVariant expected[] = {expectedBig(c.cltID), c.code, c.amount, c.date, c.memo};
        for (int col = 0; col < 5; ++col) {
            EXPECT_EQ(ds.isNull(row, col), expected[col].isNull()) << c.name << " row " << row << " col " << col;
            if (expected[col].isNull()) continue;
            if (col <= 2)
                EXPECT_EQ(ds.number(row, col), expected[col].toDouble()) << c.name << " row " << row << " col " << col;
            else
                EXPECT_EQ(ds.text(row, col), expected[col].toString()) << c.name << " row " << row << " col " << col;
        }
        EXPECT_EQ(ds.integer(row, 0), expectedBig(c.cltID).toLongLong()) << c.name << " row " << row;
    };
    for (size_t i = 0; i < rows.size(); ++i) check(distinct + int(i), *rows[i]);

    // An edit changes its own cell, not the others holding the same value.
    const int edited = distinct;  // the first case's first row
    ds.setValue(edited, 1, QStringLiteral("B"));
    ds.setValue(edited, 3, QVariant());
    EXPECT_EQ(ds.text(edited, 1), QStringLiteral("B"));
    EXPECT_TRUE(ds.isNull(edited, 3));
    for (size_t i = 1; i < rows.size(); ++i) check(distinct + int(i), *rows[i]);
}

}  // namespace

namespace {
// Rows read before the first part ends, and each part after.
struct PartsCase {
    const char* name;
    int first, then;
};

const PartsCase kPartsCases[] = {
    {"OneAtATime", 1, 1},
    {"FirstPartHoldsAll", 10, 1},
    {"UnevenParts", 2, 3},
    {"AllAtOnce", 0, 0},
};

class ReaderParts : public KorvanTest, public ::testing::WithParamInterface<PartsCase> {};
}

TEST_P(ReaderParts, GiveTheRowsOfOneQuery)
{
    // The kind of an expression comes from its first value that is not null:
    // the first rows here have none.
    db().exec(QStringLiteral("insert into t_SKrec(F_cltID,F_OldCode,F_SKprice,F_date) values"
                             "(1,'a',null,'2026-01-01'),(2,'b',null,null),(3,'c',2.5,'2026-01-03'),"
                             "(4,'d',-1,'2026-01-04'),(5,null,7,'2026-01-05')"));
    const QString sql = QStringLiteral("select F_cltID,F_OldCode,F_SKprice * 2 as twice,F_date from t_SKrec "
                                       "where F_cltID > ? order by F_cltID");
    const Dataset whole = db().query(sql, {0});
    ASSERT_EQ(whole.rowCount(), 5);
    auto reader = db().reader(sql, {0});
    Dataset parts;
    bool more = reader->read(parts, GetParam().first);
    for (int guard = 0; more && guard < 10; ++guard) more = reader->read(parts, GetParam().then);
    EXPECT_FALSE(more);
    EXPECT_FALSE(reader->read(parts, 1));  // past the end nothing more comes
    ASSERT_EQ(parts.rowCount(), whole.rowCount());
    ASSERT_EQ(parts.fieldCount(), whole.fieldCount());
    for (int c = 0; c < whole.fieldCount(); ++c) {
        EXPECT_EQ(parts.field(c).name, whole.field(c).name);
        EXPECT_EQ(parts.field(c).kind, whole.field(c).kind) << c;
        for (int r = 0; r < whole.rowCount(); ++r) EXPECT_EQ(parts.value(r, c), whole.value(r, c)) << r << "," << c;
    }
    // Read to its end, the statement lets go of the database.
    auto other = secondConnection();
    other->setBusyTimeout(200);
    EXPECT_NO_THROW(other->exec(QStringLiteral("insert into t_SKrec(F_cltID) values(9)")));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReaderParts, ::testing::ValuesIn(kPartsCases),
                         [](const auto& info) { return std::string(info.param.name); });
