/*
 * Checks ContractBrowser against a seeded database by driving its named child widgets the way a
 * user would, then reading the main list, the count label and the detail tabs. The fixture's add()
 * inserts one Contract row and one matching t_SKrec receipt. category() fills the t_treecode tree.
 * The filters covered are the archive box, the category tree, the status list, the field search,
 * the payment direction buttons and the operator scope taken from AppState. Search typing
 * refreshes later from the event loop, so settle() must run before any result is read.
 */
#include "support/Fixture.h"

#include "contracts/ContractBrowser.h"
#include "data/AppState.h"
#include "widgets/DataGrid.h"
#include "widgets/DatasetModel.h"
#include "data/PubUnit.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>

class Browser : public KorvanTest {
protected:
    // Inserts contract number n_ with code HT-n and signing date 2026-01-(10+n), so each later
    // contract sorts after the earlier ones. It also adds a t_SKrec receipt of 100 times n; for
    // example, the second call gets key 2 and a receipt of 200. archived goes into F_GDflag as 1
    // or 0, approver into F_SHemp and dir into F_SFflag.
    void add(const QString& name, const QString& type, const QString& status = QStringLiteral("未执行"),
             bool archived = false, const QString& approver = QString(), const QString& begin = QStringLiteral("2026-01-01"),
             int dir = 1)
    {
        // n_ serves as both F_cltID and the code suffix, so keys start at 1 in every test.
        ++n_;
        db().exec(QStringLiteral("insert into Contract(F_cltID,F_code,F_name,F_type,F_status,F_GDflag,F_SHemp,F_beginDate,"
                                 "F_date,F_SFflag) values(?,?,?,?,?,?,?,?,?,?)"),
                  {n_, QStringLiteral("HT-%1").arg(n_), name, type, status, archived ? 1 : 0, approver, begin,
                   QStringLiteral("2026-01-%1").arg(10 + n_), dir});
        db().exec(QStringLiteral("insert into t_SKrec(F_cltID,F_YSprice) values(?,?)"), {n_, 100.0 * n_});
    }
    // Every category is stored with F_flag 'type', and its backslash path goes into F_likecode.
    void category(const QString& code, const QString& name, const QString& path)
    {
        db().exec(QStringLiteral("insert into t_treecode(F_code,F_name,F_likecode,F_flag) values(?,?,?,'type')"),
                  {code, name, path});
    }
    // A missing widget is reported with its object name, but the test keeps running rather than
    // stopping there.
    template <class T>
    T* child(ContractBrowser& b, const char* name)
    {
        T* w = b.findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Turns the event loop until the list has caught up with the search text.
    static void settle(ContractBrowser& b)
    {
        // The limit of 100 turns means a refresh that never finishes makes the later checks fail
        // instead of hanging the test.
        for (int turn = 0; turn < 100 && b.searchRefreshPending(); ++turn) QCoreApplication::processEvents();
    }
    int n_ = 0;
};

TEST_F(Browser, FirstShowListsCountsAndFollowsTheCurrentContract)
{
    add(QStringLiteral("甲合同"), QStringLiteral("\\\\A"));
    add(QStringLiteral("乙合同"), QStringLiteral("\\\\A\\B"));
    add(QStringLiteral("归档合同"), QStringLiteral("\\\\A"), QStringLiteral("已完成"), true);
    ContractBrowser b;
    b.firstShow();
    // The archived contract is hidden until CheckBox1 is ticked, so only two of the three rows are
    // listed and counted.
    EXPECT_EQ(b.QryMain().rowCount(), 2);
    EXPECT_EQ(child<QLabel>(b, "lblHTnum")->text(), QStringLiteral("合同总数： 2 个"));
    // Detail tab 1 shows the current contract's t_SKrec receipts, and it follows the list's
    // current row.
    EXPECT_EQ(b.CurDetailTab(), 1);
    EXPECT_EQ(b.QryDetail(1).rowCount(), 1);
    EXPECT_EQ(b.QryDetail(1).integer(0, b.QryDetail(1).fieldIndex(QStringLiteral("F_cltID"))), b.currentCltId());
    // With signing dates 2026-01-11 and 2026-01-12, row 1 is expected to hold key 2, whose seeded
    // receipt is 2 × 100 = 200.
    b.mainGrid()->setCurrentRow(1);
    EXPECT_EQ(b.currentCltId(), 2);
    EXPECT_EQ(b.QryDetail(1).number(0, b.QryDetail(1).fieldIndex(QStringLiteral("F_YSprice"))), 200.0);

    // Ticking the archive box brings the archived contract back, and countText reports the same
    // text as the label.
    child<QCheckBox>(b, "CheckBox1")->click();
    EXPECT_EQ(b.countText(), QStringLiteral("合同总数： 3 个"));
}

TEST_F(Browser, TreeProjectListSearchAndDirection)
{
    // The category AB shares the text prefix of A but is its sibling, so it checks that selecting
    // A does not match AB by prefix.
    category(QStringLiteral("001"), QStringLiteral("A"), QStringLiteral("\\\\A"));
    category(QStringLiteral("001001"), QStringLiteral("B"), QStringLiteral("\\\\A\\B"));
    category(QStringLiteral("002"), QStringLiteral("AB"), QStringLiteral("\\\\AB"));
    add(QStringLiteral("甲"), QStringLiteral("\\\\A"));
    add(QStringLiteral("乙"), QStringLiteral("\\\\A\\B"), QStringLiteral("执行中"));
    // This is the only contract with F_SFflag -1 and the only one whose name contains an
    // apostrophe.
    add(QStringLiteral("丙 O'Neil"), QStringLiteral("\\\\AB"), QStringLiteral("执行中"), false, {}, {}, -1);
    ContractBrowser b;
    b.firstShow();
    auto* tree = child<QTreeWidget>(b, "tvTree");
    QTreeWidgetItem* root = tree->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);
    tree->setCurrentItem(root->child(0));  // A: selecting alone does not refresh
    EXPECT_EQ(b.QryMain().rowCount(), 3);
    b.RefreshContracts();
    EXPECT_EQ(b.QryMain().rowCount(), 2);  // A and B below it, not the sibling AB
    tree->setCurrentItem(root);
    b.RefreshContracts();
    EXPECT_EQ(b.QryMain().rowCount(), 3);

