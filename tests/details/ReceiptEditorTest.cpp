/*
 * Drives the receipt editors against the fixture's database. The tab editor TfrmShouKuanEdit works
 * on the current contract's receipts in recordGrid. The manager editor TfrmShouKuanEdit1 works on
 * managerGrid's joined list and takes its contract from the grid row or from the TDlgContractXz
 * picker. Each editor gets a callback that re-reads its list after a save, and is built by calling
 * SetEditMode and then LoadFields before inputs are set and 确定 is pressed. Results are read
 * straight from t_SKrec, and the picker's statement, bound values and in-memory narrowing are
 * checked against each other.
 */
#include "support/Fixture.h"
#include "support/WriteLock.h"

#include "data/AppState.h"
#include "details/ContractBlock.h"
#include "details/ContractPicker.h"
#include "details/DetailEditors.h"
#include "details/TDlgContractXz.h"
#include "details/TfrmShouKuanEdit.h"
#include "details/TfrmShouKuanEdit1.h"
#include "platform/db/Connection.h"
#include "widgets/DataGrid.h"
#include "widgets/DateEdit.h"
#include "widgets/MoneyEdit.h"
#include "widgets/RecordNavigator.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {
// Finds a child by object name and, when it is absent, records a failure that names it. The null
// is still returned, and callers use the result directly.
template <class T = QWidget>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}
// Typed shortcuts for the three kinds of input the editors expose.
QLineEdit* edit(QWidget* w, const char* name) { return child<QLineEdit>(w, name); }
DateEdit* date(QWidget* w, const char* name) { return child<DateEdit>(w, name); }
MoneyEdit* money(QWidget* w, const char* name) { return child<MoneyEdit>(w, name); }
// Presses "确定"; the dialog's result tells whether it closed with OK.
int pressOk(QDialog* d)
{
    // The result is reset first, so a click that saves but leaves the dialog open reads as not
    // Accepted rather than keeping the value of an earlier press.
    d->setResult(0);
    child<QPushButton>(d, "Button1")->click();
    return d->result();
}

// The manager list's statement left-joins every receipt to its contract and orders by receipt
// date. A receipt still appears with null contract columns if its contract row is gone, and tests
// rely on the date order to see where a new record lands.
const QString kManagerSql = QStringLiteral(
    "select c.F_cltID,c.F_code,c.F_name,c.F_type,c.F_date as c_date,c.F_totalprice, c.F_priceUnit,c.F_beginDate,"
    "c.F_endDate,c.F_dept,c.F_status,c.F_empName, sk.F_ID,sk.F_date,sk.F_Oldcode,sk.F_YSprice,sk.F_YSdate,"
    "sk.F_SKprice,sk.F_SKdate, sk.F_KPprice,sk.F_memo1,sk.F_operName FROM t_SKrec as sk Left join contract as c "
    "on sk.F_cltID = c.F_cltID where (1=1) order by sk.F_date ");
}

