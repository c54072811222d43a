/*
 * Checks password storage and the in-memory Dataset. SavePass turns a password into a stored value
 * that CheckPass accepts only with the exact same password. Dataset is filled cell by cell and
 * closed row by row, then sorted by a text spec, searched with locate and find, and edited in
 * place. The dataset tests read a row order back as one compact string.
 */
#include "platform/Password.h"
#include "platform/db/Dataset.h"

#include <gtest/gtest.h>

TEST(Password, HashesReadBackOnlyAsTheExactPassword)
{
    // The empty password and one mixing non-ASCII text, quotes, percent and a backslash must
    // round-trip like a plain word.
    for (const QString& p : {QString(), QStringLiteral("Secret"), QStringLiteral("密码 'x' %\\")}) {
        const QString stored = SavePass(p);
        EXPECT_NE(stored, p);
        EXPECT_LE(stored.size(), 255);
        EXPECT_TRUE(CheckPass(stored, p));
        EXPECT_FALSE(CheckPass(stored, p + QLatin1Char(' ')));
    }
    EXPECT_FALSE(CheckPass(SavePass(QStringLiteral("Secret")), QStringLiteral("secret")));
    // A stored value equal to the typed text is refused, so plain text in the store never passes.
    EXPECT_FALSE(CheckPass(QStringLiteral("plain text"), QStringLiteral("plain text")));
}

namespace {
Dataset sample()
{
    Dataset ds;
    ds.setFields({{QStringLiteral("F_code"), FieldKind::Text},
                  {QStringLiteral("F_date"), FieldKind::Date},
                  {QStringLiteral("F_totalPrice"), FieldKind::Real}});
    // Two rows share the date 2026-01-02 and two share code A at 7.5, which gives ties for the
    // multi-key and stable sorts.
    const struct { const char* code; const char* date; double price; } rows[] = {
        {"B", "2026-01-02", 5}, {"A", "2026-01-03", 7.5}, {"C", "2026-01-02", -1}, {"A", "2025-12-31", 7.5}};
    for (const auto& r : rows) {
        ds.appendText(0, r.code, int(strlen(r.code)));
        ds.appendText(1, r.date, int(strlen(r.date)));
        ds.appendReal(2, r.price);
        ds.finishRow();
    }
    return ds;
}

QString codes(const Dataset& ds)
{
    QString s;
    // Each row gives its code plus the last two characters of its date, so the appended order
    // reads B02A03C02A31.
    for (int r = 0; r < ds.rowCount(); ++r) s += ds.text(r, 0) + ds.text(r, 1).right(2);
    return s;
}
}

TEST(Dataset, SortBySpecText)
{
    Dataset ds = sample();
    // Ascending date puts A31 first. The two 01-02 rows then fall to code descending, C before B.
    // The trailing comma adds no key.
    ds.sort(QStringLiteral("F_date ASC,F_code DESC,"));
    EXPECT_EQ(codes(ds), QStringLiteral("A31C02B02A03"));
    // Field names match regardless of case and the unknown field is skipped. Sorting 7.5, 7.5, 5,
    // -1 descending leaves the two A rows in their previous order, A31 then A03.
    ds.sort(QStringLiteral("f_totalprice desc, nosuch ASC"));
    EXPECT_EQ(codes(ds), QStringLiteral("A31A03B02C02"));  // equal prices keep their order
    ds.sort(QString());
    EXPECT_EQ(codes(ds), QStringLiteral("B02A03C02A31"));
    EXPECT_TRUE(ds.sortSpec().isEmpty());
}

TEST(Dataset, LocateEditAndKeepCursorAcrossSort)
{
    Dataset ds = sample();
    ASSERT_TRUE(ds.locate(QStringLiteral("F_code"), QStringLiteral("C")));
    EXPECT_EQ(ds.recNo(), 2);
    ds.sort(QStringLiteral("F_code ASC"));
    // The cursor follows the located row through the sort instead of staying at index 2.
    EXPECT_EQ(ds.text(QStringLiteral("F_code")), QStringLiteral("C"));
    EXPECT_FALSE(ds.locate(QStringLiteral("F_code"), QStringLiteral("Z")));
    EXPECT_TRUE(ds.locate(QStringLiteral("F_totalPrice"), 5));
    ds.setValue(ds.recNo(), 0, QStringLiteral("批准"));
    EXPECT_EQ(ds.text(QStringLiteral("F_code")), QStringLiteral("批准"));
    ds.setValue(ds.recNo(), 2, QVariant());
    EXPECT_TRUE(ds.isNull(ds.recNo(), 2));
    EXPECT_EQ(ds.number(QStringLiteral("F_totalPrice")), 0.0);
    const int added = ds.appendRow();
    EXPECT_EQ(ds.rowCount(), 5);
    EXPECT_TRUE(ds.isNull(added, 0));
    ds.removeRow(0);
    EXPECT_EQ(ds.rowCount(), 4);
}

// Finding the current contract again after a refresh: numbers compare by
// value whether stored as integer, real or text; texts compare exactly; the
// position found is in the current sort order.
TEST(Dataset, FindByValueAcrossStoredKinds)
{
    Dataset ds;
    ds.setFields({{QStringLiteral("F_cltID"), FieldKind::Integer}, {QStringLiteral("F_name"), FieldKind::Text}});
    const struct { const char* kind; const char* value; const char* name; } rows[] = {
        {"int", "7", "甲"}, {"real", "2.5", "乙"}, {"text", "12", "丙"}, {"null", "", "丁"}, {"int", "3", "7"}};
    for (const auto& r : rows) {
        const QByteArray kind(r.kind);
        if (kind == "int") ds.appendInteger(0, QByteArray(r.value).toLongLong());
        else if (kind == "real") ds.appendReal(0, QByteArray(r.value).toDouble());
        else if (kind == "text") ds.appendText(0, r.value, int(strlen(r.value)));
        else ds.appendNull(0);
        ds.appendText(1, r.name, int(strlen(r.name)));
        ds.finishRow();
    }
    const struct { const char* name; int col; QVariant v; int row; } cases[] = {
        {"integer by int", 0, 7, 0},
        {"integer by qint64", 0, qint64(3), 4},
        {"real by double", 0, 2.5, 1},
        {"number stored as text", 0, 12, 2},
        {"null", 0, QVariant(), 3},
        {"absent number", 0, 8, -1},
        {"text", 1, QStringLiteral("丙"), 2},
        {"text that reads as a number", 1, QStringLiteral("7"), 4},
        {"number in a text column", 1, 7, 4},
    };
    for (const auto& c : cases) EXPECT_EQ(ds.find(c.col, c.v), c.row) << c.name;
    // Descending by UTF-8 bytes, the names already stand in their appended order, so the rows
    // found match those before the sort.
    ds.sort(QStringLiteral("F_name DESC"));  // by UTF-8 bytes: 甲 乙 丙 丁 7
    EXPECT_EQ(ds.find(0, 7), 0);
    EXPECT_EQ(ds.find(0, qint64(3)), 4);
    EXPECT_EQ(ds.find(0, QVariant()), 3);
}
