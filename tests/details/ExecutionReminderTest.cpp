/*
 * Exercises the execution, reminder and attachment record editors, opened either from a contract's
 * detail tabs or from the record managers. Each fixture calls prepare with the record table, the
 * statement listing one contract's records and the manager's list statement. Tests then seed rows,
 * open an editor in insert mode (0) or modify mode (1), drive its controls and press OK. Results
 * are read back through stored, count and currentId. Clock::setFixed is used where the entry time
 * matters, and a second connection deletes rows to stand for another instance.
 */
#include "RecordEditorSupport.h"

#include "data/AppState.h"
#include "details/ContractBlock.h"
#include "details/DetailEditors.h"
#include "details/TfrmAwokeEdit.h"
#include "details/TfrmHTFJedit.h"
#include "details/TfrmHTFJedit1.h"
#include "details/TfrmHTZXedit.h"
#include "details/TfrmHTZXedit1.h"
#include "platform/Clock.h"
#include "widgets/DateEdit.h"
#include "widgets/RecordNavigator.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
// Execution rows joined to their contract; the aliases c_date and c_empName keep the contract's
// date and salesman apart from the record's own F_empName, and rows come in execution-date order.
const QString kExecutionManagerSql = QStringLiteral(
    "select c.F_cltID,c.F_code,c.F_name,c.F_type,c.F_date as c_date,c.F_totalprice,c.F_priceUnit,c.F_beginDate,"
    "c.F_endDate,c.F_dept,c.F_status,c.F_empName as c_empName, zx.F_ID,zx.F_ZXdate,zx.F_ZXmem,zx.F_GZL,zx.F_JD,"
    "zx.F_empName,zx.F_editDate,zx.F_Memo1 from t_ZXrec as zx left join contract as c on zx.F_cltID = c.F_cltID "
    "order by zx.F_ZXdate");

class ExecutionEditors : public RecordEditorTest {
protected:
    void SetUp() override
    {
        RecordEditorTest::SetUp();
        // Passes the record table, the per-contract statement bound to a contract id, and the
        // manager's list statement.
        prepare(QStringLiteral("t_ZXrec"), QStringLiteral("select * from t_ZXrec where F_cltID = ?"),
                kExecutionManagerSql);
    }
    qint64 addExecution(int cltId, const QString& day, const QString& what, const QString& editDate)
    {
        // F_editDate is given explicitly so the modify tests can check that saving keeps it.
        db().exec(QStringLiteral("insert into t_ZXrec(F_cltID,F_ZXdate,F_ZXmem,F_editDate) values(?,?,?,?)"),
                  {cltId, day, what, editDate});
        return db().lastInsertId();
    }
};

class ReminderEditor : public RecordEditorTest {
protected:
    void SetUp() override
    {
        RecordEditorTest::SetUp();
        prepare(QStringLiteral("t_TXrec"), QStringLiteral("select * from t_TXrec where F_cltID = ?"),
                QStringLiteral("select * from t_TXrec"));
    }
    qint64 addReminder(const QString& day, const QString& caption)
    {
        // Every reminder belongs to contract 1 with a fixed operator and entry time, which the
        // modify test expects to survive a save.
        db().exec(QStringLiteral("insert into t_TXrec(F_cltID,F_awokeDate,F_caption,F_operName,F_editDate) "
                                 "values(1,?,?,'李四','2026-01-02 08:30:00')"),
                  {day, caption});
        return db().lastInsertId();
    }
};
}

// --- captions, controls and filled lists of the three editors ---

