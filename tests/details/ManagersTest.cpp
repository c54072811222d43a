/*
 * Checks the four record manager windows for receipts, execution, changes and attachments. The
 * first half feeds fixed filters through ManagerListQuery. It compares the statement text after
 * each window's base statement, and its bound values, against a table of cases, then runs the
 * statement on the real tables. The Managers fixture seeds department, status and salesman codes
 * and three contracts. It opens windows directly or through main window commands to check the
 * opening date range, operator scope, grouping list, literal searches, column sorting, navigation
 * buttons, deletion prompts, saved grid layouts and object names. Tests that change AppState rely
 * on TearDown to restore it.
 */
#include "support/Fixture.h"

#include "contracts/TFrmMain.h"
#include "data/AppState.h"
#include "details/ChangeStore.h"
#include "details/managers/ManagerQuery.h"
#include "details/managers/RecordManager.h"
#include "platform/Messages.h"
#include "widgets/DataGrid.h"
#include "widgets/DateEdit.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {
// Turns the UTF-8 literals of the case table into QString.
QString u(const char* s) { return QString::fromUtf8(s); }

// ---------------------------------------------------------------------------
// The list statement, as text and bound values, for each window.

struct StatementCase {
    const char* name;
    // Returns the description of the window under test, such as ManagerDescription::receipts.
    const ManagerDescription& (*window)();
    // 0 lists everything, 1 only contracts whose salesman is the operator, and 2 only contracts in
    // the operator's departments, as the tails below show.
    int scope;
    bool fromTicked;
    bool toTicked;
    // Index of the searched column in the window's field list. -1 leaves the search out, and 4 on
    // the changes window adds no condition.
    int searchField;
    const char* searchText;
    // Grouping type; an empty groupValue adds no grouping condition.
    int groupType;
    const char* groupValue;
    const char* tail;       // what follows the base statement
    QStringList params;
};

ManagerFilter filterOf(const StatementCase& c)
{
    // Operator, department list and both dates are the same for every case; only the ticks, scope,
    // search and grouping vary.
    ManagerFilter f;
    f.scope = c.scope;
    f.operName = u("张三");
    f.deptList = u("'销售部','工程部'");
    f.fromTicked = c.fromTicked;
    f.from = QDate(2026, 3, 1);
    f.toTicked = c.toTicked;
    f.to = QDate(2026, 3, 9);
    f.searchField = c.searchField;
    f.searchText = u(c.searchText);
    f.groupType = c.groupType;
    f.groupValue = u(c.groupValue);
    return f;
}

