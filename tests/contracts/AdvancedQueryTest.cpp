/*
 * Checks BuildAdvancedContractQuery, which turns a ContractQueryInput and a scope into a
 * parameterised statement over Contract, and the TDLGcontractCX dialog that RunContractQuery shows
 * to fill that input. A table-driven test fixes each field's clause text, its LIKE pattern and the
 * order in which clauses are appended; another shows the scope clause coming before all of them.
 * The dialog tests answer the modal through the fixture's modals expectation and compare the
 * statement RunContractQuery returns. The last test runs built statements against seeded rows to
 * check which contracts each one selects.
 */
#include "support/Fixture.h"

#include "contracts/ContractCommands.h"
#include "contracts/TDLGcontractCX.h"
#include "data/AppState.h"
#include "widgets/DateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
// (1=1) lets every clause start with "and", so an empty input leaves just this prefix.
const QString kBase = QStringLiteral("select * from Contract where (1=1) ");

// The range itself is ticked; each end is ticked on its own, and a caller clears on to test an
// unticked range.
ContractQueryInput::Range range(bool fromOn, QDate from, bool toOn, QDate to)
{
    ContractQueryInput::Range r;
    r.on = true;
    r.fromOn = fromOn;
    r.from = from;
    r.toOn = toOn;
    r.to = to;
    return r;
}
}

TEST(AdvancedQuery, StatementForEveryInput)
{
    const QDate d1(2026, 3, 1), d2(2026, 3, 9);
    struct Case {
        const char* what;
        std::function<void(ContractQueryInput&)> fill;
        QString clause;
        QVariantList params;
    };
    // Patterns escape backslash, % and _ with a backslash: contains-fields wrap the text in %,
    // prefix fields only append %. A category matches itself, or its children through its name
    // with each backslash doubled plus an escaped separator; so two backslashes and 工程 become
    // four, 工程, two, then %.
    const Case cases[] = {
        {"nothing", [](ContractQueryInput&) {}, QString(), {}},
        {"name anywhere, literally", [](auto& in) { in.name = QStringLiteral("O'B 5%_x"); },
         QStringLiteral("and F_name Like ? ESCAPE '\\' "), {QStringLiteral("%O'B 5\\%\\_x%")}},
        {"code prefix", [](auto& in) { in.code = QStringLiteral("HT-2026"); },
         QStringLiteral("and F_code Like ? ESCAPE '\\' "), {QStringLiteral("HT-2026%")}},
        {"category and below", [](auto& in) { in.type = QStringLiteral("\\\\工程"); },
         QStringLiteral("and (F_type = ? or F_type like ? ESCAPE '\\') "),
         {QStringLiteral("\\\\工程"), QStringLiteral("\\\\\\\\工程\\\\%")}},
        {"salesman prefix", [](auto& in) { in.empName = QStringLiteral("张"); },
         QStringLiteral("and F_empName Like ? ESCAPE '\\' "), {QStringLiteral("张%")}},
        {"main content", [](auto& in) { in.memo1 = QStringLiteral("钢材"); },
         QStringLiteral("and F_memo1 Like ? ESCAPE '\\' "), {QStringLiteral("%钢材%")}},
        {"exceptions", [](auto& in) { in.memo2 = QStringLiteral("延期"); },
         QStringLiteral("and F_memo2 Like ? ESCAPE '\\' "), {QStringLiteral("%延期%")}},
        {"party A", [](auto& in) { in.client1 = QStringLiteral("宏达"); },
         QStringLiteral("and F_client1 Like ? ESCAPE '\\' "), {QStringLiteral("%宏达%")}},
        {"party B", [](auto& in) { in.client2 = QStringLiteral("a\\b"); },
         QStringLiteral("and F_client2 Like ? ESCAPE '\\' "), {QStringLiteral("%a\\\\b%")}},
        {"status prefix", [](auto& in) { in.status = QStringLiteral("执行"); },
         QStringLiteral("and F_status Like ? ESCAPE '\\' "), {QStringLiteral("执行%")}},
        {"department prefix", [](auto& in) { in.dept = QStringLiteral("销售"); },
         QStringLiteral("and F_dept Like ? ESCAPE '\\' "), {QStringLiteral("销售%")}},
        {"custom texts", [](auto& in) { in.zf[0] = QStringLiteral("一"); in.zf[4] = QStringLiteral("五"); },
         QStringLiteral("and F_ZF1 Like ? ESCAPE '\\' and F_ZF5 Like ? ESCAPE '\\' "),
         {QStringLiteral("%一%"), QStringLiteral("%五%")}},
        {"archived", [](auto& in) { in.archive = 1; }, QStringLiteral("and F_GDFlag = true "), {}},
        {"not archived", [](auto& in) { in.archive = 2; }, QStringLiteral("and F_GDFlag = false "), {}},
        {"signing dates", [&](auto& in) { in.ranges[0] = range(true, d1, true, d2); },
         QStringLiteral("and F_date >= ? and F_date <= ? "), {QStringLiteral("2026-03-01"), QStringLiteral("2026-03-09")}},
        {"begin date from only", [&](auto& in) { in.ranges[1] = range(true, d1, false, d2); },
         QStringLiteral("and F_begindate >= ? "), {QStringLiteral("2026-03-01")}},
        {"custom date 3 to only", [&](auto& in) { in.ranges[4] = range(false, d1, true, d2); },
         QStringLiteral("and F_RQ3 <= ? "), {QStringLiteral("2026-03-09")}},
        {"range ticked, both ends unticked", [&](auto& in) { in.ranges[2] = range(false, d1, false, d2); }, QString(), {}},
        {"range not ticked", [&](auto& in) { in.ranges[3] = range(true, d1, true, d2); in.ranges[3].on = false; },
         QString(), {}},
        {"order of clauses",
         [&](auto& in) {
             // ranges[2] maps to F_RQ1; index 0 is F_date, 1 F_begindate, 4 F_RQ3.
             in.ranges[2] = range(true, d1, false, d2);
             // Filled out of order on purpose: the expected text shows the builder's own order of
             // name, dept, archive, then ranges.
             in.archive = 2;
             in.dept = QStringLiteral("部");
             in.name = QStringLiteral("名");
         },
         QStringLiteral("and F_name Like ? ESCAPE '\\' and F_dept Like ? ESCAPE '\\' and F_GDFlag = false "
                        "and F_RQ1 >= ? "),
         {QStringLiteral("%名%"), QStringLiteral("部%"), QStringLiteral("2026-03-01")}},
    };
    // Each case starts from a default input; scope 0 with empty names adds no scope clause.
    for (const Case& c : cases) {
        ContractQueryInput in;
        c.fill(in);
        const SqlWithParams q = BuildAdvancedContractQuery(in, 0, QString(), QString());
        EXPECT_EQ(q.sql, kBase + c.clause) << c.what;
        EXPECT_EQ(q.params, c.params) << c.what;
    }
}

