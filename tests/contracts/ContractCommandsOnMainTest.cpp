/*
 * Runs the main window's contract commands the way a user would and checks both the database and
 * the browser's list afterwards. SetUp seeds three contracts, each with one row in six record
 * tables, then shows TFrmMain so its browser lists them. Tests call runCommand with command
 * numbers or trigger actions and buttons. The fixture's messages, modals and desktop objects
 * script the message boxes, dialogs and path prompts these commands raise. Some tests check
 * failure paths too: a locked database, a contract removed from another connection, and a hidden
 * command.
 */
#include "support/Fixture.h"
#include "support/WriteLock.h"

#include "contracts/ContractBrowser.h"
#include "contracts/TFrmMain.h"
#include "data/AppState.h"
#include "widgets/DataGrid.h"
#include "data/Schema.h"
#include "platform/Compaction.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

// The main window's commands on contracts, run as a user runs them.
class MainWindowCommands : public KorvanTest {
protected:
    void SetUp() override
    {
        KorvanTest::SetUp();
        // Signing dates 2026-01-01 to 2026-01-03 put 合同1, 合同2 and 合同3 in rows 0, 1 and 2.
        for (int i = 1; i <= 3; ++i) {
            db().exec(QStringLiteral("insert into Contract(F_cltID,F_name,F_date) values(?,?,?)"),
                      {i, QStringLiteral("合同%1").arg(i), QStringLiteral("2026-01-0%1").arg(i)});
            // Each contract gets one row in each table, so removing one contract's records leaves
            // two rows per table.
            for (const char* t : {"t_SKrec", "t_ZXrec", "t_TXrec", "t_BGrec", "t_TPrec", "t_FJrec"})
                db().exec(QStringLiteral("insert into %1(F_cltID) values(?)").arg(QLatin1String(t)), {i});
        }
        frm = std::make_unique<TFrmMain>();
        frm->show();  // first show lists the contracts
    }
    void TearDown() override
    {
        // The window is destroyed before the fixture's own teardown runs.
        frm.reset();
        KorvanTest::TearDown();
    }
    ContractBrowser& b() { return *frm->browser(); }
    // Reads the statement's single value as an integer, used for row counts.
    int count(const QString& sql) { return db().scalar(sql).toInt(); }

    std::unique_ptr<TFrmMain> frm;
};

TEST_F(MainWindowCommands, DeleteAsksThenRemovesTheContractWithItsRecords)
{
    ASSERT_EQ(b().QryMain().rowCount(), 3);
    b().mainGrid()->setCurrentRow(1);
    // Answering 2 to the confirmation declines it; the command still reports that it ran, and all
    // three contracts remain.
    messages.expect(QStringLiteral("真的要删除当前合同“合同2”的相关资料吗？"), 2);
    EXPECT_TRUE(frm->runCommand(203));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract")), 3);

    // Answering 1 removes contract 2 together with its related records: t_FJrec drops from 3 rows
    // to 2, and the count label follows.
    messages.expect(QStringLiteral("删除当前合同资料"), 1);
    frm->runCommand(203);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract where F_cltID = 2")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_FJrec")), 2);
    EXPECT_EQ(b().countText(), QStringLiteral("合同总数： 2 个"));
}

TEST_F(MainWindowCommands, ApproveTogglesAndBlocksDelete)
{
    QAction* sh = frm->approveAction();
    b().mainGrid()->setCurrentRow(0);
    EXPECT_EQ(sh->text(), QStringLiteral("批准"));
    // Approving stores the operator (admin here) in F_SHemp, switches the action's text, and turns
    // the row's name blue.
    sh->trigger();
    EXPECT_EQ(sh->text(), QStringLiteral("撤消"));
    EXPECT_EQ(db().scalar(QStringLiteral("select F_SHemp from Contract where F_cltID = 1")).toString(), QStringLiteral("admin"));
    const int nameCol = b().mainGrid()->columnOfField(QStringLiteral("F_name"));
    QAbstractItemModel* m = b().mainGrid()->view()->model();
    EXPECT_EQ(m->data(m->index(0, nameCol), Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));

    // An approved contract cannot be deleted; the command shows this message and removes nothing.
    messages.expect(QStringLiteral("合同已审批，不能再"), 1);
    frm->runCommand(203);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract")), 3);

    // Triggering again withdraws the approval and leaves F_SHemp empty, not null.
    sh->trigger();
    EXPECT_EQ(sh->text(), QStringLiteral("批准"));
    EXPECT_EQ(db().scalar(QStringLiteral("select F_SHemp from Contract where F_cltID = 1")).toString(), QString());

    db().exec(QStringLiteral("delete from Contract where F_cltID = 1"));  // another instance deletes it
    // Approving a contract that is already gone from the database shows this warning and changes
    // no other row.
    messages.expect(QStringLiteral("已被其他用户删除"), 1);
    sh->trigger();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract")), 2);
}