TEST_F(ExecutionEditors, CaptionsAndControlsPerEditorAndMode)
{
    addExecution(1, QStringLiteral("2026-02-01"), QStringLiteral("进场"), QStringLiteral("2026-02-01 09:00:00"));
    db().exec(QStringLiteral("insert into t_code(F_type,F_name) values('empname','钱七')"));
    reopenTab(0);
    reopenManager();
    auto t0 = tabEditor<TfrmHTZXedit>(0), t1 = tabEditor<TfrmHTZXedit>(1);
    auto m0 = managerEditor<TfrmHTZXedit1>(0), m1 = managerEditor<TfrmHTZXedit1>(1);
    auto r0 = tabEditor<TfrmAwokeEdit>(0);
    struct Row {
        QDialog* editor;
        bool modify;
        const char* caption;
        bool continuousChecked;
    };
    // Mode 1 rows are modify editors: they hide the continuous-entry box CheckBox1 and show the
    // navigator, while insert editors do the reverse. The box starts ticked on the tab's editors
    // and the reminder editor but not on the manager's.
    const Row rows[] = {
        {t0.get(), false, "合同执行情况 - 新增", true},
        {t1.get(), true, "合同执行情况 - 修改", true},
        {m0.get(), false, "合同执行情况 - 新增", false},
        {m1.get(), true, "合同执行情况 - 修改", false},
        {r0.get(), false, "事务提醒记录 - 新增", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.caption);
        EXPECT_EQ(r.editor->windowTitle(), QString::fromUtf8(r.caption));
        EXPECT_EQ(child<QCheckBox>(r.editor, "CheckBox1")->isHidden(), r.modify);
        EXPECT_EQ(child<RecordNavigator>(r.editor, "DBNavigator1")->isHidden(), !r.modify);
        EXPECT_EQ(child<QCheckBox>(r.editor, "CheckBox1")->isChecked(), r.continuousChecked);
        EXPECT_TRUE(child<QLineEdit>(r.editor, "edtEditDate")->isReadOnly());
    }
    // Code lists: salesmen on the tab's editor only; times and subjects on the reminder editor.
    EXPECT_EQ(child<QComboBox>(t0.get(), "cbbEmpName")->findText(QStringLiteral("钱七")), 0);
    // The manager's editor leaves its salesman list empty, unlike the tab's editor, where the
    // seeded entry is the first item.
    EXPECT_EQ(child<QComboBox>(m0.get(), "cbbEmpName")->count(), 0);
    EXPECT_GT(child<QComboBox>(r0.get(), "cbbAwokeTime")->findText(QStringLiteral("上午9:00")), -1);
    EXPECT_GT(child<QComboBox>(r0.get(), "cbbCaption")->findText(QStringLiteral("催收款项")), -1);
    // Insert defaults: the salesman box shows admin, the entry time is the fixed clock's time, and
    // Memo2 shows the chosen contract's name.
    EXPECT_EQ(child<QComboBox>(t0.get(), "cbbEmpName")->currentText(), QStringLiteral("admin"));
    EXPECT_EQ(child<QLineEdit>(t0.get(), "edtEditDate")->text(), QStringLiteral("2026-03-09 10:00:00"));
    EXPECT_TRUE(child<QPlainTextEdit>(t0.get(), "Memo2")->toPlainText().contains(QStringLiteral("甲合同")));
    EXPECT_EQ(child<QLineEdit>(m1.get(), "edtEmpName")->text(), QStringLiteral("王五")) << "salesman from c_empName";
}

TEST_F(ExecutionEditors, CodeListsTakeEntriesAddedWhileTheEditorIsOpenWhenEntered)
{
    auto execution = tabEditor<TfrmHTZXedit>(0);
    auto reminder = tabEditor<TfrmAwokeEdit>(0);
    auto attachment = tabEditor<TfrmHTFJedit>(0);
    auto attachmentOfManager = managerEditor<TfrmHTFJedit1>(0);
    struct Row {
        const char* name;
        QDialog* editor;
        const char* combo;
        const char* codeType;
    };
    const Row rows[] = {
        {"ExecutionPerson", execution.get(), "cbbEmpName", "empname"},
        {"ReminderTime", reminder.get(), "cbbAwokeTime", "awoketime"},
        {"ReminderSubject", reminder.get(), "cbbCaption", "txcaption"},
        {"AttachmentPerson", attachment.get(), "cbbEmpName", "empname"},
        {"ManagerAttachmentPerson", attachmentOfManager.get(), "cbbEmpName", "empname"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto* combo = child<QComboBox>(r.editor, r.combo);
        const QString added = QStringLiteral("新条目%1").arg(QString::fromLatin1(r.name));
        // The code entry is added after the editor has opened, so the list only gains it if the
        // list is read again.
        db().exec(QStringLiteral("insert into t_code(F_type,F_name) values(?,?)"), {QString::fromLatin1(r.codeType), added});
        combo->setEditText(QStringLiteral("正在输入"));
        QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);  // the window coming back: no entry
        QApplication::sendEvent(combo, &back);
        EXPECT_EQ(combo->findText(added), -1);
        // Focus gained by the keyboard rereads the list, and the text being typed must survive the
        // reload.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(combo, &in);
        EXPECT_GT(combo->findText(added), -1);
        EXPECT_EQ(combo->currentText(), QStringLiteral("正在输入"));
    }
}

