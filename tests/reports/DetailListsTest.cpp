/*
 * Exercises the contract reports against a seeded database. The fixture inserts six contracts with
 * reminders, execution records and changes. Parameterised cases fill filter values and an operator
 * scope, build SQL with BuildContractFilter or BuildBGFilter, run it through OpenStatistics and
 * compare one column in list order. Other tests pin the exact clause text and bound values, drive
 * the report windows through their named child widgets, and check the analysis chart's sums, slice
 * labels, colours, exports and report variables.
 */
#include "support/Fixture.h"

#include "reports/ChartOutput.h"
#include "reports/ContractFilter.h"
#include "reports/ContractStat.h"
#include "reports/DetailLists.h"
#include "reports/SKStatistics.h"
#include "reports/StatListWindow.h"
#include "reports/TfrmBGdetailTJ.h"
#include "reports/TfrmCltStatCx.h"
#include "reports/TfrmTXdetailTJ.h"
#include "reports/TfrmZXdetailTJ.h"
#include "widgets/DataGrid.h"
#include "widgets/DateEdit.h"

#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <functional>

namespace {

// The fixtures hold Chinese text as UTF-8 literals; this turns each into a QString.
QString u(const char* s) { return QString::fromUtf8(s); }

// The values of one column of a list, in list order.
QStringList column(const Dataset& ds, const char* field)
{
    QStringList out;
    const int f = ds.fieldIndex(QString::fromLatin1(field));
    for (int r = 0; r < ds.rowCount(); ++r) out << ds.text(r, f);
    return out;
}

// An empty expectation yields an empty list, since splitting an empty string gives one empty item
// and would never equal a list with no rows.
QStringList split(const char* s) { return s[0] ? u(s).split(QLatin1Char(',')) : QStringList(); }

// A few contracts with reminders, execution records and changes.
class DetailLists : public KorvanTest {
protected:
    void SetUp() override
    {
        KorvanTest::SetUp();
        // sf is stored as F_SFflag and gd as F_GDflag. The shape test shows direction 2 selecting
        // F_SFflag = -1 and archive 1 selecting F_GDflag = 0. HT-C's department is an empty string
        // while HT-D's is null, HT-E has no date, and HT-F is dated 1900-08-14, so the grouping
        // and date filters meet each of these cases.
        struct C { int id; const char* code; const char* name; const char* emp; const char* dept; const char* date;
                   double amount; int sf; int gd; const char* type; const char* status; };
        const C contracts[] = {
            {1, "HT-A", "办公楼", "张三", "销售部", "2026-03-02", 10000, 1, 0, "工程", "执行中"},
            {2, "HT-B", "仓库", "李四", "采购部", "2026-03-05", 8000, -1, 1, "工程", "已签订"},
            {3, "HT-C", "钢材", "张三", "", "2026-02-01", 6000, -1, 0, "采购", "执行中"},
            {4, "HT-D", "50%_折扣's", "王五", nullptr, "2025-12-01", 100, 1, 1, "", "完成"},
            {5, "HT-E", "未签", "王五", "采购部", nullptr, 900, 1, 0, "工程", "草稿"},
            {6, "HT-F", "空日期", "李四", "销售部", "1900-08-14", 50, 1, 0, "工程", "执行中"},
        };
        for (const C& c : contracts)
            db().exec(QStringLiteral("insert into Contract(F_cltID,F_code,F_name,F_empName,F_dept,F_date,F_totalPrice,"
                                     "F_SFflag,F_GDflag,F_type,F_status,F_priceUnit) values(?,?,?,?,?,?,?,?,?,?,?,'人民币')"),
                      {c.id, u(c.code), u(c.name), u(c.emp), c.dept ? QVariant(u(c.dept)) : QVariant(),
                       c.date ? QVariant(u(c.date)) : QVariant(), c.amount, c.sf, c.gd, u(c.type), u(c.status)});
        // Contract 1 has two reminders on 2026-03-10, edited 03-02 and 03-03, which fixes their
        // order under Order By c.F_code,s.F_editDate. The subjects carry quotes and percent signs
        // for the literal-match cases.
        struct T { int clt; const char* day; const char* caption; const char* edited; };
        const T reminders[] = {
            {2, "2026-03-10", "续签", "2026-03-01 10:00:00"},
            {1, "2026-03-10", "收款 '50%'", "2026-03-03 09:00:00"},
            {1, "2026-03-10", "回访", "2026-03-02 09:00:00"},
            {1, "2026-03-11", "验收", "2026-03-01 08:00:00"},
        };
        for (const T& t : reminders)
            db().exec(QStringLiteral("insert into t_TXrec(F_cltID,F_awokeDate,F_awokeTime,F_caption,F_memo1,F_editDate,"
                                     "F_operName) values(?,?,'09:00',?,'',?,'admin')"),
                      {t.clt, u(t.day), u(t.caption), u(t.edited)});
        // The salesman here belongs to the record, not the contract. HT-D's record is by 张三丰,
        // which a begins match on 张三 also takes. The texts hold _, % and ' to test escaping.
        struct Z { int clt; const char* day; const char* text; const char* emp; const char* memo; };
        const Z executions[] = {
            {1, "2026-03-01", "打地基", "张三", ""},
            {2, "2026-03-04", "入库", "李四", "备注'引号"},
            {3, "2026-02-20", "供货_50%", "王五", ""},
            {4, "2026-03-08", "完工", "张三丰", ""},
        };
        for (const Z& z : executions)
            db().exec(QStringLiteral("insert into t_ZXrec(F_cltID,F_ZXdate,F_ZXmem,F_empName,F_Memo1,F_editDate) "
                                     "values(?,?,?,?,?,'2026-03-09')"),
                      {z.clt, u(z.day), u(z.text), u(z.emp), u(z.memo)});
        struct B { int clt; const char* name; const char* item; const char* reason; const char* before; const char* after;
                   const char* st; const char* pz; const char* pzDate; const char* day; };
        // Change dates fall in 2024, 2025 and 2026, the year of the 2026-03-09 the change tests
        // pass as the current date. 仓库's approval date is stored as 1900-08-14.
        const B changes[] = {
            {1, "办公楼", "合同金额", "追加", "10000", "12000", "张三", "王总", "2026-02-05", "2026-02-01"},
            {2, "仓库", "乙方单位", "更名", "旧名", "新名", "李四", "", "1900-08-14", "2026-03-01"},
            {3, "钢材", "合同金额", "降价", "6000", "5000", "张三", "王总", "2025-11-02", "2025-11-01"},
            {4, "50%_折扣's", "备注", "补充", "a", "b", "王五", "王总", "2024-01-10", "2024-01-05"},
        };
        for (const B& b : changes)
            db().exec(QStringLiteral("insert into t_BGrec(F_cltID,F_HTname,F_BGitem,F_BGreason,F_BGbegin,F_BGend,F_STemp,"
                                     "F_PZemp,F_PZdate,F_BGdate,F_memo1) values(?,?,?,?,?,?,?,?,?,?,'')"),
                      {b.clt, u(b.name), u(b.item), u(b.reason), u(b.before), u(b.after), u(b.st), u(b.pz),
                       u(b.pzDate), u(b.day)});
    }
};

// --- reminder and execution lists through the contract filter ---

struct ListCase {
    const char* name;
    bool execution;  // false: reminders
    std::function<void(ContractFilterValues&, OperatorScope&)> set;
    const char* field;     // the column compared
    const char* expected;  // its values in list order
};

// Traces: the one-day case lists HT-A's 回访 (edited 03-02) and 收款 (03-03) before HT-B's 续签. Payable
// only means contracts 2 and 3, listed by execution date, 02-20 then 03-04. A 03-01 to 03-04 range
// includes 03-04 because the upper bound is bound as the next day. Salesman 张三 is a begins match,
// so 张三丰's 完工 is listed too. Text searches also cover F_Memo1, which is how the quote in 入库's
// remark matches.
const ListCase kListCases[] = {
    {"RemindersOfOneDayByCodeThenEntry", false,
     [](auto& v, auto&) { v.fromTicked = v.toTicked = true; v.from = v.to = QDate(2026, 3, 10); },
     "F_caption", "回访,收款 '50%',续签"},
    {"RemindersSubjectLiteral", false, [](auto& v, auto&) { v.extra = QStringLiteral("'50%'"); }, "F_caption",
     "收款 '50%'"},
    {"RemindersArchivedOnly", false, [](auto& v, auto&) { v.archive = 2; }, "F_caption", "续签"},
    {"RemindersContractSalesman", false, [](auto& v, auto&) { v.salesman = QStringLiteral("李"); }, "F_caption", "续签"},
    {"RemindersOwnContracts", false, [](auto&, auto& s) { s.flag = 1; s.operName = QStringLiteral("李四"); },
     "F_caption", "续签"},
    {"RemindersToBeforeFrom", false,
     [](auto& v, auto&) { v.fromTicked = v.toTicked = true; v.from = QDate(2026, 3, 11); v.to = QDate(2026, 3, 10); },
     "F_caption", ""},
    {"ExecutionAllByExecutionDate", true, [](auto&, auto&) {}, "F_ZXmem", "供货_50%,打地基,入库,完工"},
    {"ExecutionPayableOnly", true, [](auto& v, auto&) { v.direction = 2; }, "F_ZXmem", "供货_50%,入库"},
    {"ExecutionArchivedOnly", true, [](auto& v, auto&) { v.archive = 2; }, "F_ZXmem", "入库,完工"},
    {"ExecutionDateRange", true,
     [](auto& v, auto&) { v.fromTicked = v.toTicked = true; v.from = QDate(2026, 3, 1); v.to = QDate(2026, 3, 4); },
     "F_ZXmem", "打地基,入库"},
    {"ExecutionRecordSalesman", true, [](auto& v, auto&) { v.salesman = QStringLiteral("张三"); }, "F_ZXmem",
     "打地基,完工"},
    {"ExecutionTextLiteral", true, [](auto& v, auto&) { v.extra = QStringLiteral("_50%"); }, "F_ZXmem", "供货_50%"},
    {"ExecutionRemarksWithQuote", true, [](auto& v, auto&) { v.extra = QStringLiteral("'引号"); }, "F_ZXmem", "入库"},
    {"ExecutionNameWithQuote", true, [](auto& v, auto&) { v.name = QStringLiteral("_折扣'"); }, "F_ZXmem", "完工"},
    {"ExecutionListedDepartments", true, [](auto&, auto& s) { s.flag = 2; s.deptList = QStringLiteral("'采购部'"); },
     "F_ZXmem", "入库"},
};

class DetailListCase : public DetailLists, public ::testing::WithParamInterface<ListCase> {};

TEST_P(DetailListCase, ListsTheRecords)
{
    ContractFilterValues v;
    OperatorScope s;
    GetParam().set(v, s);
    // The two shapes give different SQL for the same values. Reminders use s.F_awokeDate and
    // s.F_caption; executions use z.F_ZXdate, z.F_ZXmem and z.F_Memo1. Only the execution shape
    // adds the direction clause.
    const SqlWithParams q = GetParam().execution ? ZXDetailSql(BuildContractFilter(v, s, ZXFilterShape()))
                                                 : TXDetailSql(BuildContractFilter(v, s, TXFilterShape()));
    EXPECT_EQ(column(OpenStatistics(db(), q), GetParam().field), split(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Filters, DetailListCase, ::testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every value is set so the whole clause order shows: scope, date range, name, salesman, extra
// text, client, direction, archive. status appears in neither statement. The quoted department
// list is bound without its quotes, and the to-date 03-31 becomes < 2026-04-01. Name and extra
// become contains patterns, salesman and client1 begins patterns, and each value is bound as a
// parameter.
TEST(DetailListShapes, ClauseOrderColumnsAndBoundValues)
{
    ContractFilterValues v;
    v.name = QStringLiteral("n");
    v.salesman = QStringLiteral("s");
    v.status = QStringLiteral("ignored");
    v.extra = QStringLiteral("x");
    v.client1 = QStringLiteral("a");
    v.direction = 2;
    v.archive = 1;
    v.fromTicked = v.toTicked = true;
    v.from = QDate(2026, 3, 1);
    v.to = QDate(2026, 3, 31);
    OperatorScope s;
    s.flag = 2;
    s.deptList = QStringLiteral("'销售部'");
    const QString like = QStringLiteral(" like ? ESCAPE '\\' ");
    const SqlWithParams tx = BuildContractFilter(v, s, TXFilterShape());
    EXPECT_EQ(tx.sql, QStringLiteral("and (c.F_dept in (?)) and s.F_awokeDate >= ? and s.F_awokeDate < ? and c.F_name")
                          + like + QStringLiteral("and c.F_empName") + like + QStringLiteral("and (s.F_caption like ? "
                          "ESCAPE '\\') and c.F_client1") + like + QStringLiteral("and c.F_GDflag = 0 "));
    EXPECT_EQ(tx.params, (QVariantList{u("销售部"), u("2026-03-01"), u("2026-04-01"), u("%n%"), u("s%"), u("%x%"), u("a%")}));
    const SqlWithParams zx = BuildContractFilter(v, s, ZXFilterShape());
    EXPECT_EQ(zx.sql, QStringLiteral("and (c.F_dept in (?)) and z.F_ZXdate >= ? and z.F_ZXdate < ? and c.F_name") + like
                          + QStringLiteral("and z.F_empName") + like
                          + QStringLiteral("and (z.F_ZXmem like ? ESCAPE '\\' or z.F_Memo1 like ? ESCAPE '\\') and "
                                           "c.F_client1") + like + QStringLiteral("and c.F_SFflag = -1 and c.F_GDflag = 0 "));
    // Each list appends its own ordering after the filter clauses.
    EXPECT_TRUE(ZXDetailSql(zx).sql.endsWith(QStringLiteral("Order By z.F_ZXdate")));
    EXPECT_TRUE(TXDetailSql(tx).sql.endsWith(QStringLiteral("Order By c.F_code,s.F_editDate")));
}

// --- the change list ---

struct ChangeCase {
    const char* name;
    std::function<void(BGFilterValues&, OperatorScope&)> set;
    const char* expected;  // F_HTname in list order
};

// Traced with 2026-03-09 as the current date. Without history only the 2026 changes show, 办公楼
// (02-01) then 仓库 (03-01), in change date order. History with nothing ticked lists all four; a
// from-date of 2025-01-01 drops the 2024 change. A ticked to-date is ignored unless history is
// chosen. Department and own-contract scope reach changes through their contract. The applicant's
// surrounding spaces are trimmed before the begins match; 000 in the after-value matches 12000 and
// 5000.
const ChangeCase kChangeCases[] = {
    {"ThisYearOnly", [](auto&, auto&) {}, "办公楼,仓库"},
    {"HistoryNothingTickedIsAll", [](auto& v, auto&) { v.history = true; }, "50%_折扣's,钢材,办公楼,仓库"},
    {"HistoryFrom", [](auto& v, auto&) { v.history = true; v.fromTicked = true; v.from = QDate(2025, 1, 1); },
     "钢材,办公楼,仓库"},
    {"HistoryDatesIgnoredWhenThisYear", [](auto& v, auto&) { v.toTicked = true; v.to = QDate(2024, 12, 31); },
     "办公楼,仓库"},
    {"ApprovalDates", [](auto& v, auto&) { v.history = true; v.pzFromTicked = v.pzToTicked = true;
                                           // Both approval ends are inclusive: 钢材, approved
                                           // 2025-11-02, and 办公楼, approved 2026-02-05, are kept;
                                           // 仓库's 1900-08-14 is not.
                                           v.pzFrom = QDate(2025, 11, 2); v.pzTo = QDate(2026, 2, 5); },
     "钢材,办公楼"},
    {"ListedDepartmentsThroughContract",
     [](auto& v, auto& s) { v.history = true; s.flag = 2; s.deptList = QStringLiteral("'销售部'"); }, "办公楼"},
    {"OwnContractsThroughContract", [](auto& v, auto& s) { v.history = true; s.flag = 1; s.operName = QStringLiteral("张三"); },
     "钢材,办公楼"},
    {"ApplicantBegins", [](auto& v, auto&) { v.history = true; v.stEmp = QStringLiteral(" 张 "); }, "钢材,办公楼"},
    {"NameLiteralContains", [](auto& v, auto&) { v.history = true; v.htName = QStringLiteral("%_折扣'"); }, "50%_折扣's"},
    {"AfterContains", [](auto& v, auto&) { v.history = true; v.bgEnd = QStringLiteral("000"); }, "钢材,办公楼"},
    {"ItemBegins", [](auto& v, auto&) { v.history = true; v.bgItem = QStringLiteral("合同"); }, "钢材,办公楼"},
    {"ReasonAndBefore", [](auto& v, auto&) { v.history = true; v.bgReason = QStringLiteral("更"); v.bgBegin = QStringLiteral("旧"); },
     "仓库"},
};

class ChangeListCase : public DetailLists, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeListCase, ListsTheChanges)
{
    BGFilterValues v;
    OperatorScope s;
    GetParam().set(v, s);
    // Passes 2026-03-09 as the current date, which fixes the year used when history is off.
    const Dataset ds = OpenStatistics(db(), BGDetailSql(BuildBGFilter(v, s, QDate(2026, 3, 9))));
    EXPECT_EQ(column(ds, "F_HTname"), split(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Filters, ChangeListCase, ::testing::ValuesIn(kChangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChangeListFilter, StatementAndPeriod)
{
    BGFilterValues v;
    v.stEmp = QStringLiteral("a'");
    v.memo = QStringLiteral("m");
    OperatorScope s;
    s.flag = 1;
    s.operName = QStringLiteral("O'Neil");
    const SqlWithParams q = BuildBGFilter(v, s, QDate(2026, 3, 9));
    // Without history the period is the current year, half-open as >= 2026-01-01 and < 2027-01-01.
    // The own-contracts scope becomes a sub-select on contract, and the quotes in the operator
    // name and the applicant stay inside the bound values.
    EXPECT_EQ(q.sql, QStringLiteral("and F_BGdate >= ? and F_BGdate < ? and (F_cltID in (select F_cltID from contract "
                                    "where (F_empName = ?)) ) and F_STemp like ? ESCAPE '\\' and F_memo1 like ? ESCAPE '\\' "));
    EXPECT_EQ(q.params, (QVariantList{u("2026-01-01"), u("2027-01-01"), u("O'Neil"), u("a'%"), u("%m%")}));
    // The shown period ends on 12-31 though the bound upper limit is the next January 1st. With
    // history and no dates both ends read as open wording, and a ticked from-date replaces only
    // the start.
    EXPECT_EQ(BGPeriodText(v, QDate(2026, 3, 9)), u("日期：自 2026年01月01日 至 2026年12月31日"));
    v.history = true;
    EXPECT_EQ(BGPeriodText(v, QDate(2026, 3, 9)), u("日期：自 启用系统 至 记帐最后一天"));
    v.fromTicked = true;
    v.from = QDate(2025, 2, 3);
    EXPECT_EQ(BGPeriodText(v, QDate(2026, 3, 9)), u("日期：自 2025年02月03日 至 记帐最后一天"));
}

// --- the windows ---

TEST_F(DetailLists, ReminderWindowInputsAndQuery)
{
    TfrmTXdetailTJ w;
    EXPECT_EQ(w.windowTitle(), u("合同提醒统计列表"));
    // The reminder window hides the direction group and the status box, and leaves print disabled
    // until a query has filled the list.
    EXPECT_TRUE(w.findChild<QWidget*>(QStringLiteral("rgSFflag"))->isHidden());
    EXPECT_TRUE(w.findChild<QComboBox*>(QStringLiteral("cbbStatus"))->isHidden());
    EXPECT_FALSE(w.findChild<QComboBox*>(QStringLiteral("cbbExtra"))->isHidden());
    EXPECT_FALSE(w.findChild<QToolButton*>(QStringLiteral("tbPrint"))->isEnabled());
    // The subject drop-down takes the reminder subjects when entered.
    db().exec(QStringLiteral("insert into t_code(F_type,F_name) values('txcaption','续签')"));
    auto* subject = w.findChild<QComboBox*>(QStringLiteral("cbbExtra"));
    // Focus-in reloads the subject items from t_code, so a row inserted after the window opened
    // appears, and each distinct name is listed once.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(subject, &in);
    EXPECT_GE(subject->findText(QStringLiteral("续签")), 0);
    EXPECT_EQ(subject->count(),
              db().scalar(QStringLiteral("select count(distinct F_name) from t_code where F_type = 'txcaption'")).toInt());
    w.filter()->fromDate()->setChecked(true);
    w.filter()->fromDate()->setDate(QDate(2026, 3, 10));
    w.filter()->toDate()->setChecked(true);
    w.filter()->toDate()->setDate(QDate(2026, 3, 10));
    w.findChild<QToolButton*>(QStringLiteral("tbQuery"))->click();
    EXPECT_EQ(column(w.list(), "F_caption"), split("回访,收款 '50%',续签"));
    EXPECT_EQ(w.shape()->statusText(2), u("记录数/3"));
    EXPECT_TRUE(w.findChild<QToolButton*>(QStringLiteral("tbPrint"))->isEnabled());
    // The report variable memoDate carries the ticked period as text.
    EXPECT_EQ(w.shape()->variable(QStringLiteral("memoDate")), u("统计日期：自 2026年03月10日 至 2026年03月10日"));
}

TEST_F(DetailLists, ExecutionWindowShowsTheRecordsSalesman)
{
    TfrmZXdetailTJ w;
    EXPECT_EQ(w.windowTitle(), u("合同执行情况统计列表"));
    // rbSFout limits the list to payable contracts 2 and 3, and the text 入 then leaves only 入库.
    w.findChild<QRadioButton*>(QStringLiteral("rbSFout"))->setChecked(true);
    w.findChild<QComboBox*>(QStringLiteral("cbbExtra"))->setEditText(QStringLiteral("入"));
    w.findChild<QToolButton*>(QStringLiteral("tbQuery"))->click();
    ASSERT_EQ(w.list().rowCount(), 1);
    const int emp = w.grid()->columnOfField(QStringLiteral("F_empName"));
    // The grid shows the execution record's F_empName under 业务员: here 李四, who is on that record.
    EXPECT_EQ(w.grid()->columns()[emp].title, u("业务员"));
    EXPECT_EQ(w.grid()->displayText(0, emp), u("李四"));
    EXPECT_EQ(w.shape()->statusText(2), u("记录数/1"));
}

TEST_F(DetailLists, ChangeWindowFilterPanelAndStoredDates)
{
    TfrmBGdetailTJ w;
    EXPECT_EQ(w.windowTitle(), u("合同变更记录查询统计列表"));
    auto* period = w.findChild<QWidget*>(QStringLiteral("pnlBGdate"));
    // The date panel shows only while history is chosen and hides again for this year.
    EXPECT_TRUE(period->isHidden());
    w.findChild<QRadioButton*>(QStringLiteral("rbHistory"))->setChecked(true);
    EXPECT_FALSE(period->isHidden());
    w.findChild<QToolButton*>(QStringLiteral("tbQuery"))->click();
    EXPECT_EQ(w.list().rowCount(), 4);
    EXPECT_EQ(w.shape()->statusText(2), u("记录数/4"));
    EXPECT_EQ(w.shape()->variable(QStringLiteral("memoDate")), u("日期：自 启用系统 至 记帐最后一天"));
    // An unapproved change has no approval date; no footer row.
    const int pz = w.grid()->columnOfField(QStringLiteral("F_PZdate"));
    // Row 3 is 仓库, last in change date order; its stored approval date 1900-08-14 is shown as
    // empty text, and the grid has no totals footer.
    EXPECT_EQ(w.grid()->displayText(3, pz), QString());
    EXPECT_EQ(w.grid()->footerText(0), QString());
    w.findChild<QRadioButton*>(QStringLiteral("rbYear"))->setChecked(true);
    EXPECT_TRUE(period->isHidden());
}

TEST_F(DetailLists, ChangeItemsKeepTheFixedOnesWhenTheCodeListIsEmpty)
{
    // With no bgitem codes the combo keeps its 12 fixed items, and a focus-in clears neither them
    // nor the text being typed. Once one code exists, focus-in replaces all the items with the
    // code list.
    db().exec(QStringLiteral("delete from t_code where F_type = 'bgitem'"));
    TfrmBGdetailTJ w;
    auto* items = w.findChild<QComboBox*>(QStringLiteral("cbbBGitem"));
    ASSERT_EQ(items->count(), 12);
    items->setEditText(QStringLiteral("合同"));
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(items, &in);
    EXPECT_EQ(items->count(), 12);
    EXPECT_EQ(items->itemText(11), u("合同主要内容"));
    EXPECT_EQ(items->currentText(), u("合同"));
    db().exec(QStringLiteral("insert into t_code(F_type,F_name) values('bgitem','付款方式')"));
    QApplication::sendEvent(items, &in);
    EXPECT_EQ(items->count(), 1);
    EXPECT_EQ(items->itemText(0), u("付款方式"));
}

// --- the analysis chart ---

struct StatCase {
    const char* name;
    std::function<void(ContractStatValues&)> set;
    std::vector<std::tuple<QVariant, int, double>> rows;  // group (null: no value), count, amount; any order
};

// Traces over the default period 03-01 to 03-09. By department with no dates, HT-E drops out for
// having no date. 销售部 is HT-A's 10000 plus HT-F's 50, 10050; null and empty departments are
// separate groups; in all, 5 contracts and 24150. Payable and archived leaves HT-B. From 02-01 to
// 03-02 takes HT-A and HT-C, both ends inclusive, 16000. Receivable and not archived keeps HT-A
// and HT-F under 执行中.
const StatCase kStatCases[] = {
    {"DepartmentsAllDatedContracts",
     [](auto& v) { v.grouping = 2; v.fromTicked = v.toTicked = false; },
     {{QVariant(), 1, 100}, {u(""), 1, 6000}, {u("采购部"), 1, 8000}, {u("销售部"), 2, 10050}}},
    {"PayableArchived", [](auto& v) { v.fromTicked = v.toTicked = false; v.direction = 2; v.archive = 2; },
     {{u("工程"), 1, 8000}}},
    {"SalesmenInPeriod",
     [](auto& v) { v.grouping = 1; v.from = QDate(2026, 2, 1); v.to = QDate(2026, 3, 2); },
     {{u("张三"), 2, 16000}}},
    {"ReceivableNotArchivedByStatus", [](auto& v) { v.grouping = 3; v.fromTicked = v.toTicked = false; v.direction = 1; v.archive = 1; },
     {{u("执行中"), 2, 10050}}},
    {"ToBeforeFromIsEmpty", [](auto& v) { v.from = QDate(2026, 3, 9); v.to = QDate(2026, 3, 1); }, {}},
};

class ContractStatCase : public DetailLists, public ::testing::WithParamInterface<StatCase> {};

TEST_P(ContractStatCase, CountsAndSums)
{
    ContractStatValues v;
    v.from = QDate(2026, 3, 1);
    v.to = QDate(2026, 3, 9);
    GetParam().set(v);
    const Dataset ds = OpenStatistics(db(), ContractStatSql(v));
    std::vector<std::tuple<QVariant, int, double>> got;
    for (int r = 0; r < ds.rowCount(); ++r)
        got.emplace_back(ds.isNull(r, 0) ? QVariant() : QVariant(ds.text(r, 0)), int(ds.integer(r, 1)), ds.number(r, 2));
    // Null groups sort under \x01, ahead of any text and apart from the empty string, so both
    // lists line up once sorted whatever order the query returned.
    auto key = [](const auto& t) { return std::get<0>(t).isNull() ? QStringLiteral("\x01") : std::get<0>(t).toString(); };
    auto less = [&](const auto& a, const auto& b) { return key(a) < key(b); };
    auto expected = GetParam().rows;
    std::sort(got.begin(), got.end(), less);
    std::sort(expected.begin(), expected.end(), less);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(key(got[i]), key(expected[i]));
        EXPECT_EQ(std::get<1>(got[i]), std::get<1>(expected[i])) << key(got[i]).toStdString();
        EXPECT_DOUBLE_EQ(std::get<2>(got[i]), std::get<2>(expected[i]));
    }
}

INSTANTIATE_TEST_SUITE_P(Options, ContractStatCase, ::testing::ValuesIn(kStatCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct CaptionCase {
    const char* name;
    int grouping;
    const char* caption;
};

// A grouping outside 0..3, such as 7, falls back to the type caption.
const CaptionCase kCaptionCases[] = {
    {"Type", 0, "合同类型"},   {"Salesman", 1, "业务员"},         {"Department", 2, "部门"},
    {"Status", 3, "合同状态"}, {"OutOfRangeIsTheFirst", 7, "合同类型"},
};

class ContractStatCaptionCase : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(ContractStatCaptionCase, TitleHasNoPaddingSpaces)
{
    const QString caption = QString::fromUtf8(GetParam().caption);
    EXPECT_EQ(ContractStatCaption(GetParam().grouping), caption);
    EXPECT_EQ(ContractStatTitle(GetParam().grouping), caption + QStringLiteral("/合同档案统计分析直方图"));
}

INSTANTIATE_TEST_SUITE_P(Groupings, ContractStatCaptionCase, ::testing::ValuesIn(kCaptionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ContractStatColours, TenDistinctThenAgain)
{
    QSet<QRgb> seen;
    for (int i = 0; i < 10; ++i) {
        const QColor c = ContractStatSliceColor(i);
        seen.insert(c.rgb());
        EXPECT_GT(c.lightness(), 90) << i;  // none near black
    }
    EXPECT_EQ(seen.size(), 10);
    // The colours cycle every ten: index 10 repeats 0 and 13 repeats 3.
    EXPECT_EQ(ContractStatSliceColor(10), ContractStatSliceColor(0));
    EXPECT_EQ(ContractStatSliceColor(13), ContractStatSliceColor(3));
}

class ChartWindow : public DetailLists {
protected:
    // Selecting a row in the grouping list recomputes at once, and unticking the dates also
    // recomputes; the tests read results right after either.
    void choose(TfrmCltStatCx& w, int grouping) { w.findChild<QListWidget*>(QStringLiteral("lbStatType"))->setCurrentRow(grouping); }
    void untickDates(TfrmCltStatCx& w)
    {
        w.findChild<DateEdit*>(QStringLiteral("dtpBeginDate"))->setChecked(false);
        w.findChild<DateEdit*>(QStringLiteral("dtpEndDate"))->setChecked(false);
    }
};

TEST_F(ChartWindow, NothingAtOpeningThenEveryOptionComputes)
{
    TfrmCltStatCx w;
    EXPECT_EQ(w.windowTitle(), u("合同统计分析图表"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lblTitle"))->text(), u("合同档案统计分析图表"));
    // The window opens with the begin date ticked at 2026-03-01, but it computes nothing until an
    // option changes.
    EXPECT_TRUE(w.findChild<DateEdit*>(QStringLiteral("dtpBeginDate"))->isChecked());
    EXPECT_EQ(w.findChild<DateEdit*>(QStringLiteral("dtpBeginDate"))->date(), QDate(2026, 3, 1));
    EXPECT_EQ(w.list().rowCount(), 0);
    EXPECT_EQ(w.series()->count(), 0);
    EXPECT_EQ(w.chartTitle(), u("合同档案统计分析直方图"));

    choose(w, 1);  // computes at once
    // HTML would fold the caption's padding into one blank: titles leave it out,
    // the list and its column keep the text as it is.
    EXPECT_EQ(w.chartTitle(), u("业务员/合同档案统计分析直方图"));
    EXPECT_EQ(w.findChild<QListWidget*>(QStringLiteral("lbStatType"))->currentItem()->text(), u("业 务 员"));
    EXPECT_EQ(w.grid()->columns()[0].title, u("业 务 员"));
    ASSERT_EQ(w.series()->count(), 2);  // 张三 (HT-A), 李四 (HT-B) signed this month

    choose(w, 2);
    untickDates(w);
    // There are four department groups: null, empty, 采购部 and 销售部. The footer totals 5 contracts
    // and 24150.
    EXPECT_EQ(w.list().rowCount(), 4);
    EXPECT_EQ(w.grid()->footerText(0), u("合    计"));
    EXPECT_EQ(w.grid()->footerText(1), QStringLiteral("5"));
    EXPECT_EQ(w.grid()->footerText(2).remove(QLatin1Char(',')).toDouble(), 24150.0);
    QStringList labels;
    for (QPieSlice* s : w.series()->slices()) labels << s->label();
    // The empty text and no value at all are two slices, both labelled as having no group.
    EXPECT_EQ(labels.filter(QStringLiteral("(空)")).size(), 2) << labels.join(QLatin1Char('|')).toStdString();
    // Percentages count contracts: 销售部 has 2 of 5, 40.0%, where its share of the amount would be
    // about 41.6%.
    EXPECT_TRUE(labels.contains(u("销售部 40.0%"))) << labels.join(QLatin1Char('|')).toStdString();

    // No rows: the slices go, the title stays.
    w.findChild<DateEdit*>(QStringLiteral("dtpBeginDate"))->setDate(QDate(2030, 1, 1));
    w.findChild<DateEdit*>(QStringLiteral("dtpBeginDate"))->setChecked(true);
    EXPECT_EQ(w.list().rowCount(), 0);
    EXPECT_EQ(w.series()->count(), 0);
    EXPECT_EQ(w.chartTitle(), u("部门/合同档案统计分析直方图"));

    w.findChild<DateEdit*>(QStringLiteral("dtpBeginDate"))->setChecked(false);
    // With the begin date unticked again, payable and archived leave only HT-B, so a single 采购部
    // row remains.
    w.findChild<QRadioButton*>(QStringLiteral("rbSFout"))->setChecked(true);
    w.findChild<QRadioButton*>(QStringLiteral("rbGDyes"))->setChecked(true);
    EXPECT_EQ(column(w.list(), "F_name"), split("采购部"));
}

TEST_F(ChartWindow, ExportsPictureAndPdfWholeOrNotAtAll)
{
    TfrmCltStatCx w;
    w.resize(980, 640);
    untickDates(w);
    w.findChild<QPushButton*>(QStringLiteral("btnQuery"))->click();
    const QString png = QDir(home()).filePath(QStringLiteral("chart"));  // no suffix: a picture
    const QString pdf = QDir(home()).filePath(QStringLiteral("chart.PDF"));
    // Each export takes the next queued save-dialog answer. The name without a suffix gets .png
    // added, and .PDF selects a PDF despite its upper case.
    desktop.answers = {png, pdf};
    w.exportChart();
    w.exportChart();
    QImage picture(png + QStringLiteral(".png"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 600);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
    file.close();

    // A name differing only in case replaces that file instead of doubling it.
    QFile::resize(pdf, 10);
    desktop.answers = {QDir(home()).filePath(QStringLiteral("CHART.pdf"))};
    w.exportChart();
    EXPECT_EQ(QDir(home()).entryList({QStringLiteral("*.pdf"), QStringLiteral("*.PDF")}, QDir::Files),
              QStringList{QStringLiteral("chart.PDF")});
    EXPECT_GT(QFileInfo(pdf).size(), 1000);

    // A folder that cannot be written (a file stands where it should be; a
    // permission would not stop the administrator): a message, nothing written.
    const QString blocked = QDir(home()).filePath(QStringLiteral("blocked"));
    QFile stub(blocked);
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    stub.close();
    // Hidden files are listed too, so a temporary file left beside the target would show up in the
    // comparison.
    const QStringList before = QDir(home()).entryList(QDir::Files | QDir::Hidden);
    desktop.answers = {blocked + QStringLiteral("/c.pdf")};
    messages.expect(QStringLiteral("无法写入"));
    w.exportChart();
    messages.verifyDone();
    EXPECT_EQ(QDir(home()).entryList(QDir::Files | QDir::Hidden), before);
    EXPECT_EQ(QFileInfo(blocked).size(), 0);
}

TEST_F(ChartWindow, SlicesOfThreeGroupsHaveThreeColours)
{
    TfrmCltStatCx w;
    choose(w, 3);
    untickDates(w);
    w.findChild<QRadioButton*>(QStringLiteral("rbSFin"))->setChecked(true);  // receivable: 执行中 and others
    db().exec(u("update Contract set F_status = '终止', F_SFflag = 1 where F_code = 'HT-A'"));
    db().exec(u("update Contract set F_status = '完成', F_SFflag = 1 where F_code = 'HT-B'"));
    // The data changed after the options were set, so compute reruns the statistic. Receivable
    // contracts now fall under 终止, 完成 and 执行中, with HT-E undated.
    w.compute();
    QSet<QRgb> colours;
    for (QPieSlice* s : w.series()->slices()) colours.insert(s->color().rgb());
    ASSERT_EQ(w.series()->count(), 3);
    EXPECT_EQ(colours.size(), 3);
}

// Every slice label is shown whole (the chart elides one it has no room for)
// and every visible text lies inside the chart, so neither the window nor the
// picture cuts one.
void expectLabelsWhole(const TfrmCltStatCx& w, const char* where)
{
    QStringList shown;
    // Text items are checked against the chart's geometry, the area that both the window and the
    // picture draw.
    const QRectF chart = w.chartView()->chart()->geometry();
    for (QGraphicsItem* item : w.chartView()->scene()->items()) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (!text || !text->isVisible() || text->toPlainText().isEmpty()) continue;
        shown << text->toPlainText();
        const QRectF r = text->sceneBoundingRect();
        EXPECT_TRUE(chart.contains(r)) << where << ": " << text->toPlainText().toStdString() << " outside the chart";
    }
    ASSERT_GE(w.series()->count(), 4) << where;
    for (QPieSlice* slice : w.series()->slices()) {
        // Labels are HTML to the chart, so each is turned into plain text before it is looked for
        // among the visible items.
        const QString label = QTextDocumentFragment::fromHtml(slice->label()).toPlainText();
        EXPECT_TRUE(shown.contains(label)) << where << ": " << label.toStdString() << " not whole in "
                                           << shown.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(ChartWindow, LongLabelsStayWholeInTheWindowAndThePicture)
{
    db().exec(u("update Contract set F_dept = '华东区域市场营销与客户服务中心' where F_code = 'HT-A'"));
    db().exec(u("update Contract set F_dept = '西南区域工程技术支持与售后部门' where F_code = 'HT-B'"));
    {
        TfrmCltStatCx w;
        w.resize(1000, 640);
        choose(w, 2);
        untickDates(w);
        w.show();
        QApplication::processEvents();
        expectLabelsWhole(w, "window");
    }
    TfrmCltStatCx w;  // never shown: the picture lays the chart out itself
    choose(w, 2);
    untickDates(w);
    const QImage picture = ChartImage(w.chartView());
    EXPECT_FALSE(picture.isNull());
    expectLabelsWhole(w, "picture");
}

// Slice labels and the title are HTML to the chart: a group named as markup
// shows as typed, never as markup, in the window and in its picture.
TEST_F(ChartWindow, GroupsNamedAsMarkupShowAsTyped)
{
    db().exec(u("update Contract set F_dept = 'R&D' where F_code = 'HT-A'"));
    db().exec(u("update Contract set F_dept = '<b>x</b>' where F_code = 'HT-B'"));
    TfrmCltStatCx w;
    w.resize(980, 640);
    choose(w, 2);
    untickDates(w);
    w.findChild<QAbstractButton*>(QStringLiteral("btnChart"))->click();
    w.show();
    QApplication::processEvents();  // the chart lays its labels out when shown
    QStringList shown;
    for (QGraphicsItem* item : w.chartView()->scene()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item)) shown << text->toPlainText();
    const QString all = shown.join(QLatin1Char('|'));
    // Each label is the group name and a space before its percentage, here kept as the literal R&D
    // and <b>x</b>.
    EXPECT_TRUE(all.contains(u("R&D "))) << all.toStdString();
    EXPECT_TRUE(all.contains(u("<b>x</b> "))) << all.toStdString();
    EXPECT_TRUE(all.contains(u("部门/合同档案统计分析直方图"))) << all.toStdString();
    EXPECT_EQ(w.chartTitle(), u("部门/合同档案统计分析直方图"));
}

TEST_F(ChartWindow, ReportGetsTheChartTitleGroupingAndPicture)
{
    TfrmCltStatCx w;
    // No modal is expected yet, so a preview opened before anything is computed would fail the
    // test.
    w.printReport();  // nothing computed: nothing shown
    choose(w, 2);
    untickDates(w);
    EXPECT_EQ(w.variable(QStringLiteral("Memo1")), u("部门/合同档案统计分析直方图"));
    EXPECT_EQ(w.variable(QStringLiteral("Memo2")), u("部门"));
    // The chart reaches the report as a base64 PNG data URL.
    EXPECT_TRUE(w.variable(QStringLiteral("chartImage")).startsWith(QStringLiteral("data:image/png;base64,")));
    bool shown = false;
    // The preview is rejected as soon as it opens, so the test goes on without waiting for input.
    modals.expect(QStringLiteral("TfrmReportPreview"), [&](QDialog*) { shown = true; return int(QDialog::Rejected); });
    w.printReport();
    EXPECT_TRUE(shown);
    modals.verifyDone();
}

}  // namespace
