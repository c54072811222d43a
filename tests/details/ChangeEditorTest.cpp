/*
 * Tests the contract change editors: the tab's editor, built on the current contract row, and the
 * manager's editor, which picks its contract through TDlgContractXz. A change record in t_BGrec
 * names one of twelve items, with a before value read from the contract by its key and an after
 * value typed on one of four input pages; with cbBGflag checked the save also writes the after
 * value into that contract's column. The ChangeEditors fixture keeps the contracts, records and
 * manager datasets with their grids and counts how often the editors reload the tab list or the
 * contracts. Parameter tables cover every item, write-back values, focus reasons, empty names and
 * refused items; ChangeTab drives the same editor and approval from the main window.
 */
#include "DetailsTestSupport.h"
#include "support/WriteLock.h"

#include "data/AppState.h"
#include "details/ChangeFields.h"
#include "details/ContractBlock.h"
#include "details/DetailEditors.h"
#include "details/TfrmContractBGedit.h"
#include "details/TfrmContractBGedit1.h"
#include "platform/db/Connection.h"
#include "widgets/DataGrid.h"
#include "widgets/DateEdit.h"
#include "widgets/MoneyEdit.h"

#include <optional>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {
template <class T = QWidget>
T* child(QWidget* w, const char* name)
{
    // A missing child records a failure but the null pointer is still returned, so the caller's
    // next use fails at that point.
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}
QLineEdit* edit(QWidget* w, const char* name) { return child<QLineEdit>(w, name); }
int pressOk(QDialog* d)
{
    // Resets the result to 0 (Rejected) first, so a click that neither accepts nor rejects reads
    // as not Accepted instead of an earlier result.
    d->setResult(0);
    child<QPushButton>(d, "Button1")->click();
    return d->result();
}

// Sets the after input of the page in front from a text: a date, an amount or a text.
void setAfter(QWidget* e, const QString& value)
{
    // The page in front picks the input: 0 plain text, 1 a date parsed as ISO, 2 an amount parsed
    // as a double, 3 the editable combo's text; an unparsable date gives an invalid QDate.
    switch (child<QTabWidget>(e, "rpcFlag")->currentIndex()) {
    case 0: edit(e, "edtBGend")->setText(value); break;
    case 1: child<DateEdit>(e, "dtpBGend")->setDate(QDate::fromString(value, Qt::ISODate)); break;
    case 2: child<MoneyEdit>(e, "ceBGend")->setValue(value.toDouble()); break;
    case 3: child<QComboBox>(e, "cbbBGend")->setEditText(value); break;
    }
}
// The before input of the page in front, as text.
QString before(QWidget* e)
{
    switch (child<QTabWidget>(e, "rpcFlag")->currentIndex()) {
    case 0: return edit(e, "edtBGbegin")->text();
    case 1: return child<DateEdit>(e, "dtpBGbegin")->date().toString(Qt::ISODate);
    // The amount goes through ChangeItems::amountText so the text matches what is stored in
    // F_BGbegin, e.g. 1500.0 reads as 1500.
    case 2: return ChangeItems::amountText(child<MoneyEdit>(e, "ceBGbegin")->value());
    case 3: return child<QComboBox>(e, "cbbBGbegin")->currentText();
    }
    // Reached only for a page index outside the four, giving an empty string.
    return {};
}
// Setting the index triggers the editor's item change, which switches the page and reads the
// before value.
void chooseItem(QWidget* e, int index) { child<QComboBox>(e, "cbbBGitem")->setCurrentIndex(index); }

// The manager's list: every change joined to its contract by F_cltID and ordered by change date.
const QString kManagerSql = QStringLiteral(
    "select c.F_cltID,c.F_code,c.F_name,c.F_type,c.F_date as c_date,c.F_totalprice, c.F_priceUnit,c.F_beginDate,"
    "c.F_endDate,c.F_dept,c.F_status,c.F_empName, bg.* FROM t_BGrec as bg Left join contract as c "
    "on bg.F_cltID = c.F_cltID where (1=1) order by bg.F_BGdate ");
}