    auto* list = child<QTableWidget>(b, "vleList");
    ASSERT_EQ(list->rowCount(), 5);  // 全部 + the four seeded statuses
    EXPECT_EQ(list->item(0, 1)->text(), QStringLiteral("全部"));
    list->setCurrentCell(2, 1);  // 执行中
    b.RefreshContracts();
    EXPECT_EQ(b.QryMain().rowCount(), 2);
    // The list is reset to the "all" row so that the search below runs over every status.
    list->setCurrentCell(0, 1);

    auto* field = child<QComboBox>(b, "ComboBox1");
    auto* text = child<QLineEdit>(b, "Edit1");
    // Field index 1 is the one that finds the name containing O'Neil, which exercises quoting of
    // the search text.
    field->setCurrentIndex(1);
    text->setText(QStringLiteral("O'Neil"));  // the list follows the typing
    settle(b);
    EXPECT_EQ(b.QryMain().rowCount(), 1);
    field->setCurrentIndex(0);  // another field empties the text
    EXPECT_TRUE(text->text().isEmpty());
    EXPECT_EQ(b.QryMain().rowCount(), 3);

    // rbPay keeps only the contract seeded with direction -1, and rbAll lists all three again.
    child<QRadioButton>(b, "rbPay")->click();
    EXPECT_EQ(b.QryMain().rowCount(), 1);
    child<QRadioButton>(b, "rbAll")->click();
    EXPECT_EQ(b.QryMain().rowCount(), 3);
}