TEST(AdvancedQuery, ScopeComesFirst)
{
    ContractQueryInput in;
    in.name = QStringLiteral("x");
    // Scope 1 adds an exact salesman match ahead of the field clauses.
    SqlWithParams q = BuildAdvancedContractQuery(in, 1, QStringLiteral("张三"), QString());
    EXPECT_EQ(q.sql, kBase + QStringLiteral("and (F_empName = ?) and F_name Like ? ESCAPE '\\' "));
    EXPECT_EQ(q.params, (QVariantList{QStringLiteral("张三"), QStringLiteral("%x%")}));
    // The department list comes as quoted SQL literals; it is split into one placeholder per
    // entry, with '' turned back into one quote.
    q = BuildAdvancedContractQuery({}, 2, QString(), QStringLiteral("'销售部','O''Neil'"));
    EXPECT_EQ(q.sql, kBase + QStringLiteral("and (F_dept in (?,?)) "));
    EXPECT_EQ(q.params, (QVariantList{QStringLiteral("销售部"), QStringLiteral("O'Neil")}));
}

class AdvancedQueryDialog : public KorvanTest {
protected:
    // Extra columns and their values are appended in the same loop, so they stay paired in
    // whatever order the map yields them.
    void add(const QString& name, const QVariantMap& more = {})
    {
        QStringList cols{QStringLiteral("F_name")}, marks{QStringLiteral("?")};
        QVariantList values{name};
        for (auto it = more.begin(); it != more.end(); ++it) {
            cols << it.key();
            marks << QStringLiteral("?");
            values << it.value();
        }
        db().exec(QStringLiteral("insert into Contract(%1) values(%2)").arg(cols.join(','), marks.join(',')), values);
    }
    QStringList names(const SqlWithParams& q)
    {
        const Dataset ds = db().query(q.sql, q.params);
        QStringList out;
        for (int r = 0; r < ds.rowCount(); ++r) out << ds.text(r, ds.fieldIndex(QStringLiteral("F_name")));
        return out;
    }
    // The expectation is set before RunContractQuery opens the dialog; fill edits the controls,
    // then Query or Close is clicked and the dialog's result is handed back.
    SqlWithParams run(std::function<void(QDialog*)> fill, bool query = true)
    {
        modals.expect(QStringLiteral("TDLGcontractCX"), [&](QDialog* d) {
            fill(d);
            d->findChild<QPushButton*>(query ? QStringLiteral("btnQuery") : QStringLiteral("btnClose"))->click();
            return d->result();
        });
        return RunContractQuery(nullptr);
    }
};