const StatementCase kStatements[] = {
    {"ReceiptsOpening", &ManagerDescription::receipts, 0, true, true, -1, "", 0, "",
     "and sk.F_date >= ? and sk.F_date < ? order by sk.F_date ", {"2026-03-01", "2026-03-10"}},
    {"ReceiptsOwnContractsAllDates", &ManagerDescription::receipts, 1, false, false, -1, "", 0, "",
     "and (c.F_empName = ?) order by sk.F_date ", {u("张三")}},
    {"ReceiptsDepartmentsFromOnly", &ManagerDescription::receipts, 2, true, false, -1, "", 0, "",
     "and (c.F_dept in (?,?)) and sk.F_date >= ? order by sk.F_date ", {u("销售部"), u("工程部"), "2026-03-01"}},
    {"ReceiptsCodeSearch", &ManagerDescription::receipts, 0, false, false, 0, " HT-1 ", 0, "",
     "and c.F_code like ? ESCAPE '\\' order by sk.F_date ", {"%HT-1%"}},
    {"ReceiptsNameSearch", &ManagerDescription::receipts, 0, false, false, 1, "o'k", 0, "",
     "and c.F_name like ? ESCAPE '\\' order by sk.F_date ", {"%o'k%"}},
    {"ReceiptsOldCodeSearchLiteral", &ManagerDescription::receipts, 0, false, false, 2, "5%_\\", 0, "",
     "and sk.F_OLDcode like ? ESCAPE '\\' order by sk.F_date ", {"%5\\%\\_\\\\%"}},
    {"ReceiptsMemoEmptyText", &ManagerDescription::receipts, 0, false, false, 3, "  ", 0, "",
     "and sk.F_memo1 like ? ESCAPE '\\' order by sk.F_date ", {"%%"}},
    {"ReceiptsStatusRow", &ManagerDescription::receipts, 0, false, true, -1, "", 0, "执行中",
     "and sk.F_date < ? and c.F_status = ? order by sk.F_date ", {"2026-03-10", u("执行中")}},
    {"ReceiptsSalesmanRow", &ManagerDescription::receipts, 1, false, false, -1, "", 1, "李四",
     "and (c.F_empName = ?) and c.F_empName = ? order by sk.F_date ", {u("张三"), u("李四")}},
    {"ReceiptsDepartmentRow", &ManagerDescription::receipts, 0, false, false, -1, "", 2, "销售部",
     "and c.F_dept = ? order by sk.F_date ", {u("销售部")}},
    {"ExecutionOpening", &ManagerDescription::execution, 0, true, true, -1, "", 0, "",
     "and zx.F_ZXdate >= ? and zx.F_ZXdate < ? order by zx.F_ZXdate ", {"2026-03-01", "2026-03-10"}},
    {"ExecutionWorkload", &ManagerDescription::execution, 0, false, false, 2, "10", 0, "",
     "and zx.F_GZL like ? ESCAPE '\\' order by zx.F_ZXdate ", {"%10%"}},
    {"ExecutionProgress", &ManagerDescription::execution, 0, false, false, 4, "一半", 0, "",
     "and zx.F_JD like ? ESCAPE '\\' order by zx.F_ZXdate ", {u("%一半%")}},
    {"ExecutionHandlerRow", &ManagerDescription::execution, 2, false, false, 5, "x", 3, "王五",
     "and (c.F_dept in (?,?)) and zx.F_memo1 like ? ESCAPE '\\' and zx.F_empName = ? order by zx.F_ZXdate ",
     {u("销售部"), u("工程部"), "%x%", u("王五")}},
    {"ChangesOpening", &ManagerDescription::changes, 0, true, true, -1, "", 0, "",
     "and bg.F_BGdate >= ? and bg.F_BGdate < ? order by bg.F_BGdate ", {"2026-03-01", "2026-03-10"}},
    {"ChangesBlankFieldSearchesNothing", &ManagerDescription::changes, 0, false, false, 4, "abc", 0, "",
     "order by bg.F_BGdate ", {}},
    {"ChangesReason", &ManagerDescription::changes, 0, false, false, 2, "增加", 0, "",
     "and bg.F_BGreason like ? ESCAPE '\\' order by bg.F_BGdate ", {u("%增加%")}},
    {"ChangesItemRow", &ManagerDescription::changes, 0, false, false, -1, "", 3, "合同金额",
     "and bg.F_BGitem = ? order by bg.F_BGdate ", {u("合同金额")}},
    {"ChangesApplicantRow", &ManagerDescription::changes, 1, false, false, -1, "", 4, "王五",
     "and (c.F_empName = ?) and bg.F_STemp = ? order by bg.F_BGdate ", {u("张三"), u("王五")}},
    {"AttachmentsOpening", &ManagerDescription::attachments, 0, true, true, -1, "", 0, "",
     "and fj.F_editdate >= ? and fj.F_editdate < ? order by fj.F_editdate ", {"2026-03-01", "2026-03-10"}},
    {"AttachmentsFileKind", &ManagerDescription::attachments, 0, false, false, 3, ".pdf", 0, "",
     "and fj.F_fileExt like ? ESCAPE '\\' order by fj.F_editdate ", {"%.pdf%"}},
    {"AttachmentsHandlerRow", &ManagerDescription::attachments, 0, false, false, -1, "", 3, "李明",
     "and fj.F_empName = ? order by fj.F_editdate ", {u("李明")}},
};

class ManagerStatement : public KorvanTest, public ::testing::WithParamInterface<StatementCase> {};

TEST_P(ManagerStatement, BindsEveryValue)
{
    const StatementCase& c = GetParam();
    const ManagerDescription& d = c.window();
    const SqlWithParams q = ManagerListQuery(d, filterOf(c));
    ASSERT_TRUE(q.sql.startsWith(d.baseSql()));
    EXPECT_EQ(q.sql.mid(d.baseSql().size()).toStdString(), QString::fromUtf8(c.tail).toStdString());
    QStringList bound;
    for (const QVariant& v : q.params) bound << v.toString();
    EXPECT_EQ(bound, c.params);
    // The statement runs on the real tables: every listed column exists.
    EXPECT_NO_THROW(db().query(q.sql, q.params));
}