// Two contracts with a value in every column a change can write, the changes
// list of the current one, and the change manager's list.
class ChangeEditors : public KorvanTest {
protected:
    void SetUp() override
    {
        // Sets the operator name that saves stamp into F_operName, adds two contracts and
        // positions on contract 1; both grids get their datasets before the first reopenTab, which
        // refreshes recordGrid.
        KorvanTest::SetUp();
        AppState().OperName = QStringLiteral("张三");
        addContract(1, QStringLiteral("HT-1"), QStringLiteral("甲合同"));
        addContract(2, QStringLiteral("HT-2"), QStringLiteral("乙合同"));
        openContracts(1);
        recordGrid.setDataset(&records);
        managerGrid.setDataset(&manager);
        reopenTab(0);
    }
    void addContract(int cltId, const QString& code, const QString& name)
    {
        // Every column a change can write holds a distinct value, so each item's before value and
        // write-back can be told apart; key, code and name are bound.
        db().exec(QStringLiteral(
                      "insert into Contract(F_cltID,F_code,F_name,F_type,F_empName,F_date,F_dept,F_totalPrice,F_priceUnit,"
                      "F_beginDate,F_endDate,F_client1,F_client2,F_memo1) values(?,?,?,'工程/施工','王五','2026-01-01',"
                      "'工程部',1500,'人民币','2026-02-01','2026-12-31','甲方公司','乙方公司','原内容')"),
                  {cltId, code, name});
    }
    void openContracts(int current)
    {
        // Moves the cursor to the row whose F_cltID is current; when none matches it ends at eof.
        contracts = db().query(QStringLiteral("select * from Contract order by F_cltID"));
        contracts.first();
        while (!contracts.eof() && contracts.integer(QStringLiteral("F_cltID")) != current) contracts.next();
    }
    void reopenTab(qint64 id)
    {
        // Also passed to the tab editor as its refresh callback; the count shows whether a save
        // reloaded the list.
        ++tabReopened;
        // Re-reads the changes of the current contract, selects row 0, then the row with F_ID id
        // when present, so an id of 0 leaves the first row current.
        records = db().query(QStringLiteral("select * from t_BGrec where F_cltID = ? order by F_ID"),
                             {contracts.integer(QStringLiteral("F_cltID"))});
        recordGrid.refresh();
        if (!records.isEmpty()) recordGrid.setCurrentRow(0);
        const int row = records.find(records.fieldIndex(QStringLiteral("F_ID")), id);
        if (row >= 0) recordGrid.setCurrentRow(row);
    }
    void reopenManager()
    {
        manager = db().query(kManagerSql);
        managerGrid.refresh();
    }
    qint64 addChange(int cltId, const QString& item, const QString& from, const QString& to,
                     const QString& approver = QString())
    {
        // Adds a change of contract cltId with F_HTcode HT-<cltId>; without an approver the
        // approval date gets the same value a revoke writes back, so the record reads as
        // unapproved.
        db().exec(QStringLiteral("insert into t_BGrec(F_cltID,F_HTcode,F_HTname,F_BGitem,F_BGbegin,F_BGend,F_PZemp,"
                                 "F_PZdate,F_STdate,F_BGdate,F_operName,F_editDate) values(?,?,'',?,?,?,?,?,"
                                 "'2026-02-01','2026-02-02','李四','2026-02-01')"),
                  {cltId, QStringLiteral("HT-%1").arg(cltId), item, from, to, approver,
                   approver.isEmpty() ? QStringLiteral("1900-08-14") : QStringLiteral("2026-02-03")});
        // The new F_ID, used to position lists and read the record back.
        return db().lastInsertId();
    }
    std::unique_ptr<TfrmContractBGedit> tabEditor(int mode)
    {
        // The first callback reloads the tab list on the saved id; the second only counts contract
        // reloads after a write-back.
        auto e = std::make_unique<TfrmContractBGedit>(
            contracts, &recordGrid, [this](qint64 id) { reopenTab(id); }, [this] { ++contractsReopened; });
        // Mode 1 edits the current record, 0 adds one; LoadFields takes the same flag.
        e->SetEditMode(mode == 1);
        e->LoadFields(mode == 1);
        // Unchecked so OK closes with Accepted instead of staying open for the next entry.
        child<QCheckBox>(e.get(), "CheckBox1")->setChecked(false);
        return e;
    }
    std::unique_ptr<TfrmContractBGedit1> managerEditor(int mode)
    {
        // The manager's editor starts with no contract; its refresh callback re-reads the manager
        // list.
        auto e = std::make_unique<TfrmContractBGedit1>(&managerGrid, [this] { reopenManager(); });
        e->SetEditMode(mode == 1);
        e->LoadFields(mode == 1);
        return e;
    }
    QString contract(const char* column, int cltId)
    {
        // The column name is formatted into the statement, the key bound.
        return db().scalar(QStringLiteral("select %1 from Contract where F_cltID = ?").arg(QLatin1String(column)),
                           {cltId}).toString();
    }
    // Every column of a contract, to show that it did not change.
    QString contractRow(int cltId)
    {
        const Dataset ds = db().query(QStringLiteral("select * from Contract where F_cltID = ?"), {cltId});
        QStringList values;
        // Every column of the row joined with '|', so any change anywhere in the contract alters
        // the string.
        for (int c = 0; c < ds.fieldCount(); ++c) values << ds.text(0, c);
        return values.join(QLatin1Char('|'));
    }
    QString stored(const char* column, qint64 id)
    {
        return db().scalar(QStringLiteral("select %1 from t_BGrec where F_ID = ?").arg(QLatin1String(column)), {id})
            .toString();
    }
    // Counts every change across all contracts, so a refused save on any contract shows.
    int changeCount() { return db().scalar(QStringLiteral("select count(*) from t_BGrec")).toInt(); }
    qint64 lastChange() { return db().scalar(QStringLiteral("select max(F_ID) from t_BGrec")).toLongLong(); }

    Dataset contracts, records, manager;
    DataGrid recordGrid, managerGrid;
    // Refresh counts, checked to show that refused or failed saves reloaded nothing.
    int tabReopened = 0;
    int contractsReopened = 0;
};

// --- the twelve items ---

struct ItemCase {
    const char* name;
    int item;
    // The rpcFlag page the item switches to, which also selects the input setAfter and before use.
    int page;
    // Whether the pick buttons sb1 and sb2 are shown for the item.
    bool pick;
    const char* before;     // the contract's value, as the before input shows it
    const char* sameAfter;  // an after value equal to the before value
    const char* after;      // typed after value
    const char* storedAfter;
    const char* column;
    const char* contractAfter;  // the contract's column after the write-back
};
// Items 0 to 11 in combo order; each sameAfter differs from before only by blanks, a tab or
// trailing zeros, which the editor treats as equal, and the Content row's quote, percent and
// backslash must be stored unchanged.
const ItemCase kItems[] = {
    {"Name", 0, 0, false, "乙合同", "  乙合同 ", "  新名称 ", "新名称", "F_name", "新名称"},
    {"Type", 1, 0, true, "工程/施工", "工程/施工", "工程/维修", "工程/维修", "F_type", "工程/维修"},
    {"Salesman", 2, 3, false, "王五", " 王五", "赵六", "赵六", "F_empName", "赵六"},
    {"SigningDate", 3, 1, false, "2026-01-01", "2026-01-01", "2026-01-15", "2026-01-15", "F_date", "2026-01-15"},
    {"Department", 4, 3, false, "工程部", "工程部 ", "销售部", "销售部", "F_dept", "销售部"},
    {"Amount", 5, 2, false, "1500", "1500.00", "1800.25", "1800.25", "F_totalPrice", "1800.25"},
    {"Currency", 6, 3, false, "人民币", "人民币", "美元", "美元", "F_priceUnit", "美元"},
    {"BeginDate", 7, 1, false, "2026-02-01", "2026-02-01", "2026-03-01", "2026-03-01", "F_beginDate", "2026-03-01"},
    {"EndDate", 8, 1, false, "2026-12-31", "2026-12-31", "2024-12-31", "2024-12-31", "F_endDate", "2024-12-31"},
    {"FirstParty", 9, 0, true, "甲方公司", "甲方公司", "丙方公司", "丙方公司", "F_client1", "丙方公司"},
    {"SecondParty", 10, 0, true, "乙方公司", "乙方公司", "丁方公司", "丁方公司", "F_client2", "丁方公司"},
    {"Content", 11, 0, false, "原内容", "原内容\t", "新内容 ' % \\", "新内容 ' % \\", "F_memo1", "新内容 ' % \\"},
};
class ChangeItemCase : public ChangeEditors, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(ChangeItemCase, PageValueRefusalAndWriteBack)
{
    const ItemCase& c = GetParam();
    // Contract 2 is used and contract 1 is snapshotted, so a write-back that hits the wrong row
    // shows.
    openContracts(2);  // the second contract: the first must stay as it is
    reopenTab(0);
    const QString untouched = contractRow(1);
    auto e = tabEditor(0);
    chooseItem(e.get(), c.item);
    EXPECT_EQ(child<QTabWidget>(e.get(), "rpcFlag")->currentIndex(), c.page);
    EXPECT_EQ(child<QToolButton>(e.get(), "sb1")->isHidden(), !c.pick);
    EXPECT_EQ(child<QToolButton>(e.get(), "sb2")->isHidden(), !c.pick);
    // The before input shows the contract's current value for the chosen item.
    EXPECT_EQ(before(e.get()), QString::fromUtf8(c.before));