// The main window's two lists as the receipt editors see them: contracts, and
// the receipts of the current contract; plus the receipts manager's list.
class ReceiptEditors : public KorvanTest {
protected:
    // Adds two contracts and leaves the contract list on contract 1, so every tab editor works for
    // contract 1. The grids are bound to their datasets, and reopenTab(0) reads contract 1's
    // receipts without a record to position on.
    void SetUp() override
    {
        KorvanTest::SetUp();
        // Contract 1's begin date is the stored empty date, which the manager editor must show
        // blank; contract 2 has a real begin date, which it must show.
        addContract(1, QStringLiteral("甲合同"), QStringLiteral("王五"), QStringLiteral("1900-08-14"));
        addContract(2, QStringLiteral("乙合同"), QStringLiteral("赵六"), QStringLiteral("2026-02-01"));
        contracts = db().query(QStringLiteral("select * from Contract order by F_cltID"));
        contracts.first();
        recordGrid.setDataset(&records);
        managerGrid.setDataset(&manager);
        reopenTab(0);
    }
    // The code becomes HT-<id> and the signing date 2026-01-0<id>, so contract 1 signs on
    // 2026-01-01 and contract 2 on 2026-01-02. The date text stays a valid date only for ids 1 to
    // 9. Returns the new row's id.
    qint64 addContract(int cltId, const QString& name, const QString& salesman, const QString& begin)
    {
        db().exec(QStringLiteral("insert into Contract(F_cltID,F_code,F_name,F_date,F_empName,F_beginDate,F_endDate,"
                                 "F_totalPrice,F_status) values(?,?,?,?,?,?,'2026-12-31',1000,'执行中')"),
                  {cltId, QStringLiteral("HT-%1").arg(cltId), name, QStringLiteral("2026-01-0%1").arg(cltId), salesman,
                   begin});
        return db().lastInsertId();
    }
    // Both money dates are written as the stored empty date, so editors show them unchecked. The
    // operator defaults to 李四, which the operator test expects kept on modify.
    qint64 addReceipt(int cltId, const QString& day, const QString& oldCode = QString(),
                      const QString& oper = QStringLiteral("李四"))
    {
        db().exec(QStringLiteral("insert into t_SKrec(F_cltID,F_date,F_OldCode,F_YSdate,F_SKdate,F_operName) "
                                 "values(?,?,?,'1900-08-14','1900-08-14',?)"),
                  {cltId, day, oldCode, oper});
        return db().lastInsertId();
    }
    // The tab's list of the current contract, positioned on a saved record.
    void reopenTab(qint64 id)
    {
        // Reads only the current contract's receipts, ordered by F_ID, so rows follow insert
        // order.
        records = db().query(QStringLiteral("select * from t_SKrec where F_cltID = ? order by F_ID"),
                             {contracts.integer(QStringLiteral("F_cltID"))});
        recordGrid.refresh();
        // Row 0 is chosen first so the grid has a current row even when id is 0 or not found. A
        // found id, such as the one an editor just saved, then moves the selection onto that
        // record.
        if (!records.isEmpty()) recordGrid.setCurrentRow(0);
        const int row = records.find(records.fieldIndex(QStringLiteral("F_ID")), id);
        if (row >= 0) recordGrid.setCurrentRow(row);
    }
    void reopenManager()
    {
        // Unlike reopenTab, chooses no row. Tests that open a modify editor pick row 0 themselves,
        // and after an insert the editor has to position the grid on the new record.
        manager = db().query(kManagerSql);
        managerGrid.refresh();
    }
    std::unique_ptr<TfrmShouKuanEdit> tabEditor(int mode)
    {
        // The editor calls this back after a save with the saved id, so the tab list is re-read
        // and positioned on that record.
        auto e = std::make_unique<TfrmShouKuanEdit>(contracts, &recordGrid, [this](qint64 id) { reopenTab(id); });
        // Mode 1 means modify and any other value means insert. The flag is set before the fields
        // are loaded, and both calls take the same flag.
        e->SetEditMode(mode == 1);
        e->LoadFields(mode == 1);
        return e;
    }
    std::unique_ptr<TfrmShouKuanEdit1> managerEditor(int mode)
    {
        // No contract list is passed. The contract comes from the grid's current row or from the
        // picker, and the callback re-reads the whole manager list without an id.
        auto e = std::make_unique<TfrmShouKuanEdit1>(&managerGrid, [this] { reopenManager(); });
        e->SetEditMode(mode == 1);
        e->LoadFields(mode == 1);
        return e;
    }
    QString stored(const char* column, qint64 id)
    {
        // Reads one receipt's column as text straight from the table, bypassing the editors'
        // datasets. The column name is put into the statement text, while the id is bound.
        return db().scalar(QStringLiteral("select %1 from t_SKrec where F_ID = ?").arg(QLatin1String(column)), {id})
            .toString();
    }
    // Counts receipts of every contract, so deletes and refused inserts can be seen.
    int receiptCount() { return db().scalar(QStringLiteral("select count(*) from t_SKrec")).toInt(); }
    // Answers the contract picker: narrows by the code text and confirms the first row.
    void pickContract(const QString& code)
    {
        modals.expect(QStringLiteral("TDlgContractXz"), [code](QDialog* d) {
            edit(d, "edtCode")->setText(code);
            child<QPushButton>(d, "btnOK")->click();
            return d->result();
        });
    }

    // contracts stays on contract 1 for the whole test. records and manager are reassigned by the
    // reopen helpers, while the grids keep pointing at these members.
    Dataset contracts, records, manager;
    DataGrid recordGrid, managerGrid;
};

// --- dates ---

struct DateCase {
    const char* name;
    // Text written to both money-date columns of the receipt.
    const char* stored;
    // Whether both date inputs must read back as checked.
    bool checked;
};
class ReceiptDates : public ReceiptEditors, public ::testing::WithParamInterface<DateCase> {};

TEST_P(ReceiptDates, ReadWithTheThreshold)
{
    const qint64 id = addReceipt(1, QStringLiteral("2026-02-01"));
    // Both money dates get the case's text before the list is re-read, so the editor loads them
    // from the fresh row.
    db().exec(QStringLiteral("update t_SKrec set F_YSdate = ?, F_SKdate = ? where F_ID = ?"),
              {QString::fromLatin1(GetParam().stored), QString::fromLatin1(GetParam().stored), id});
    reopenTab(id);
    auto e = tabEditor(1);
    // A checked input shows the stored day. An unchecked one shows 2026-03-09, the day this test
    // takes as today, not the stored text.
    const QDate shown = GetParam().checked ? QDate::fromString(QString::fromLatin1(GetParam().stored), Qt::ISODate)
                                           : QDate(2026, 3, 9);  // today
    for (const char* name : {"dtpYSdate", "dtpSKdate"}) {
        EXPECT_EQ(date(e.get(), name)->isChecked(), GetParam().checked) << name;
        EXPECT_EQ(date(e.get(), name)->date(), shown) << name;
    }
    // The manager editor reads the same row through the joined list and must tell checked from
    // unchecked in the same way.
    reopenManager();
    managerGrid.setCurrentRow(0);
    auto m = managerEditor(1);
    EXPECT_EQ(date(m.get(), "dtpYSdate")->isChecked(), GetParam().checked);
}