// --- execution ---

TEST_F(ExecutionEditors, EmptyTextsAcceptedAndEachContinuousSaveCarriesItsOwnTime)
{
    auto e = tabEditor<TfrmHTZXedit>(0);
    // Blanks the salesman as well, so the save goes ahead with no text at all.
    child<QComboBox>(e.get(), "cbbEmpName")->setCurrentText(QString());
    QList<qint64> ids;
    // Each pass moves the clock before pressing OK. The two ids and entry times show that
    // continuous entry inserts a new row per press and stamps it at save time, not at opening.
    for (const QTime& at : {QTime(10, 5, 0), QTime(10, 7, 30)}) {
        Clock::setFixed(QDateTime(QDate(2026, 3, 9), at));
        EXPECT_NE(pressOk(e.get()), QDialog::Accepted) << "continuous entry keeps the editor open";
        ids << currentId();
    }
    ASSERT_EQ(count(), 2);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_EQ(stored("F_editDate", ids[0]), QStringLiteral("2026-03-09 10:05:00"));
    EXPECT_EQ(stored("F_editDate", ids[1]), QStringLiteral("2026-03-09 10:07:30"));
    // Empty fields compare equal to an empty string. The contract id comes from the tab, and the
    // execution date defaults to the clock's day.
    for (const char* col : {"F_ZXmem", "F_GZL", "F_JD", "F_Memo1"}) EXPECT_EQ(stored(col, ids[0]), QString()) << col;
    EXPECT_EQ(stored("F_cltID", ids[0]), QStringLiteral("1"));
    EXPECT_EQ(stored("F_ZXdate", ids[0]), QStringLiteral("2026-03-09"));
}

TEST_F(ExecutionEditors, ModifyKeepsTheEntryTimeAndStoresTheShownRecord)
{
    const qint64 first = addExecution(1, QStringLiteral("2026-02-01"), QStringLiteral("第一"), QStringLiteral("2026-02-01 09:00:00"));
    const qint64 second = addExecution(1, QStringLiteral("2026-02-02"), QStringLiteral("第二"), QStringLiteral("2026-02-02 09:00:00"));
    // The modify editor opens on the first record and the navigator then moves it to the second,
    // so OK must save the record shown rather than the one it opened on.
    reopenTab(first);
    auto e = tabEditor<TfrmHTZXedit>(1);
    EXPECT_EQ(child<QLineEdit>(e.get(), "edtEditDate")->text(), QStringLiteral("2026-02-01 09:00:00"));
    child<RecordNavigator>(e.get(), "DBNavigator1")->next();
    EXPECT_EQ(child<QPlainTextEdit>(e.get(), "ZXmem")->toPlainText(), QStringLiteral("第二"));
    // Leading and trailing spaces are trimmed from ZXmem and edtJD but kept in Memo1, as the
    // stored values below show.
    child<QPlainTextEdit>(e.get(), "ZXmem")->setPlainText(QStringLiteral("  改过  "));
    child<QLineEdit>(e.get(), "edtJD")->setText(QStringLiteral(" 50% "));
    child<QPlainTextEdit>(e.get(), "Memo1")->setPlainText(QStringLiteral("  照原样 "));
    EXPECT_EQ(pressOk(e.get()), QDialog::Accepted);
    EXPECT_EQ(stored("F_ZXmem", first), QStringLiteral("第一"));
    EXPECT_EQ(stored("F_ZXmem", second), QStringLiteral("改过"));
    EXPECT_EQ(stored("F_JD", second), QStringLiteral("50%"));
    EXPECT_EQ(stored("F_Memo1", second), QStringLiteral("  照原样 "));
    EXPECT_EQ(stored("F_editDate", second), QStringLiteral("2026-02-02 09:00:00"));
    EXPECT_EQ(currentId(), second);
}