    // Unchanged, or changed only by blanks: refused, nothing stored.
    messages.expect(QStringLiteral("变更前项目和变更后项目不能相同！"));
    // First OK with the after input as the editor loaded it.
    EXPECT_NE(pressOk(e.get()), QDialog::Accepted);
    setAfter(e.get(), QString::fromUtf8(c.sameAfter));
    messages.expect(QStringLiteral("变更前项目和变更后项目不能相同！"));
    EXPECT_NE(pressOk(e.get()), QDialog::Accepted);
    // Both refusals were shown with message kind 0.
    EXPECT_EQ(messages.kinds(), QList<int>({0, 0}));
    EXPECT_EQ(changeCount(), 0);

    setAfter(e.get(), QString::fromUtf8(c.after));
    // Asks for the write-back into the contract.
    child<QCheckBox>(e.get(), "cbBGflag")->setChecked(true);
    ASSERT_EQ(pressOk(e.get()), QDialog::Accepted);
    const qint64 id = lastChange();
    // F_BGitem holds the item's text from ChangeItems, not its index.
    EXPECT_EQ(stored("F_BGitem", id), QString::fromUtf8(ChangeItems::at(c.item).text));
    EXPECT_EQ(stored("F_BGbegin", id), QString::fromUtf8(c.before));
    EXPECT_EQ(stored("F_BGend", id), QString::fromUtf8(c.storedAfter));
    EXPECT_EQ(stored("F_cltID", id), QStringLiteral("2"));
    EXPECT_EQ(stored("F_HTname", id), QStringLiteral("乙合同"));
    // Contract 2's column now holds the after value, trimmed as stored, while contract 1 is
    // unchanged.
    EXPECT_EQ(contract(c.column, 2), QString::fromUtf8(c.contractAfter));
    EXPECT_EQ(contractRow(1), untouched);
    // One contracts reload after the write-back, and the tab list lands on the new record.
    EXPECT_EQ(contractsReopened, 1);
    EXPECT_EQ(records.integer(QStringLiteral("F_ID")), id);
}

INSTANTIATE_TEST_SUITE_P(Items, ChangeItemCase, ::testing::ValuesIn(kItems),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChangeAmountText, PlainDecimalWithZero)
{
    const struct {
        double value;
        const char* text;
    } rows[] = {{0, "0"}, {-0.0, "0"}, {1500, "1500"}, {1800.25, "1800.25"}, {0.00004, "0"}, {1.23456, "1.2346"},
                {-12.5, "-12.5"}, {123456789.1234, "123456789.1234"}};
    for (const auto& r : rows) EXPECT_EQ(ChangeItems::amountText(r.value), QString::fromLatin1(r.text)) << r.value;
}

// --- write-back ---

struct WriteBackCase {
    const char* name;
    int item;
    const char* after;
    const char* column;
    const char* expected;
};
// Quotes, comment marks and a whole second statement must arrive as plain text; only the party
// row's outer blanks are trimmed.
const WriteBackCase kWriteBacks[] = {
    {"QuoteComment", 0, "x' --", "F_name", "x' --"},
    {"QuoteDelete", 0, "'; delete from Contract; --", "F_name", "'; delete from Contract; --"},
    {"PercentBackslashChinese", 9, " 50% C:\\甲\"方 ", "F_client1", "50% C:\\甲\"方"},
    {"AmountToZero", 5, "0", "F_totalPrice", "0"},
};
class ChangeWriteBack : public ChangeEditors, public ::testing::WithParamInterface<WriteBackCase> {};