// Each instance is named after its case, so a failure reports a name such as ReceiptsCodeSearch.
INSTANTIATE_TEST_SUITE_P(Rows, ManagerStatement, ::testing::ValuesIn(kStatements),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ManagerStatements, BaseTextsListTheRecordsWithTheirContracts)
{
    // where (1=1) ends the base text so that every filter can start with and.
    EXPECT_EQ(ManagerDescription::receipts().baseSql(),
              QStringLiteral("select c.F_cltID,c.F_code,c.F_name,c.F_type,c.F_date as c_date,c.F_totalprice, "
                             "c.F_priceUnit,c.F_beginDate,c.F_endDate,c.F_dept,c.F_status,c.F_empName, sk.F_ID,"
                             "sk.F_date,sk.F_Oldcode,sk.F_YSprice,sk.F_YSdate,sk.F_SKprice,sk.F_SKdate,sk.F_KPprice,"
                             "sk.F_memo1,sk.F_operName FROM t_SKrec as sk Left join contract as c on sk.F_cltID = "
                             "c.F_cltID where (1=1) "));
    // The attachments' content stays out of the list; the execution and attachment
    // lists name the contract's salesman apart from the record's own handler.
    EXPECT_FALSE(ManagerDescription::attachments().baseSql().contains(QStringLiteral("F_fileOLE"), Qt::CaseInsensitive));
    for (const ManagerDescription* d : {&ManagerDescription::execution(), &ManagerDescription::attachments()})
        EXPECT_TRUE(d->baseSql().contains(QStringLiteral("c.F_empName as c_empName"))) << d->className.toStdString();
}

// ---------------------------------------------------------------------------
// The windows over a few contracts in three departments.

