/*
 * Checks that a detail tab's editor, opened over a list read before the record was changed
 * elsewhere, saves its own field without undoing the other change. The cases cover four record
 * kinds and three sources of change: the kind's manager window in the same program, an update
 * through a second connection, and a delete. Each case inserts one record of contract 1, changes
 * one column by the chosen path, has the tab editor write a different column, and reads both
 * straight from the table. Two further tests cover the receipts memo box before its manager opens
 * and the navigator moving onto a record deleted meanwhile.
 */
#include "DetailsTestSupport.h"

#include "platform/db/Connection.h"
#include "widgets/DataGrid.h"
#include "widgets/RecordNavigator.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {
// Types a text into an input of a window, whatever kind of input it is.
void type(QDialog* d, const char* name, const QString& text)
{
    // The widget is found as a plain QWidget and its kind is tested, so the case table can name
    // line, memo or combo inputs alike. The ASSERT returns from this helper only, not from the
    // test.
    QWidget* w = d->findChild<QWidget*>(QLatin1String(name));
    ASSERT_NE(w, nullptr) << name;
    if (auto* line = qobject_cast<QLineEdit*>(w)) line->setText(text);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) memo->setPlainText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(w)) combo->setEditText(text);
    else ADD_FAILURE() << name << " is no input";
}
int pressOk(QDialog* d)
{
    // Reset first so that a dialog left open reads as not Accepted.
    d->setResult(0);
    d->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    return d->result();
}

// Where the change that the tab's list does not show yet comes from.
enum class Change { Manager, OtherProgram, Deleted };

struct StaleCase {
    const char* name;
    Change change;
    // Detail page selected with SelectDetailTab; the tab's list is QryDetail at page + 1.
    int page;
    // Command run with the manager window expected as the modal that opens.
    int managerCommand;
    // Object names of the manager window, its editor and the tab editor, which the modal answers
    // are keyed on.
    const char* manager;
    const char* managerEditor;
    const char* tabEditor;
    const char* table;
    const char* insert;  // one record of contract 1, inside the managers' default date range
    // Input the manager editor types into, and the column it lands in; another program writes this
    // same column.
    const char* managerInput;
    const char* managerColumn;
    // Input typed in the tab editor and its column, which differs from the manager's.
    const char* tabInput;
    const char* tabColumn;
};

// The tail of a case for each record kind, in field order from page to tabColumn, so each kind is
// paired with each source of change.
#define RECEIPTS                                                                                                 \
    0, 209, "TfrmShouKuanMan", "TfrmShouKuanEdit1", "TfrmShouKuanEdit", "t_SKrec",                               \
        "insert into t_SKrec(F_cltID,F_date,F_YSdate,F_SKdate) values(1,'2026-03-05','1900-08-14','1900-08-14')", \
        "edtOldcode", "F_OldCode", "memo1", "F_memo1"
#define EXECUTION                                                                                                \
    1, 210, "TfrmHTZXman", "TfrmHTZXedit1", "TfrmHTZXedit", "t_ZXrec",                                           \
        "insert into t_ZXrec(F_cltID,F_ZXdate,F_date) values(1,'2026-03-05','1900-08-14')", "edtGZL", "F_GZL",   \
        "edtJD", "F_JD"
#define CHANGES                                                                                                  \
    3, 211, "TfrmContractBGman", "TfrmContractBGedit1", "TfrmContractBGedit", "t_BGrec",                         \
        "insert into t_BGrec(F_cltID,F_STdate,F_BGdate,F_BGitem,F_BGbegin,F_BGend,F_PZemp) "                     \
        "values(1,'2026-03-05','2026-03-05','合同名称','甲','乙','')",                                          \
        "memBGreason", "F_BGreason", "Memo1", "F_memo1"
#define ATTACHMENTS                                                                                              \
    5, 212, "TfrmHTFJman", "TfrmHTFJedit1", "TfrmHTFJedit", "t_FJrec",                                           \
        "insert into t_FJrec(F_cltID,F_editDate,F_fileName) values(1,'2026-03-05','说明.txt')", "cbbEmpName",     \
        "F_empName", "Memo1", "F_memo1"

