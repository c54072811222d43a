/*
 * Exercises the contract window's detail pages through the DetailsTest fixture. Each test seeds
 * contracts and detail rows, opens the window, picks a page with b().SelectDetailTab and runs
 * numbered commands with frm->runCommand. It then checks the queued messages and dialogs and the
 * table contents. SelectDetailTab takes a zero-based page, while CurDetailTab, QryDetail and
 * detailGrid take that page plus one. Expected messages and modal dialogs are queued on messages
 * and modals before the step that raises them.
 */
#include "DetailsTestSupport.h"

#include "access/OperAccess.h"
#include "data/AppState.h"
#include "data/SeedData.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {
// One operator set-up and what that operator should see. The approve flag feeds both
// OperList.F_shFlag and AppState().CanApprove.
struct PermissionCase {
    const char* name;
    const char* oper;
    QStringList codes;
    bool approve;
    QStringList kinds;        // entries of the detail-kind list
    // Zero-based page for SelectDetailTab; no case uses page 3, where the approval action appears
    // instead.
    int gridPage;             // a grid page to look at
    QList<int> shownOnGrid;   // of 904, 905, 906, 31, 907
    bool sevenOnPictures;     // 907 on the pictures page
};
// The "admin" case gets no OperList or OperLimit rows, because the test skips those inserts for
// that name.
const PermissionCase kPermissionCases[] = {
    {"Admin", "admin", {}, true, {"收付款项", "执行情况", "合同提醒", "合同变更", "合同扫描", "合同附件"}, 0, {904, 905, 906, 31}, true},
    {"NothingExtra", "张三", {}, false, {"合同提醒", "合同扫描"}, 2, {}, false},
    {"SortSaveExport", "李四", {"204", "206", "301", "907", "210", "211", "904", "905"}, true,
     {"执行情况", "合同提醒", "合同变更", "合同扫描"}, 1, {904, 906, 31}, true},
};

class DetailPermissions : public DetailsTest, public ::testing::WithParamInterface<PermissionCase> {};
}

TEST_P(DetailPermissions, KindListAndCommandsFollowThePermissions)
{
    const PermissionCase& c = GetParam();
    addContract(1, QStringLiteral("合同1"));
    // A change record for contract 1, so that page 3 has a current row when the approval action is
    // checked at the end.
    db().exec(QStringLiteral("insert into t_BGrec(F_cltID,F_editDate) values(1,'2026-02-01')"));
    const QString oper = QString::fromUtf8(c.oper);
    if (oper != QLatin1String("admin")) {
        db().exec(QStringLiteral("insert into OperList(F_Name,F_PassWord,F_shFlag) values(?,'',?)"), {oper, c.approve ? 1 : 0});
        // Each code is looked up among the seeded permissions and stored by its name. A code with
        // no match inserts nothing, and a code matching several entries inserts one row per entry.
        for (const QString& code : c.codes)
            for (const SeedData::Permission& p : SeedData::permissions())
                if (QLatin1String(p.code) == code)
                    db().exec(QStringLiteral("insert into OperLimit(F_OperName,F_lmtName) values(?,?)"),
                              {oper, QString::fromUtf8(p.name)});
    }
    // The window is opened first, then the operator state is set, then SetLimits and SignedIn are
    // called, just as a sign-in into an open window would run.
    openWindow();
    AppState().OperName = oper;
    AppState().CanApprove = c.approve;
    SetLimits(*frm);
    frm->SignedIn(oper);

    auto* kinds = b().findChild<QListWidget*>(QStringLiteral("ListView1"));
    QStringList shownKinds;
    for (int i = 0; i < kinds->count(); ++i) shownKinds << kinds->item(i)->text();
    EXPECT_EQ(shownKinds, c.kinds);
    // The tab bar stays hidden in every case, so pages can only be chosen through the kind list.
    EXPECT_FALSE(b().findChild<QTabWidget*>(QStringLiteral("pcDetail"))->tabBar()->isVisible());

    b().SelectDetailTab(c.gridPage);
    // Each of the five commands is shown exactly when the case lists it; the failing code is
    // streamed into the message.
    for (int code : {904, 905, 906, 31, 907})
        EXPECT_EQ(frm->commandShown(code), c.shownOnGrid.contains(code)) << code;
    // On a grid page the approval action stays hidden, even for operators who may approve.
    EXPECT_FALSE(frm->changeApproveAction()->isVisible());

    // Page 4 hides the four grid commands for every operator; only 907 depends on the case.
    b().SelectDetailTab(4);
    for (int code : {904, 905, 906, 31}) EXPECT_FALSE(frm->commandShown(code)) << code;
    EXPECT_EQ(frm->commandShown(907), c.sevenOnPictures);

    b().SelectDetailTab(3);
    EXPECT_EQ(frm->changeApproveAction()->isVisible(), c.approve);
    if (c.approve) EXPECT_EQ(frm->changeApproveAction()->text(), QStringLiteral("批准"));
}