TEST_F(MainWindowCommands, BatchChangeOfTypeOverSelectedRows)
{
    QTableView* view = b().mainGrid()->view();
    // Cancelled value dialog: nothing changes, no further message.
    messages.expect(QStringLiteral("真的要改变当前所选合同的类型吗？"), 1);
    modals.expect(QStringLiteral("TDLGenterCaption"), [](QDialog*) { return int(QDialog::Rejected); });
    frm->runCommand(213);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract where F_type <> ''")), 0);

    // Only rows 0 and 2 are selected, so exactly two contracts should get the new type.
    view->selectionModel()->clearSelection();
    view->selectRow(0);
    view->selectionModel()->select(view->model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    messages.expect(QStringLiteral("类型吗"), 1);
    modals.expect(QStringLiteral("TDLGenterCaption"), [](QDialog* d) {
        // The backslashes and apostrophe in this type check that the value is stored exactly as
        // typed.
        d->findChild<QLineEdit*>(QStringLiteral("edtCaption"))->setText(QStringLiteral("\\\\O'Neil类"));
        return int(QDialog::Accepted);
    });
    frm->runCommand(213);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract where F_type = '\\\\O''Neil类'")), 2);
    // The grid is read again after the change, so row 0 shows the new type at once.
    EXPECT_EQ(b().mainGrid()->displayText(0, b().mainGrid()->columnOfField(QStringLiteral("F_type"))),
              QStringLiteral("\\\\O'Neil类"));
}

TEST_F(MainWindowCommands, CompactionKeepsRowsAndTheList)
{
    // Writes 2000 rows of 300 characters in one transaction and then deletes them, leaving free
    // space for the compaction to reclaim.
    auto tx = db().transaction();
    for (int i = 0; i < 2000; ++i)
        db().exec(QStringLiteral("insert into t_ZXrec(F_cltID,F_ZXmem) values(99,?)"), {QString(300, QLatin1Char('z'))});
    tx.commit();
    db().exec(QStringLiteral("delete from t_ZXrec where F_cltID = 99"));
    const qint64 before = QFileInfo(dbFile()).size();
    messages.expect(QStringLiteral("压缩数据库成功！"), 1);
    frm->runCommand(504);
    if (!onServer()) EXPECT_LT(QFileInfo(dbFile()).size(), before);  // a server keeps its space for reuse
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract")), 3);
    EXPECT_EQ(b().QryMain().rowCount(), 3);

    // A second connection holds the write lock, so the compaction cannot run and shows its failure
    // message.
    auto other = secondConnection();
    WriteLockHold hold(*other);
    const int wait = Connection::lockWaitMs();
    // The lock wait is cut to 200 ms so the failure comes quickly; the old value is restored
    // before the lock is released.
    Connection::setLockWaitMs(200);
    messages.expect(QStringLiteral("压缩数据库失败！"), 1);
    frm->runCommand(504);
    Connection::setLockWaitMs(wait);
    hold.release();
    // A failed compaction leaves the rows as they were: the three seeded receipts remain.
    EXPECT_EQ(count(QStringLiteral("select count(*) from t_SKrec")), 3);
}

TEST_F(MainWindowCommands, HiddenDeleteIsNotRunAndTheDatabaseFolderIsChosen)
{
    // A hidden command is not run: runCommand returns false and nothing is deleted.
    frm->setCommandShown(203, false);
    EXPECT_FALSE(frm->runCommand(203));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract")), 3);

    // The answered file path is used only for its folder: config/ds gets "/srv/share/" with the
    // trailing slash, while the open database file stays the same.
    desktop.answers = {QStringLiteral("/srv/share/other.mdb")};
    frm->runCommand(505);
    EXPECT_EQ(dmData->settings().readString(QStringLiteral("config"), QStringLiteral("ds")), QStringLiteral("/srv/share/"));
    EXPECT_EQ(QFileInfo(dmData->databaseFile()).canonicalFilePath(), QFileInfo(dbFile()).canonicalFilePath());
}

TEST_F(MainWindowCommands, AdvancedQueryShowsItsListUntilTheNextRefresh)
{
    auto* toggle = b().findChild<QToolButton*>(QStringLiteral("SpeedButton2"));
    ASSERT_TRUE(toggle->isEnabled());
    // The driver fills the dialog's name field and presses btnQuery, then returns whatever result
    // that button left on the dialog.
    modals.expect(QStringLiteral("TDLGcontractCX"), [](QDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("edtName"))->setText(QStringLiteral("合同2"));
        d->findChild<QPushButton*>(QStringLiteral("btnQuery"))->click();
        return d->result();
    });
    toggle->click();
    // While the advanced query's list is shown, the toggle stays checked and its style sheet
    // contains red.
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(toggle->styleSheet().contains(QStringLiteral("red")));
    EXPECT_EQ(b().QryMain().rowCount(), 1);
    EXPECT_EQ(b().countText(), QStringLiteral("合同总数： 1 个"));

    toggle->click();  // released: the simple filters again
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(b().QryMain().rowCount(), 3);

    // Rejecting the query dialog leaves the toggle unchecked and keeps the full list.
    modals.expect(QStringLiteral("TDLGcontractCX"), [](QDialog*) { return int(QDialog::Rejected); });
    toggle->click();
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(b().QryMain().rowCount(), 3);
}