TEST_F(AdvancedQueryDialog, OpensWithThisMonthAndTheCaptionsAndBuildsFromItsInputs)
{
    // Captions[1] titles the first custom text label and Captions[10] the third custom date box,
    // each with its own suffix.
    AppState().Captions[1] = QStringLiteral("客户级别");
    AppState().Captions[10] = QStringLiteral("验收日期");
    const SqlWithParams q = run([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("合同查询对话框"));
        EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("lblZF1"))->text(), QStringLiteral("客户级别："));
        EXPECT_EQ(d->findChild<QCheckBox*>(QStringLiteral("cbDate3"))->text(), QStringLiteral("验收日期：自"));
        auto* from = d->findChild<DateEdit*>(QStringLiteral("dtpfromDate3"));
        auto* to = d->findChild<DateEdit*>(QStringLiteral("dtptoDate3"));
        EXPECT_EQ(from->date(), QDate(2026, 3, 1));
        EXPECT_EQ(to->date(), QDate(2026, 3, 9));
        // The pickers start ticked but stay disabled until the range's own box is ticked.
        EXPECT_TRUE(from->isChecked());
        EXPECT_FALSE(from->isEnabled());
        // An unused range shows its own box only; the pickers' tick boxes come with it.
        EXPECT_FALSE(from->showCheckBox());
        EXPECT_FALSE(to->showCheckBox());
        // Ticking the range enables the pickers and shows their tick boxes.
        d->findChild<QCheckBox*>(QStringLiteral("cbDate3"))->setChecked(true);
        EXPECT_TRUE(from->isEnabled());
        EXPECT_TRUE(from->showCheckBox() && to->showCheckBox());
        // Unticking the end drops the upper bound, so only F_RQ2 >= ? is added.
        to->setChecked(false);
        // Leading and trailing spaces and the trailing newline are trimmed before the patterns are
        // built.
        d->findChild<QLineEdit*>(QStringLiteral("edtName"))->setText(QStringLiteral("  合同 "));
        d->findChild<QPlainTextEdit*>(QStringLiteral("Memo2"))->setPlainText(QStringLiteral("延期\n"));
        d->findChild<QRadioButton*>(QStringLiteral("rbGD"))->setChecked(true);
    });
    EXPECT_EQ(q.sql, kBase + QStringLiteral("and F_name Like ? ESCAPE '\\' and F_memo2 Like ? ESCAPE '\\' "
                                            "and F_GDFlag = true and F_RQ2 >= ? "));
    EXPECT_EQ(q.params, (QVariantList{QStringLiteral("%合同%"), QStringLiteral("%延期%"), QStringLiteral("2026-03-01")}));
}

TEST_F(AdvancedQueryDialog, CloseReturnsNothing)
{
    const SqlWithParams q = run([](QDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("edtName"))->setText(QStringLiteral("x"));
    }, false);
    // Close yields an empty statement, with no clause built from the typed name.
    EXPECT_TRUE(q.sql.isEmpty());
}

TEST_F(AdvancedQueryDialog, StatementsSelectTheRightContracts)
{
    // The seeds set up one child of the category, the category itself, a sibling that shares its
    // prefix, and a literal percent next to a look-alike name.
    add(QStringLiteral("土建A"), {{QStringLiteral("F_type"), QStringLiteral("\\\\工程\\土建")},
                                  {QStringLiteral("F_RQ1"), QStringLiteral("2026-03-05")},
                                  {QStringLiteral("F_GDflag"), 1}});
    add(QStringLiteral("工程B"), {{QStringLiteral("F_type"), QStringLiteral("\\\\工程")},
                                  {QStringLiteral("F_RQ1"), QStringLiteral("1900-08-14")}});
    add(QStringLiteral("近似C"), {{QStringLiteral("F_type"), QStringLiteral("\\\\工程二")}});
    add(QStringLiteral("折扣 50%"), {{QStringLiteral("F_type"), QStringLiteral("\\\\采购")}});
    add(QStringLiteral("折扣 500"));

    ContractQueryInput in;
    in.type = QStringLiteral("\\\\工程");
    // 近似C is left out because its type lacks the separator after 工程.
    EXPECT_EQ(names(BuildAdvancedContractQuery(in, 0, {}, {})), (QStringList{"土建A", "工程B"}));

    in = {};
    in.name = QStringLiteral("50%");
    // Escaped, the % matches only itself; unescaped it would also take 折扣 500.
    EXPECT_EQ(names(BuildAdvancedContractQuery(in, 0, {}, {})), QStringList{"折扣 50%"});

    // The empty custom date is left out as soon as a from date is given.
    in = {};
    // Only 土建A has an F_RQ1 at or after the start; 工程B's is earlier and the others have none.
    in.ranges[2] = range(true, QDate(2026, 3, 1), false, QDate());
    EXPECT_EQ(names(BuildAdvancedContractQuery(in, 0, {}, {})), QStringList{"土建A"});

    // Nothing chosen: every contract of the scope, archived ones too, in table order.
    EXPECT_EQ(names(BuildAdvancedContractQuery({}, 0, {}, {})).size(), 5);
    in = {};
    in.archive = 2;
    // Archive 2 keeps only rows with F_GDFlag false, which leaves out 土建A.
    EXPECT_EQ(names(BuildAdvancedContractQuery(in, 0, {}, {})).size(), 4);
}
