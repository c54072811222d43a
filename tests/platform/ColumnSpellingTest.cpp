/*
 * Checks the names of result columns. A parameterized test runs each query of kSpellingCases
 * through the fixture's db() and compares the field names to the expected list. A second test
 * calls Dialect::selectItemNames on translated statements to see which select items name
 * themselves.
 */
#include "support/Fixture.h"

#include "platform/db/Dialect.h"

// Result columns are named alike on both engines, however the statement
// writes them: windows, layouts and report templates find fields by these names.
namespace {

struct SpellingCase {
    const char* name;
    const char* sql;
    QStringList columns;
};

// Each case lists its names in select-list order; plain columns take the table's spelling, not the
// spelling written in the statement.
const SpellingCase kSpellingCases[] = {
    {"PlainColumnAsItsTableSpellsIt", "select f_code, F_NAME, contract.f_empname from Contract",
     {"F_code", "F_name", "F_empname"}},
    {"EveryColumnOfAStar", "select * from t_code where f_type like ? ESCAPE '\\'", {"F_ID", "F_type", "F_name"}},
    // Contract spells F_code, Client F_Code: each column keeps its own table's spelling.
    {"JoinOfTwoSpellings",
     "select c.f_code, k.f_code, c.F_NAME, k.f_name from Contract as c left join Client as k on k.F_ID = c.F_cltID",
     {"F_code", "F_Code", "F_name", "F_Name"}},
    {"AliasAsWritten",
     "select sk.F_YSprice*1 as F_ysPrice, sk.F_YSprice, c.F_code as F_CODE, c.f_name as 合同名称 "
     "from t_SKrec as sk left join Contract as c on sk.F_cltID = c.F_cltID",
     {"F_ysPrice", "F_YSprice", "F_CODE", "合同名称"}},
    {"ExpressionAsWritten", "select count(*), sum(F_totalPrice), max(f_code) from Contract",
     {"count(*)", "sum(F_totalPrice)", "max(f_code)"}},
};

class ColumnSpelling : public KorvanTest, public ::testing::WithParamInterface<SpellingCase> {};

TEST_P(ColumnSpelling, IsTheSameOnBothEngines)
{
    const SpellingCase& c = GetParam();
    const QString sql = QString::fromUtf8(c.sql);
    // Only the case with a LIKE has a '?', and binding '%' makes it match every row.
    const Dataset ds = db().query(sql, sql.contains(QLatin1Char('?')) ? QVariantList{QStringLiteral("%")} : QVariantList{});
    QStringList names;
    for (const FieldInfo& f : ds.fields()) names << f.name;
    EXPECT_EQ(names, c.columns) << names.join(QLatin1Char(',')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, ColumnSpelling, ::testing::ValuesIn(kSpellingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// selectItemNames returns false when it cannot name every item, as with t.* or a statement that is
// not a select. Otherwise it fills one name per item: empty for a bare or qualified column, the
// alias without its brackets, or an expression's own text without the trailing blank, as in
// "count(*) ,".
TEST(ColumnSpellingNames, ItemsOfTheSelectList)
{
    const struct {
        const char* sql;
        bool known;
        QStringList names;
    } cases[] = {
        {"select a, t.b, c as D, [e f] as [G h], count(*) , f(x, y) from t where z", true,
         {"", "", "D", "G h", "count(*)", "f(x, y)"}},
        {"select distinct top 3 a from t", true, {""}},
        {"with w as (select 1 as q) select q as Q from w", true, {"Q"}},
        {"select t.*, a from t", false, {}},
        {"update t set a = 1", false, {}},
    };
    for (const auto& c : cases) {
        QStringList names;
        // Names are read from the translated text, so the case with top 3 still yields its single
        // column.
        EXPECT_EQ(Dialect::selectItemNames(Dialect::translate(QString::fromUtf8(c.sql)), &names), c.known) << c.sql;
        if (c.known) EXPECT_EQ(names, c.names) << c.sql << ": " << names.join(QLatin1Char('|')).toStdString();
    }
}
}