TEST_F(MainWindowCommands, SavingFromAnAdvancedQueryListKeepsThatList)
{
    auto* toggle = b().findChild<QToolButton*>(QStringLiteral("SpeedButton2"));
    modals.expect(QStringLiteral("TDLGcontractCX"), [](QDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("edtName"))->setText(QStringLiteral("合同2"));
        d->findChild<QPushButton*>(QStringLiteral("btnQuery"))->click();
        return d->result();
    });
    toggle->click();
    ASSERT_EQ(b().QryMain().rowCount(), 1);

    // Command 202 opens this editor on the single listed contract, renames it and saves with OK.
    modals.expect(QStringLiteral("TfrmContractEdit"), [](QDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("edtName"))->setText(QStringLiteral("合同2改"));
        d->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        return d->result();
    });
    frm->runCommand(202);
    // The query's own statement runs again (the simple filters would list all three).
    EXPECT_TRUE(toggle->isChecked());
    ASSERT_EQ(b().QryMain().rowCount(), 1);
    EXPECT_EQ(b().QryMain().text(0, b().QryMain().fieldIndex(QStringLiteral("F_name"))), QStringLiteral("合同2改"));
    // Status panel 2 shows the count in its own format, with no spaces, after the save.
    EXPECT_EQ(frm->statusPanel(2)->text(), QStringLiteral("合同总数：1"));
}

TEST_F(MainWindowCommands, SearchBarButtonShowsAndHidesTheNavigationPanel)
{
    // SpeedButton1 hides and shows leftPanel, and the window's miNavTree action is kept checked in
    // step with it.
    auto* button = b().findChild<QToolButton*>(QStringLiteral("SpeedButton1"));
    QWidget* panel = b().findChild<QWidget*>(QStringLiteral("leftPanel"));
    QAction* nav = frm->findChild<QAction*>(QStringLiteral("miNavTree"));
    ASSERT_TRUE(panel->isVisible());
    button->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(nav->isChecked());
    button->click();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(nav->isChecked());
}