TEST_P(ChangeWriteBack, BoundIntoThatContractOnly)
{
    const WriteBackCase& c = GetParam();
    const QString other = contractRow(2);
    auto e = tabEditor(0);
    chooseItem(e.get(), c.item);
    setAfter(e.get(), QString::fromUtf8(c.after));
    child<QCheckBox>(e.get(), "cbBGflag")->setChecked(true);
    ASSERT_EQ(pressOk(e.get()), QDialog::Accepted);
    EXPECT_EQ(contract(c.column, 1), QString::fromUtf8(c.expected));
    EXPECT_EQ(stored("F_BGend", lastChange()), QString::fromUtf8(c.expected));
    // The other contract is unchanged and there are still two contracts: the value went into one
    // row only.
    EXPECT_EQ(contractRow(2), other);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from Contract")).toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(Values, ChangeWriteBack, ::testing::ValuesIn(kWriteBacks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChangeEditors, WithoutTheBoxTheContractStaysAndTheBoxKeepsItsState)
{
    const QString before1 = contractRow(1);
    auto e = tabEditor(0);
    child<QCheckBox>(e.get(), "CheckBox1")->setChecked(true);  // continuous entry keeps the window
    // The write-back box starts unchecked in a new editor.
    EXPECT_FALSE(child<QCheckBox>(e.get(), "cbBGflag")->isChecked());
    chooseItem(e.get(), 0);
    setAfter(e.get(), QStringLiteral("不应用"));
    // Continuous entry keeps the dialog open, so OK does not return Accepted although the record
    // was saved.
    EXPECT_NE(pressOk(e.get()), QDialog::Accepted);
    EXPECT_EQ(contractRow(1), before1);
    // Without the box neither the contract nor the contracts list was touched.
    EXPECT_EQ(contractsReopened, 0);
    EXPECT_EQ(stored("F_BGend", lastChange()), QStringLiteral("不应用"));
    // Reset for the next record, the box as the user left it.
    EXPECT_EQ(child<QComboBox>(e.get(), "cbbBGitem")->currentIndex(), -1);
    // The item and after value were reset for the next record, so both are set again.
    child<QCheckBox>(e.get(), "cbBGflag")->setChecked(true);
    chooseItem(e.get(), 0);
    setAfter(e.get(), QStringLiteral("应用"));
    EXPECT_NE(pressOk(e.get()), QDialog::Accepted);
    // The box keeps the state the user gave it through the reset.
    EXPECT_TRUE(child<QCheckBox>(e.get(), "cbBGflag")->isChecked());
    EXPECT_EQ(contract("F_name", 1), QStringLiteral("应用"));
    // Both saves made records, only the second wrote back.
    EXPECT_EQ(changeCount(), 2);
}

TEST_F(ChangeEditors, NoItemIsRefused)
{
    auto e = tabEditor(0);
    messages.expect(QStringLiteral("当前合同变更项目不能为空！"));
    // OK with no item chosen is refused before anything is written.
    EXPECT_NE(pressOk(e.get()), QDialog::Accepted);
    EXPECT_EQ(changeCount(), 0);
    // Only the twelve items can be chosen.
    auto* items = child<QComboBox>(e.get(), "cbbBGitem");
    EXPECT_FALSE(items->isEditable());
    EXPECT_EQ(items->count(), 12);
    EXPECT_EQ(items->itemText(11), QStringLiteral("合同主要内容"));
}

TEST_F(ChangeEditors, OverLongValuesChangeNeitherRecordNorContract)
{
    const qint64 id = addChange(1, QStringLiteral("业务员"), QStringLiteral("王五"), QStringLiteral("赵六"));
    reopenTab(id);
    auto e = tabEditor(1);
    // 51 characters, one over the 50 the contract's salesman column allows.
    setAfter(e.get(), QString(51, QChar(0x674E)));
    child<QCheckBox>(e.get(), "cbBGflag")->setChecked(true);
    messages.expect(QStringLiteral("“Contract.F_empname”最多只能保存 50 个字符"));
    EXPECT_NE(pressOk(e.get()), QDialog::Accepted);
    // This message has kind 3, unlike the kind 0 refusals.
    EXPECT_EQ(messages.kinds().value(0), 3);
    // Neither the change nor the contract moved: the record update and write-back fail together.
    EXPECT_EQ(stored("F_BGend", id), QStringLiteral("赵六"));
    EXPECT_EQ(contract("F_empName", 1), QStringLiteral("王五"));
    EXPECT_EQ(tabReopened, 2);  // only the test's own openings
}

TEST_F(ChangeEditors, LongNamesAndContentsFitTheWidenedColumns)
{
    // 60 characters, over 50, stored in F_name and copied into the change's F_HTname.
    const QString longName(60, QChar(0x540D));
    db().exec(QStringLiteral("update Contract set F_name = ? where F_cltID = 1"), {longName});
    openContracts(1);
    // 120 characters of content, read back whole as the before value.
    const QString content = QStringLiteral("第一条").repeated(40);
    db().exec(QStringLiteral("update Contract set F_memo1 = ? where F_cltID = 1"), {content});
    auto e = tabEditor(0);
    chooseItem(e.get(), 11);
    EXPECT_EQ(before(e.get()), content);
    setAfter(e.get(), content + QStringLiteral("补充"));
    child<QCheckBox>(e.get(), "cbBGflag")->setChecked(true);
    ASSERT_EQ(pressOk(e.get()), QDialog::Accepted);
    EXPECT_EQ(stored("F_HTname", lastChange()), longName);
    EXPECT_EQ(stored("F_BGbegin", lastChange()), content);
    EXPECT_EQ(contract("F_memo1", 1), content + QStringLiteral("补充"));
}

TEST_F(ChangeEditors, CurrentValueIsReadByLinkKeyNotByASharedCode)
{
    // All contracts share one code, so a lookup by code could read either; the before value must
    // come from contract 2's key.
    db().exec(QStringLiteral("update Contract set F_code = 'HT-X'"));
    db().exec(QStringLiteral("update Contract set F_totalPrice = 900 where F_cltID = 2"));
    openContracts(2);
    auto e = tabEditor(0);
    chooseItem(e.get(), 5);
    EXPECT_EQ(before(e.get()), QStringLiteral("900"));
    setAfter(e.get(), QStringLiteral("950"));
    child<QCheckBox>(e.get(), "cbBGflag")->setChecked(true);
    ASSERT_EQ(pressOk(e.get()), QDialog::Accepted);
    EXPECT_EQ(contract("F_totalPrice", 2), QStringLiteral("950"));
    // The write-back also goes by key: contract 1 keeps its amount.
    EXPECT_EQ(contract("F_totalPrice", 1), QStringLiteral("1500"));
}

TEST_F(ChangeEditors, ModifyLoadsStoredValuesWithoutReadingTheContract)
{
    const qint64 id = addChange(1, QStringLiteral("合同名称"), QStringLiteral("旧名"), QStringLiteral("新名"));
    const qint64 date = addChange(1, QStringLiteral("合同截止日期"), QStringLiteral("2025-06-30"), QStringLiteral("2025-12-31"));
    // An item text outside the twelve loads with no item chosen.
    const qint64 unknown = addChange(1, QStringLiteral("付款方式"), QStringLiteral("现金"), QStringLiteral("转账"));
    reopenTab(id);
    auto e = tabEditor(1);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("合同变更记录 - 修改"));
    // Modify mode shows the stored before and after values rather than reading the contract.
    EXPECT_EQ(edit(e.get(), "edtBGbegin")->text(), QStringLiteral("旧名"));
    EXPECT_EQ(edit(e.get(), "edtBGend")->text(), QStringLiteral("新名"));
    EXPECT_EQ(edit(e.get(), "edtOperName")->text(), QStringLiteral("李四"));
    EXPECT_EQ(edit(e.get(), "edtEditDate")->text(), QStringLiteral("2026-02-01"));
    reopenTab(date);
    // Reloads the same editor from the record now current in the tab list.
    e->LoadFields(true);
    EXPECT_EQ(child<QTabWidget>(e.get(), "rpcFlag")->currentIndex(), 1);
    EXPECT_EQ(child<DateEdit>(e.get(), "dtpBGbegin")->date(), QDate(2025, 6, 30));
    EXPECT_EQ(child<DateEdit>(e.get(), "dtpBGend")->date(), QDate(2025, 12, 31));
    reopenTab(unknown);
    e->LoadFields(true);
    EXPECT_EQ(child<QComboBox>(e.get(), "cbbBGitem")->currentIndex(), -1);
}