INSTANTIATE_TEST_SUITE_P(Operators, DetailPermissions, ::testing::ValuesIn(kPermissionCases),
                         [](const auto& i) { return std::string(i.param.name); });

namespace {
// One re-login case: the page left in front by "admin", and the page the next operator should land
// on.
struct ReloginCase {
    const char* name;
    int frontPage;      // in front while "admin" works
    QStringList codes;  // the next operator's rights beyond 902
    int page;           // in front after the re-login
    const char* modifyMessage;  // 902 on that page's empty list
};
// With no extra rights the kind list starts at page 2, which explains the third case. A page the
// new operator may still see, such as 1 or 4, stays in front.
const ReloginCase kReloginCases[] = {
    {"FrontPageStays", 1, {"210"}, 1, "此表为空，没有执行情况记录需要修改！"},
    {"HiddenPageGivesTheFirstEntry", 0, {"210"}, 1, "此表为空，没有执行情况记录需要修改！"},
    {"HiddenPageWithoutRights", 3, {}, 2, "此表为空，没有提醒记录需要修改！"},
    {"AlwaysShownPageStays", 4, {}, 4, "此表为空，没有合同图片需要修改！"},
};
class DetailRelogin : public DetailsTest, public ::testing::WithParamInterface<ReloginCase> {};
}

TEST_P(DetailRelogin, ThePageInFrontIsOneTheNewOperatorMaySee)
{
    const ReloginCase& c = GetParam();
    addContract(1, QStringLiteral("合同1"));
    const QString oper = QStringLiteral("李四");
    db().exec(QStringLiteral("insert into OperList(F_Name,F_PassWord,F_shFlag) values(?,'',0)"), {oper});
    // 902 is always granted so the modify command can run at the end and show which page is in
    // front.
    for (const QString& code : c.codes + QStringList{QStringLiteral("902")})
        for (const SeedData::Permission& p : SeedData::permissions())
            if (QLatin1String(p.code) == code)
                db().exec(QStringLiteral("insert into OperLimit(F_OperName,F_lmtName) values(?,?)"),
                          {oper, QString::fromUtf8(p.name)});
    openWindow();
    auto* kinds = b().findChild<QListWidget*>(QStringLiteral("ListView1"));
    // Rows are found by the page number held in Qt::UserRole, because a row's position depends on
    // the operator's rights.
    for (int i = 0; i < kinds->count(); ++i)
        if (kinds->item(i)->data(Qt::UserRole).toInt() == c.frontPage) kinds->setCurrentRow(i);
    ASSERT_EQ(b().CurDetailTab(), c.frontPage + 1);

    AppState().OperName = oper;
    SetLimits(*frm);
    frm->SignedIn(oper);
    // The window, the tab widget and the kind list must all agree on the new page.
    EXPECT_EQ(b().CurDetailTab(), c.page + 1);
    EXPECT_EQ(b().findChild<QTabWidget*>(QStringLiteral("pcDetail"))->currentIndex(), c.page);
    ASSERT_NE(kinds->currentItem(), nullptr);
    EXPECT_EQ(kinds->currentItem()->data(Qt::UserRole).toInt(), c.page);
    // Contract 1 has no detail rows, so 902 reports the empty list of whichever page is in front;
    // this proves the command follows the new page.
    messages.expect(QString::fromUtf8(c.modifyMessage));
    frm->runCommand(902);
    messages.verifyDone();
}

