/*
 * Drives the code-list window TFrmCodeMan through its toolbar buttons, page tabs, grid and keys,
 * and checks both what it shows and what it writes to t_code. Helpers find buttons by object name,
 * read the grid's first column row by row, edit cells through the view's model, and read names
 * back through db() in F_ID order. Each test seeds t_code before building the window, so the
 * window loads those rows when it is built. Message boxes and modal dialogs are answered through
 * the fixture's messages and modals expectations, which are set before the action that raises
 * them.
 */
#include "support/Fixture.h"

#include "codes/CategoryPicker.h"
#include "codes/TFrmCodeMan.h"
#include "data/AppState.h"
#include "widgets/DataGrid.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {
class CodeListTest : public KorvanTest {
protected:
    // findChild gives null for an unknown name and click() uses the result unchecked, so every
    // name passed in must exist on the window.
    static QToolButton* button(TFrmCodeMan& w, const char* name)
    {
        return w.findChild<QToolButton*>(QString::fromLatin1(name));
    }
    static void click(TFrmCodeMan& w, const char* name) { button(w, name)->click(); }
    // The tab bar named TabSet1 picks the code type; its current index selects the page.
    static QTabBar* pages(TFrmCodeMan& w) { return w.findChild<QTabBar*>(QStringLiteral("TabSet1")); }

    // Takes the row count from list() and the text from the grid, so rows appended but not yet
    // saved are listed too.
    static QStringList shown(TFrmCodeMan& w)
    {
        QStringList out;
        for (int r = 0; r < w.list().rowCount(); ++r) out << w.grid()->displayText(r, 0);
        return out;
    }

    // Types a name into a row of the grid, as the cell editor does.
    static void type(TFrmCodeMan& w, int row, const QString& text)
    {
        // Goes through the view's model rather than an editor widget, so the value lands as a
        // committed cell edit would; setData returning false stops the test with the row number.
        QAbstractItemModel* m = w.grid()->view()->model();
        ASSERT_TRUE(m->setData(m->index(row, 0), text)) << "row " << row << " not editable";
    }

    // Matches F_type exactly as given, while storedAnyCase lowercases the stored type first.
    QStringList stored(const QString& type)
    {
        QStringList out;
        const Dataset ds = db().query(QStringLiteral("select F_name from t_code where F_type = ? order by F_ID"), {type});
        for (int r = 0; r < ds.rowCount(); ++r) out << ds.text(r, 0);
        return out;
    }

    QStringList storedAnyCase(const QString& type)
    {
        QStringList out;
        // Only the stored side is lowercased, so the argument must already be lowercase, as the
        // page types of the first test are.
        const Dataset ds = db().query(
            QStringLiteral("select F_name from t_code where lower(F_type) = ? order by F_ID"), {type});
        for (int r = 0; r < ds.rowCount(); ++r) out << ds.text(r, 0);
        return out;
    }

    // Which buttons are enabled, in toolbar order, as a string of 0 and 1.
    static QString states(TFrmCodeMan& w)
    {
        // Eight buttons and then the tab bar make nine characters: 111001111 means New, Edit and
        // Delete on, Save and Cancel off, the other four buttons and the tabs on.
        QString s;
        for (const char* n : {"tbNew", "tbEdit", "tbDel", "tbSave", "tbCancel", "tbPrint", "tbRefresh", "tbExit"})
            s += button(w, n)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s + (pages(w)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0'));
    }
};
}