// Cases around the threshold: 1901-08-13 is one day short and still reads as empty, while
// 1901-08-14 and an ordinary date read as dates.
const DateCase kDateCases[] = {
    {"StoredEmptyDate", "1900-08-14", false},
    {"DayBeforeThreshold", "1901-08-13", false},
    {"Threshold", "1901-08-14", true},
    {"OrdinaryDate", "2026-04-30", true},
};
// Names each instance after its case, for example
// Rows/ReceiptDates.ReadWithTheThreshold/Threshold.
INSTANTIATE_TEST_SUITE_P(Rows, ReceiptDates, ::testing::ValuesIn(kDateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReceiptEditors, UncheckedDatesStoreTheEmptyDateAndReadBackEmpty)
{
    auto e = tabEditor(0);
    // Continuous entry is switched off, so OK closes the dialog and the list is re-read onto the
    // single new row.
    child<QCheckBox>(e.get(), "CheckBox1")->setChecked(false);
    date(e.get(), "dtpDate")->setDate(QDate(2026, 2, 14));
    ASSERT_EQ(pressOk(e.get()), QDialog::Accepted);
    ASSERT_EQ(records.rowCount(), 1);
    const qint64 id = records.integer(QStringLiteral("F_ID"));
    // Unchecked dates are written as the stored empty date, while F_date keeps the chosen day.
    EXPECT_EQ(stored("F_YSdate", id), QStringLiteral("1900-08-14"));
    EXPECT_EQ(stored("F_SKdate", id), QStringLiteral("1900-08-14"));
    EXPECT_EQ(stored("F_date", id), QStringLiteral("2026-02-14"));
    // Read back in modify mode, the stored empty date must come back unchecked.
    auto again = tabEditor(1);
    EXPECT_FALSE(date(again.get(), "dtpYSdate")->isChecked());
    EXPECT_FALSE(date(again.get(), "dtpSKdate")->isChecked());
}

// --- captions and modes ---

TEST_F(ReceiptEditors, CaptionsAndControlsPerEditorAndMode)
{
    // One receipt gives both grids a current row, so the modify editors have a record to load.
    addReceipt(1, QStringLiteral("2026-02-01"));
    reopenTab(0);
    reopenManager();
    managerGrid.setCurrentRow(0);
    struct Row {
        QDialog* editor;
        bool modify;
        const char* caption;
        bool continuousChecked;
    };
    auto t0 = tabEditor(0), t1 = tabEditor(1);
    auto m0 = managerEditor(0), m1 = managerEditor(1);
    // The tab editor starts with continuous entry checked and the manager editor with it
    // unchecked. In modify mode the continuous box is hidden and the navigator shown; in insert
    // mode it is the reverse.
    const Row rows[] = {
        {t0.get(), false, "合同收(付)款记录 - 新增", true},
        {t1.get(), true, "合同收(付)款记录 - 修改", true},
        {m0.get(), false, "合同收付款项 - 新增", false},
        {m1.get(), true, "合同收付款项 - 修改", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.caption);
        EXPECT_EQ(r.editor->windowTitle(), QString::fromUtf8(r.caption));
        EXPECT_EQ(child<QCheckBox>(r.editor, "CheckBox1")->isHidden(), r.modify);
        EXPECT_EQ(child<RecordNavigator>(r.editor, "DBNavigator1")->isHidden(), !r.modify);
        EXPECT_EQ(child<QCheckBox>(r.editor, "CheckBox1")->isChecked(), r.continuousChecked);
        // The operator is never typed: every editor and mode shows it read-only.
        EXPECT_TRUE(edit(r.editor, "edtOperName")->isReadOnly());
    }
    // The tab's editor shows the current contract's summary.
    EXPECT_TRUE(child<QPlainTextEdit>(t0.get(), "Memo2")->toPlainText().contains(QStringLiteral("甲合同")));
}

// --- the tab's editor ---

TEST_F(ReceiptEditors, ContinuousEntryKeepsInsertingForTheContract)
{
    auto e = tabEditor(0);
    // In insert mode continuous entry starts on, so each OK saves and keeps the dialog open.
    ASSERT_TRUE(child<QCheckBox>(e.get(), "CheckBox1")->isChecked());
    QList<qint64> ids;
    for (const QString& code : {QStringLiteral("A-1"), QStringLiteral("A-2")}) {
        edit(e.get(), "edtOldcode")->setText(code);
        money(e.get(), "ceSKprice")->setValue(250.5);
        date(e.get(), "dtpSKdate")->setChecked(true);
        // A result other than Accepted is how the test sees that the dialog stayed open after the
        // save.
        EXPECT_NE(pressOk(e.get()), QDialog::Accepted) << "the editor stays open";
        // After each save the editor stays in insert mode and clears its inputs, which also
        // unchecks the date.
        EXPECT_FALSE(e->EditMode());
        EXPECT_TRUE(edit(e.get(), "edtOldcode")->text().isEmpty());
        EXPECT_EQ(money(e.get(), "ceSKprice")->value(), 0.0);
        EXPECT_FALSE(date(e.get(), "dtpSKdate")->isChecked());
        // The callback re-read the list on the saved id, so the current row is the record just
        // inserted.
        ids << records.integer(QStringLiteral("F_ID"));  // the list is on the new row
        EXPECT_EQ(stored("F_OldCode", ids.last()), code);
    }
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_SKrec where F_cltID = 1")).toInt(), 2);
    EXPECT_NE(ids[0], ids[1]);
    // Checking the date without setting a day saves the day it showed, 2026-03-09, the same day an
    // unchecked input shows in the date cases.
    EXPECT_EQ(stored("F_SKdate", ids[1]), QStringLiteral("2026-03-09"));
}

TEST_F(ReceiptEditors, NavigatorThenOkUpdatesTheShownRecord)
{
    const qint64 first = addReceipt(1, QStringLiteral("2026-02-01"), QStringLiteral("第一"));
    const qint64 second = addReceipt(1, QStringLiteral("2026-02-02"), QStringLiteral("第二"));
    reopenTab(first);
    auto e = tabEditor(1);
    EXPECT_EQ(edit(e.get(), "edtOldcode")->text(), QStringLiteral("第一"));
    // The navigator moves the tab grid's record and reloads the inputs. OK then writes to the
    // record shown, second, and leaves first as it was.
    child<RecordNavigator>(e.get(), "DBNavigator1")->next();
    EXPECT_EQ(edit(e.get(), "edtOldcode")->text(), QStringLiteral("第二"));
    edit(e.get(), "edtOldcode")->setText(QStringLiteral("改过"));
    EXPECT_EQ(pressOk(e.get()), QDialog::Accepted);
    EXPECT_EQ(stored("F_OldCode", first), QStringLiteral("第一"));
    EXPECT_EQ(stored("F_OldCode", second), QStringLiteral("改过"));
    // After the save the list is positioned on the record that was written.
    EXPECT_EQ(records.integer(QStringLiteral("F_ID")), second);
}

TEST_F(ReceiptEditors, OperatorKeptOnModifyAndTakenOnInsert)
{
    // On modify the stored operator 李四 is kept even though the application operator is 张三; on
    // insert, 张三 is taken from AppState.
    AppState().OperName = QStringLiteral("张三");
    const qint64 id = addReceipt(1, QStringLiteral("2026-02-01"), QString(), QStringLiteral("李四"));
    reopenTab(id);
    auto m = tabEditor(1);
    EXPECT_EQ(pressOk(m.get()), QDialog::Accepted);
    EXPECT_EQ(stored("F_operName", id), QStringLiteral("李四"));
    auto n = tabEditor(0);
    child<QCheckBox>(n.get(), "CheckBox1")->setChecked(false);
    EXPECT_EQ(pressOk(n.get()), QDialog::Accepted);
    EXPECT_EQ(stored("F_operName", records.integer(QStringLiteral("F_ID"))), QStringLiteral("张三"));
}

TEST_F(ReceiptEditors, TextsAndAmountsStoredAsTyped)
{
    auto e = tabEditor(0);
    child<QCheckBox>(e.get(), "CheckBox1")->setChecked(false);
    // The expected values show that leading and trailing spaces of the number are trimmed, while
    // the quote, percent and backslash are kept. The memo is stored with its spaces and line break
    // intact.
    edit(e.get(), "edtOldcode")->setText(QStringLiteral("  O'Brien 50% C:\\票据  "));
    child<QPlainTextEdit>(e.get(), "memo1")->setPlainText(QStringLiteral("  第一行 ' % \\\n第二行  "));
    // A negative, a zero and a four-decimal amount each come back unchanged.
    money(e.get(), "ceYSprice")->setValue(-12.5);
    money(e.get(), "ceSKprice")->setValue(0);
    money(e.get(), "ceKPprice")->setValue(1234.5678);
    ASSERT_EQ(pressOk(e.get()), QDialog::Accepted);
    const qint64 id = records.integer(QStringLiteral("F_ID"));
    EXPECT_EQ(stored("F_OldCode", id), QStringLiteral("O'Brien 50% C:\\票据"));
    EXPECT_EQ(stored("F_memo1", id), QStringLiteral("  第一行 ' % \\\n第二行  "));
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select F_YSprice from t_SKrec where F_ID = ?"), {id}).toDouble(), -12.5);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select F_SKprice from t_SKrec where F_ID = ?"), {id}).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("select F_KPprice from t_SKrec where F_ID = ?"), {id}).toDouble(),
                     1234.5678);
}