TEST_F(ChangeEditors, ModifyingAnApprovedRecordKeepsTheApprover)
{
    const qint64 id = addChange(1, QStringLiteral("合同名称"), QStringLiteral("旧名"), QStringLiteral("新名"),
                                QStringLiteral("王经理"));
    reopenTab(id);
    auto e = tabEditor(1);
    setAfter(e.get(), QStringLiteral("更新的名"));
    ASSERT_EQ(pressOk(e.get()), QDialog::Accepted);
    // The stored approver is kept while the operator and edit date are restamped by the save.
    EXPECT_EQ(stored("F_PZemp", id), QStringLiteral("王经理"));
    EXPECT_EQ(stored("F_PZdate", id), QStringLiteral("1900-08-14"));
    EXPECT_EQ(stored("F_operName", id), QStringLiteral("张三"));
    EXPECT_EQ(stored("F_editDate", id), QStringLiteral("2026-03-09"));
    EXPECT_EQ(stored("F_BGend", id), QStringLiteral("更新的名"));
    // cbBGflag was left unchecked, so the contract's name stays.
    EXPECT_EQ(contract("F_name", 1), QStringLiteral("甲合同"));
}

TEST_F(ChangeEditors, SelectionListsFollowTheItem)
{
    // Adds one salesman, one department and one currency to the selection codes the lists are
    // filled from.
    db().exec(QStringLiteral("insert into t_code(F_type,F_name) values('empname','赵六'),('dept','销售部'),"
                             "('priceunit','美元')"));
    auto e = tabEditor(0);
    // Sends a focus-in, which fills the combo from t_code for the item's type, then lists its
    // entries.
    auto listOf = [&](const char* name) {
        auto* combo = child<QComboBox>(e.get(), name);
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(combo, &in);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
        return items;
    };
    // Item 4, department: the after list holds departments, not salesmen.
    chooseItem(e.get(), 4);
    EXPECT_TRUE(listOf("cbbBGend").contains(QStringLiteral("销售部")));
    EXPECT_FALSE(listOf("cbbBGend").contains(QStringLiteral("赵六")));
    EXPECT_EQ(child<QComboBox>(e.get(), "cbbBGend")->currentText(), QStringLiteral("工程部")) << "typed text stays";
    chooseItem(e.get(), 6);
    EXPECT_TRUE(listOf("cbbBGbegin").contains(QStringLiteral("美元")));
    // cbbSTemp still lists salesmen when the item is currency.
    EXPECT_TRUE(listOf("cbbSTemp").contains(QStringLiteral("赵六")));
}

TEST_F(ChangeEditors, DeletionByAnotherInstanceRollsTheSaveBack)
{
    const qint64 id = addChange(1, QStringLiteral("合同名称"), QStringLiteral("旧名"), QStringLiteral("新名"));
    reopenTab(id);
    auto modify = tabEditor(1);
    // A second connection acts as another instance of the program.
    auto other = secondConnection();
    // The contract goes: the record is not changed either.
    other->exec(QStringLiteral("delete from Contract where F_cltID = 1"));
    setAfter(modify.get(), QStringLiteral("又一个名"));
    child<QCheckBox>(modify.get(), "cbBGflag")->setChecked(true);
    messages.expect(QStringLiteral("当前合同已经被其他用户删除，记录没有保存！"));
    // The change update and the write-back are rolled back together, so the after value stays as
    // stored.
    EXPECT_NE(pressOk(modify.get()), QDialog::Accepted);
    EXPECT_EQ(stored("F_BGend", id), QStringLiteral("新名"));
    // The record goes.
    other->exec(QStringLiteral("delete from t_BGrec where F_ID = ?"), {id});
    // Without the write-back only the missing record is found.
    child<QCheckBox>(modify.get(), "cbBGflag")->setChecked(false);
    messages.expect(QStringLiteral("当前记录已经被其他用户删除，修改没有保存！"));
    EXPECT_NE(pressOk(modify.get()), QDialog::Accepted);
    // The refused editor stays in modify mode.
    EXPECT_TRUE(modify->EditMode());
    // No change is left: the other connection deleted the only one.
    EXPECT_EQ(changeCount(), 0);
    EXPECT_EQ(tabReopened, 2);  // the fixture's openings only
}

TEST_F(ChangeEditors, ALockedDatabaseLeavesRecordContractAndListsUnchanged)
{
    const int wait = Connection::lockWaitMs();
    // Shortens the lock wait to 150 ms so the refused saves fail fast; restored before the checks.
    Connection::setLockWaitMs(150);
    auto other = secondConnection();
    auto e = tabEditor(0);
    chooseItem(e.get(), 0);
    setAfter(e.get(), QStringLiteral("锁住时的名"));
    child<QCheckBox>(e.get(), "cbBGflag")->setChecked(true);
    // Another instance writes: the save cannot begin.
    std::optional<WriteLockHold> hold(std::in_place, *other);
    // The other connection holds the write lock, so the save cannot start and reports the database
    // busy.
    messages.expect(QStringLiteral("数据库正被其他用户占用"));
    EXPECT_NE(pressOk(e.get()), QDialog::Accepted);
    // Releases the other connection's write lock before the read case.
    hold.reset();
    if (!onServer()) {
        // Another instance reads: the save is written but its commit cannot
        // finish (the file's readers hold back a commit; a server's do not).
        other->exec(QStringLiteral("BEGIN"));
        // The open transaction's read keeps a read lock that blocks this save's commit.
        other->query(QStringLiteral("select count(*) from Contract"));
        messages.expect(QStringLiteral("保存失败，请检测数据库连接！"));
        EXPECT_NE(pressOk(e.get()), QDialog::Accepted);
        other->exec(QStringLiteral("ROLLBACK"));
    }
    Connection::setLockWaitMs(wait);
    // After both failures nothing is stored, nothing is reloaded and the inputs survive.
    EXPECT_EQ(changeCount(), 0);
    EXPECT_EQ(contract("F_name", 1), QStringLiteral("甲合同"));
    EXPECT_EQ(tabReopened, 1);
    EXPECT_EQ(contractsReopened, 0);
    EXPECT_FALSE(e->EditMode());
    EXPECT_EQ(edit(e.get(), "edtBGend")->text(), QStringLiteral("锁住时的名"));
    // With the locks gone the same inputs save and write back.
    EXPECT_EQ(pressOk(e.get()), QDialog::Accepted);
    EXPECT_EQ(contract("F_name", 1), QStringLiteral("锁住时的名"));
}