INSTANTIATE_TEST_SUITE_P(Rows, DetailRelogin, ::testing::ValuesIn(kReloginCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(DetailsTest, ChangeApprovalFollowsTheCurrentChangeAndHidesOnAnEmptyList)
{
    addContract(1, QStringLiteral("有变更"));
    addContract(2, QStringLiteral("无变更"));
    // The first change has an empty approver and the second a non-empty one, so the action's text
    // follows the current change row.
    db().exec(QStringLiteral("insert into t_BGrec(F_cltID,F_PZemp) values(1,'')"));
    db().exec(QStringLiteral("insert into t_BGrec(F_cltID,F_PZemp) values(1,' admin ')"));
    openWindow();
    b().SelectDetailTab(3);
    QAction* pz = frm->changeApproveAction();
    EXPECT_TRUE(pz->isVisible());
    EXPECT_EQ(pz->text(), QStringLiteral("批准"));
    b().detailGrid(4)->setCurrentRow(1);
    EXPECT_EQ(pz->text(), QStringLiteral("撤消"));
    // Contract 2 has no changes, and its empty list hides the action altogether.
    b().mainGrid()->setCurrentRow(1);
    EXPECT_FALSE(pz->isVisible());
}

namespace {
struct TabCase {
    const char* name;
    int page;
    const char* table;
    const char* insert;        // one record of the first contract
    const char* emptyAdd;
    const char* emptyModify;
    const char* deletePrompt;
    const char* editor = nullptr;  // the editor's class once it is built
};
// Page 4 has no entry here, because only these five pages show a record grid.
const TabCase kTabCases[] = {
    {"Receipts", 0, "t_SKrec", "insert into t_SKrec(F_cltID,F_date) values(1,'2026-02-03')",
     "请先选择要增加收付款项记录的合同！", "此表为空，没有收付款记录需要修改！", "真的要删除当前2026-02-03日的收付款记录吗？",
     "TfrmShouKuanEdit"},
    {"Execution", 1, "t_ZXrec", "insert into t_ZXrec(F_cltID,F_ZXdate,F_date) values(1,'2026-02-04','1900-08-14')",
     "请先选择要增加执行情况的合同！", "此表为空，没有执行情况记录需要修改！", "真的要删除当前2026-02-04日的合同执行情况记录吗？",
     "TfrmHTZXedit"},
    {"Reminders", 2, "t_TXrec", "insert into t_TXrec(F_cltID,F_editDate) values(1,'2026-02-05')",
     "请先选择要增加提醒事务的合同！", "此表为空，没有提醒记录需要修改！", "真的要删除当前2026-02-05日的事务提醒记录吗？",
     "TfrmAwokeEdit"},
    {"Changes", 3, "t_BGrec", "insert into t_BGrec(F_cltID,F_editDate) values(1,'2026-02-06')",
     "请先选择要增加变更记录的合同！", "此表为空，没有合同变更记录需要修改！", "真的要删除当前2026-02-06日的合同变更记录吗？",
     "TfrmContractBGedit"},
    {"Attachments", 5, "t_FJrec", "insert into t_FJrec(F_cltID,F_editDate) values(1,'2026-02-07')",
     "请先选择要增加合同附件的合同！", "此表为空，没有合同附件记录需要修改！", "真的要删除当前2026-02-07日的合同附件记录吗？",
     "TfrmHTFJedit"},
};
class GridTab : public DetailsTest, public ::testing::WithParamInterface<TabCase> {};
}

TEST_P(GridTab, EmptyListsEditorsAndDelete)
{
    const TabCase& c = GetParam();
    const int tab = c.page + 1;
    // With no contract, 901 asks for a contract and 902 reports an empty list. 903 returns true
    // without any prompt.
    openWindow();  // no contract at all
    b().SelectDetailTab(c.page);
    messages.expect(QString::fromUtf8(c.emptyAdd));
    frm->runCommand(901);
    // kinds() records one value per message in order, so index 0 belongs to the 901 message and
    // index 1 to the 902 message.
    EXPECT_EQ(messages.kinds().value(0), 0);
    messages.expect(QString::fromUtf8(c.emptyModify));
    frm->runCommand(902);
    EXPECT_EQ(messages.kinds().value(1), 3);
    EXPECT_TRUE(frm->runCommand(903));  // an empty list: nothing to ask
    // Destroying the window makes the next openWindow load the rows inserted below.
    frm.reset();

    addContract(1, QStringLiteral("合同1"));
    db().exec(QString::fromUtf8(c.insert));
    // The same record is inserted twice, giving two rows so that the delete can target the second
    // one.
    db().exec(QString::fromUtf8(c.insert));
    openWindow();
    b().SelectDetailTab(c.page);
    ASSERT_EQ(b().QryDetail(tab).rowCount(), 2);
    // A built editor opens in the mode of the command; until then the tab says so.
    if (c.editor) {
        QStringList titles;
        // Each editor is rejected after its title is recorded, so neither dialog changes the
        // database.
        auto title = [&titles](QDialog* d) {
            titles << d->windowTitle();
            return int(QDialog::Rejected);
        };
        // Two editors of the same class are expected in order: the first from 901, the second from
        // the double click.
        modals.expect(QString::fromLatin1(c.editor), title).expect(QString::fromLatin1(c.editor), title);
        frm->runCommand(901);
        b().detailGrid(tab)->rowActivated(0);  // a double click runs 902
        ASSERT_EQ(titles.size(), 2);
        EXPECT_TRUE(titles[0].endsWith(QStringLiteral("新增")));
        EXPECT_TRUE(titles[1].endsWith(QStringLiteral("修改")));
    } else {
        messages.expect(QStringLiteral("该功能尚未开放"));
        frm->runCommand(901);
        messages.expect(QStringLiteral("该功能尚未开放"));
        b().detailGrid(tab)->rowActivated(0);
    }

    b().detailGrid(tab)->setCurrentRow(1);
    // The second row's F_ID is read before deleting, so the check below can confirm that exactly
    // that record went.
    const qint64 second = b().QryDetail(tab).integer(QStringLiteral("F_ID"));
    // The prompt answered with 2 leaves both rows in place, while the one answered with 1 below
    // removes the current record and refreshes the list to one row.
    messages.expect(QString::fromUtf8(c.deletePrompt), 2);
    frm->runCommand(903);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(c.table))).toInt(), 2);
    messages.expect(QString::fromUtf8(c.deletePrompt), 1);
    frm->runCommand(903);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from %1 where F_ID = ?").arg(QLatin1String(c.table)), {second}).toInt(), 0);
    EXPECT_EQ(b().QryDetail(tab).rowCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Tabs, GridTab, ::testing::ValuesIn(kTabCases), [](const auto& i) { return std::string(i.param.name); });