TEST_F(Browser, ColoursAndEmptyDates)
{
    // Only the first contract has a begin date at or above 1901-08-14. The other two sit below it
    // and must show an empty cell.
    add(QStringLiteral("批准且归档"), QString(), QStringLiteral("未执行"), true, QStringLiteral("admin"), QStringLiteral("1901-08-14"));
    add(QStringLiteral("归档"), QString(), QStringLiteral("未执行"), true, QString(), QStringLiteral("1901-08-13"));
    add(QStringLiteral("普通"), QString(), QStringLiteral("未执行"), false, QString(), QStringLiteral("1900-08-14"));
    ContractBrowser b;
    b.firstShow();
    // Two of the rows are archived, so the box must be ticked before all three are listed.
    child<QCheckBox>(b, "CheckBox1")->click();
    ASSERT_EQ(b.QryMain().rowCount(), 3);
    DataGrid* g = b.mainGrid();
    QAbstractItemModel* m = g->view()->model();
    const int begin = g->columnOfField(QStringLiteral("F_beginDate"));
    const int name = g->columnOfField(QStringLiteral("F_name"));
    // A begin date below 1901-08-14, including the 1900-08-14 empty date, displays as an empty
    // string.
    EXPECT_EQ(g->displayText(0, begin), QStringLiteral("1901-08-14"));
    EXPECT_EQ(g->displayText(1, begin), QString());
    EXPECT_EQ(g->displayText(2, begin), QString());
    EXPECT_EQ(m->data(m->index(0, name), Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));  // approval wins
    EXPECT_EQ(m->data(m->index(0, name), Qt::BackgroundRole).value<QColor>(), Colors::tooltipBackground());
    // An archived contract that has no approver gets red text on the button-face background.
    EXPECT_EQ(m->data(m->index(1, name), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(m->data(m->index(1, name), Qt::BackgroundRole).value<QColor>(), Colors::buttonFace());
    // A plain contract gets no foreground value, so the view's default colour applies.
    EXPECT_FALSE(m->data(m->index(2, name), Qt::ForegroundRole).isValid());
}

TEST_F(Browser, ScopesLimitTheList)
{
    // These rows set only the owner and department fields, so only the scope rules decide which
    // rows are listed.
    db().exec(QStringLiteral("insert into Contract(F_cltID,F_name,F_empname,F_dept) values(1,'a','张三','销售部')"));
    db().exec(QStringLiteral("insert into Contract(F_cltID,F_name,F_empname,F_dept) values(2,'b','李四','O''Neil')"));
    db().exec(QStringLiteral("insert into Contract(F_cltID,F_name,F_empname,F_dept) values(3,'c','李四','工程部')"));
    // Scope 1 lists only contracts whose F_empname equals OperName, which here are the two rows of
    // 李四.
    AppState().OperName = QStringLiteral("李四");
    AppState().ScopeFlag = 1;
    ContractBrowser b;
    b.firstShow();
    EXPECT_EQ(b.QryMain().rowCount(), 2);
    // Scope 2 filters on F_dept within DeptList, a comma-separated list of quoted names. The
    // apostrophe in O'Neil is doubled, and rows 1 and 2 match.
    AppState().ScopeFlag = 2;
    AppState().DeptList = QStringLiteral("'销售部','O''Neil'");
    b.RefreshContracts();
    EXPECT_EQ(b.QryMain().rowCount(), 2);
    // An empty DeptList under scope 2 lists nothing rather than everything.
    AppState().DeptList.clear();
    b.RefreshContracts();
    EXPECT_EQ(b.QryMain().rowCount(), 0);
}

// Keys typed while the list is being read arrive together once the event loop
// turns: the list then follows the latest text once, not once per key, and ends
// with exactly the rows and count of the text in the box.
TEST_F(Browser, TypingBurstEndsWithTheLastTextsList)
{
    // Each case gives the box's successive texts and the number of seeded names that contain the
    // final text.
    struct Case {
        const char* name;
        QStringList typed;  // the box's text after each key, all delivered in one turn
        int rows;           // contracts listed for the last text
    };
    // The final texts "甲合同AB" and "乙" each match one name, and "" matches all four. "%" matches
    // none, so it is taken as a literal character, not a wildcard.
    const Case cases[] = {
        {"typedForward", {"甲", "甲合", "甲合同", "甲合同A", "甲合同AB"}, 1},
        {"typedThenErased", {"O", "O'", "O", ""}, 4},
        {"correctedTypo", {"乙", "乙x", "乙"}, 1},
        {"quoteAndPercent", {"丙", "丙 ", "丙 O'", "%"}, 0},
    };
    // Every contract gets an empty type, so only the name search limits the list.
    for (const char* name : {"甲合同A", "甲合同AB", "乙合同", "丙 O'Neil"}) add(QString::fromUtf8(name), QString());
    ContractBrowser b;
    b.firstShow();
    auto* field = child<QComboBox>(b, "ComboBox1");
    auto* text = child<QLineEdit>(b, "Edit1");
    field->setCurrentIndex(1);
    const int nameCol = b.QryMain().fieldIndex(QStringLiteral("F_name"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Finishes any refresh left from the previous case, then turns once more so its model
        // reset is not counted by the new spy.
        settle(b);
        QCoreApplication::processEvents();
        QSignalSpy resets(b.mainGrid()->model(), &QAbstractItemModel::modelReset);
        // Every setText happens before the event loop turns, so all of these keys are waiting
        // together.
        for (const QString& t : c.typed) text->setText(t);
        settle(b);
        EXPECT_FALSE(b.searchRefreshPending());
        EXPECT_LE(resets.count(), 2);  // the first key, then every later one together
        EXPECT_EQ(b.QryMain().rowCount(), c.rows);
        EXPECT_EQ(b.countText(), QStringLiteral("合同总数： %1 个").arg(c.rows));
        // Every listed name must contain the final text; with an empty final text this holds for
        // every row.
        for (int r = 0; r < b.QryMain().rowCount(); ++r)
            EXPECT_TRUE(b.QryMain().text(r, nameCol).contains(c.typed.last())) << b.QryMain().text(r, nameCol).toStdString();
    }
}

// A list shown by the advanced query is not replaced by a search refresh that
// was still waiting for the event loop.
TEST_F(Browser, WaitingSearchRefreshYieldsToTheAdvancedQuery)
{
    for (const char* name : {"甲合同", "乙合同", "丙合同"}) add(QString::fromUtf8(name), QString());
    ContractBrowser b;
    b.firstShow();
    child<QComboBox>(b, "ComboBox1")->setCurrentIndex(1);
    auto* text = child<QLineEdit>(b, "Edit1");
    // These two edits leave a search refresh waiting in the event loop when the advanced query
    // runs.
    text->setText(QStringLiteral("合"));
    text->setText(QStringLiteral("合同"));
    // The advanced query binds its single ? to the exact name, so only 乙合同 can match.
    b.showQueryResult({QStringLiteral("select * from Contract where F_name = ?"), {QStringLiteral("乙合同")}});
    settle(b);
    // Extra turns give any leftover search refresh the chance to overwrite the query's list, which
    // must not happen.
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
    EXPECT_TRUE(b.queryMode());
    ASSERT_EQ(b.QryMain().rowCount(), 1);
    EXPECT_EQ(b.QryMain().text(0, b.QryMain().fieldIndex(QStringLiteral("F_name"))), QStringLiteral("乙合同"));
    EXPECT_EQ(b.countText(), QStringLiteral("合同总数： 1 个"));
}