TEST_F(ChangeEditors, ContinuousEntryKeepsItsContractWhenTheWriteBackMovesTheList)
{
    // The write-back takes the contract out of the filtered list: the list's
    // current row is then another contract.
    auto e = std::make_unique<TfrmContractBGedit>(
        contracts, &recordGrid, [this](qint64 id) { reopenTab(id); }, [this] { openContracts(2); });
    // The contracts callback moves the shared cursor to contract 2, as when the written-back
    // contract leaves a filtered list.
    e->SetEditMode(false);
    e->LoadFields(false);
    child<QCheckBox>(e.get(), "CheckBox1")->setChecked(true);
    child<QCheckBox>(e.get(), "cbBGflag")->setChecked(true);
    chooseItem(e.get(), 0);
    setAfter(e.get(), QStringLiteral("改后的名"));
    // Continuous entry: OK saves and keeps the dialog open.
    ASSERT_NE(pressOk(e.get()), QDialog::Accepted);  // continuous entry: stays open
    // The contracts cursor now sits on contract 2.
    ASSERT_EQ(contracts.integer(QStringLiteral("F_cltID")), 2);
    // memList shows the saved change with the new name.
    EXPECT_TRUE(child<QPlainTextEdit>(e.get(), "memList")->toPlainText().contains(QStringLiteral("改后的名")));

    chooseItem(e.get(), 0);
    EXPECT_EQ(before(e.get()), QStringLiteral("改后的名")) << "the value of the editor's own contract";
    setAfter(e.get(), QStringLiteral("第三个名"));
    ASSERT_NE(pressOk(e.get()), QDialog::Accepted);
    EXPECT_EQ(contract("F_name", 1), QStringLiteral("第三个名"));
    EXPECT_EQ(contract("F_name", 2), QStringLiteral("乙合同"));
    // Both changes went to contract 1, the editor's own.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from t_BGrec where F_cltID = 1")).toInt(), 2);
    // The second change records the name the contract had when it was made: the first write-back's
    // value.
    EXPECT_EQ(stored("F_HTname", lastChange()), QStringLiteral("改后的名"));
}

namespace {
struct FocusCase {
    const char* name;
    Qt::FocusReason reason;
    bool fills;
};
// Only entries by tab, mouse or shortcut fill the lists; focus coming back to the window or after
// a popup closes does not.
const FocusCase kFocusCases[] = {
    {"Tab", Qt::TabFocusReason, true},
    {"Mouse", Qt::MouseFocusReason, true},
    {"Shortcut", Qt::ShortcutFocusReason, true},
    {"WindowBack", Qt::ActiveWindowFocusReason, false},
    {"ListClosed", Qt::PopupFocusReason, false},
};
class ChangeFocusFill : public ChangeEditors, public ::testing::WithParamInterface<FocusCase> {};
void focusIn(QWidget* w, Qt::FocusReason reason)
{
    // A focus-in with the given reason, sent directly without moving real focus.
    QFocusEvent in(QEvent::FocusIn, reason);
    QApplication::sendEvent(w, &in);
}
}