TEST_F(ExecutionEditors, ManagerEditorNeedsAContractAndMovesRecords)
{
    auto e = managerEditor<TfrmHTZXedit1>(0);
    // Insert without a picked contract shows the message and stores nothing.
    messages.expect(QStringLiteral("合同名称不能为空！"));
    EXPECT_NE(pressOk(e.get()), QDialog::Accepted);
    EXPECT_EQ(count(), 0);

    // After HT-2 is chosen and taken into the contract block, the save goes to contract 2 with the
    // entered handler and the clock's time.
    pickContract(QStringLiteral("HT-2"));
    e->contractBlock()->pick();
    child<QComboBox>(e.get(), "cbbEmpName")->setCurrentText(QStringLiteral("经手人甲"));
    ASSERT_EQ(pressOk(e.get()), QDialog::Accepted);
    ASSERT_EQ(manager.rowCount(), 1);
    const qint64 id = manager.integer(QStringLiteral("F_ID"));
    EXPECT_EQ(stored("F_cltID", id), QStringLiteral("2"));
    EXPECT_EQ(stored("F_empName", id), QStringLiteral("经手人甲"));
    EXPECT_EQ(stored("F_editDate", id), QStringLiteral("2026-03-09 10:00:00"));

    // Reopening in modify mode shows contract 2. Picking HT-1 moves the record to contract 1, and
    // the later clock time does not replace the entry time.
    auto m = managerEditor<TfrmHTZXedit1>(1);
    EXPECT_EQ(m->ContractKey(), 2);
    pickContract(QStringLiteral("HT-1"));
    m->contractBlock()->pick();
    Clock::setFixed(QDateTime(QDate(2026, 4, 1), QTime(8, 0)));
    EXPECT_EQ(pressOk(m.get()), QDialog::Accepted);
    EXPECT_EQ(stored("F_cltID", id), QStringLiteral("1"));
    EXPECT_EQ(stored("F_editDate", id), QStringLiteral("2026-03-09 10:00:00")) << "kept on modify";
}

TEST_F(ExecutionEditors, DeletionByAnotherInstanceKeepsTheEditorOpen)
{
    const qint64 id = addExecution(1, QStringLiteral("2026-02-01"), QStringLiteral("原来"), QString());
    reopenTab(id);
    auto modify = tabEditor<TfrmHTZXedit>(1);
    auto insert = tabEditor<TfrmHTZXedit>(0);
    // Deletes through another connection, so the editors only find out when they save.
    auto other = secondConnection();
    other->exec(QStringLiteral("delete from t_ZXrec"));
    messages.expect(QStringLiteral("当前记录已经被其他用户删除，修改没有保存！"));
    // The failed modify leaves the editor open and still in modify mode.
    EXPECT_NE(pressOk(modify.get()), QDialog::Accepted);
    EXPECT_TRUE(modify->EditMode());
    // With the contract gone too, an insert is refused as well and the table stays empty.
    other->exec(QStringLiteral("delete from Contract where F_cltID = 1"));
    messages.expect(QStringLiteral("当前合同已经被其他用户删除，记录没有保存！"));
    EXPECT_NE(pressOk(insert.get()), QDialog::Accepted);
    EXPECT_EQ(count(), 0);
}

// --- reminders ---

TEST_F(ReminderEditor, SubjectRequiredThenAnyTimeTextStored)
{
    auto e = tabEditor<TfrmAwokeEdit>(0);
    // Unticking continuous entry lets a successful OK close the editor, which the last press
    // relies on.
    child<QCheckBox>(e.get(), "CheckBox1")->setChecked(false);
    // A subject of only spaces counts as empty; the message's kind is expected to be 0.
    child<QComboBox>(e.get(), "cbbCaption")->setCurrentText(QStringLiteral("   "));
    messages.expect(QStringLiteral("事务主题不能为空！"));
    EXPECT_NE(pressOk(e.get()), QDialog::Accepted);
    EXPECT_EQ(messages.kinds().value(0), 0);
    EXPECT_EQ(count(), 0);

    // Over-long subject: the reason, nothing stored, the editor open.
    child<QComboBox>(e.get(), "cbbCaption")->setCurrentText(QString(256, QChar(0x4e8b)));
    // 256 characters is one over the limit named in the message.
    messages.expect(QStringLiteral("最多只能保存 255 个字符"));
    EXPECT_NE(pressOk(e.get()), QDialog::Accepted);
    EXPECT_EQ(count(), 0);

    child<QComboBox>(e.get(), "cbbCaption")->setCurrentText(QStringLiteral(" 续签 "));
    // The time field takes free text, apostrophe included, and stores it unchanged, while the
    // subject is trimmed.
    child<QComboBox>(e.get(), "cbbAwokeTime")->setCurrentText(QStringLiteral("下班前 O'Neil"));
    // This is changed after the editor opened, so the stored operator stays the one shown at
    // opening.
    AppState().OperName = QStringLiteral("张三");
    ASSERT_EQ(pressOk(e.get()), QDialog::Accepted);
    const qint64 id = currentId();
    EXPECT_EQ(stored("F_caption", id), QStringLiteral("续签"));
    EXPECT_EQ(stored("F_awokeTime", id), QStringLiteral("下班前 O'Neil"));
    EXPECT_EQ(stored("F_operName", id), QStringLiteral("admin")) << "the operator shown when the editor opened";
    EXPECT_EQ(stored("F_editDate", id), QStringLiteral("2026-03-09 10:00:00"));
}