TEST_F(ReceiptEditors, AmountsTakeAtMostFourDecimals)
{
    auto tab = tabEditor(0);
    auto manager = managerEditor(0);
    // Both editors are shown and made active so that focus and key clicks reach the money inputs.
    for (QDialog* e : {static_cast<QDialog*>(tab.get()), static_cast<QDialog*>(manager.get())}) {
        e->show();
        QApplication::setActiveWindow(e);
        for (const char* name : {"ceYSprice", "ceSKprice", "ceKPprice"}) {
            MoneyEdit* m = money(e, name);
            m->setFocus();
            m->selectAll();
            // Keys go in one at a time and the fifth decimal is refused, leaving 12.3456.
            QTest::keyClicks(m, QStringLiteral("12.34567"));
            EXPECT_DOUBLE_EQ(m->value(), 12.3456) << name;
            m->setText(QStringLiteral("7.00001"));  // pasted or put in: refused whole
            EXPECT_DOUBLE_EQ(m->value(), 12.3456) << name;
        }
    }
}

TEST_F(ReceiptEditors, FailuresKeepTheEditorOpenWithItsInputs)
{
    const qint64 id = addReceipt(1, QStringLiteral("2026-02-01"), QStringLiteral("原来"));
    reopenTab(id);
    // An over-long number: the fixed sentence, then the reason.
    auto e = tabEditor(1);
    // 51 characters, one over the 50-character limit named in the expected message.
    const QString tooLong(51, QLatin1Char('8'));
    edit(e.get(), "edtOldcode")->setText(tooLong);
    // The message is the fixed sentence, a line break, and then the reason naming the table and
    // column.
    messages.expect(QStringLiteral("保存失败，请检测数据库连接！\n保存失败：“t_SKrec.F_OldCode”最多只能保存 50 个字符"));
    EXPECT_NE(pressOk(e.get()), QDialog::Accepted);
    // The failed save keeps modify mode and the typed text, and the row keeps its old value.
    EXPECT_TRUE(e->EditMode());
    EXPECT_EQ(edit(e.get(), "edtOldcode")->text(), tooLong);
    EXPECT_EQ(stored("F_OldCode", id), QStringLiteral("原来"));
    // The first message must be raised with kind 3, whereas the manager's missing-contract message
    // is raised with kind 0.
    EXPECT_EQ(messages.kinds().value(0), 3);

    // Another instance holds the write lock: a bounded wait, then the failure.
    const int wait = Connection::lockWaitMs();
    // The wait is shortened to 150 ms so the blocked save gives up quickly. The saved value is put
    // back after the lock is released.
    Connection::setLockWaitMs(150);
    auto other = secondConnection();
    // A second connection takes the write lock and keeps it until release().
    WriteLockHold hold(*other);
    edit(e.get(), "edtOldcode")->setText(QStringLiteral("新的"));
    messages.expect(QStringLiteral("数据库正被其他用户占用"));
    EXPECT_NE(pressOk(e.get()), QDialog::Accepted);
    hold.release();
    Connection::setLockWaitMs(wait);
    EXPECT_EQ(stored("F_OldCode", id), QStringLiteral("原来"));
    // Once the lock is gone, the same open editor saves on the next OK. Before that, the row still
    // held its old value.
    EXPECT_EQ(pressOk(e.get()), QDialog::Accepted);
    EXPECT_EQ(stored("F_OldCode", id), QStringLiteral("新的"));
}