const StaleCase kStaleCases[] = {
    {"ReceiptsByManager", Change::Manager, RECEIPTS},
    {"ExecutionByManager", Change::Manager, EXECUTION},
    {"ChangesByManager", Change::Manager, CHANGES},
    {"AttachmentsByManager", Change::Manager, ATTACHMENTS},
    {"ReceiptsByAnotherProgram", Change::OtherProgram, RECEIPTS},
    {"ExecutionByAnotherProgram", Change::OtherProgram, EXECUTION},
    {"ChangesByAnotherProgram", Change::OtherProgram, CHANGES},
    {"AttachmentsByAnotherProgram", Change::OtherProgram, ATTACHMENTS},
    {"ReceiptsDeleted", Change::Deleted, RECEIPTS},
    {"ExecutionDeleted", Change::Deleted, EXECUTION},
    {"ChangesDeleted", Change::Deleted, CHANGES},
    {"AttachmentsDeleted", Change::Deleted, ATTACHMENTS},
};
class StaleRecord : public DetailsTest, public ::testing::WithParamInterface<StaleCase> {
protected:
    QString stored(const char* column, qint64 id)
    {
        return scalar(QStringLiteral("select %1 from %2 where F_ID = ?")
                          .arg(QLatin1String(column), QLatin1String(GetParam().table)),
                      {id});
    }
};
}