TEST_P(ChangeFocusFill, OncePerEntryNotOnTheWindowComingBack)
{
    const FocusCase& c = GetParam();
    // Gives both combos something to fill with.
    db().exec(QStringLiteral("insert into t_code(F_type,F_name) values('empname','赵六'),('dept','销售部')"));
    auto e = tabEditor(0);
    chooseItem(e.get(), 4);
    for (const char* name : {"cbbSTemp", "cbbBGend"}) {
        auto* combo = child<QComboBox>(e.get(), name);
        // Cleared so any entries afterwards come from the focus fill.
        combo->clear();
        focusIn(combo, c.reason);
        EXPECT_EQ(combo->count() > 0, c.fills) << name;
    }
    // A fill that fails says so once: the window coming back after the
    // message is no new entry, so the message does not return.
    db().exec(QStringLiteral("drop table t_code"));
    auto* combo = child<QComboBox>(e.get(), "cbbSTemp");
    if (c.fills) messages.expect(QStringLiteral("操作失败"));
    focusIn(combo, c.reason);
    // Focus coming back after the message box is not a new entry, so no second message appears.
    focusIn(combo, Qt::ActiveWindowFocusReason);
    focusIn(combo, Qt::PopupFocusReason);
    messages.verifyDone();
    EXPECT_EQ(messages.shown().size(), c.fills ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Reasons, ChangeFocusFill, ::testing::ValuesIn(kFocusCases),
                         [](const auto& i) { return std::string(i.param.name); });

namespace {
struct NameCase {
    const char* name;
    bool manager;
    bool apply;
    const char* after;
    bool saved;
};
// Empty or blank names are refused when written back from either editor; without the write-back an
// empty after value is stored in the change only.
const NameCase kNameCases[] = {
    {"TabEmpty", false, true, "", false},
    {"TabBlanks", false, true, "   ", false},
    {"ManagerEmpty", true, true, "", false},
    {"RecordOnlyMayEmptyIt", false, false, "", true},
    {"TabNewName", false, true, "新名", true},
};
class ChangeEmptyName : public ChangeEditors, public ::testing::WithParamInterface<NameCase> {};
}

TEST_P(ChangeEmptyName, AWriteBackNeverEmptiesTheContractName)
{
    const NameCase& c = GetParam();
    // Holds either editor through its QDialog base, so the rest of the test treats both alike.
    std::unique_ptr<QDialog> e;
    if (c.manager) {
        reopenManager();
        auto m = managerEditor(0);
        modals.expect(QStringLiteral("TDlgContractXz"), [](QDialog* d) {
            // The picker answers by code HT-1, which makes contract 1 the manager editor's
            // contract.
            edit(d, "edtCode")->setText(QStringLiteral("HT-1"));
            child<QPushButton>(d, "btnOK")->click();
            return d->result();
        });
        m->contractBlock()->pick();
        e = std::move(m);
    } else {
        e = tabEditor(0);
    }
    chooseItem(e.get(), 0);
    // Both editors read contract 1's current name as the before value.
    ASSERT_EQ(before(e.get()), QStringLiteral("甲合同"));
    setAfter(e.get(), QString::fromUtf8(c.after));
    child<QCheckBox>(e.get(), "cbBGflag")->setChecked(c.apply);
    if (!c.saved) messages.expect(QStringLiteral("当前合同名称不能为空！"));
    EXPECT_EQ(pressOk(e.get()) == QDialog::Accepted, c.saved);
    messages.verifyDone();
    EXPECT_EQ(changeCount(), c.saved ? 1 : 0);
    // The contract's name changes only when the change was saved and written back.
    EXPECT_EQ(contract("F_name", 1), c.saved && c.apply ? QString::fromUtf8(c.after) : QStringLiteral("甲合同"));
}

INSTANTIATE_TEST_SUITE_P(Rows, ChangeEmptyName, ::testing::ValuesIn(kNameCases),
                         [](const auto& i) { return std::string(i.param.name); });

namespace {
struct RefusedItemCase {
    const char* name;
    int item;
};
// Items refused while the manager's editor has no contract.
const RefusedItemCase kRefusedItems[] = {{"Type", 1}, {"SigningDate", 3}, {"Amount", 5}, {"Salesman", 2}};
class ChangeRefusedItem : public ChangeEditors, public ::testing::WithParamInterface<RefusedItemCase> {};
}

TEST_P(ChangeRefusedItem, LeavesNoItemChosen)
{
    reopenManager();
    auto e = managerEditor(0);
    messages.expect(QStringLiteral("当前合同不能为空！"));
    chooseItem(e.get(), GetParam().item);
    messages.verifyDone();
    // The refused choice is undone: no item, first page, pick buttons hidden.
    EXPECT_EQ(child<QComboBox>(e.get(), "cbbBGitem")->currentIndex(), -1);
    EXPECT_EQ(child<QTabWidget>(e.get(), "rpcFlag")->currentIndex(), 0);
    EXPECT_TRUE(child<QToolButton>(e.get(), "sb1")->isHidden());
    // Choosing the same item again asks again, rather than staying silent.
    messages.expect(QStringLiteral("当前合同不能为空！"));
    chooseItem(e.get(), GetParam().item);
    messages.verifyDone();
}

INSTANTIATE_TEST_SUITE_P(Items, ChangeRefusedItem, ::testing::ValuesIn(kRefusedItems),
                         [](const auto& i) { return std::string(i.param.name); });

// --- the manager's editor ---

TEST_F(ChangeEditors, ManagerEditorNeedsAContractBeforeAnItem)
{
    reopenManager();
    auto e = managerEditor(0);
    // -1 while no contract has been picked.
    EXPECT_EQ(e->ContractKey(), -1);
    messages.expect(QStringLiteral("当前合同不能为空！"));
    // Choosing the amount item without a contract is refused before any read.
    chooseItem(e.get(), 5);
    EXPECT_EQ(messages.kinds().value(0), 0);
    EXPECT_EQ(child<QTabWidget>(e.get(), "rpcFlag")->currentIndex(), 0) << "nothing read, no page switched";
    messages.expect(QStringLiteral("合同名称不能为空！"));
    EXPECT_NE(pressOk(e.get()), QDialog::Accepted);

    // Contract 2 loses its code, so the picker must find it by name and the before value must be
    // read by key.
    db().exec(QStringLiteral("update Contract set F_code = '', F_totalPrice = 700 where F_cltID = 2"));
    modals.expect(QStringLiteral("TDlgContractXz"), [](QDialog* d) {
        edit(d, "edtName")->setText(QStringLiteral("乙合同"));
        child<QPushButton>(d, "btnOK")->click();
        return d->result();
    });
    e->contractBlock()->pick();
    // The picked contract's key, not its code, identifies it from here on.
    ASSERT_EQ(e->ContractKey(), 2);
    chooseItem(e.get(), 0);
    chooseItem(e.get(), 5);  // read by key, although the contract has no code
    EXPECT_EQ(before(e.get()), QStringLiteral("700"));
    setAfter(e.get(), QStringLiteral("750"));
    child<QCheckBox>(e.get(), "cbBGflag")->setChecked(true);
    ASSERT_EQ(pressOk(e.get()), QDialog::Accepted);
    EXPECT_TRUE(e->appliedToContract());
    EXPECT_EQ(contract("F_totalPrice", 2), QStringLiteral("750"));
    // The manager list is reloaded and positioned on the new change.
    EXPECT_EQ(manager.integer(QStringLiteral("F_ID")), lastChange());
    EXPECT_EQ(stored("F_HTname", lastChange()), QStringLiteral("乙合同"));
}

TEST_F(ChangeEditors, ManagerEditorMovesARecordAndCopiesTheNewContract)
{
    const qint64 id = addChange(1, QStringLiteral("合同名称"), QStringLiteral("旧名"), QStringLiteral("新名"),
                                QStringLiteral("王经理"));
    reopenManager();
    // Makes the only change current so mode 1 edits it.
    managerGrid.setCurrentRow(0);
    auto e = managerEditor(1);
    EXPECT_EQ(e->ContractKey(), 1);
    EXPECT_EQ(edit(e.get(), "edtBGbegin")->text(), QStringLiteral("旧名"));
    modals.expect(QStringLiteral("TDlgContractXz"), [](QDialog* d) {
        edit(d, "edtCode")->setText(QStringLiteral("HT-2"));
        child<QPushButton>(d, "btnOK")->click();
        return d->result();
    });
    e->contractBlock()->pick();
    ASSERT_EQ(pressOk(e.get()), QDialog::Accepted);
    // No write-back was asked, so appliedToContract is false and contract 2 keeps its name.
    EXPECT_FALSE(e->appliedToContract());
    // The record moves to contract 2 and copies its code and name, keeping the approver.
    EXPECT_EQ(stored("F_cltID", id), QStringLiteral("2"));
    EXPECT_EQ(stored("F_HTcode", id), QStringLiteral("HT-2"));
    EXPECT_EQ(stored("F_HTname", id), QStringLiteral("乙合同"));
    EXPECT_EQ(stored("F_PZemp", id), QStringLiteral("王经理"));
    EXPECT_EQ(contract("F_name", 2), QStringLiteral("乙合同"));
}

// --- from the main window: list positions and approval ---

class ChangeTab : public DetailsTest {
protected:
    void SetUp() override
    {
        DetailsTest::SetUp();
        AppState().OperName = QStringLiteral("张三");
        // Lets the approve action appear on the changes tab.
        AppState().CanApprove = true;
        addContract(1, QStringLiteral("合同1"));
        addContract(2, QStringLiteral("合同2"));
        addContract(3, QStringLiteral("合同3"));
    }
    qint64 currentClt() { return b().QryMain().integer(QStringLiteral("F_cltID")); }
    void goToContract(int cltId)
    {
        Dataset& m = b().QryMain();
        // Selects the main grid row holding cltId, located by F_cltID.
        b().mainGrid()->setCurrentRow(m.find(m.fieldIndex(QStringLiteral("F_cltID")), cltId));
    }
    QString change(const char* column, qint64 id)
    {
        // Reads a change column through the fixture's own scalar helper.
        return scalar(QStringLiteral("select %1 from t_BGrec where F_ID = ?").arg(QLatin1String(column)), {id});
    }
};

TEST_F(ChangeTab, EndDateWrittenBackWithTheListStillOnTheContract)
{
    openWindow();
    // Detail tab 3 shows the changes, whose rows are in QryDetail(4).
    b().SelectDetailTab(3);
    goToContract(2);
    // The row before the edit, to show the write-back does not move the list.
    const int row = b().mainGrid()->currentRow();
    modals.expect(QStringLiteral("TfrmContractBGedit"), [](QDialog* d) {
        child<QCheckBox>(d, "CheckBox1")->setChecked(false);
        chooseItem(d, 8);
        child<DateEdit>(d, "dtpBGend")->setDate(QDate(2024, 12, 31));
        child<QCheckBox>(d, "cbBGflag")->setChecked(true);
        return pressOk(d);
    });
    frm->runCommand(901);
    // After the write-back the list stays on contract 2 at the same row, with the new end date
    // shown.
    EXPECT_EQ(currentClt(), 2);
    EXPECT_EQ(b().mainGrid()->currentRow(), row);
    EXPECT_EQ(b().QryMain().text(QStringLiteral("F_endDate")), QStringLiteral("2024-12-31"));
    ASSERT_EQ(b().QryDetail(4).rowCount(), 1);
    EXPECT_EQ(b().QryDetail(4).text(QStringLiteral("F_BGend")), QStringLiteral("2024-12-31"));
}

TEST_F(ChangeTab, ApproveThenRevokeNeverTouchesTheContract)
{
    db().exec(QStringLiteral("insert into t_BGrec(F_cltID,F_BGitem,F_BGbegin,F_BGend,F_PZemp,F_PZdate) "
                             "values(1,'合同名称','合同1','改名','','1900-08-14')"));
    const qint64 id = db().lastInsertId();
    openWindow();
    b().SelectDetailTab(3);
    QAction* pz = frm->changeApproveAction();
    // A record is current and the operator may approve, so the action is shown with the approve
    // text.
    ASSERT_TRUE(pz->isVisible());
    ASSERT_EQ(pz->text(), QStringLiteral("批准"));

    messages.expect(QStringLiteral("批准记录成功！"));
    // Approving stamps the operator and current date and switches the action to revoke.
    pz->trigger();
    EXPECT_EQ(change("F_PZemp", id), QStringLiteral("张三"));
    EXPECT_EQ(change("F_PZdate", id), QStringLiteral("2026-03-09"));
    EXPECT_EQ(pz->text(), QStringLiteral("撤消"));
    EXPECT_EQ(scalar(QStringLiteral("select F_name from Contract where F_cltID = 1")), QStringLiteral("合同1"));

    messages.expect(QStringLiteral("撤消记录成功！"));
    pz->trigger();
    // Revoking clears the approver and puts back the unapproved approval date; the contract is
    // untouched both times.
    EXPECT_EQ(change("F_PZemp", id), QString());
    EXPECT_EQ(change("F_PZdate", id), QStringLiteral("1900-08-14"));
    EXPECT_EQ(pz->text(), QStringLiteral("批准"));
    // Both confirmations were shown with message kind 0.
    EXPECT_EQ(messages.kinds(), QList<int>({0, 0}));
    EXPECT_EQ(scalar(QStringLiteral("select F_name from Contract where F_cltID = 1")), QStringLiteral("合同1"));
}

TEST_F(ChangeTab, ApprovingARecordAnotherInstanceDeletedSaysSo)
{
    db().exec(QStringLiteral("insert into t_BGrec(F_cltID,F_BGitem,F_PZemp) values(1,'合同名称','')"));
    const qint64 id = db().lastInsertId();
    openWindow();
    b().SelectDetailTab(3);
    // Another instance deletes the record while it is still listed.
    secondConnection()->exec(QStringLiteral("delete from t_BGrec where F_ID = ?"), {id});
    messages.expect(QStringLiteral("当前记录已经被其他用户删除"));
    tabs().tbPZClick();
    // The failure is shown as kind 2.
    EXPECT_EQ(messages.kinds(), QList<int>({2}));
    // The list is reloaded and, with no record left, the approve action hides.
    EXPECT_EQ(b().QryDetail(4).rowCount(), 0);
    EXPECT_FALSE(frm->changeApproveAction()->isVisible());
}

TEST_F(ChangeEditors, AfterInputStaysInPlaceUnderItsLabelWhateverTheItem)
{
    auto e = tabEditor(0);
    // Shown at a fixed size so the layout gives real positions.
    e->resize(640, 860);
    e->show();
    auto* pages = child<QTabWidget>(e.get(), "rpcFlag");
    const char* afterInputs[] = {"edtBGend", "dtpBGend", "ceBGend", "cbbBGend"};
    const char* afterLabels[] = {"lblAfter0", "lblAfter1", "lblAfter2", "lblAfter3"};
    std::optional<QRect> firstInput, firstLabel;
    for (const ItemCase& c : kItems) {
        chooseItem(e.get(), c.item);
        // Lets the page switch lay out before the inputs are measured.
        QApplication::processEvents();
        ASSERT_EQ(pages->currentIndex(), c.page) << c.name;
        QWidget* input = child(e.get(), afterInputs[c.page]);
        QWidget* label = child(e.get(), afterLabels[c.page]);
        // Rectangles in the tab widget's coordinates, comparable across pages.
        const QRect in(input->mapTo(pages, QPoint()), input->size());
        const QRect lb(label->mapTo(pages, QPoint()), label->size());
        if (!firstInput) {
            firstInput = in;
            firstLabel = lb;
        }
        // Every page's after input shares the first page's left edge and width.
        EXPECT_EQ(in.left(), firstInput->left()) << c.name;
        EXPECT_EQ(in.width(), firstInput->width()) << c.name;
        EXPECT_EQ(lb.left(), firstLabel->left()) << c.name;
        // The label ends left of the input, so it stays beside it.
        EXPECT_LT(lb.right(), in.left()) << c.name;
    }
}