TEST_F(ReminderEditor, ModifyKeepsOperatorAndEntryTimeAndPositionsOnTheSavedRow)
{
    const qint64 first = addReminder(QStringLiteral("2026-05-01"), QStringLiteral("甲"));
    const qint64 second = addReminder(QStringLiteral("2026-05-01"), QStringLiteral("乙"));
    // Both reminders share one date, so locating the saved row by date alone could land on the
    // first one; currentId must give the edited one.
    reopenTab(second);
    auto e = tabEditor<TfrmAwokeEdit>(1);
    EXPECT_EQ(child<QLineEdit>(e.get(), "edtOperName")->text(), QStringLiteral("李四"));
    child<QComboBox>(e.get(), "cbbCaption")->setCurrentText(QStringLiteral("乙改"));
    // Setting the same date keeps the two rows tied on date.
    child<DateEdit>(e.get(), "dtpAwokeDate")->setDate(QDate(2026, 5, 1));
    EXPECT_EQ(pressOk(e.get()), QDialog::Accepted);
    EXPECT_EQ(currentId(), second) << "two reminders share the date: the saved one is current";
    EXPECT_EQ(stored("F_caption", second), QStringLiteral("乙改"));
    EXPECT_EQ(stored("F_caption", first), QStringLiteral("甲"));
    EXPECT_EQ(stored("F_operName", second), QStringLiteral("李四"));
    EXPECT_EQ(stored("F_editDate", second), QStringLiteral("2026-01-02 08:30:00"));
}

// --- the tab commands open the editors ---

TEST_F(ExecutionEditors, TabEntriesOpenTheirEditors)
{
    struct Row {
        int tab;
        const char* editor;
        const char* table;
    };
    // Tabs 2, 3 and 6 open the execution, reminder and attachment editors, which store into
    // t_ZXrec, t_TXrec and t_FJrec.
    const Row rows[] = {{2, "TfrmHTZXedit", "t_ZXrec"}, {3, "TfrmAwokeEdit", "t_TXrec"}, {6, "TfrmHTFJedit", "t_FJrec"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.editor);
        ASSERT_NE(detailEditor(r.tab), nullptr);
        // The handler unticks continuous entry so that OK closes the dialog. It fills cbbCaption
        // only where the editor has one, since the reminder editor needs a subject.
        modals.expect(QString::fromLatin1(r.editor), [](QDialog* d) {
            child<QCheckBox>(d, "CheckBox1")->setChecked(false);
            if (auto* caption = d->findChild<QComboBox*>(QStringLiteral("cbbCaption")))
                caption->setCurrentText(QStringLiteral("主题"));
            return pressOk(d);
        });
        qint64 reopened = -1;
        // Mode 0 inserts. The context's callback receives the new record's id, which is then
        // checked to belong to contract 1.
        detailEditor(r.tab)(0, DetailEditorContext{contracts, records, [&](qint64 id) { reopened = id; }, nullptr,
                                                   &recordGrid});
        EXPECT_GT(reopened, 0);
        EXPECT_EQ(db().scalar(QStringLiteral("select F_cltID from %1 where F_ID = ?").arg(QLatin1String(r.table)),
                              {reopened}).toInt(), 1);
    }
}