TEST_P(StaleRecord, TheTabEditorKeepsWhatChangedSinceTheListWasRead)
{
    const StaleCase& c = GetParam();
    // Lists are indexed one past the page number.
    const int tab = c.page + 1;
    addContract(1, QStringLiteral("合同1"));
    db().exec(QString::fromUtf8(c.insert));
    const qint64 id = db().lastInsertId();
    openWindow();
    b().SelectDetailTab(c.page);
    // The list must hold the one record before anything changes it.
    ASSERT_EQ(b().QryDetail(tab).rowCount(), 1);

    const QString elsewhere = QStringLiteral("别处改的");
    switch (c.change) {
    case Change::Manager:
        // The manager window is answered by clicking its edit button. That opens the manager
        // editor, which types the other text and saves, and then the manager closes with Rejected.
        modals.expect(QLatin1String(c.manager), [&](QDialog* m) {
            modals.expect(QLatin1String(c.managerEditor), [&](QDialog* e) {
                type(e, c.managerInput, elsewhere);
                return pressOk(e);
            });
            m->findChild<QToolButton*>(QStringLiteral("tbEdit"))->click();
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(frm->runCommand(c.managerCommand));
        break;
    case Change::OtherProgram:
        // The same column the manager would write, changed through a second connection so the
        // program gets no notice of it.
        secondConnection()->exec(QStringLiteral("update %1 set %2 = ? where F_ID = ?")
                                     .arg(QLatin1String(c.table), QLatin1String(c.managerColumn)),
                                 {elsewhere, id});
        break;
    case Change::Deleted:
        secondConnection()->exec(QStringLiteral("delete from %1 where F_ID = ?").arg(QLatin1String(c.table)), {id});
        break;
    }

    if (c.change == Change::Deleted) {
        // No editor over a record that is gone; the list no longer shows it.
        messages.expect(QStringLiteral("当前记录已经被其他用户删除！"));
        frm->runCommand(902);
        messages.verifyDone();
        EXPECT_EQ(b().QryDetail(tab).rowCount(), 0);
        return;
    }
    modals.expect(QLatin1String(c.tabEditor), [&](QDialog* e) {
        type(e, c.tabInput, QStringLiteral("页上改的"));
        return pressOk(e);
    });
    // 902 is run with the tab editor expected as the modal it opens.
    frm->runCommand(902);
    modals.verifyDone();
    // The list was read before the change, yet the column changed elsewhere keeps the other text
    // after the tab editor's save.
    EXPECT_EQ(stored(c.managerColumn, id), elsewhere);
    EXPECT_EQ(stored(c.tabColumn, id), QStringLiteral("页上改的"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, StaleRecord, ::testing::ValuesIn(kStaleCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(DetailsTest, MemoBoxShowsWhatTheManagerStored)
{
    addContract(1, QStringLiteral("合同1"));
    db().exec(QStringLiteral("insert into t_SKrec(F_cltID,F_date,F_memo1) values(1,'2026-03-05','旧备注')"));
    const qint64 id = db().lastInsertId();
    openWindow();
    b().SelectDetailTab(0);
    auto* memo = b().findChild<QPlainTextEdit*>(QStringLiteral("DBMemo1"));
    ASSERT_EQ(memo->toPlainText(), QStringLiteral("旧备注"));
    // An edit in the box is stored before the manager opens, so the manager
    // works on it and nothing of the box is written over the manager's save.
    memo->setPlainText(QStringLiteral("框里改的"));
    // The box is marked modified, as a user edit would leave it.
    memo->document()->setModified(true);
    QString seen;
    modals.expect(QStringLiteral("TfrmShouKuanMan"), [&](QDialog* m) {
        modals.expect(QStringLiteral("TfrmShouKuanEdit1"), [&](QDialog* e) {
            seen = e->findChild<QPlainTextEdit*>(QStringLiteral("memo1"))->toPlainText();
            type(e, "memo1", QStringLiteral("管理窗口改的"));
            return pressOk(e);
        });
        m->findChild<QToolButton*>(QStringLiteral("tbEdit"))->click();
        return int(QDialog::Rejected);
    });
    frm->runCommand(209);
    // The manager editor saw the box's text, so the box was stored before the manager opened.
    // Afterwards the box shows the manager's save.
    EXPECT_EQ(seen, QStringLiteral("框里改的"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("管理窗口改的"));
    b().SelectDetailTab(2);  // leaving the tab stores nothing old
    // The row holds the manager's text, not the box's earlier edit.
    EXPECT_EQ(scalar(QStringLiteral("select F_memo1 from t_SKrec where F_ID = ?"), {id}), QStringLiteral("管理窗口改的"));
}

TEST_F(DetailsTest, NavigatorOntoARecordDeletedMeanwhileClosesTheEditor)
{
    addContract(1, QStringLiteral("合同1"));
    db().exec(QStringLiteral("insert into t_SKrec(F_cltID,F_date,F_OldCode) values(1,'2026-03-04','一')"));
    const qint64 first = db().lastInsertId();
    db().exec(QStringLiteral("insert into t_SKrec(F_cltID,F_date,F_OldCode) values(1,'2026-03-05','二')"));
    const qint64 second = db().lastInsertId();
    openWindow();
    b().SelectDetailTab(0);
    // Row 0 is the first record, 一.
    b().detailGrid(1)->setCurrentRow(0);
    int result = -1;
    modals.expect(QStringLiteral("TfrmShouKuanEdit"), [&](QDialog* e) {
        EXPECT_EQ(e->findChild<QLineEdit*>(QStringLiteral("edtOldcode"))->text(), QStringLiteral("一"));
        // The second record is deleted while the editor is open. Moving the navigator onto it
        // shows the deletion message and closes the editor with Rejected.
        secondConnection()->exec(QStringLiteral("delete from t_SKrec where F_ID = ?"), {second});
        messages.expect(QStringLiteral("当前记录已经被其他用户删除！"));
        // -1 marks the result so the test can tell that the navigator set it.
        e->setResult(-1);
        e->findChild<RecordNavigator*>(QStringLiteral("DBNavigator1"))->next();
        result = e->result();
        return result;
    });
    frm->runCommand(902);
    messages.verifyDone();
    EXPECT_EQ(result, int(QDialog::Rejected));
    // The list is re-read without the deleted record, leaving only first.
    ASSERT_EQ(b().QryDetail(1).rowCount(), 1);
    EXPECT_EQ(b().QryDetail(1).integer(0, b().QryDetail(1).fieldIndex(QStringLiteral("F_ID"))), first);
}