class Managers : public KorvanTest {
protected:
    void SetUp() override
    {
        KorvanTest::SetUp();
        // Replaces any codes of these types, so the grouping lists below hold exactly these
        // entries in this order.
        db().exec(QStringLiteral("delete from t_code where F_type in ('dept','status','empName')"));
        for (const auto& [type, name] : {std::pair{"dept", "销售部"}, {"dept", "工程部"}, {"dept", "财务部"},
                                         {"status", "执行中"}, {"status", "已完成"}, {"empName", "张三"},
                                         {"empName", "李四"}, {"empName", "王五"}})
            db().exec(QStringLiteral("insert into t_code(F_type,F_name) values(?,?)"), {QLatin1String(type), u(name)});
        // Contracts 1 and 3 share a status, and each contract has its own department and salesman.
        addContract(1, "销售部", "张三", "执行中");
        addContract(2, "工程部", "李四", "已完成");
        addContract(3, "财务部", "王五", "执行中");
    }
    void TearDown() override
    {
        // AppState is shared, so the operator, scope and department list go back to the defaults
        // that other tests expect.
        AppState().OperName = QStringLiteral("admin");
        AppState().ScopeFlag = 0;
        AppState().DeptList.clear();
        KorvanTest::TearDown();
    }
    void addContract(int cltId, const char* dept, const char* emp, const char* status)
    {
        db().exec(QStringLiteral("insert into Contract(F_cltID,F_code,F_name,F_dept,F_empName,F_status,F_date) "
                                 "values(?,?,?,?,?,?,'2026-01-05')"),
                  {cltId, QStringLiteral("HT-%1").arg(cltId), QStringLiteral("合同%1").arg(cltId), u(dept), u(emp), u(status)});
    }
    // An empty memo is stored as NULL, and oldCode defaults to NULL too.
    qint64 addReceipt(int cltId, const QString& date, const QVariant& oldCode = {}, const QString& memo = {})
    {
        db().exec(QStringLiteral("insert into t_SKrec(F_cltID,F_date,F_OldCode,F_memo1,F_SKprice) values(?,?,?,?,100)"),
                  {cltId, date, oldCode, memo.isEmpty() ? QVariant() : QVariant(memo)});
        return db().lastInsertId();
    }
    // F_IDs of the list in its current order.
    static QList<qint64> ids(const RecordManager& m)
    {
        QList<qint64> out;
        const Dataset& ds = m.list();
        const int col = ds.fieldIndex(QStringLiteral("F_ID"));
        for (int r = 0; r < ds.rowCount(); ++r) out << ds.integer(r, col);
        return out;
    }
    template <class T> static T* child(QObject* w, const char* name)
    {
        // Records a failure naming the child when it cannot be found, and still returns the null
        // pointer.
        T* c = w->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static void click(QObject* w, const char* name) { child<QToolButton>(w, name)->click(); }
    static void clickGroupRow(RecordManager& m, int row)
    {
        // setCurrentCell does not emit cellClicked, so the signal is emitted by hand as a mouse
        // click would emit it.
        auto* list = child<QTableWidget>(&m, "vleList");
        list->setCurrentCell(row, 1);
        emit list->cellClicked(row, 1);
    }
    static QStringList groupNames(RecordManager& m)
    {
        auto* list = child<QTableWidget>(&m, "vleList");
        QStringList out;
        // Each line is the row's number column and its value, joined by a space.
        for (int r = 0; r < list->rowCount(); ++r) out << list->item(r, 0)->text() + QLatin1Char(' ') + list->item(r, 1)->text();
        return out;
    }
    // Search keys queued together are taken once, when the event loop comes round.
    static void settle() { QTest::qWait(1); }
    static void untickDates(RecordManager& m)
    {
        // With both date boxes unticked, the list drops its date condition.
        child<DateEdit>(&m, "dtpFromDate")->setChecked(false);
        child<DateEdit>(&m, "dtpToDate")->setChecked(false);
    }
};

TEST_F(Managers, OpeningListsThisMonthUpToToday)
{
    // One receipt falls before the month and one after the expected to-date. The list shows the
    // other three in date order, not insertion order.
    addReceipt(1, QStringLiteral("2026-02-28"));
    const qint64 first = addReceipt(2, QStringLiteral("2026-03-01"));
    const qint64 today = addReceipt(3, QStringLiteral("2026-03-09"));
    const qint64 middle = addReceipt(1, QStringLiteral("2026-03-05"));
    addReceipt(1, QStringLiteral("2026-03-10"));
    TfrmShouKuanMan m;
    EXPECT_EQ(m.windowTitle(), u("合同收付款管理"));
    EXPECT_EQ(child<DateEdit>(&m, "dtpFromDate")->date(), QDate(2026, 3, 1));
    EXPECT_EQ(child<DateEdit>(&m, "dtpToDate")->date(), QDate(2026, 3, 9));
    EXPECT_EQ(ids(m), (QList<qint64>{first, middle, today}));
    EXPECT_EQ(m.statusText(2), u("记录数：3"));
    // Panel 3 shows the maker banner followed by two spaces.
    EXPECT_EQ(m.statusText(3), AppStateRecord::MakerBanner + QStringLiteral("  "));
    EXPECT_EQ(child<QComboBox>(&m, "cbbListType")->currentIndex(), 0);
    // No search field is chosen at opening, matching searchField -1 in the statement cases.
    EXPECT_EQ(child<QComboBox>(&m, "ComboBox1")->currentIndex(), -1);
    // The default grouping is by status: row 0 is the all row, followed by the status codes in
    // seeded order, and row 0 is current.
    EXPECT_EQ(groupNames(m), (QStringList{u("0 全部"), u("1 执行中"), u("2 已完成")}));
    EXPECT_EQ(child<QTableWidget>(&m, "vleList")->currentRow(), 0);

    // Unticking both dates lists all five receipts.
    untickDates(m);
    EXPECT_EQ(m.list().rowCount(), 5);
}

TEST_F(Managers, DepartmentOperatorSeesItsDepartmentsOnly)
{
    for (int clt : {1, 2, 3}) addReceipt(clt, QStringLiteral("2026-03-02"));
    // Scope 2 with two of the three departments hides contract 3's receipt.
    AppState().OperName = u("赵六");
    AppState().ScopeFlag = 2;
    AppState().DeptList = u("'销售部','工程部'");
    TfrmShouKuanMan m;
    EXPECT_EQ(m.list().rowCount(), 2);
    // The department grouping offers only the operator's departments. Row 2 is the second of them
    // and leaves one receipt.
    child<QComboBox>(&m, "cbbListType")->setCurrentIndex(2);
    EXPECT_EQ(groupNames(m), (QStringList{u("0 全部"), u("1 销售部"), u("2 工程部")}));
    EXPECT_EQ(child<QTableWidget>(&m, "vleList")->horizontalHeaderItem(1)->text(), u("部    门"));
    clickGroupRow(m, 2);
    ASSERT_EQ(m.list().rowCount(), 1);
    EXPECT_EQ(m.list().text(0, m.list().fieldIndex(QStringLiteral("F_dept"))), u("工程部"));

    // A salesman-scope operator sees the records of his own contracts.
    AppState().OperName = u("王五");
    // Scope 1 matches the operator against the contract's salesman, which the list shows as
    // F_empName.
    AppState().ScopeFlag = 1;
    TfrmShouKuanMan own;
    ASSERT_EQ(own.list().rowCount(), 1);
    EXPECT_EQ(own.list().text(0, own.list().fieldIndex(QStringLiteral("F_empName"))), u("王五"));
}

TEST_F(Managers, StatusRowThenAllRemovesTheGrouping)
{
    for (int clt : {1, 2, 3}) addReceipt(clt, QStringLiteral("2026-03-02"));
    TfrmShouKuanMan m;
    clickGroupRow(m, 2);  // 已完成
    ASSERT_EQ(m.list().rowCount(), 1);
    EXPECT_EQ(m.list().text(0, m.list().fieldIndex(QStringLiteral("F_status"))), u("已完成"));
    // Row 0 removes the status condition again.
    clickGroupRow(m, 0);
    EXPECT_EQ(m.list().rowCount(), 3);

    // Another grouping type starts again at "全部".
    clickGroupRow(m, 1);
    EXPECT_EQ(m.list().rowCount(), 2);
    // The switch resets the current row to 0 and lists all three, even though a status row was
    // chosen.
    child<QComboBox>(&m, "cbbListType")->setCurrentIndex(1);
    EXPECT_EQ(child<QTableWidget>(&m, "vleList")->currentRow(), 0);
    EXPECT_EQ(m.list().rowCount(), 3);
}

TEST_F(Managers, ChangeItemsGroupingOffersTheTwelveItems)
{
    db().exec(QStringLiteral("insert into t_BGrec(F_cltID,F_BGitem,F_BGdate,F_editDate) values(1,?,'2026-03-02','2026-03-02')"),
              {u("合同金额")});
    db().exec(QStringLiteral("insert into t_BGrec(F_cltID,F_BGitem,F_BGdate,F_editDate) values(2,?,'2026-03-03','2026-03-03')"),
              {u("合同名称")});
    TfrmContractBGman m;
    auto* type = child<QComboBox>(&m, "cbbListType");
    // The changes window offers five grouping types. Type 3 lists the change items from
    // ChangeItems::texts, numbered from 1 after the all row.
    EXPECT_EQ(type->count(), 5);
    type->setCurrentIndex(3);
    QStringList expected{u("0 全部")};
    const QStringList items = ChangeItems::texts();
    ASSERT_EQ(items.size(), 12);
    for (int i = 0; i < items.size(); ++i) expected << QStringLiteral("%1 %2").arg(i + 1).arg(items[i]);
    EXPECT_EQ(groupNames(m), expected);
    EXPECT_EQ(child<QTableWidget>(&m, "vleList")->horizontalHeaderItem(1)->text(), u("变更项目"));
    // Hence the row of an item is its index plus one.
    clickGroupRow(m, static_cast<int>(items.indexOf(u("合同金额"))) + 1);
    ASSERT_EQ(m.list().rowCount(), 1);
    EXPECT_EQ(m.list().text(0, m.list().fieldIndex(QStringLiteral("F_BGitem"))), u("合同金额"));

    type->setCurrentIndex(4);  // 申请人员: the salesmen
    EXPECT_EQ(groupNames(m), (QStringList{u("0 全部"), u("1 张三"), u("2 李四"), u("3 王五")}));
}

TEST_F(Managers, SearchTextsMatchLiterally)
{
    // Each typed text matches exactly one stored code, ignoring letter case where letters occur.
    // The extra row 50折AxB would also match 50% and a_b if % and _ acted as wildcards, so its
    // absence shows that they are escaped.
    const struct { const char* stored; const char* typed; } cases[] = {
        {"O'Brien-1", "o'b"}, {"50%折扣", "50%"}, {"A_B", "a_b"}, {"C:\\票据", "\\票"}, {"发票甲", "票甲"},
    };
    QList<qint64> rows;
    for (const auto& c : cases) rows << addReceipt(1, QStringLiteral("2026-03-02"), u(c.stored));
    addReceipt(1, QStringLiteral("2026-03-02"), u("50折AxB"));
    TfrmShouKuanMan m;
    child<QComboBox>(&m, "ComboBox1")->setCurrentIndex(2);  // 原始单号
    for (int i = 0; i < 5; ++i) {
        child<QLineEdit>(&m, "Edit1")->setText(u(cases[i].typed));
        settle();
        EXPECT_EQ(ids(m), QList<qint64>{rows[i]}) << cases[i].typed;
    }
}

TEST_F(Managers, ChosenFieldWithEmptyTextHidesNullValues)
{
    const qint64 withCode = addReceipt(1, QStringLiteral("2026-03-02"), u("P-1"));
    addReceipt(1, QStringLiteral("2026-03-03"));
    TfrmShouKuanMan m;
    EXPECT_EQ(m.list().rowCount(), 2);
    child<QLineEdit>(&m, "Edit1")->setText(QStringLiteral("P"));
    child<QComboBox>(&m, "ComboBox1")->setCurrentIndex(2);  // clears the text
    settle();
    EXPECT_TRUE(child<QLineEdit>(&m, "Edit1")->text().isEmpty());
    // The search then runs on the chosen field with empty text. A LIKE on NULL is not true, so the
    // row without an old code drops out.
    EXPECT_EQ(ids(m), QList<qint64>{withCode});
}

TEST_F(Managers, MemoTitleClickMarksWithoutReordering)
{
    const qint64 a = addReceipt(1, QStringLiteral("2026-03-02"), {}, QStringLiteral("zz"));
    const qint64 b = addReceipt(1, QStringLiteral("2026-03-03"), {}, QStringLiteral("aa"));
    TfrmShouKuanMan m;
    DataGrid* g = m.grid();
    const int memo = g->columnOfField(QStringLiteral("F_memo1"));
    ASSERT_GE(memo, 0);
    // Header clicks are sent as the signal directly. On the memo column the mark becomes 1, but
    // the rows keep their date order, whereas ascending memo order would put b first.
    emit g->view()->horizontalHeader()->sectionClicked(memo);
    EXPECT_EQ(g->sortMark(memo), 1);
    EXPECT_EQ(ids(m), (QList<qint64>{a, b}));
    // A dated column does sort: descending after the second click.
    const int date = g->columnOfField(QStringLiteral("F_date"));
    emit g->view()->horizontalHeader()->sectionClicked(date);
    // The first click sorts ascending; the second sorts descending and is marked 2.
    emit g->view()->horizontalHeader()->sectionClicked(date);
    EXPECT_EQ(g->sortMark(date), 2);
    EXPECT_EQ(ids(m), (QList<qint64>{b, a}));
}

TEST_F(Managers, MovingButtonsAtBothEnds)
{
    for (int i = 1; i <= 3; ++i) addReceipt(1, QStringLiteral("2026-03-0%1").arg(i));
    TfrmShouKuanMan m;
    auto enabled = [&m] {
        QString s;
        // The state string lists First, Prior, Next and Last in that order, with 1 for enabled.
        for (const char* n : {"tbFirst", "tbPrior", "tbNext", "tbLast"}) s += child<QToolButton>(&m, n)->isEnabled() ? '1' : '0';
        return s;
    };
    // First and Last disable their end's buttons at once, but Next and Prior do so only when
    // pressed again at the end. Reaching row 2 by Next leaves all four enabled, and the next press
    // stays on row 2 and disables Next and Last.
    const struct { const char* button; int row; const char* state; } steps[] = {
        {"tbFirst", 0, "0011"}, {"tbNext", 1, "1111"}, {"tbNext", 2, "1111"}, {"tbNext", 2, "1100"},
        {"tbPrior", 1, "1111"}, {"tbPrior", 0, "1111"}, {"tbPrior", 0, "0011"}, {"tbLast", 2, "1100"},
    };
    for (const auto& s : steps) {
        click(&m, s.button);
        EXPECT_EQ(m.grid()->currentRow(), s.row) << s.button;
        EXPECT_EQ(enabled(), QLatin1String(s.state)) << s.button;
    }
    // Keys act only while their button is enabled.
    QTest::keyClick(m.grid()->view(), Qt::Key_PageDown);
    EXPECT_EQ(m.grid()->currentRow(), 2);
    QTest::keyClick(m.grid()->view(), Qt::Key_Home);
    EXPECT_EQ(m.grid()->currentRow(), 0);
    // After Home the list is at row 0, the state in which tbFirst disabled Prior, and PageUp
    // leaves the row where it is.
    QTest::keyClick(m.grid()->view(), Qt::Key_PageUp);
    EXPECT_EQ(m.grid()->currentRow(), 0);
}

TEST_F(Managers, DeleteAsksWithEachWindowsPrompt)
{
    // One record in each table, with record and entry dates that differ so each prompt shows which
    // date it quotes.
    db().exec(QStringLiteral("insert into t_SKrec(F_cltID,F_date) values(1,'2026-03-02')"));
    db().exec(QStringLiteral("insert into t_ZXrec(F_cltID,F_ZXdate,F_editDate) values(1,'2026-03-03','2026-03-08')"));
    db().exec(QStringLiteral("insert into t_BGrec(F_cltID,F_BGdate,F_editDate) values(1,'2026-03-04','2026-03-07')"));
    db().exec(QStringLiteral("insert into t_FJrec(F_cltID,F_editDate) values(1,'2026-03-05')"));
    // The changes prompt quotes the record's F_editDate, while receipts and execution quote their
    // own record date, and attachments have only F_editDate.
    const struct { std::function<std::unique_ptr<RecordManager>()> make; const char* table; const char* prompt; } cases[] = {
        {[] { return std::make_unique<TfrmShouKuanMan>(); }, "t_SKrec", "真的要删除当前2026-03-02日的收付款记录吗？"},
        {[] { return std::make_unique<TfrmHTZXman>(); }, "t_ZXrec", "真的要删除当前2026-03-03日的合同执行情况记录吗？"},
        {[] { return std::make_unique<TfrmContractBGman>(); }, "t_BGrec", "真的要删除当前2026-03-07日的合同变更记录吗？"},
        {[] { return std::make_unique<TfrmHTFJman>(); }, "t_FJrec", "真的要删除当前2026-03-05日的合同附件记录吗？"},
    };
    for (const auto& c : cases) {
        const QString count = QStringLiteral("select count(*) from %1").arg(QLatin1String(c.table));
        auto m = c.make();
        ASSERT_EQ(m->list().rowCount(), 1) << c.table;
        // Answer 2 to the prompt keeps the record. Answer 1 deletes it, empties the list and
        // updates the count panel.
        messages.expect(u(c.prompt), 2);
        click(m.get(), "tbDel");
        EXPECT_EQ(db().scalar(count).toInt(), 1) << c.table;
        messages.expect(u(c.prompt), 1);
        click(m.get(), "tbDel");
        EXPECT_EQ(db().scalar(count).toInt(), 0) << c.table;
        EXPECT_EQ(m->list().rowCount(), 0) << c.table;
        EXPECT_EQ(m->statusText(2), u("记录数：0"));
        messages.verifyDone();
    }
}

TEST_F(Managers, DeletingARecordGoneMeanwhileReopensTheList)
{
    addReceipt(1, QStringLiteral("2026-03-02"));
    const qint64 other = addReceipt(2, QStringLiteral("2026-03-03"));
    TfrmShouKuanMan m;
    // Another connection removes the first receipt while the window still lists it. Confirming its
    // deletion reloads the list, leaving only the other receipt.
    secondConnection()->exec(QStringLiteral("delete from t_SKrec where F_ID <> ?"), {other});
    messages.expect(u("真的要删除当前2026-03-02日的收付款记录吗？"), 1);
    click(&m, "tbDel");
    EXPECT_EQ(ids(m), QList<qint64>{other});
}

TEST_F(Managers, ModifyOnAnEmptyListSaysSo)
{
    TfrmHTZXman m;
    // With nothing listed, modify shows exactly one message, of kind MessError.
    messages.expect(u("此表为空，没有记录需要修改！"));
    click(&m, "tbEdit");
    messages.verifyDone();
    EXPECT_EQ(messages.kinds(), QList<int>{MessError});
}

TEST_F(Managers, LayoutSavedUnderOneCaseReloadsUnderTheOther)
{
    // Two saved columns for the ShouKuanMan layout, as rows of cfg_Grid keyed by F_name and
    // ordered by F_Order.
    for (const auto& [order, field, caption] : {std::tuple{0, "F_code", "合同编号"}, std::tuple{1, "F_date", "日期"}})
        db().exec(QStringLiteral("insert into cfg_Grid(F_name,F_FieldName,F_Caption,F_Width,F_Visible,F_Order) "
                                 "values('ShouKuanMan',?,?,90,1,?)"),
                  {QLatin1String(field), u(caption), order});
    {
        TfrmShouKuanMan m;
        ASSERT_EQ(m.grid()->columnCount(), 2);
        m.grid()->setColumnTitle(1, u("收款日"));
        // The save is confirmed with answer 1. The block then ends, destroying the window before
        // the stored caption is read.
        messages.expect(u("真的要保存当前网格设置吗？"), 1);
        child<QAction>(&m, "N2")->trigger();
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select F_Caption from cfg_Grid where F_FieldName = 'F_date'")).toString(), u("收款日"));
    // A new window reads the layout back with the changed title.
    TfrmShouKuanMan again;
    ASSERT_EQ(again.grid()->columnCount(), 2);
    EXPECT_EQ(again.grid()->columns()[1].title, u("收款日"));
}

TEST_F(Managers, EmptyDatesShowBlank)
{
    // The F_YSdate value stored here is expected to display blank, while the ordinary F_date shows
    // text.
    db().exec(QStringLiteral("insert into t_SKrec(F_cltID,F_date,F_YSdate) values(1,'2026-03-02','1900-08-14')"));
    TfrmShouKuanMan m;
    const int ys = m.grid()->columnOfField(QStringLiteral("F_YSdate"));
    const int date = m.grid()->columnOfField(QStringLiteral("F_date"));
    EXPECT_TRUE(m.grid()->displayText(0, ys).isEmpty());
    EXPECT_FALSE(m.grid()->displayText(0, date).isEmpty());
}

TEST_F(Managers, MainCommandsOpenTheirManagers)
{
    addReceipt(1, QStringLiteral("2026-03-02"));
    TFrmMain frm;
    // Commands 209 to 212 open the four managers modally. The handler checks the caption, notes
    // the row count and rejects the dialog.
    const struct { int code; const char* window; const char* caption; } cases[] = {
        {209, "TfrmShouKuanMan", "合同收付款管理"},
        {210, "TfrmHTZXman", "合同执行情况管理"},
        {211, "TfrmContractBGman", "合同变更记录管理"},
        {212, "TfrmHTFJman", "合同附件管理"},
    };
    for (const auto& c : cases) {
        int rows = -1;
        modals.expect(QLatin1String(c.window), [&rows, &c](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), u(c.caption));
            rows = static_cast<RecordManager*>(d)->list().rowCount();
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(frm.runCommand(c.code)) << c.code;
        // Only the receipts table has a row, so 209 lists one record and the others list none.
        EXPECT_EQ(rows, c.code == 209 ? 1 : 0) << c.code;
        modals.verifyDone();
    }
}
}

TEST_F(Managers, EveryPanelAndLabelHasItsOwnName)
{
    TfrmShouKuanMan m;
    QMap<QString, int> seen;  // frames, the status bar's panels among them
    // Unnamed frames and names starting with qt_ are skipped; every other name must occur exactly
    // once.
    for (QFrame* o : m.findChildren<QFrame*>())
        if (!o->objectName().isEmpty() && !o->objectName().startsWith(QLatin1String("qt_"))) ++seen[o->objectName()];
    EXPECT_GE(seen.value(QStringLiteral("Panel1")), 1);
    for (auto it = seen.begin(); it != seen.end(); ++it) EXPECT_EQ(it.value(), 1) << it.key().toStdString();
}