TEST_F(ReceiptEditors, DeletionByAnotherInstance)
{
    const qint64 id = addReceipt(1, QStringLiteral("2026-02-01"), QStringLiteral("原来"));
    reopenTab(id);
    auto modify = tabEditor(1);
    auto insert = tabEditor(0);
    auto other = secondConnection();
    // Another connection deletes the record under the open modify editor. Saving reports the
    // deletion, writes nothing back and keeps modify mode.
    other->exec(QStringLiteral("delete from t_SKrec where F_ID = ?"), {id});
    messages.expect(QStringLiteral("当前记录已经被其他用户删除，修改没有保存！"));
    EXPECT_NE(pressOk(modify.get()), QDialog::Accepted);
    EXPECT_TRUE(modify->EditMode());
    // The count stays 0, so the save did not insert the deleted record again.
    EXPECT_EQ(receiptCount(), 0);

    // With contract 1 deleted as well, an insert for it is refused and no receipt is created.
    other->exec(QStringLiteral("delete from Contract where F_cltID = 1"));
    messages.expect(QStringLiteral("当前合同已经被其他用户删除，记录没有保存！"));
    EXPECT_NE(pressOk(insert.get()), QDialog::Accepted);
    EXPECT_EQ(receiptCount(), 0);
}

TEST_F(ReceiptEditors, TabCommandsOpenTheEditor)
{
    // The entry must exist before it is called.
    ASSERT_NE(detailEditor(1), nullptr);
    // The entry opens TfrmShouKuanEdit modally. The registered answer turns continuous entry off,
    // types a number and saves.
    modals.expect(QStringLiteral("TfrmShouKuanEdit"), [](QDialog* d) {
        child<QCheckBox>(d, "CheckBox1")->setChecked(false);
        edit(d, "edtOldcode")->setText(QStringLiteral("从页签"));
        return pressOk(d);
    });
    qint64 reopened = -1;
    // Here mode 0 inserts, as the new id shows. The context's reopen callback records the id it
    // receives and re-reads the tab.
    detailEditor(1)(0, DetailEditorContext{contracts, records, [&](qint64 id) { reopened = id; reopenTab(id); },
                                           nullptr, &recordGrid});
    EXPECT_GT(reopened, 0);
    EXPECT_EQ(stored("F_OldCode", reopened), QStringLiteral("从页签"));
    // The new record belongs to the contract list's current row, contract 1.
    EXPECT_EQ(stored("F_cltID", reopened), QStringLiteral("1"));
}