TEST_F(DetailsTest, DeleteKeyOnADetailListDeletesTheRecordNotTheContract)
{
    addContract(1, QStringLiteral("合同1"));
    db().exec(QStringLiteral("insert into t_SKrec(F_cltID,F_date) values(1,'2026-02-03')"));
    openWindow();
    b().SelectDetailTab(0);
    // The Delete key goes to the detail grid's view, so it must act on the receipt and leave the
    // contract alone.
    QTableView* grid = b().detailGrid(1)->view();
    grid->setFocus();
    // Only the tail of the prompt is given; the date part before it is not checked here.
    messages.expect(QStringLiteral("日的收付款记录吗？"), 1);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_SKrec")).toInt(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from Contract")).toInt(), 1);
}

TEST_F(DetailsTest, DeleteBeforeAnyTabAsksToClickATable)
{
    addContract(1, QStringLiteral("合同1"));
    // The window is built but never shown, so no page has been chosen and CurDetailTab is 0.
    frm = std::make_unique<TFrmMain>();  // not shown yet: no page chosen
    ASSERT_EQ(b().CurDetailTab(), 0);
    messages.expect(QStringLiteral("请点击一下相关的表格。"));
    // With no page chosen, 903 asks the user to click a table and deletes no contract.
    frm->runCommand(903);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from Contract")).toInt(), 1);
}