TEST_F(CodeListTest, OpensOnTheSalesmenAndSwitchesPages)
{
    // Two salesman rows differ only in the case of F_type, and the dept row must not appear on the
    // first page.
    db().exec(QStringLiteral("insert into t_code(F_type,F_name) values('empName','张三'),('empname','李四'),('dept','财务部')"));
    TFrmCodeMan w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("选项设置..."));
    EXPECT_EQ(w.currentType(), QStringLiteral("empname"));
    EXPECT_EQ(w.grid()->columns()[0].title, QStringLiteral("业 务 员"));
    EXPECT_EQ(states(w), QStringLiteral("111001111"));
    EXPECT_FALSE(w.isEditing());
    // The type is compared without regard to case.
    EXPECT_EQ(shown(w), (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
    EXPECT_TRUE(w.statusText(1).startsWith(AppStateRecord::MakerBanner));

    // Tab order of the pages; each tab's trimmed text is also the grid's column title.
    const QStringList types = {"empname", "status", "priceunit", "dept", "awoketime", "txcaption"};
    ASSERT_EQ(pages(w)->count(), types.size());
    for (int i = 0; i < types.size(); ++i) {
        pages(w)->setCurrentIndex(i);
        EXPECT_EQ(w.currentType(), types[i]);
        EXPECT_EQ(w.grid()->columns()[0].title, pages(w)->tabText(i).trimmed());
        EXPECT_EQ(shown(w), storedAnyCase(types[i])) << types[i].toStdString();
    }
    EXPECT_EQ(pages(w)->tabText(3), QStringLiteral(" 部    门 "));
}

TEST_F(CodeListTest, AppendedRowsAreSavedAtOnceWithThePageType)
{
    db().exec(QStringLiteral("insert into t_code(F_type,F_name) values('dept','旧名')"));
    TFrmCodeMan w;
    // Index 3 is the dept page in the tab order checked by the first test.
    pages(w)->setCurrentIndex(3);
    click(w, "tbNew");
    EXPECT_TRUE(w.isEditing());
    // Editing leaves only Save and Cancel enabled and disables the tab bar, which is what keeps a
    // page change or refresh from dropping pending rows.
    EXPECT_EQ(states(w), QStringLiteral("000110000"));
    // While editing, a page change or a refresh cannot drop the pending rows.
    type(w, 1, QStringLiteral("销售部"));
    QTest::keyClick(w.grid()->view(), Qt::Key_A, Qt::ControlModifier);  // 新增 is off while editing
    // One seeded row plus the one appended by New.
    EXPECT_EQ(w.list().rowCount(), 2);
    click(w, "tbSave");
    EXPECT_FALSE(w.isEditing());

    click(w, "tbEdit");
    // Both kinds of quote check that the name is stored exactly as typed.
    type(w, 0, QStringLiteral("O'Neil \"部\""));
    click(w, "tbNew");  // off while editing: more rows come with Down on the last row
    // Down on the last row appends row 2.
    QTest::keyClick(w.grid()->view(), Qt::Key_Down);
    type(w, 2, QStringLiteral("研发部"));
    // This Down appends row 3, which is never typed into.
    QTest::keyClick(w.grid()->view(), Qt::Key_Down);  // left blank: stored, never offered by the readers
    QTest::keyClick(w.grid()->view(), Qt::Key_Down);  // a blank new row is not followed by another
    EXPECT_EQ(w.list().rowCount(), 4);
    // Only the two rows of the first save are in the table; the edit and both new rows wait for
    // Save.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_code where F_type='dept'")).toInt(), 2);  // still pending
    // Ctrl+S saves just as tbSave does.
    QTest::keyClick(w.grid()->view(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(w.isEditing());
    // The edited row keeps its F_ID and stays first, and the blank row is stored with an empty
    // name.
    EXPECT_EQ(stored(QStringLiteral("dept")),
              (QStringList{QStringLiteral("O'Neil \"部\""), QStringLiteral("销售部"), QStringLiteral("研发部"), QString()}));
    EXPECT_EQ(shown(w), stored(QStringLiteral("dept")));
    // Rows saved on the dept page take only that type.
    EXPECT_EQ(stored(QStringLiteral("empname")), QStringList());
}

TEST_F(CodeListTest, CancelDropsThePendingChanges)
{
    db().exec(QStringLiteral("insert into t_code(F_type,F_name) values('status','未执行')"));
    TFrmCodeMan w;
    pages(w)->setCurrentIndex(1);
    const QStringList before = stored(QStringLiteral("status"));
    click(w, "tbEdit");
    type(w, 0, QStringLiteral("改过"));
    // Moving to the last row lets Down append a new one.
    w.grid()->setCurrentRow(w.list().rowCount() - 1);
    QTest::keyClick(w.grid()->view(), Qt::Key_Down);
    type(w, w.list().rowCount() - 1, QStringLiteral("新的"));
    QTest::keyClick(w.grid()->view(), Qt::Key_Escape);  // presses 取消 while editing
    EXPECT_FALSE(w.isEditing());
    // Both the edit of row 0 and the appended row are gone, from the table and from the grid.
    EXPECT_EQ(stored(QStringLiteral("status")), before);
    EXPECT_EQ(shown(w), before);
}

TEST_F(CodeListTest, AFailedSaveKeepsThePendingRows)
{
    // The window opens on the salesman page, so new rows get the empname type.
    TFrmCodeMan w;
    click(w, "tbNew");
    type(w, 0, QStringLiteral("王五"));
    QTest::keyClick(w.grid()->view(), Qt::Key_Down);
    // 51 copies of one character, one over the 50 the column holds.
    type(w, 1, QString(51, QChar(0x540D)));  // one more than t_code.F_name holds
    messages.expect("最多只能保存 50 个字符");
    click(w, "tbSave");
    EXPECT_EQ(messages.kinds(), QList<int>{3});
    // The window stays in edit mode with both rows, and the valid first row was not written
    // either.
    EXPECT_TRUE(w.isEditing());
    EXPECT_EQ(shown(w), (QStringList{QStringLiteral("王五"), QString(51, QChar(0x540D))}));
    EXPECT_EQ(stored(QStringLiteral("empname")), QStringList());  // nothing half-written

    // Shortening the long name lets the second save store both rows in their order.
    type(w, 1, QStringLiteral("赵六"));
    click(w, "tbSave");
    EXPECT_EQ(stored(QStringLiteral("empname")), (QStringList{QStringLiteral("王五"), QStringLiteral("赵六")}));
}

TEST_F(CodeListTest, EmptyListsAndDeletionAsk)
{
    TFrmCodeMan w;
    // Edit on an empty list only shows a message and the window stays browsing.
    messages.expect("此表为空，没有记录需要修改！");
    click(w, "tbEdit");
    messages.expect("此表是空表，不需要删除！");
    // Delete acts as tbDel, so the empty list gives its own message.
    QTest::keyClick(w.grid()->view(), Qt::Key_Delete);
    EXPECT_EQ(messages.kinds(), (QList<int>{3, 0}));
    EXPECT_FALSE(w.isEditing());

    db().exec(QStringLiteral("insert into t_code(F_type,F_name) values('empname','张三'),('empname','李四')"));
    // Refresh loads the rows inserted after the window was built.
    click(w, "tbRefresh");
    w.grid()->setCurrentRow(1);
    // The question names the page title and the current row; the first answer keeps both rows, the
    // second deletes only row 1.
    messages.expect(QStringLiteral("真的要删除 \" 业 务 员 \"李四吗？"), 2);
    click(w, "tbDel");
    EXPECT_EQ(stored(QStringLiteral("empname")).size(), 2);
    messages.expect(QStringLiteral("真的要删除 \" 业 务 员 \"李四吗？"), 1);
    click(w, "tbDel");
    EXPECT_EQ(stored(QStringLiteral("empname")), QStringList{QStringLiteral("张三")});
    EXPECT_EQ(shown(w), QStringList{QStringLiteral("张三")});
}

TEST_F(CodeListTest, PrintShowsThePreviewAndEscapeLeaves)
{
    db().exec(QStringLiteral("insert into t_code(F_type,F_name) values('empname','张三')"));
    // ShowCodeLists opens the window modally, so the test acts inside its handler: Print opens the
    // preview, answered by the next expectation, and Escape then closes the window.
    modals.expect("TFrmCodeMan", [](QDialog* d) {
        auto& w = static_cast<TFrmCodeMan&>(*d);
        w.findChild<QToolButton*>(QStringLiteral("tbPrint"))->click();
        QTest::keyClick(w.grid()->view(), Qt::Key_Escape);  // 退出 while browsing
        return w.result();
    });
    modals.expect("QPrintPreviewDialog", [](QDialog* d) {
        // The preview title is built from the page title.
        EXPECT_TRUE(d->windowTitle().contains(QStringLiteral("业 务 员设置")));
        return int(QDialog::Rejected);
    });
    ShowCodeLists();
}

TEST_F(CodeListTest, SaveTakesTheCellBeingTyped)
{
    TFrmCodeMan w;
    // Showing and activating the window gives the cell editor real keyboard focus.
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    click(w, "tbNew");
    // New opens an editor on the appended row and gives it focus.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "no cell editor open";
    // The text is only in the open editor, not yet in the model.
    editor->setText(QStringLiteral("正在输入"));
    // Save must commit the open editor before it writes.
    click(w, "tbSave");
    EXPECT_EQ(stored(QStringLiteral("empname")), QStringList{QStringLiteral("正在输入")});
}