// --- the manager's editor ---

TEST_F(ReceiptEditors, ManagerEditorNeedsAPickedContract)
{
    reopenManager();
    auto e = managerEditor(0);
    // No contract is known before a pick.
    EXPECT_EQ(e->ContractKey(), -1);
    // Typing in the code box sets no key. Saving without a picked contract is refused with a
    // kind-0 message, and nothing is stored.
    edit(e.get(), "cbeHTcode")->setText(QStringLiteral("HT-1"));  // typing picks nothing
    messages.expect(QStringLiteral("合同名称不能为空！"));
    EXPECT_NE(pressOk(e.get()), QDialog::Accepted);
    EXPECT_EQ(messages.kinds().value(0), 0);
    EXPECT_EQ(receiptCount(), 0);

    pickContract(QStringLiteral("HT-2"));
    // pick() opens the picker, the registered answer chooses HT-2, and the editor takes that row's
    // key, name and begin date.
    e->contractBlock()->pick();
    EXPECT_EQ(e->ContractKey(), 2);
    EXPECT_EQ(edit(e.get(), "edtHTname")->text(), QStringLiteral("乙合同"));
    EXPECT_EQ(edit(e.get(), "edtBeginDate")->text(), QStringLiteral("2026-02-01"));
    EXPECT_EQ(pressOk(e.get()), QDialog::Accepted);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_SKrec where F_cltID = 2")).toInt(), 1);
}

TEST_F(ReceiptEditors, ManagerEditorPositionsOnTheNewRecordInADateOrderedList)
{
    addReceipt(1, QStringLiteral("2026-02-10"));
    addReceipt(2, QStringLiteral("2026-02-20"));
    reopenManager();
    auto e = managerEditor(0);
    pickContract(QStringLiteral("HT-1"));
    e->contractBlock()->pick();
    // 2026-01-05 sorts before 2026-02-10 and 2026-02-20 in the manager's date order. After the
    // re-read the grid must be on row 0, not at the end.
    date(e.get(), "dtpDate")->setDate(QDate(2026, 1, 5));  // sorts first
    edit(e.get(), "edtOldcode")->setText(QStringLiteral("最早"));
    ASSERT_EQ(pressOk(e.get()), QDialog::Accepted);
    ASSERT_EQ(manager.rowCount(), 3);
    EXPECT_EQ(managerGrid.currentRow(), 0);
    EXPECT_EQ(manager.text(QStringLiteral("F_Oldcode")), QStringLiteral("最早"));
}

TEST_F(ReceiptEditors, ManagerEditorMovesARecordToAnotherContract)
{
    const qint64 id = addReceipt(1, QStringLiteral("2026-02-10"), QStringLiteral("搬家"));
    reopenManager();
    managerGrid.setCurrentRow(0);
    auto e = managerEditor(1);
    // The key comes from the contract of the grid's current row.
    EXPECT_EQ(e->ContractKey(), 1);
    EXPECT_EQ(edit(e.get(), "edtBeginDate")->text(), QString()) << "an empty begin date shows blank";
    EXPECT_EQ(edit(e.get(), "edtDate")->text(), QStringLiteral("2026-01-01")) << "the signing date, not the record's";
    pickContract(QStringLiteral("HT-2"));
    // Picking HT-2 moves the same record to contract 2. Its other columns are kept, and the
    // re-read list stays on it, now joined to 乙合同.
    e->contractBlock()->pick();
    EXPECT_EQ(pressOk(e.get()), QDialog::Accepted);
    EXPECT_EQ(stored("F_cltID", id), QStringLiteral("2"));
    EXPECT_EQ(stored("F_OldCode", id), QStringLiteral("搬家"));
    EXPECT_EQ(manager.integer(QStringLiteral("F_ID")), id);
    EXPECT_EQ(manager.text(QStringLiteral("F_name")), QStringLiteral("乙合同"));
}

