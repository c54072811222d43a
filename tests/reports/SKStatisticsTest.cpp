/*
 * Checks the contract statistics of received and invoiced amounts at three levels. The first level
 * is the filter builder, which turns panel values and the operator's scope into SQL clauses with
 * bound parameters. The second is the totals and detail statements run over a small seeded
 * database. The third is the three report windows, driven through their buttons, keys and header
 * clicks. The filter cases compare exact SQL text and parameter lists, so any change to clause
 * wording, spacing, escaping or order shows up here. The SKStatistics fixture seeds four contracts
 * and four receipt records, and most expected codes, sums and dates below are worked out from
 * those rows.
 */
#include "support/Fixture.h"

#include "data/AppState.h"
#include "data/PubUnit.h"
#include "reports/ContractFilter.h"
#include "reports/SKStatistics.h"
#include "reports/StatListWindow.h"
#include "reports/TfrmKHSKtotalTJ.h"
#include "reports/TfrmSKdetailTJ.h"
#include "reports/TfrmSKtotalTJ.h"
#include "widgets/DataGrid.h"
#include "widgets/DatasetModel.h"
#include "widgets/RowLegend.h"
#include "widgets/DateEdit.h"

#include <QBrush>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QProcess>
#include <QRegularExpression>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <map>

namespace {

// --- the statement of the filter ---

struct FilterCase {
    // Becomes the instance name through the naming lambda of the instantiation, so it must be
    // unique among the cases and use only letters, digits or underscores.
    const char* name;
    // Fills in the panel values and the operator scope of the case, starting from
    // default-constructed ones.
    std::function<void(ContractFilterValues&, OperatorScope&)> set;
    // The expected SQL fragment, compared character for character, including the single space that
    // ends every clause and the ESCAPE '\\' after every like.
    const char* sql;
    // The expected bound values in clause order; quotes stay inside them as typed because they are
    // bound, never spliced into the SQL text.
    QVariantList params;
};

// Default values, which the Nothing case expects to produce an empty fragment and no parameters.
ContractFilterValues noFilter() { return ContractFilterValues{}; }

const FilterCase kFilterCases[] = {
    {"Nothing", [](auto&, auto&) {}, "", {}},
    {"NameAsTypedContains", [](auto& v, auto&) { v.name = QStringLiteral(" 50%_'x "); },
     "and c.F_name like ? ESCAPE '\\' ", {QStringLiteral("% 50\\%\\_'x %")}},
    {"CodeBegins", [](auto& v, auto&) { v.code = QStringLiteral(" HT-\\1 "); },
     "and c.F_code like ? ESCAPE '\\' ", {QStringLiteral("HT-\\\\1%")}},
    {"TypeWithSubCategories", [](auto& v, auto&) { v.type = QStringLiteral("\\\\工程"); },
     "and (c.F_type = ? or c.F_type like ? ESCAPE '\\') ",
     {QStringLiteral("\\\\工程"), QStringLiteral("\\\\\\\\工程\\\\%")}},
    {"TypeRootIsEverything", [](auto& v, auto&) { v.type = QStringLiteral("\\\\"); }, "", {}},
    {"SalesmanBegins", [](auto& v, auto&) { v.salesman = QStringLiteral("王_"); },
     "and c.F_empName like ? ESCAPE '\\' ", {QStringLiteral("王\\_%")}},
    {"DeptBegins", [](auto& v, auto&) { v.dept = QStringLiteral("销售"); },
     "and c.F_dept like ? ESCAPE '\\' ", {QStringLiteral("销售%")}},
    {"StatusContains", [](auto& v, auto&) { v.status = QStringLiteral("执行"); },
     "and c.F_status like ? ESCAPE '\\' ", {QStringLiteral("%执行%")}},
    {"PartyA", [](auto& v, auto&) { v.client1 = QStringLiteral("甲"); },
     "and c.F_client1 like ? ESCAPE '\\' ", {QStringLiteral("甲%")}},
    {"PartyB", [](auto& v, auto&) { v.client2 = QStringLiteral("乙"); },
     "and c.F_client2 like ? ESCAPE '\\' ", {QStringLiteral("乙%")}},
    {"Receivable", [](auto& v, auto&) { v.direction = 1; }, "and c.F_SFflag = 1 ", {}},
    {"Payable", [](auto& v, auto&) { v.direction = 2; }, "and c.F_SFflag = -1 ", {}},
    {"NotArchived", [](auto& v, auto&) { v.archive = 1; }, "and c.F_GDflag = 0 ", {}},
    {"Archived", [](auto& v, auto&) { v.archive = 2; }, "and c.F_GDflag = 1 ", {}},
    {"OwnContracts", [](auto&, auto& s) { s.flag = 1; s.operName = QStringLiteral("O'Neil"); },
     "and (c.F_empName = ?) ", {QStringLiteral("O'Neil")}},
    {"Departments", [](auto&, auto& s) { s.flag = 2; s.deptList = QStringLiteral("'销售部','O''Neil部'"); },
     "and (c.F_dept in (?,?)) ", {QStringLiteral("销售部"), QStringLiteral("O'Neil部")}},
    {"NoDepartment", [](auto&, auto& s) { s.flag = 2; }, "and (c.F_dept in (NULL)) ", {}},
    {"DatesUnticked", [](auto& v, auto&) { v.from = QDate(2026, 1, 1); v.to = QDate(2026, 1, 31); }, "", {}},
    {"DatesTicked",
     [](auto& v, auto&) {
         // Dates count only when ticked. The upper bound is bound as the day after 'to' and
         // compared with <, so all of 31 January is included.
         v.fromTicked = v.toTicked = true;
         v.from = QDate(2026, 1, 1);
         v.to = QDate(2026, 1, 31);
     },
     "and c.F_date >= ? and c.F_date < ? ", {QStringLiteral("2026-01-01"), QStringLiteral("2026-02-01")}},
    {"AllInOrder",
     [](auto& v, auto& s) {
         // With every clause set at once the default order shows: name, code, direction, archive,
         // scope, then dates. The parameters follow the same order, and direction and archive add
         // none.
         v.name = QStringLiteral("n");
         v.code = QStringLiteral("c");
         v.archive = 2;
         v.direction = 1;
         v.fromTicked = true;
         v.from = QDate(2026, 3, 1);
         s.flag = 1;
         s.operName = QStringLiteral("张三");
     },
     "and c.F_name like ? ESCAPE '\\' and c.F_code like ? ESCAPE '\\' and c.F_SFflag = 1 and c.F_GDflag = 1 "
     "and (c.F_empName = ?) and c.F_date >= ? ",
     {QStringLiteral("%n%"), QStringLiteral("c%"), QStringLiteral("张三"), QStringLiteral("2026-03-01")}},
};

// Scope 1 compares the salesman exactly with the operator's name. Scope 2 splits the quoted
// department list into one parameter each and undoes doubled quotes; an empty list becomes in
// (NULL), which no row matches.
class FilterStatement : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterStatement, ClausesAndBoundValues)
{
    ContractFilterValues v = noFilter();
    OperatorScope s;
    GetParam().set(v, s);
    // No shape is passed, so the default one applies: columns of alias c in the default clause
    // order.
    const SqlWithParams q = BuildContractFilter(v, s);
    // The expected SQL is a byte string holding UTF-8, hence fromUtf8.
    EXPECT_EQ(q.sql, QString::fromUtf8(GetParam().sql));
    EXPECT_EQ(q.params, GetParam().params);
}