TEST_F(DetailsTest, SortColumnsLayoutAndExportActOnTheTabInFront)
{
    addContract(1, QStringLiteral("合同1"));
    db().exec(QStringLiteral("insert into t_ZXrec(F_cltID,F_ZXdate,F_JD) values(1,'2026-02-01','b')"));
    db().exec(QStringLiteral("insert into t_ZXrec(F_cltID,F_ZXdate,F_JD) values(1,'2026-02-02','a')"));
    openWindow();
    b().SelectDetailTab(1);
    DataGrid* g = b().detailGrid(2);
    // Sorting on F_JD ascending puts the second inserted row, 'a', first.
    g->setSortSpec(QStringLiteral("F_JD ASC"));
    EXPECT_EQ(b().QryDetail(2).text(0, b().QryDetail(2).fieldIndex(QStringLiteral("F_JD"))), QStringLiteral("a"));
    modals.expect(QStringLiteral("TfrmRowArrangeGl"), [](QDialog*) { return int(QDialog::Rejected); });
    frm->runCommand(904);  // cancelled: the sort is removed
    EXPECT_TRUE(g->sortSpec().isEmpty());
    modals.expect(QStringLiteral("TFrmDispFieldXZ"), [](QDialog*) { return int(QDialog::Rejected); });
    frm->runCommand(905);

    messages.expect(QStringLiteral("真的要保存当前网格设置吗？"), 2);
    frm->runCommand(906);

    // The queued path answers the export's file question, and the file must exist afterwards.
    desktop.answers.push_back(home() + QStringLiteral("/执行.xlsx"));
    frm->runCommand(31);
    EXPECT_TRUE(QFile::exists(home() + QStringLiteral("/执行.xlsx")));

    // On the attachments page 31 runs through its action, and afterwards no queued path is left.
    b().SelectDetailTab(5);  // attachments: nothing is exported
    frm->action(31)->trigger();
    EXPECT_TRUE(desktop.answers.empty());
}

TEST_F(DetailsTest, MemoEditsAreStoredOnLeavingTheRowContractTabOrWindow)
{
    addContract(1, QStringLiteral("合同1"));
    addContract(2, QStringLiteral("合同2"));
    db().exec(QStringLiteral("insert into t_SKrec(F_cltID,F_memo1) values(1,'旧1')"));
    db().exec(QStringLiteral("insert into t_SKrec(F_cltID,F_memo1) values(1,'旧2')"));
    db().exec(QStringLiteral("insert into t_SKrec(F_cltID,F_memo1) values(2,'乙')"));
    openWindow();
    b().SelectDetailTab(0);
    auto* memo = b().findChild<QPlainTextEdit*>(QStringLiteral("DBMemo1"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("旧1"));

    // Leaving the row.
    memo->setPlainText(QStringLiteral("新 'O''Neil' 100%"));
    // Each edit is marked modified, as a typed change would be.
    memo->document()->setModified(true);
    b().detailGrid(1)->setCurrentRow(1);
    // F_ID 1 and 2 are contract 1's rows, in the order they were inserted.
    EXPECT_EQ(scalar(QStringLiteral("select F_memo1 from t_SKrec where F_ID = 1")), QStringLiteral("新 'O''Neil' 100%"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("旧2"));

    // Moving to another contract.
    memo->setPlainText(QStringLiteral("改2"));
    memo->document()->setModified(true);
    // Switching contracts first stores the pending memo, then shows contract 2's memo.
    b().mainGrid()->setCurrentRow(1);
    EXPECT_EQ(scalar(QStringLiteral("select F_memo1 from t_SKrec where F_ID = 2")), QStringLiteral("改2"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("乙"));
    // Coming back to contract 1's second row shows the stored text again.
    b().mainGrid()->setCurrentRow(0);
    b().detailGrid(1)->setCurrentRow(1);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("改2"));

    // Another tab, then the window closing.
    memo->setPlainText(QStringLiteral("换页"));
    memo->document()->setModified(true);
    b().SelectDetailTab(2);
    EXPECT_EQ(scalar(QStringLiteral("select F_memo1 from t_SKrec where F_ID = 2")), QStringLiteral("换页"));
    b().SelectDetailTab(0);
    b().detailGrid(1)->setCurrentRow(1);
    memo->setPlainText(QStringLiteral("关窗"));
    memo->document()->setModified(true);
    // The quit confirmation is answered with 2, and the pending memo is stored during the close.
    messages.expect(QStringLiteral("真的要退出"), 2);
    frm->close();
    EXPECT_EQ(scalar(QStringLiteral("select F_memo1 from t_SKrec where F_ID = 2")), QStringLiteral("关窗"));

    // A record another instance deleted meanwhile: a clear message.
    memo->setPlainText(QStringLiteral("迟了"));
    memo->document()->setModified(true);
    // The row is deleted through a second connection, so leaving it must report the deletion
    // instead of saving.
    secondConnection()->exec(QStringLiteral("delete from t_SKrec where F_ID = 2"));
    messages.expect(QStringLiteral("已经被其他用户删除"));
    b().detailGrid(1)->setCurrentRow(0);
}