TEST_F(ReceiptEditors, ManagerEditorRefusesAContractDeletedMeanwhile)
{
    const qint64 id = addReceipt(1, QStringLiteral("2026-02-10"));
    reopenManager();
    managerGrid.setCurrentRow(0);
    auto e = managerEditor(1);
    pickContract(QStringLiteral("HT-2"));
    e->contractBlock()->pick();
    // The picked contract is deleted through another connection before OK. The save is refused and
    // the record stays with contract 1.
    secondConnection()->exec(QStringLiteral("delete from Contract where F_cltID = 2"));
    messages.expect(QStringLiteral("当前合同已经被其他用户删除"));
    EXPECT_NE(pressOk(e.get()), QDialog::Accepted);
    EXPECT_EQ(stored("F_cltID", id), QStringLiteral("1"));
}

// --- the picker ---

struct PickerQueryCase {
    const char* name;
    ContractPickFilter filter;
    const char* sql;
    QVariantList params;
};
class PickerQuery : public ::testing::TestWithParam<PickerQueryCase> {};

TEST_P(PickerQuery, StatementAndBoundValues)
{
    // ContractPickerQuery only builds the text and its bound values, so exact statements can be
    // compared.
    const SqlWithParams q = ContractPickerQuery(GetParam().filter);
    EXPECT_EQ(q.sql.toStdString(), std::string(GetParam().sql));
    EXPECT_EQ(q.params, GetParam().params);
}

// Every filter carries an operator and a department list, so only scope decides whether they enter
// the statement, as the Everything case shows.
ContractPickFilter pickFilter(QString code, QString name, QString content, int type = 0, QString value = {},
                              int scope = 0)
{
    ContractPickFilter f;
    f.code = code;
    f.name = name;
    f.content = content;
    f.groupType = type;
    f.groupValue = value;
    f.scope = scope;
    f.operName = QStringLiteral("张三");
    f.deptList = QStringLiteral("'工程部','销售部'");
    return f;
}