// Each instance is named after the name field of its case.
INSTANTIATE_TEST_SUITE_P(Inputs, FilterStatement, ::testing::ValuesIn(kFilterCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A shape swaps the date and salesman columns, adds extra columns searched together and sets the
// clause order. The scope clause still compares c.F_empName, not the shape's salesman column.
TEST(FilterShape, OtherColumnsAndOrder)
{
    ContractFilterValues v;
    v.salesman = QStringLiteral("李");
    v.extra = QStringLiteral("到期");
    v.fromTicked = true;
    v.from = QDate(2026, 3, 1);
    OperatorScope s;
    s.flag = 1;
    s.operName = QStringLiteral("李四");
    ContractFilterShape shape;
    shape.dateColumn = QStringLiteral("z.F_ZXdate");
    shape.salesmanColumn = QStringLiteral("z.F_empName");
    // Both extra columns share one contains pattern, ORed inside parentheses, so '到期' is bound
    // twice.
    shape.extraColumns = {QStringLiteral("z.F_Memo1"), QStringLiteral("z.F_ZXmem")};
    using C = FilterClause;
    // Clauses come out in this order; To adds nothing because toTicked stays false.
    shape.order = {C::Scope, C::From, C::To, C::Salesman, C::Extra};
    const SqlWithParams q = BuildContractFilter(v, s, shape);
    EXPECT_EQ(q.sql, QStringLiteral("and (c.F_empName = ?) and z.F_ZXdate >= ? and z.F_empName like ? ESCAPE '\\' "
                                    "and (z.F_Memo1 like ? ESCAPE '\\' or z.F_ZXmem like ? ESCAPE '\\') "));
    EXPECT_EQ(q.params, (QVariantList{QStringLiteral("李四"), QStringLiteral("2026-03-01"), QStringLiteral("李%"),
                                      QStringLiteral("%到期%"), QStringLiteral("%到期%")}));
}

// --- the computations over one small set of contracts ---

struct Totals {
    // Amount, received, still to receive, invoiced and still to invoice of one row, read from
    // F_totalPrice, F_SKprice, F_wSKprice, F_KPprice and F_wKPprice.
    double total, sk, wsk, kp, wkp;
    // F_OperFlag of the row, which the by-contract expectations give as the contract's direction,
    // 1 or -1.
    int flag;
};

// Seeds the contracts and receipt records that every SKStatistics test works from; the expected
// codes, dates and sums in the cases below follow from these rows.
class SKStatistics : public KorvanTest {
protected:
    void SetUp() override
    {
        KorvanTest::SetUp();
        // HT-C is the only payable (-1) and archived contract. HT-D's type is a sibling of \\工程,
        // not a category below it. Its name 50%_折扣's and party A a%b\c hold literal like and quote
        // characters for the escaping cases.
        const char* contracts[][13] = {
            // cltID, code, name, type, salesman, dept, date, amount, party A, party B, direction, archived, status
            {"1", "HT-A", "办公楼", "\\\\工程\\土建", "张三", "销售部", "2026-02-10", "10000", "甲公司", "乙公司", "1", "0", "执行中"},
            {"2", "HT-B", "仓库", "\\\\工程", "李四", "采购部", "2026-03-01", "8000", "甲公司", "乙公司", "1", "0", "已签订"},
            {"3", "HT-C", "钢材", "\\\\采购", "张三丰", "销售部", "2025-12-01", "6000", "乙公司", "丙公司", "-1", "1", "执行中"},
            {"4", "HT-D", "50%_折扣's", "\\\\工程土建", "王_五", "销售二部", "2026-01-05", "100", "a%b\\c", "乙公司", "1", "0", "完成"},
        };
        // Text columns are bound as strings, while the key, amount and flags are converted first.
        // The currency is fixed to 人民币, so by-client rows never split on currency here.
        for (const auto& c : contracts)
            db().exec(QStringLiteral("insert into Contract(F_cltID,F_code,F_name,F_type,F_empName,F_dept,F_date,"
                                     "F_totalPrice,F_client1,F_client2,F_SFflag,F_GDflag,F_status,F_priceUnit) "
                                     "values(?,?,?,?,?,?,?,?,?,?,?,?,?,'人民币')"),
                      {QString::fromUtf8(c[0]).toInt(), QString::fromUtf8(c[1]), QString::fromUtf8(c[2]),
                       QString::fromUtf8(c[3]), QString::fromUtf8(c[4]), QString::fromUtf8(c[5]),
                       QString::fromUtf8(c[6]), QString::fromUtf8(c[7]).toDouble(), QString::fromUtf8(c[8]),
                       QString::fromUtf8(c[9]), QString::fromUtf8(c[10]).toInt(), QString::fromUtf8(c[11]).toInt(),
                       QString::fromUtf8(c[12])});
        // cltID, date, due, received, received on, invoiced; 99 has no contract.
        const char* receipts[][6] = {
            {"1", "2026-03-05", "3000", "3000", "2026-03-05", "4000"},
            {"1", "2026-02-15", "2000", "2000", "1900-08-14", "0"},
            {"3", "2026-03-20", "600", "500", "2026-03-21", "500"},
            {"99", "2026-03-10", "700", "700", "2026-03-10", "0"},
        };
        // HT-A's two records sum to 5000 received and 4000 invoiced, and HT-C's one to 500 and
        // 500. The record of key 99 has no contract, so it forms the orphan row with 700 received.
        // The second HT-A record's receipt date 1900-08-14 is the one the detail list shows blank.
        for (const auto& r : receipts)
            db().exec(QStringLiteral("insert into t_SKrec(F_cltID,F_date,F_YSprice,F_SKprice,F_SKdate,F_KPprice,"
                                     "F_YSdate,F_operName) values(?,?,?,?,?,?,'1900-08-14','admin')"),
                      {QString::fromUtf8(r[0]).toInt(), QString::fromUtf8(r[1]), QString::fromUtf8(r[2]).toDouble(),
                       QString::fromUtf8(r[3]).toDouble(), QString::fromUtf8(r[4]), QString::fromUtf8(r[5]).toDouble()});
    }

    // Code (or "甲|乙" by client) -> totals of each row.
    static std::map<QString, Totals> rows(const Dataset& ds, bool byClient)
    {
        std::map<QString, Totals> out;
        for (int r = 0; r < ds.rowCount(); ++r) {
            auto num = [&](const char* f) { return ds.number(r, ds.fieldIndex(QString::fromLatin1(f))); };
            // By client the key is party A and party B joined with '|'. A null party reads as
            // empty text, so the orphan row keys as a bare '|'.
            const QString key = byClient ? ds.text(r, ds.fieldIndex(QStringLiteral("F_client1"))) + QLatin1Char('|')
                                               + ds.text(r, ds.fieldIndex(QStringLiteral("F_client2")))
                                         : ds.text(r, ds.fieldIndex(QStringLiteral("F_HTcode")));
            // A key seen twice fails the test, so each code or party pair has to form exactly one
            // row; without this check the map would silently keep the later row.
            EXPECT_EQ(out.count(key), 0u) << key.toStdString();
            out[key] = {num("F_totalPrice"), num("F_SKprice"), num("F_wSKprice"), num("F_KPprice"), num("F_wKPprice"),
                        int(ds.integer(r, ds.fieldIndex(QStringLiteral("F_OperFlag"))))};
        }
        // std::map hands back its keys sorted, which is why callers sort their expected codes
        // before comparing.
        return out;
    }

    Dataset totals(bool byClient, const ContractFilterValues& v, const OperatorScope& s = {})
    {
        // Builds the filter with the default shape and runs the totals statement on the fixture's
        // own connection.
        return OpenStatistics(db(), SKTotalsSql(byClient, BuildContractFilter(v, s)));
    }
};

struct TotalsCase {
    const char* name;
    std::function<void(ContractFilterValues&, OperatorScope&)> set;
    std::vector<const char*> codes;  // "" is the row of records without a contract
};

// Worked from the seed: salesman '张三' begins both 张三 and 张三丰 (HT-A, HT-C), dept '销售' begins 销售部
// and 销售二部, and '执行' is contained in the 执行中 of HT-A and HT-C. Only the unfiltered case lists the
// orphan row, "".
const TotalsCase kTotalsCases[] = {
    {"NoFilterHasOrphanRow", [](auto&, auto&) {}, {"", "HT-A", "HT-B", "HT-C", "HT-D"}},
    {"LiteralPercentInName", [](auto& v, auto&) { v.name = QStringLiteral("%_"); }, {"HT-D"}},
    {"QuoteInName", [](auto& v, auto&) { v.name = QStringLiteral("'s"); }, {"HT-D"}},
    {"BackslashInPartyA", [](auto& v, auto&) { v.client1 = QStringLiteral("a%b\\"); }, {"HT-D"}},
    {"CodeBegins", [](auto& v, auto&) { v.code = QStringLiteral("HT-A"); }, {"HT-A"}},
    {"SigningDates",
     [](auto& v, auto&) {
         // Only HT-A was signed in February 2026; this default filter reads the contract's date,
         // not its records' dates.
         v.fromTicked = v.toTicked = true;
         v.from = QDate(2026, 2, 1);
         v.to = QDate(2026, 2, 28);
     },
     {"HT-A"}},
    {"ToBeforeFrom",
     [](auto& v, auto&) {
         // A reversed range gives no rows rather than an error.
         v.fromTicked = v.toTicked = true;
         v.from = QDate(2026, 3, 1);
         v.to = QDate(2026, 2, 1);
     },
     {}},
    {"Payable", [](auto& v, auto&) { v.direction = 2; }, {"HT-C"}},
    {"Receivable", [](auto& v, auto&) { v.direction = 1; }, {"HT-A", "HT-B", "HT-D"}},
    {"Archived", [](auto& v, auto&) { v.archive = 2; }, {"HT-C"}},
    {"NotArchived", [](auto& v, auto&) { v.archive = 1; }, {"HT-A", "HT-B", "HT-D"}},
    {"SalesmanBegins", [](auto& v, auto&) { v.salesman = QStringLiteral("张三"); }, {"HT-A", "HT-C"}},
    {"SalesmanUnderscoreLiteral", [](auto& v, auto&) { v.salesman = QStringLiteral("王_"); }, {"HT-D"}},
    {"CategoryAndBelowNotSibling", [](auto& v, auto&) { v.type = QStringLiteral("\\\\工程"); }, {"HT-A", "HT-B"}},
    {"StatusContains", [](auto& v, auto&) { v.status = QStringLiteral("执行"); }, {"HT-A", "HT-C"}},
    {"DeptBegins", [](auto& v, auto&) { v.dept = QStringLiteral("销售"); }, {"HT-A", "HT-C", "HT-D"}},
    {"OwnContractsOnly", [](auto&, auto& s) { s.flag = 1; s.operName = QStringLiteral("张三"); }, {"HT-A"}},
    {"ListedDepartments", [](auto&, auto& s) { s.flag = 2; s.deptList = QStringLiteral("'销售部','采购部'"); },
     {"HT-A", "HT-B", "HT-C"}},
    {"NoDepartmentNoRows", [](auto&, auto& s) { s.flag = 2; }, {}},
};

class SKTotalsByContract : public SKStatistics, public ::testing::WithParamInterface<TotalsCase> {};

TEST_P(SKTotalsByContract, SelectsTheContracts)
{
    ContractFilterValues v;
    OperatorScope s;
    GetParam().set(v, s);
    // The codes come out of the map already sorted, so the expected list is sorted before the
    // comparison.
    const auto got = rows(totals(false, v, s), false);
    std::vector<QString> codes;
    for (const auto& [code, t] : got) codes.push_back(code);
    std::vector<QString> expected;
    for (const char* c : GetParam().codes) expected.push_back(QString::fromUtf8(c));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(codes, expected);
    // Every contract keeps all its records, whatever selected it.
    if (got.count(QStringLiteral("HT-A"))) EXPECT_DOUBLE_EQ(got.at(QStringLiteral("HT-A")).sk, 5000);
}

INSTANTIATE_TEST_SUITE_P(Filters, SKTotalsByContract, ::testing::ValuesIn(kTotalsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SKStatistics, TotalsAndBalancesByContract)
{
    const auto got = rows(totals(false, {}), false);
    // Balances are the amount minus the sums. HT-A: 10000 - (3000 + 2000) = 5000 to receive and
    // 10000 - 4000 = 6000 to invoice. HT-C keeps positive amounts while its flag stays -1. The
    // orphan row has no amount, so 0 - 700 = -700.
    struct { const char* code; Totals t; } expected[] = {
        {"HT-A", {10000, 5000, 5000, 4000, 6000, 1}},
        {"HT-B", {8000, 0, 8000, 0, 8000, 1}},
        {"HT-C", {6000, 500, 5500, 500, 5500, -1}},   // unsigned amounts, direction kept
        {"", {0, 700, -700, 0, 0, 0}},                 // records of a deleted contract
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.code);
        // ASSERT returns from the test, so at() below is never reached for a missing row.
        ASSERT_EQ(got.count(QString::fromUtf8(e.code)), 1u);
        const Totals& t = got.at(QString::fromUtf8(e.code));
        EXPECT_DOUBLE_EQ(t.total, e.t.total);
        EXPECT_DOUBLE_EQ(t.sk, e.t.sk);
        EXPECT_DOUBLE_EQ(t.wsk, e.t.wsk);
        EXPECT_DOUBLE_EQ(t.kp, e.t.kp);
        EXPECT_DOUBLE_EQ(t.wkp, e.t.wkp);
        // The orphan row's code is empty, so its flag is not checked.
        if (*e.code) EXPECT_EQ(t.flag, e.t.flag);
    }
    // Nothing of the computation is left for another program instance to see.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from tempSKrec")).toInt(), 0);
}

TEST_F(SKStatistics, ByClientJoinsContractsOfTheSameParties)
{
    const Dataset ds = totals(true, {});
    const auto got = rows(ds, true);
    ASSERT_EQ(got.count(QStringLiteral("甲公司|乙公司")), 1u);
    const Totals& t = got.at(QStringLiteral("甲公司|乙公司"));
    // HT-A and HT-B share 甲公司 and 乙公司: 10000 + 8000 = 18000 amount with 5000 received and 4000
    // invoiced, leaving 13000 and 14000.
    EXPECT_DOUBLE_EQ(t.total, 18000);
    EXPECT_DOUBLE_EQ(t.sk, 5000);
    EXPECT_DOUBLE_EQ(t.wsk, 13000);
    EXPECT_DOUBLE_EQ(t.kp, 4000);
    EXPECT_DOUBLE_EQ(t.wkp, 14000);
    EXPECT_EQ(got.size(), 4u);  // 甲|乙, 乙|丙, a%b\c|乙 and the orphan records
    // Ordered by party A, party B (the orphan row without parties first).
    QStringList order;
    // Reads the rows in dataset order, not in the map's sorted order.
    for (int r = 0; r < ds.rowCount(); ++r) order << ds.text(r, ds.fieldIndex(QStringLiteral("F_client1")));
    EXPECT_EQ(order, (QStringList{QString(), QStringLiteral("a%b\\c"), QStringLiteral("乙公司"), QStringLiteral("甲公司")}));
    // Rows grouped by client carry no contract code.
    for (int r = 0; r < ds.rowCount(); ++r) EXPECT_TRUE(ds.text(r, ds.fieldIndex(QStringLiteral("F_HTcode"))).isEmpty());
    ContractFilterValues v;
    v.direction = 1;
    // Any filter drops the orphan row, whose null parties would key as '|'.
    EXPECT_EQ(rows(totals(true, v), true).count(QString(QLatin1Char('|'))), 0u);
}

TEST_F(SKStatistics, TwoConnectionsGetTheirOwnRows)
{
    auto other = secondConnection();
    ContractFilterValues payable;
    payable.direction = 2;
    ContractFilterValues first;
    first.code = QStringLiteral("HT-A");
    // The other instance is in the middle of a save while both compute.
    auto tx = other->transaction(true);
    other->exec(QStringLiteral("insert into t_SKrec(F_cltID,F_date,F_SKprice,F_KPprice) values(1,'2026-03-09',1,1)"));
    // Computed while the other connection's insert is still uncommitted; the totals must come back
    // without it.
    const auto mine = rows(totals(false, first), false);
    // The other connection runs its own statistics at the same time and gets only payable HT-C,
    // none of the first connection's rows.
    const auto theirs = rows(OpenStatistics(*other, SKTotalsSql(false, BuildContractFilter(payable, {}))), false);
    tx.commit();
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_DOUBLE_EQ(mine.at(QStringLiteral("HT-A")).sk, 5000);  // the uncommitted record is not seen
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(theirs.count(QStringLiteral("HT-C")), 1u);
    // After the commit the extra 1 is counted: 5000 + 1 = 5001.
    EXPECT_DOUBLE_EQ(rows(totals(false, first), false).at(QStringLiteral("HT-A")).sk, 5001);
}

// --- how records and contracts form the total rows ---

// A contract of the grouping cases; a null text is a null column.
struct GroupContract {
    // A QVariant so that a case can bind a null link key through kNoKey.
    QVariant cltId;
    // Texts are UTF-8; the test's text helper binds nullptr as a null column.
    const char* code;
    const char* name;
    const char* client1;
    const char* client2;  // nullptr: null
    const char* unit;
    // Direction of the contract, bound to F_SFflag.
    int flag;
    double amount;
};
struct GroupReceipt {
    // Link key of the record; a record whose key no contract has joins the orphan row.
    QVariant cltId;
    double sk, kp;
};
// A row as "code|name" by contract or "A|B|currency|direction" by client
// (a null text as "<null>"), with its amount, received and invoiced sums.
struct GroupRow {
    const char* key;
    double total, sk, kp;
};
struct GroupingCase {
    const char* name;
    bool byClient;
    std::vector<GroupContract> contracts;
    std::vector<GroupReceipt> receipts;
    std::vector<GroupRow> rows;  // in the list's order
};

// An invalid QVariant, which binds as a null link key.
const QVariant kNoKey;
// In IdenticalButForCaseIsOneRow the two contracts meet: amount 100 + 50 = 150, received 10 + 20 +
// 5 = 35, invoiced 1 + 2 + 0 = 3. In LinkKeys each contract of key 7 shows the whole record (10,
// 1). The records of null key and of key 8 form the orphan row, 4 + 1 = 5 received and 2 + 1 = 3
// invoiced, sorted first.
const GroupingCase kGroupingCases[] = {
    // ASCII letters compare without regard to case: the same contract twice is one row.
    {"IdenticalButForCaseIsOneRow", false,
     {{1, "ht-1", "office", "acme", "b", "人民币", 1, 100.0}, {2, "HT-1", "OFFICE", "ACME", "B", "人民币", 1, 50.0}},
     {{1, 10, 1}, {2, 20, 2}, {2, 5, 0}},
     {{"ht-1|office", 150.0, 35, 3}}},
    // Identical contracts, one with records and one without, still meet in one row.
    {"WithAndWithoutRecordsMeet", false,
     {{1, "HT-1", "仓库", "甲", "乙", "人民币", 1, 100.0}, {2, "HT-1", "仓库", "甲", "乙", "人民币", 1, 40.0}},
     {{1, 30, 20}},
     {{"ht-1|仓库", 140.0, 30, 20}}},
    {"CodeOrderIgnoresCase", false,
     {{1, "HT-2", "b", "甲", "乙", "人民币", 1, 2.0}, {2, "ht-1", "a", "甲", "乙", "人民币", 1, 1.0},
      {3, "HT-3", "c", "甲", "乙", "人民币", -1, 3.0}},
     {},
     {{"ht-1|a", 1.0, 0, 0}, {"ht-2|b", 2.0, 0, 0}, {"ht-3|c", 3.0, 0, 0}}},
    // Contracts sharing a link key both show its records; a contract without a
    // link key has none; records without a link key belong to no contract.
    {"LinkKeys", false,
     {{7, "HT-1", "a", "甲", "乙", "人民币", 1, 100.0}, {7, "HT-2", "b", "甲", "乙", "人民币", 1, 200.0},
      {kNoKey, "HT-3", "c", "甲", "乙", "人民币", 1, 300.0}},
     {{7, 10, 1}, {kNoKey, 4, 2}, {8, 1, 1}},
     {{"<null>|<null>", 0.0, 5, 3}, {"ht-1|a", 100.0, 10, 1}, {"ht-2|b", 200.0, 10, 1}, {"ht-3|c", 300.0, 0, 0}}},
    // An empty party B is not a missing one; case and currency and direction part rows.
    {"ClientGroupsAndOrder", true,
     {{1, "HT-1", "a", "Beta", "乙", "人民币", 1, 1.0}, {2, "HT-2", "b", "acme", "乙", "人民币", 1, 2.0},
      {3, "HT-3", "c", "ACME", "乙", "人民币", 1, 4.0}, {4, "HT-4", "d", "acme", "乙", "人民币", -1, 8.0},
      {5, "HT-5", "e", "acme", "乙", "美元", 1, 16.0}, {6, "HT-6", "f", "acme", "", "人民币", 1, 32.0},
      {7, "HT-7", "g", "acme", nullptr, "人民币", 1, 64.0}},
     {{2, 1, 1}, {3, 2, 0}, {9, 3, 3}, {10, 4, 0}},
     {{"<null>|<null>|<null>|<null>", 0.0, 7, 3},
      {"acme|<null>|人民币|1", 64.0, 0, 0},
      {"acme||人民币|1", 32.0, 0, 0},
      {"acme|乙|人民币|-1", 8.0, 0, 0},
      {"acme|乙|人民币|1", 6.0, 3, 1},
      {"acme|乙|美元|1", 16.0, 0, 0},
      {"beta|乙|人民币|1", 1.0, 0, 0}}},
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const GroupingCase& c, std::ostream* os) { *os << c.name; }

// Uses the base fixture, not SKStatistics, so no seeded row joins these cases. In
// ClientGroupsAndOrder, acme and ACME meet: 2 + 4 = 6 amount, 1 + 2 = 3 received, 1 invoiced.
// Direction -1, currency 美元, empty party B and null party B each start a row of their own. Records
// 9 and 10 have no contract and give the orphan row 3 + 4 = 7 received.
class SKGrouping : public KorvanTest, public ::testing::WithParamInterface<GroupingCase> {};

TEST_P(SKGrouping, FormsTheRows)
{
    const GroupingCase& c = GetParam();
    // nullptr becomes an invalid QVariant, bound as a null column.
    auto text = [](const char* t) { return t ? QVariant(QString::fromUtf8(t)) : QVariant(); };
    // Salesman and department are the same for every contract; the filter below is empty anyway.
    for (const GroupContract& k : c.contracts)
        db().exec(QStringLiteral("insert into Contract(F_cltID,F_code,F_name,F_client1,F_client2,F_priceUnit,F_SFflag,"
                                 "F_totalPrice,F_empName,F_dept) values(?,?,?,?,?,?,?,?,'张三','销售部')"),
                  {k.cltId, text(k.code), text(k.name), text(k.client1), text(k.client2), text(k.unit), k.flag, k.amount});
    for (const GroupReceipt& r : c.receipts)
        db().exec(QStringLiteral("insert into t_SKrec(F_cltID,F_SKprice,F_KPprice) values(?,?,?)"), {r.cltId, r.sk, r.kp});

    // An empty filter, so any orphan row stays in the list.
    const Dataset ds = OpenStatistics(db(), SKTotalsSql(c.byClient, BuildContractFilter({}, {})));
    // By client the row is keyed by party A, party B, currency and direction; by contract, by code
    // and name.
    const QStringList keyFields = c.byClient ? QStringList{"F_client1", "F_client2", "F_priceUnit", "F_OperFlag"}
                                             : QStringList{"F_HTcode", "F_HTname"};
    // Checked first so that c.rows is never indexed past its end.
    ASSERT_EQ(ds.rowCount(), static_cast<int>(c.rows.size()));
    for (int r = 0; r < ds.rowCount(); ++r) {
        const GroupRow& e = c.rows[r];
        SCOPED_TRACE(e.key);
        QStringList key;
        for (const QString& f : keyFields) {
            const int col = ds.fieldIndex(f);
            // Text is lowered, so a row that differs only in ASCII case matches the lower-case
            // key; which spelling the row keeps is not checked.
            key << (ds.isNull(r, col) ? QStringLiteral("<null>") : ds.text(r, col).toLower());
        }
        EXPECT_EQ(key.join(QLatin1Char('|')), QString::fromUtf8(e.key));
        auto value = [&](const char* f) { return ds.value(r, ds.fieldIndex(QString::fromLatin1(f))); };
        EXPECT_DOUBLE_EQ(value("F_totalPrice").toDouble(), e.total);
        EXPECT_DOUBLE_EQ(value("F_SKprice").toDouble(), e.sk);
        EXPECT_DOUBLE_EQ(value("F_KPprice").toDouble(), e.kp);
        // Outstanding sums must equal the row's own amount minus its sums, e.g. 0 - 5 = -5 for the
        // orphan row of LinkKeys.
        EXPECT_DOUBLE_EQ(value("F_wSKprice").toDouble(), e.total - e.sk);
        EXPECT_DOUBLE_EQ(value("F_wKPprice").toDouble(), e.total - e.kp);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SKGrouping, ::testing::ValuesIn(kGroupingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the windows ---

template <class W>
struct Window {
    // Held by value, so building a Window builds the form.
    W frm;
    ContractFilterPanel* panel() { return frm.filter(); }
    // findChild returns nullptr when no child has that object name and type.
    template <class T> T* child(const char* name) { return frm.template findChild<T*>(QString::fromLatin1(name)); }
    // Runs the query the way a user does, through the button's click.
    void query() { child<QToolButton>("tbQuery")->click(); }
};

TEST_F(SKStatistics, TotalsWindowComputesPaintsAndCounts)
{
    Window<TfrmSKtotalTJ> w;
    // Before the first query only "查询" and "退出" are usable.
    for (const char* name : {"tbFirst", "tbPrior", "tbNext", "tbLast", "tbPrint", "tbSet", "tbExpert"})
        EXPECT_FALSE(w.child<QToolButton>(name)->isEnabled()) << name;
    EXPECT_TRUE(w.child<QToolButton>("tbQuery")->isEnabled());
    EXPECT_FALSE(w.panel()->fromDate()->isChecked());
    // The test expects these default dates, but the from box starts unticked, so the first query
    // is not limited by date.
    EXPECT_EQ(w.panel()->fromDate()->date(), QDate(2026, 3, 1));
    EXPECT_EQ(w.panel()->toDate()->date(), QDate(2026, 3, 9));

    w.query();
    // Four contracts plus the orphan row, since no filter is set.
    EXPECT_EQ(w.frm.list().rowCount(), 5);
    // Section 2 of the status bar carries the record count.
    EXPECT_EQ(w.frm.shape()->statusText(2), QStringLiteral("记录数/5"));
    EXPECT_TRUE(w.child<QToolButton>("tbExpert")->isEnabled());
    DataGrid* g = w.frm.grid();
    const int c = g->columnOfField(QStringLiteral("F_HTcode"));
    for (int r = 0; r < g->dataset()->rowCount(); ++r) {
        const QModelIndex i = g->view()->model()->index(r, c);
        // HT-C is the only payable contract, so its code identifies the row to be painted.
        const bool payable = g->displayText(r, c) == QLatin1String("HT-C");
        // Payable rows: red on the button face, though their amounts read positive.
        EXPECT_EQ(i.data(Qt::ForegroundRole).isValid(), payable) << r;
        if (payable) EXPECT_EQ(i.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
        EXPECT_EQ(i.data(Qt::BackgroundRole).isValid(), payable) << r;
        if (payable) EXPECT_EQ(i.data(Qt::BackgroundRole).value<QBrush>().color(), Colors::buttonFace());
    }
    // The legend's first entry uses the same button-face colour as the payable row.
    auto* key = w.frm.findChild<RowLegend*>();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->entries().value(0).background, Colors::buttonFace());
    // find locates HT-C's row in the dataset; its received 500 shows unsigned here, unlike in the
    // detail list.
    EXPECT_EQ(g->displayText(g->dataset()->find(g->dataset()->fieldIndex(QStringLiteral("F_HTcode")), QStringLiteral("HT-C")),
                             g->columnOfField(QStringLiteral("F_SKprice"))),
              QStringLiteral("500.00"));

    // A filter narrows the list; the period answers "memoDate".
    w.child<QLineEdit>("edtHTname")->setText(QStringLiteral("'s"));
    // Ticking from limits by signing date; to stays unticked, and memoDate reflects both ends.
    w.panel()->fromDate()->setChecked(true);
    w.panel()->fromDate()->setDate(QDate(2026, 1, 1));
    w.query();
    // Only HT-D remains, because its name contains 's and it was signed on 5 January 2026; with a
    // filter set the orphan row is gone.
    ASSERT_EQ(w.frm.list().rowCount(), 1);
    EXPECT_EQ(w.frm.shape()->statusText(2), QStringLiteral("记录数/1"));
    EXPECT_EQ(w.frm.shape()->variable(QStringLiteral("memoDate")), QStringLiteral("统计日期：自 2026年01月01日 至 记帐最后一天"));
}

TEST_F(SKStatistics, FailedTotalsKeepThePreviousList)
{
    Window<TfrmSKtotalTJ> w;
    w.query();
    ASSERT_EQ(w.frm.list().rowCount(), 5);
    // Renaming the table makes the next statement fail.
    db().exec(QStringLiteral("alter table t_SKrec rename to t_SKrec_gone"));
    // One message mentioning t_SKrec is expected, and verifyDone checks that it came.
    messages.expect(QStringLiteral("t_SKrec"), 1);
    w.query();
    messages.verifyDone();
    // After the failure the totals window keeps its previous five rows and their count, unlike the
    // detail window below.
    EXPECT_EQ(w.frm.list().rowCount(), 5);
    EXPECT_EQ(w.frm.shape()->statusText(2), QStringLiteral("记录数/5"));
}

TEST_F(SKStatistics, FailedDetailListCountsTheEmptyList)
{
    Window<TfrmSKdetailTJ> w;
    w.query();
    ASSERT_EQ(w.frm.list().rowCount(), 4);
    db().exec(QStringLiteral("alter table t_SKrec rename to t_SKrec_gone"));
    messages.expect(QStringLiteral("t_SKrec"), 1);
    w.query();
    messages.verifyDone();
    // The detail window empties its list on failure and counts 0.
    EXPECT_EQ(w.frm.list().rowCount(), 0);
    EXPECT_EQ(w.frm.shape()->statusText(2), QStringLiteral("记录数/0"));
}

TEST_F(SKStatistics, ClientTotalsWindowColumns)
{
    Window<TfrmKHSKtotalTJ> w;
    // Rows by client have no contract code or salesman column.
    EXPECT_EQ(w.frm.grid()->columnOfField(QStringLiteral("F_HTcode")), -1);
    EXPECT_EQ(w.frm.grid()->columnOfField(QStringLiteral("F_EmpName")), -1);
    // The two rows left match the receivable client groups: HT-C, the only payable contract, drops
    // out, and with a filter set the orphan row does not appear.
    w.child<QRadioButton>("rbSFin")->setChecked(true);
    w.query();
    EXPECT_EQ(w.frm.list().rowCount(), 2);  // 甲|乙 joined, a%b\c|乙
}

TEST_F(SKStatistics, NavigationButtonsFollowTheRules)
{
    // Five rows, so the last is row 4.
    Window<TfrmSKtotalTJ> w;
    w.query();
    auto enabled = [&](const char* n) { return w.child<QToolButton>(n)->isEnabled(); };
    w.child<QToolButton>("tbFirst")->click();
    EXPECT_EQ(w.frm.grid()->currentRow(), 0);
    // On row 0, First and Prior are disabled; on the last row, Next and Last are.
    EXPECT_FALSE(enabled("tbFirst"));
    EXPECT_FALSE(enabled("tbPrior"));
    EXPECT_TRUE(enabled("tbNext"));
    w.child<QToolButton>("tbNext")->click();
    EXPECT_EQ(w.frm.grid()->currentRow(), 1);
    EXPECT_TRUE(enabled("tbPrior"));
    w.child<QToolButton>("tbLast")->click();
    EXPECT_EQ(w.frm.grid()->currentRow(), 4);
    EXPECT_FALSE(enabled("tbNext"));
    EXPECT_FALSE(enabled("tbLast"));
    EXPECT_TRUE(enabled("tbFirst"));
}

TEST_F(SKStatistics, KeysOfTheWindow)
{
    Window<TfrmSKdetailTJ> w;
    // Shown so that the line edit can take focus and key clicks reach it.
    w.frm.show();
    auto* name = w.child<QLineEdit>("edtHTname");
    name->setFocus();
    name->setText(QStringLiteral("ab"));
    // Ctrl+Q in the name box runs the query, and no contract name contains 'ab', so the count is
    // 0.
    QTest::keyClick(name, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(w.frm.shape()->statusText(2), QStringLiteral("记录数/0"));
    name->clear();
    QTest::keyClick(name, Qt::Key_Q, Qt::ControlModifier);
    // With the box cleared the detail list holds all four records.
    EXPECT_EQ(w.frm.list().rowCount(), 4);
    QTest::keyClick(w.frm.grid()->view(), Qt::Key_End);
    // End and Home on the grid move to the last row (3) and back to row 0.
    EXPECT_EQ(w.frm.grid()->currentRow(), 3);
    QTest::keyClick(w.frm.grid()->view(), Qt::Key_Home);
    EXPECT_EQ(w.frm.grid()->currentRow(), 0);
}

TEST_F(SKStatistics, DetailSignsPaintsAndBlanks)
{
    Window<TfrmSKdetailTJ> w;
    w.query();
    const Dataset& ds = w.frm.list();
    ASSERT_EQ(ds.rowCount(), 4);
    DataGrid* g = w.frm.grid();
    auto cell = [&](int r, const char* f) { return g->displayText(r, g->columnOfField(QString::fromLatin1(f))); };
    // The orphan record sorts first (no contract code) and has no amounts.
    EXPECT_TRUE(cell(0, "F_code").isEmpty());
    // Blank even though the record itself has 700 received; the footer sums leave it out as well.
    EXPECT_TRUE(cell(0, "F_skPrice").isEmpty());
    // HT-A: its records by date; the second has no receipt date.
    EXPECT_EQ(cell(1, "F_date"), QStringLiteral("2026-02-15"));
    // In the data this date is 1900-08-14, shown as blank.
    EXPECT_TRUE(cell(1, "F_skDate").isEmpty());
    EXPECT_EQ(cell(2, "F_skPrice"), QStringLiteral("3,000.00"));
    // HT-C is payable: negative amounts in red on button face, contract amount unsigned.
    EXPECT_EQ(cell(3, "F_skPrice"), QStringLiteral("-500.00"));
    EXPECT_EQ(cell(3, "F_ysPrice"), QStringLiteral("-600.00"));
    EXPECT_EQ(cell(3, "F_totalPrice"), QStringLiteral("6,000.00"));
    // Column 0 of the HT-C row is red, while the HT-A row above it is not.
    const QModelIndex i = g->view()->model()->index(3, 0);
    EXPECT_EQ(i.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_NE(g->view()->model()->index(2, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_EQ(w.frm.shape()->statusText(2), QStringLiteral("记录数/4"));
}

// --- a long list, read in parts ---

// The detail window reading one record before it shows the list and one at a
// time after. On the server the whole list comes at once.
struct PartsWindow : Window<TfrmSKdetailTJ> {
    // Set before any query, so the first query already reads in parts.
    PartsWindow() { frm.setReadParts(1, 1); }
    void queryInParts()
    {
        query();
        // Off the server the first query leaves one row read and the window still reading.
        if (!KorvanTest::onServer()) {
            ASSERT_EQ(frm.list().rowCount(), 1);
            ASSERT_TRUE(frm.reading());
        }
    }
    QString date(int row) const
    {
        DataGrid* g = frm.grid();
        // The F_date text of one grid row as the grid displays it.
        return g->displayText(row, g->columnOfField(QStringLiteral("F_date")));
    }
    // Record dates of the rows the grid shows, in order.
    QStringList dates() const
    {
        QStringList out;
        // Counts the grid model's rows, so it lists only the records read so far.
        for (int r = 0; r < frm.grid()->model()->rowCount(); ++r) out << date(r);
        return out;
    }
};

TEST_F(SKStatistics, ListReadInPartsCountsAndSumsEveryRecord)
{
    PartsWindow w;
    ASSERT_NO_FATAL_FAILURE(w.queryInParts());
    DataGrid* g = w.frm.grid();
    auto footer = [&](const char* f) { return g->footerText(g->columnOfField(QString::fromLatin1(f))); };
    // Receivables minus payables over all four records, the unread ones too.
    EXPECT_EQ(footer("F_ysPrice"), QStringLiteral("4,400.00"));
    EXPECT_EQ(footer("F_skPrice"), QStringLiteral("4,500.00"));
    EXPECT_EQ(footer("F_kpPrice"), QStringLiteral("3,500.00"));
    EXPECT_EQ(footer("F_code"), QStringLiteral("合计"));
    EXPECT_EQ(w.frm.shape()->statusText(2), QStringLiteral("记录数/4"));
}

struct AllRowsCase {
    const char* name;
    // Runs after the first part, a single record, has been read.
    std::function<void(PartsWindow&)> act;
    std::vector<const char*> shown;  // record dates of the rows shown afterwards, in order
    const char* current;             // the current row's record date
};

// In statement order: the record of no contract, HT-A's two, HT-C's one.
const AllRowsCase kAllRowsCases[] = {
    {"TitleClickSortsEveryRecord",
     [](PartsWindow& w) { emit w.frm.grid()->view()->horizontalHeader()->sectionClicked(w.frm.grid()->columnOfField(QStringLiteral("F_date"))); },
     {"2026-02-15", "2026-03-05", "2026-03-10", "2026-03-20"}, "2026-03-10"},
    {"SecondClickSortsDescending",
     [](PartsWindow& w) {
         // A second click on the same title turns the sort to descending.
         const int col = w.frm.grid()->columnOfField(QStringLiteral("F_date"));
         emit w.frm.grid()->view()->horizontalHeader()->sectionClicked(col);
         emit w.frm.grid()->view()->horizontalHeader()->sectionClicked(col);
     },
     {"2026-03-20", "2026-03-10", "2026-03-05", "2026-02-15"}, "2026-03-10"},
    {"EndKeyGoesToTheLastRecord", [](PartsWindow& w) { QTest::keyClick(w.frm.grid()->view(), Qt::Key_End); },
     {"2026-03-10", "2026-02-15", "2026-03-05", "2026-03-20"}, "2026-03-20"},
    {"LastButtonGoesToTheLastRecord", [](PartsWindow& w) { w.child<QToolButton>("tbLast")->click(); },
     {"2026-03-10", "2026-02-15", "2026-03-05", "2026-03-20"}, "2026-03-20"},
    {"NextButtonGoesPastTheRowsRead", [](PartsWindow& w) { w.child<QToolButton>("tbNext")->click(); }, {}, "2026-02-15"},
};

class SKDetailAllRows : public SKStatistics, public ::testing::WithParamInterface<AllRowsCase> {};

// Through a sort the current row follows its record and stays on 2026-03-10, the orphan record the
// first part read.
TEST_P(SKDetailAllRows, ActOnEveryRecord)
{
    PartsWindow w;
    ASSERT_NO_FATAL_FAILURE(w.queryInParts());
    GetParam().act(w);
    // An empty shown list skips the order check, as for the Next button, which moves a single row.
    if (!GetParam().shown.empty()) {
        QStringList expected;
        for (const char* d : GetParam().shown) expected << QString::fromLatin1(d);
        EXPECT_EQ(w.dates(), expected);
    }
    EXPECT_EQ(w.date(w.frm.grid()->currentRow()), QString::fromLatin1(GetParam().current));
}

INSTANTIATE_TEST_SUITE_P(Commands, SKDetailAllRows, ::testing::ValuesIn(kAllRowsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SKStatistics, ListReadInPartsExportsEveryRecord)
{
    PartsWindow w;
    ASSERT_NO_FATAL_FAILURE(w.queryInParts());
    // The path is queued in desktop.answers before the export button is clicked.
    const QString file = QDir(home()).filePath(QStringLiteral("明细.xlsx"));
    desktop.answers.push_back(file);
    w.child<QToolButton>("tbExpert")->click();
    QProcess unzip;
    // Needs the unzip program on the PATH; -p writes the sheet's XML to standard output.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml")});
    // Gives up after 5 seconds.
    ASSERT_TRUE(unzip.waitForFinished(5000));
    const QByteArray sheet = unzip.readAllStandardOutput();
    // The row of column titles and the four records.
    int lastRow = 0;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("<row r=\"(\\d+)\"")).globalMatch(QString::fromUtf8(sheet));
    while (it.hasNext()) lastRow = qMax(lastRow, it.next().captured(1).toInt());
    EXPECT_EQ(lastRow, 5);
}

TEST_F(SKStatistics, IdleReadingFinishesAndLetsOtherInstancesWrite)
{
    PartsWindow w;
    ASSERT_NO_FATAL_FAILURE(w.queryInParts());
    QElapsedTimer waited;
    waited.start();
    while (w.frm.reading() && waited.elapsed() < 5000) QCoreApplication::processEvents();
    EXPECT_FALSE(w.frm.reading());
    EXPECT_EQ(w.dates(), (QStringList{QStringLiteral("2026-03-10"), QStringLiteral("2026-02-15"),
                                      QStringLiteral("2026-03-05"), QStringLiteral("2026-03-20")}));
    // The list's statement has ended: another instance can write.
    auto other = secondConnection();
    // A short busy timeout makes the insert fail quickly, rather than wait long, if the database
    // were still held.
    other->setBusyTimeout(200);
    EXPECT_NO_THROW(other->exec(QStringLiteral("insert into t_SKrec(F_cltID,F_date) values(2,'2026-04-01')")));
}

struct DetailCase {
    const char* name;
    std::function<void(ContractFilterValues&, OperatorScope&)> set;
    std::vector<const char*> dates;  // record dates listed, in order
};

const DetailCase kDetailCases[] = {
    {"RecordDateMonth",
     [](auto& v, auto&) {
         // The detail shape filters on the record's date, so March 2026 takes the March records of
         // HT-A (signed in February), of HT-C (signed in December 2025) and of the orphan.
         v.fromTicked = v.toTicked = true;
         v.from = QDate(2026, 3, 1);
         v.to = QDate(2026, 3, 31);
     },
     {"2026-03-10", "2026-03-05", "2026-03-20"}},  // contracts signed in other months too; orphan included
    {"SalesmanBegins", [](auto& v, auto&) { v.salesman = QStringLiteral("张三"); }, {"2026-02-15", "2026-03-05", "2026-03-20"}},
    {"AnyFilterDropsOrphan", [](auto& v, auto&) { v.direction = 1; }, {"2026-02-15", "2026-03-05"}},
    {"OwnContracts", [](auto&, auto& s) { s.flag = 1; s.operName = QStringLiteral("张三丰"); }, {"2026-03-20"}},
};

class SKDetailFilter : public SKStatistics, public ::testing::WithParamInterface<DetailCase> {};

TEST_P(SKDetailFilter, ListsTheRecords)
{
    ContractFilterValues v;
    OperatorScope s;
    GetParam().set(v, s);
    // filterShape() supplies the detail window's own columns and clause order.
    const Dataset ds = OpenStatistics(db(), SKDetailSql(BuildContractFilter(v, s, TfrmSKdetailTJ::filterShape())));
    QStringList dates;
    for (int r = 0; r < ds.rowCount(); ++r) dates << ds.text(r, ds.fieldIndex(QStringLiteral("F_date")));
    QStringList expected;
    for (const char* d : GetParam().dates) expected << QString::fromLatin1(d);
    EXPECT_EQ(dates, expected);
}

// The separate sums statement over the same filter must agree with the rows: F_count with the row
// count, and every summed field with the rows' own total.
TEST_P(SKDetailFilter, CountAndSumsAreThoseOfTheRows)
{
    ContractFilterValues v;
    OperatorScope s;
    GetParam().set(v, s);
    const SqlWithParams filter = BuildContractFilter(v, s, TfrmSKdetailTJ::filterShape());
    const Dataset rows = OpenStatistics(db(), SKDetailSql(filter));
    const Dataset totals = OpenStatistics(db(), SKDetailSumsSql(filter));
    ASSERT_EQ(totals.rowCount(), 1);
    EXPECT_EQ(totals.integer(0, totals.fieldIndex(QStringLiteral("F_count"))), rows.rowCount());
    for (const QString& f : SKDetailSummedFields()) {
        double sum = 0;
        // Adds up each listed field over the rows to compare against the sums statement.
        for (int r = 0; r < rows.rowCount(); ++r) sum += rows.number(r, rows.fieldIndex(f));
        EXPECT_DOUBLE_EQ(totals.number(0, totals.fieldIndex(f)), sum) << f.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Filters, SKDetailFilter, ::testing::ValuesIn(kDetailCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SKStatistics, SalesmanDropDownFollowsScope)
{
    // Salesman entries in t_code, the operator among them.
    db().exec(QStringLiteral("insert into t_code(F_type,F_name) values('empname','张三'),('empname','李四')"));
    // Set before the window is built; scope 1 limits the list to the operator's own contracts.
    AppState().ScopeFlag = 1;
    AppState().OperName = QStringLiteral("张三");
    Window<TfrmSKdetailTJ> w;
    auto* emp = w.child<QComboBox>("cbbEmpName");
    // With that scope the salesman box is fixed to the operator and disabled.
    EXPECT_FALSE(emp->isEnabled());
    EXPECT_EQ(emp->currentText(), QStringLiteral("张三"));
    // The two rows are HT-A's records of 2026-02-15 and 2026-03-05; HT-C's record is left out.
    w.query();
    // Own contracts, and "张三" begins "张三丰" too, but the scope is exact.
    EXPECT_EQ(w.frm.list().rowCount(), 2);
}

}  // namespace