// Code, name and content become contains-patterns with % around the text and a backslash before %,
// _ and backslash; for example, 50%_a\b binds %50\%\_a\\b%. The quote in HT'1 is bound as typed.
// Name comes before code, and content comes last. Group types 0, 1 and 2 compare F_status,
// F_empName and F_dept. Scope 1 binds the operator, and scope 2 binds each quoted department as
// its own value.
const PickerQueryCase kPickerQueries[] = {
    {"Everything", pickFilter({}, {}, {}), "select * from contract where (1=1) order by f_code", {}},
    {"Code", pickFilter(QStringLiteral("HT'1"), {}, {}),
     "select * from contract where (1=1) and F_code like ? ESCAPE '\\' order by f_code", {QStringLiteral("%HT'1%")}},
    {"NameLiteralPercent", pickFilter({}, QStringLiteral("50%_a\\b"), {}),
     "select * from contract where (1=1) and F_name like ? ESCAPE '\\' order by f_code",
     {QStringLiteral("%50\\%\\_a\\\\b%")}},
    {"ContentAfterNameAndCode", pickFilter(QStringLiteral("c"), QStringLiteral("n"), QStringLiteral("m")),
     "select * from contract where (1=1) and F_name like ? ESCAPE '\\' and F_code like ? ESCAPE '\\' "
     "and F_memo1 like ? ESCAPE '\\' order by f_code",
     {QStringLiteral("%n%"), QStringLiteral("%c%"), QStringLiteral("%m%")}},
    {"Status", pickFilter({}, {}, {}, 0, QStringLiteral("执行中")),
     "select * from contract where (1=1) and F_status = ? order by f_code", {QStringLiteral("执行中")}},
    {"Salesman", pickFilter({}, {}, {}, 1, QStringLiteral("王五")),
     "select * from contract where (1=1) and F_empName = ? order by f_code", {QStringLiteral("王五")}},
    {"Department", pickFilter({}, {}, {}, 2, QStringLiteral("工程部")),
     "select * from contract where (1=1) and F_dept = ? order by f_code", {QStringLiteral("工程部")}},
    {"OwnContracts", pickFilter({}, {}, {}, 0, {}, 1),
     "select * from contract where (1=1) and (F_empName = ?) order by f_code", {QStringLiteral("张三")}},
    {"Departments", pickFilter({}, {}, {}, 0, {}, 2),
     "select * from contract where (1=1) and (F_dept in (?,?)) order by f_code",
     {QStringLiteral("工程部"), QStringLiteral("销售部")}},
};
INSTANTIATE_TEST_SUITE_P(Rows, PickerQuery, ::testing::ValuesIn(kPickerQueries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReceiptEditors, PickerNarrowsAsTypedAndHandsOverEmptyDatesAsEmptyText)
{
    db().exec(QStringLiteral("update Contract set F_GDflag = 1 where F_cltID = 2"));  // archived stays listed
    TDlgContractXz d;
    // Prepare reads the list once; typing then narrows it.
    d.Prepare();
    EXPECT_EQ(d.list().rowCount(), 2);
    edit(&d, "edtCode")->setText(QStringLiteral("HT-1"));
    EXPECT_EQ(d.list().rowCount(), 1);
    ContractFacts f;
    ASSERT_TRUE(d.chosen(&f));
    EXPECT_EQ(f.cltId, 1);
    // Contract 1's stored empty begin date is handed over as empty text, while real dates come out
    // as written.
    EXPECT_EQ(f.beginDate, QString());
    EXPECT_EQ(f.endDate, QStringLiteral("2026-12-31"));
    EXPECT_EQ(f.date, QStringLiteral("2026-01-01"));
    edit(&d, "edtCode")->setText(QStringLiteral("HT-%"));  // literal: no contract code holds a percent sign
    EXPECT_EQ(d.list().rowCount(), 0);
    // With no row left, chosen() reports false.
    EXPECT_FALSE(d.chosen(&f));
    edit(&d, "edtCode")->clear();
    // Clearing the code restores both rows, so narrowing starts again from the list read by
    // Prepare, not from the last narrowed one.
    EXPECT_EQ(d.list().rowCount(), 2);
}

// Typing narrows the list read at opening in memory: it must keep exactly the
// rows the statement's like-patterns select, for every kind of text.
TEST_F(ReceiptEditors, PickerNarrowingKeepsWhatTheStatementSelects)
{
    // The names mix literal % and _, letter case, a backslash, full-width letters and Chinese, and
    // are also stored as content.
    const char* const names[] = {"ab%c", "AB_c", "合同Ab", "x\\y", "Ｂ全角", "abc"};
    for (int i = 0; i < int(std::size(names)); ++i)
        db().exec(QStringLiteral("insert into Contract(F_cltID,F_code,F_name,F_memo1) values(?,?,?,?)"),
                  {100 + i, QStringLiteral("N-%1").arg(i), QString::fromUtf8(names[i]), QString::fromUtf8(names[i])});
    // A like on null selects nothing, so any name or content filter must drop this contract, while
    // a code filter such as N- keeps it.
    db().exec(QStringLiteral("insert into Contract(F_cltID,F_code) values(200,'N-null')"));  // no name, no content
    const char* const typed[] = {"ab", "AB", "%", "_", "b%c", "合同a", "\\", "ｂ", "Ｂ", "c", "N-", "zz"};
    const auto ids = [](const Dataset& ds) {
        QList<qint64> out;
        for (int r = 0; r < ds.rowCount(); ++r) out << ds.integer(r, ds.fieldIndex(QStringLiteral("F_cltID")));
        return out;
    };
    // The unfiltered list stands for the picker's list read at opening. Each narrowed copy is
    // compared by ids with what the database returns for the same filter.
    const Dataset all = db().query(ContractPickerQuery({}).sql);
    for (const char* t : typed)
        for (int field = 0; field < 3; ++field) {
            ContractPickFilter f;
            (field == 0 ? f.name : field == 1 ? f.code : f.content) = QString::fromUtf8(t);
            const SqlWithParams q = ContractPickerQuery(f);
            const Dataset wanted = db().query(q.sql, q.params);
            // A fresh copy is made for each case because NarrowContractPicks changes the dataset
            // it is given.
            Dataset narrowed = all;
            NarrowContractPicks(narrowed, f);
            EXPECT_EQ(ids(narrowed), ids(wanted)) << t << " in field " << field;
        }
}

TEST_F(ReceiptEditors, PickerConfirmedOnAnEmptyListChangesNothing)
{
    reopenManager();
    auto e = managerEditor(0);
    pickContract(QStringLiteral("HT-2"));
    // A valid pick of HT-2 first. A confirmed empty list and then a rejected picker must both
    // leave key 2 and its name as they were.
    e->contractBlock()->pick();
    modals.expect(QStringLiteral("TDlgContractXz"), [](QDialog* d) {
        edit(d, "edtName")->setText(QStringLiteral("没有这个合同"));
        child<QPushButton>(d, "btnOK")->click();
        return d->result();
    });
    e->contractBlock()->pick();
    EXPECT_EQ(e->ContractKey(), 2);
    EXPECT_EQ(edit(e.get(), "edtHTname")->text(), QStringLiteral("乙合同"));
    modals.expect(QStringLiteral("TDlgContractXz"), [](QDialog*) { return int(QDialog::Rejected); });
    e->contractBlock()->pick();
    EXPECT_EQ(e->ContractKey(), 2);
}

TEST_F(ReceiptEditors, PickerShowsAScopedOperatorOnlyTheirContracts)
{
    AppState().OperName = QStringLiteral("王五");
    // With scope flag 1, the picker lists only the contracts whose salesman is the operator, and
    // 王五 has contract 1 only.
    AppState().ScopeFlag = 1;
    TDlgContractXz d;
    d.Prepare();
    ASSERT_EQ(d.list().rowCount(), 1);
    EXPECT_EQ(d.list().text(0, d.list().fieldIndex(QStringLiteral("F_name"))), QStringLiteral("甲合同"));
}
