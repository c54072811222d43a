/*
 * Tests TfrmContractEdit and the contract command functions against a DataGrid bound to a Dataset
 * that mirrors the main window's list. open() queues a driver for the next editor dialog, builds
 * the editor with a refresher that reads the list again, and shows it in a mode. The driver fills
 * widgets, presses buttons and returns the dialog's result; assertions then read Contract columns
 * by F_ID and check the grid's current row. The expectations take 2026-03-09 as the day stamped on
 * new contracts and 1900-08-14 as the stored form of an empty date.
 */
#include "support/Fixture.h"
#include "NewContractValues.h"

#include "contracts/ContractCommands.h"
#include "contracts/TfrmContractEdit.h"
#include "contracts/ContractOperations.h"
#include "data/AppState.h"
#include "widgets/DataGrid.h"
#include "widgets/DateEdit.h"
#include "widgets/MoneyEdit.h"
#include "data/Schema.h"
#include "platform/InputLook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <barrier>
#include <thread>

namespace {
template <class T = QWidget>
T* child(QWidget* w, const char* name)
{
    // Looks the widget up by object name; a missing one is reported by name while the test
    // continues.
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}
QLineEdit* edit(QWidget* w, const char* name) { return child<QLineEdit>(w, name); }
void click(QWidget* w, const char* name) { child<QAbstractButton>(w, name)->click(); }

// Presses OK and reports whether the window closed with OK.
int pressOk(QDialog* d)
{
    // The result is cleared first, so an OK that is refused and leaves the window open reads 0
    // instead of an earlier result.
    d->setResult(0);
    click(d, "btnOK");
    return d->result();
}
}

class ContractEditor : public KorvanTest {
protected:
    void SetUp() override
    {
        KorvanTest::SetUp();
        grid = std::make_unique<DataGrid>();
        // The grid is bound to qryMain before reopen() fills it, so the first refresh already
        // shows the rows.
        grid->setDataset(&qryMain);
        reopen();
    }
    void TearDown() override
    {
        grid.reset();
        KorvanTest::TearDown();
    }

    // The main list as the main window keeps it: ordered by signing date.
    void reopen()
    {
        // F_ID breaks ties between equal signing dates, so the row order stays fixed.
        qryMain = db().query(QStringLiteral("select * from Contract order by F_date, F_ID"));
        grid->refresh();
    }
    // The editor calls this after saving, so the list and its current row reflect the new data.
    std::function<void()> refresher() { return [this] { reopen(); }; }

    // Each call takes the next F_cltID and a zero-padded date 2026-01-NN, so list order follows
    // insertion order; for example, the third call gets key 3 and 2026-01-03. Entries in more
    // override these, even F_cltID, and the new row's F_ID is returned.
    qint64 addContract(const QString& name, const QVariantMap& more = {})
    {
        QVariantMap v{{QStringLiteral("F_name"), name},
                      {QStringLiteral("F_cltID"), ++lastCltId},
                      {QStringLiteral("F_date"), QStringLiteral("2026-01-%1").arg(lastCltId, 2, 10, QLatin1Char('0'))}};
        for (auto it = more.begin(); it != more.end(); ++it) v[it.key()] = it.value();
        QStringList cols, marks;
        QVariantList values;
        for (auto it = v.begin(); it != v.end(); ++it) {
            cols << it.key();
            marks << QStringLiteral("?");
            values << it.value();
        }
        // Column names and ? marks are built in the same map order, so each value lines up with
        // its column.
        db().exec(QStringLiteral("insert into Contract(%1) values(%2)").arg(cols.join(','), marks.join(',')), values);
        return db().lastInsertId();
    }
    void selectContract(qint64 id)
    {
        reopen();
        // Reads the list again and makes the row with this F_ID current, because the editor works
        // on the grid's current row.
        grid->setCurrentRow(qryMain.find(qryMain.fieldIndex(QStringLiteral("F_ID")), id));
    }
    QVariant column(qint64 id, const char* col)
    {
        return db().scalar(QStringLiteral("select %1 from Contract where F_ID = ?").arg(QLatin1String(col)), {id});
    }
    int contracts() { return db().scalar(QStringLiteral("select count(*) from Contract")).toInt(); }
    qint64 currentListId() { return qryMain.integer(grid->currentRow(), qryMain.fieldIndex(QStringLiteral("F_ID"))); }

    void open(int mode, ScriptedModals::Driver driver)
    {
        modals.expect(QStringLiteral("TfrmContractEdit"), std::move(driver));
        // The editor lives only for this call; ShowEditor returns after the scripted driver has
        // closed the dialog.
        TfrmContractEdit editor(grid.get(), refresher());
        editor.ShowEditor(mode);
    }

    Dataset qryMain;
    std::unique_ptr<DataGrid> grid;
    int lastCltId = 0;
};

TEST_F(ContractEditor, FirstContractOfAnEmptyTableWithGeneratedCode)
{
    AppState().AutoContractCode = true;
    open(TfrmContractEdit::ModeNew, [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("合同档案 - 新增"));
        EXPECT_TRUE(child(d, "CheckBox1")->isVisibleTo(d));
        EXPECT_FALSE(child(d, "DBNavigator1")->isVisibleTo(d));
        // On an empty table the first generated code of the day ends in -001, and the user can
        // neither type into the code field nor tab into it.
        EXPECT_EQ(edit(d, "edtcode")->text(), QStringLiteral("HT-20260309-001"));
        EXPECT_TRUE(edit(d, "edtcode")->isReadOnly());
        EXPECT_EQ(edit(d, "edtcode")->focusPolicy(), Qt::ClickFocus);
        EXPECT_EQ(child<QComboBox>(d, "cbbStatus")->currentText(), QStringLiteral("未执行"));
        EXPECT_FALSE(child(d, "cbeGDpath")->isVisibleTo(d));
        // The name is trimmed on saving, but the spaces around the custom text are kept.
        edit(d, "edtName")->setText(QStringLiteral("  O'Brien 供货合同  "));
        edit(d, "edtZF1")->setText(QStringLiteral(" 原样 "));
        // A negative total is stored as entered.
        child<MoneyEdit>(d, "ceTotalPrice")->setValue(-1234.5);
        return pressOk(d);
    });
    ASSERT_EQ(contracts(), 1);
    const qint64 id = db().scalar(QStringLiteral("select F_ID from Contract")).toLongLong();
    EXPECT_EQ(column(id, "F_cltID").toInt(), 1);
    EXPECT_EQ(column(id, "F_code").toString(), QStringLiteral("HT-20260309-001"));
    EXPECT_EQ(column(id, "F_name").toString(), QStringLiteral("O'Brien 供货合同"));
    EXPECT_EQ(column(id, "F_ZF1").toString(), QStringLiteral(" 原样 "));  // custom texts are not trimmed
    EXPECT_DOUBLE_EQ(column(id, "F_totalPrice").toDouble(), -1234.5);
    // Dates left unset are stored as 1900-08-14, while the signing and edit dates take the current
    // day.
    EXPECT_EQ(column(id, "F_beginDate").toString(), QStringLiteral("1900-08-14"));
    EXPECT_EQ(column(id, "F_endDate").toString(), QStringLiteral("1900-08-14"));
    EXPECT_EQ(column(id, "F_RQ2").toString(), QStringLiteral("1900-08-14"));
    EXPECT_EQ(column(id, "F_date").toString(), QStringLiteral("2026-03-09"));
    EXPECT_EQ(column(id, "F_editDate").toString(), QStringLiteral("2026-03-09"));
    // Without a direction chosen, F_SFflag is stored as 1, and no approver is recorded.
    EXPECT_EQ(column(id, "F_SFflag").toInt(), 1);
    EXPECT_EQ(column(id, "F_status").toString(), QStringLiteral("未执行"));
    EXPECT_TRUE(column(id, "F_SHemp").isNull());
    // The new contract becomes the current row of the refreshed list.
    EXPECT_EQ(currentListId(), id);
}

TEST_F(ContractEditor, GeneratedCodeAndKeyTakenMeanwhileAreTakenAfreshWithoutAQuestion)
{
    AppState().AutoContractCode = true;
    open(TfrmContractEdit::ModeNew, [&](QDialog* d) {
        EXPECT_EQ(edit(d, "edtcode")->text(), QStringLiteral("HT-20260309-001"));
        // Another program instance saves the same code and key in the meantime.
        secondConnection()->exec(
            QStringLiteral("insert into Contract(F_cltID,F_code,F_name) values(1,'HT-20260309-001','别处')"));
        edit(d, "edtName")->setText(QStringLiteral("本处"));
        return pressOk(d);
    });
    const QVariant code = db().scalar(QStringLiteral("select F_code from Contract where F_name = '本处'"));
    EXPECT_EQ(code.toString(), QStringLiteral("HT-20260309-002"));
    EXPECT_EQ(db().scalar(QStringLiteral("select F_cltID from Contract where F_name = '本处'")).toInt(), 2);
}

TEST_F(ContractEditor, ManualCodeHeldByAnotherContractIsRefused)
{
    addContract(QStringLiteral("旧合同"), {{QStringLiteral("F_code"), QStringLiteral("A'1")}});
    open(TfrmContractEdit::ModeNew, [&](QDialog* d) {
        EXPECT_FALSE(edit(d, "edtcode")->isReadOnly());
        EXPECT_TRUE(edit(d, "edtcode")->text().isEmpty());
        edit(d, "edtName")->setText(QStringLiteral("新合同"));
        // The code is trimmed before the duplicate check, so " A'1 " clashes with A'1; the save is
        // refused, nothing is written and the window stays open.
        edit(d, "edtcode")->setText(QStringLiteral(" A'1 "));
        messages.expect(QStringLiteral("合同编号重复，请重新输入！"));
        EXPECT_EQ(pressOk(d), 0);
        EXPECT_EQ(contracts(), 1);
        edit(d, "edtcode")->setText(QStringLiteral("A'2"));
        return pressOk(d);
    });
    EXPECT_EQ(db().scalar(QStringLiteral("select F_code from Contract where F_name = '新合同'")).toString(),
              QStringLiteral("A'2"));
}

TEST_F(ContractEditor, EmptyNameAndDuplicateNameStopOrGoOnByTheAnswer)
{
    addContract(QStringLiteral("O'Neil 合同"));
    open(TfrmContractEdit::ModeNew, [&](QDialog* d) {
        // A name of only spaces counts as empty and is refused.
        edit(d, "edtName")->setText(QStringLiteral("   "));
        messages.expect(QStringLiteral("当前合同名称不能为空！"));
        EXPECT_EQ(pressOk(d), 0);
        edit(d, "edtName")->setText(QStringLiteral("O'Neil 合同"));
        // Answering 1 to the duplicate question keeps the window open for a new name; answering 2
        // below saves the duplicate.
        messages.expect(QStringLiteral("合同名称“O'Neil 合同”重复，重新输入吗？"), 1);
        EXPECT_EQ(pressOk(d), 0);
        EXPECT_EQ(contracts(), 1);
        messages.expect(QStringLiteral("重复，重新输入吗？"), 2);
        return pressOk(d);
    });
    EXPECT_EQ(contracts(), 2);
    // One message kind is recorded for the empty-name warning, and another for each of the two
    // duplicate questions.
    EXPECT_EQ(messages.kinds(), (QList<int>{0, 1, 1}));
}

TEST_F(ContractEditor, ModifyWithUnchangedCodeAndNameAsksNothingAndUpdatesTheRow)
{
    addContract(QStringLiteral("甲"), {{QStringLiteral("F_code"), QStringLiteral("C-1")}});
    // This contract has direction -1, which shows as rbFK checked, and that value survives the
    // save unchanged.
    const qint64 id = addContract(QStringLiteral("乙"), {{QStringLiteral("F_code"), QStringLiteral("C-2")},
                                                        {QStringLiteral("F_SFflag"), -1},
                                                        {QStringLiteral("F_totalPrice"), 99.5}});
    addContract(QStringLiteral("丙"));
    selectContract(id);
    // Code and name stay the same, so saving asks nothing and updates this row in place instead of
    // adding one.
    open(TfrmContractEdit::ModeModify, [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("合同档案 - 修改"));
        EXPECT_FALSE(child(d, "CheckBox1")->isVisibleTo(d));
        EXPECT_TRUE(child(d, "DBNavigator1")->isVisibleTo(d));
        EXPECT_EQ(edit(d, "edtcode")->text(), QStringLiteral("C-2"));
        EXPECT_TRUE(child<QRadioButton>(d, "rbFK")->isChecked());
        EXPECT_DOUBLE_EQ(child<MoneyEdit>(d, "ceTotalPrice")->value(), 99.5);
        child<QPlainTextEdit>(d, "Memo1")->setPlainText(QStringLiteral("新内容"));
        return pressOk(d);
    });
    EXPECT_EQ(contracts(), 3);
    EXPECT_EQ(column(id, "F_memo1").toString(), QStringLiteral("新内容"));
    EXPECT_EQ(column(id, "F_SFflag").toInt(), -1);
    EXPECT_EQ(column(id, "F_cltID").toInt(), 2);
    EXPECT_EQ(currentListId(), id);
}

TEST_F(ContractEditor, StoredDatesReadAsEmptyBelowTheirThresholds)
{
    // The begin date, and dtpRQ1 with it, counts as a date from 1901-08-14 on; the end date
    // already does from 1901-08-13. Anything lower shows unticked.
    const struct {
        const char* stored;
        bool beginTicked;
        bool endTicked;
    } cases[] = {
        {"1900-08-14", false, false},
        {"1901-08-12", false, false},
        {"1901-08-13", false, true},  // the end date alone reads this day as a date
        {"1901-08-14", true, true},
        {"2026-05-01", true, true},
    };
    for (const auto& c : cases) {
        const QString stored = QString::fromLatin1(c.stored);
        const qint64 id = addContract(QStringLiteral("日期%1").arg(stored),
                                      {{QStringLiteral("F_beginDate"), stored}, {QStringLiteral("F_endDate"), stored},
                                       {QStringLiteral("F_RQ1"), stored}});
        selectContract(id);
        open(TfrmContractEdit::ModeModify, [&](QDialog* d) {
            auto* begin = child<DateEdit>(d, "dtpBeginDate");
            auto* end = child<DateEdit>(d, "dtpEndDate");
            EXPECT_EQ(begin->isChecked(), c.beginTicked) << c.stored;
            EXPECT_EQ(end->isChecked(), c.endTicked) << c.stored;
            EXPECT_EQ(child<DateEdit>(d, "dtpRQ1")->isChecked(), c.beginTicked) << c.stored;
            // An unticked date shows the current day, 2026-03-09.
            if (!c.beginTicked) EXPECT_EQ(begin->date(), QDate(2026, 3, 9)) << c.stored;
            return pressOk(d);
        });
        // Saved back unchanged: a date shown ticked keeps its day, an empty one becomes the empty date.
        EXPECT_EQ(column(id, "F_endDate").toString(), c.endTicked ? stored : QStringLiteral("1900-08-14")) << c.stored;
        EXPECT_EQ(column(id, "F_beginDate").toString(), c.beginTicked ? stored : QStringLiteral("1900-08-14"))
            << c.stored;
    }
}

TEST_F(ContractEditor, ApprovedContractLocksItsMainInputsAndKeepsItsApprover)
{
    const qint64 id = addContract(QStringLiteral("已批"), {{QStringLiteral("F_SHemp"), QStringLiteral("admin")},
                                                         {QStringLiteral("F_code"), QStringLiteral("K-9")}});
    selectContract(id);
    open(TfrmContractEdit::ModeModify, [&](QDialog* d) {
        // With an approver set, the main text inputs become read-only and the related pickers and
        // buttons are disabled.
        for (const char* name : {"edtcode", "edtName", "cbeType", "edtFZR1", "edtFZR2", "cbeClient1", "cbeClient2",
                                 "ceTotalPrice"})
            EXPECT_TRUE(edit(d, name)->isReadOnly()) << name;
        for (const char* name : {"cbbEmpName", "cbbPriceUnit", "cbbDept", "RadioGroup1", "btnType", "btnClient1"})
            EXPECT_FALSE(child(d, name)->isEnabled()) << name;
        for (const char* name : {"dtpDate", "dtpeditdate", "dtpBeginDate", "dtpEndDate"})
            EXPECT_TRUE(child<DateEdit>(d, name)->isReadOnly()) << name;
        EXPECT_TRUE(child<QPlainTextEdit>(d, "Memo1")->isReadOnly());
        // The locked inputs get the InputLook::locked() background, whose hue matches that of
        // QColor(0, 255, 255).
        EXPECT_EQ(edit(d, "edtName")->palette().color(QPalette::Base), InputLook::locked());
        EXPECT_EQ(edit(d, "edtName")->palette().color(QPalette::Base).hslHue(), QColor(0, 255, 255).hslHue());
        // Never locked: status, paths, archive flag, custom fields.
        EXPECT_TRUE(child(d, "cbbStatus")->isEnabled());
        EXPECT_FALSE(edit(d, "cbeFilePath")->isReadOnly());
        EXPECT_TRUE(child(d, "cbGDflag")->isEnabled());
        EXPECT_FALSE(edit(d, "edtZF3")->isReadOnly());
        EXPECT_FALSE(child<DateEdit>(d, "dtpRQ1")->isReadOnly());
        // The status stays editable, and saving it keeps the approver.
        child<QComboBox>(d, "cbbStatus")->setEditText(QStringLiteral("已完成"));
        return pressOk(d);
    });
    EXPECT_EQ(column(id, "F_status").toString(), QStringLiteral("已完成"));
    EXPECT_EQ(column(id, "F_SHemp").toString(), QStringLiteral("admin"));
}

TEST_F(ContractEditor, CopyOfAnApprovedContractIsEditableUnapprovedAndGetsANewKey)
{
    addContract(QStringLiteral("其他"));
    const qint64 id = addContract(QStringLiteral("原件"), {{QStringLiteral("F_SHemp"), QStringLiteral("admin")},
                                                         {QStringLiteral("F_code"), QStringLiteral("K-1")},
                                                         {QStringLiteral("F_client1"), QStringLiteral("甲方公司")},
                                                         {QStringLiteral("F_GDflag"), 1},
                                                         {QStringLiteral("F_GDpath"), QStringLiteral("/档案")}});
    selectContract(id);
    // The copy opens as a new contract, starts with an empty code and is fully editable even
    // though the source is approved.
    open(TfrmContractEdit::ModeCopy, [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("合同档案 - 新增"));
        EXPECT_TRUE(edit(d, "edtcode")->text().isEmpty());  // automatic codes are off
        for (const char* name : {"edtcode", "edtName", "cbeClient1", "ceTotalPrice"})
            EXPECT_FALSE(edit(d, name)->isReadOnly()) << name;
        EXPECT_TRUE(child(d, "cbbEmpName")->isEnabled());
        EXPECT_TRUE(child(d, "cbeGDpath")->isVisibleTo(d));
        EXPECT_EQ(edit(d, "cbeGDpath")->text(), QStringLiteral("/档案"));
        edit(d, "edtName")->setText(QStringLiteral("副本"));
        return pressOk(d);
    });
    ASSERT_EQ(contracts(), 3);
    const qint64 copy = db().scalar(QStringLiteral("select F_ID from Contract where F_name = '副本'")).toLongLong();
    // The copy has no approver and takes key 3, one above the highest stored key. The party,
    // archive flag and archive path are copied, and the original keeps its approver.
    EXPECT_TRUE(column(copy, "F_SHemp").isNull());
    EXPECT_EQ(column(copy, "F_cltID").toInt(), 3);
    EXPECT_EQ(column(copy, "F_client1").toString(), QStringLiteral("甲方公司"));
    EXPECT_EQ(column(copy, "F_GDflag").toInt(), 1);
    EXPECT_EQ(column(id, "F_SHemp").toString(), QStringLiteral("admin"));
    // The copy, not the source, becomes the current row.
    EXPECT_EQ(currentListId(), copy);
}

TEST_F(ContractEditor, OwnContractsOperatorIsTheLockedSalesmanInEveryMode)
{
    AppState().OperName = QStringLiteral("张三");
    AppState().ScopeFlag = 1;
    const qint64 id = addContract(QStringLiteral("张三的合同"), {{QStringLiteral("F_empName"), QStringLiteral("张三")}});
    // Under scope 1 the salesman box is fixed to OperName and disabled in all three modes; every
    // run is cancelled, so only the seeded contract remains.
    for (int mode : {TfrmContractEdit::ModeNew, TfrmContractEdit::ModeModify, TfrmContractEdit::ModeCopy}) {
        selectContract(id);
        open(mode, [&](QDialog* d) {
            auto* salesman = child<QComboBox>(d, "cbbEmpName");
            EXPECT_EQ(salesman->currentText(), QStringLiteral("张三")) << mode;
            EXPECT_FALSE(salesman->isEnabled()) << mode;
            return int(QDialog::Rejected);
        });
    }
    EXPECT_EQ(contracts(), 1);
}

TEST_F(ContractEditor, ContractWithoutLinkKeyGetsItsOwnIdAsKey)
{
    // Both a key of 0 and a null key are replaced on saving by the contract's own F_ID.
    for (const QVariant& key : {QVariant(0), QVariant()}) {
        const qint64 id = addContract(QStringLiteral("无键%1").arg(key.isNull() ? "null" : "0"),
                                      {{QStringLiteral("F_cltID"), key}});
        selectContract(id);
        open(TfrmContractEdit::ModeModify, [&](QDialog* d) { return pressOk(d); });
        EXPECT_EQ(column(id, "F_cltID").toLongLong(), id);
    }
}

TEST_F(ContractEditor, ContinuousEntryKeepsTheWindowOpenForTheNextContract)
{
    AppState().AutoContractCode = true;
    open(TfrmContractEdit::ModeNew, [&](QDialog* d) {
        // With CheckBox1 ticked, each OK saves, clears the name and archive flag, and keeps the
        // window open.
        child<QCheckBox>(d, "CheckBox1")->setChecked(true);
        for (const char* name : {"第一份", "第二份"}) {
            edit(d, "edtName")->setText(QString::fromUtf8(name));
            child<QCheckBox>(d, "cbGDflag")->setChecked(true);
            EXPECT_EQ(pressOk(d), 0) << name;  // still open
            EXPECT_TRUE(edit(d, "edtName")->text().isEmpty());
            EXPECT_FALSE(child<QCheckBox>(d, "cbGDflag")->isChecked());
        }
        // After two saves, the code offered for the third contract is -003.
        EXPECT_EQ(edit(d, "edtcode")->text(), QStringLiteral("HT-20260309-003"));
        click(d, "btnCancel");
        return d->result();
    });
    const Dataset rows = db().query(QStringLiteral("select F_name, F_code, F_cltID from Contract order by F_ID"));
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.text(0, 1), QStringLiteral("HT-20260309-001"));
    EXPECT_EQ(rows.text(1, 1), QStringLiteral("HT-20260309-002"));
    // The second saved contract takes key 2, and the last one saved becomes current in the list.
    EXPECT_EQ(rows.integer(1, 2), 2);
    EXPECT_EQ(currentListId(), db().scalar(QStringLiteral("select max(F_ID) from Contract")).toLongLong());
}

TEST_F(ContractEditor, NavigatorMovesTheListAndASaveUpdatesTheRecordShown)
{
    const qint64 first = addContract(QStringLiteral("一号"));
    const qint64 second = addContract(QStringLiteral("二号"), {{QStringLiteral("F_SHemp"), QStringLiteral("admin")}});
    selectContract(first);
    open(TfrmContractEdit::ModeModify, [&](QDialog* d) {
        edit(d, "edtZF1")->setText(QStringLiteral("丢弃"));
        // nbNext moves the grid to the next row and loads that record, dropping the unsaved custom
        // text typed for the first one.
        click(d, "nbNext");
        EXPECT_EQ(currentListId(), second);
        EXPECT_EQ(edit(d, "edtName")->text(), QStringLiteral("二号"));
        EXPECT_TRUE(edit(d, "edtName")->isReadOnly());  // the approved one is locked
        EXPECT_TRUE(edit(d, "edtZF1")->text().isEmpty());
        edit(d, "edtZF1")->setText(QStringLiteral("保存"));
        return pressOk(d);
    });
    // Only the record shown at OK is written: the first keeps an empty F_ZF1, and the second keeps
    // its locked name.
    EXPECT_TRUE(column(first, "F_ZF1").toString().isEmpty());
    EXPECT_EQ(column(second, "F_ZF1").toString(), QStringLiteral("保存"));
    EXPECT_EQ(column(second, "F_name").toString(), QStringLiteral("二号"));
}

TEST_F(ContractEditor, UnusableCodeOfTheDayLeavesManualEntry)
{
    AppState().AutoContractCode = true;
    // A code for this day whose last part is not a number stops the generation; a message asks for
    // manual entry, and the code field is left empty and editable.
    addContract(QStringLiteral("手工"), {{QStringLiteral("F_code"), QStringLiteral("HT-20260309-0X1")}});
    messages.expect(QStringLiteral("请手工输入"));
    open(TfrmContractEdit::ModeNew, [&](QDialog* d) {
        EXPECT_TRUE(edit(d, "edtcode")->text().isEmpty());
        EXPECT_FALSE(edit(d, "edtcode")->isReadOnly());
        edit(d, "edtcode")->setText(QStringLiteral("HT-20260309-100"));
        edit(d, "edtName")->setText(QStringLiteral("手工编号"));
        return pressOk(d);
    });
    EXPECT_EQ(db().scalar(QStringLiteral("select F_code from Contract where F_name = '手工编号'")).toString(),
              QStringLiteral("HT-20260309-100"));
}

TEST_F(ContractEditor, FailedSaveRollsBackAndKeepsTheInputs)
{
    open(TfrmContractEdit::ModeNew, [&](QDialog* d) {
        edit(d, "edtName")->setText(QStringLiteral("名"));
        // 51 characters do not fit the column, so the save fails and is rolled back, while the
        // window stays open with its inputs.
        edit(d, "edtFZR1")->setText(QString(51, QLatin1Char('x')));  // longer than the column
        messages.expect(QStringLiteral("保存失败，请检测数据库连接！"));
        EXPECT_EQ(pressOk(d), 0);
        EXPECT_EQ(edit(d, "edtName")->text(), QStringLiteral("名"));
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(contracts(), 0);
    EXPECT_EQ(messages.kinds(), QList<int>{3});
}

TEST_F(ContractEditor, PartyPickerTakesThePersonInChargeFromTheClientRegister)
{
    // The register row links 宏达公司 to 李四 as F_LinkMan.
    db().exec(QStringLiteral("insert into Client(F_Code,F_Name,F_LinkMan,F_useFlag) values('001','宏达公司','李四',0)"));
    open(TfrmContractEdit::ModeNew, [&](QDialog* d) {
        // Cancelling the picker hands back the party's own text, which is then looked up.
        edit(d, "cbeClient1")->setText(QStringLiteral("宏达公司"));
        modals.expect(QStringLiteral("TDlgCltXz"), [](QDialog*) { return int(QDialog::Rejected); });
        // Cancelling the picker keeps the typed party, whose register entry then fills the person
        // in charge. A party missing from the register clears the field instead.
        click(d, "btnClient1");
        EXPECT_EQ(edit(d, "edtFZR1")->text(), QStringLiteral("李四"));
        edit(d, "cbeClient2")->setText(QStringLiteral("不在册单位"));
        edit(d, "edtFZR2")->setText(QStringLiteral("旧负责人"));
        modals.expect(QStringLiteral("TDlgCltXz"), [](QDialog*) { return int(QDialog::Rejected); });
        click(d, "btnClient2");
        EXPECT_TRUE(edit(d, "edtFZR2")->text().isEmpty());
        return int(QDialog::Rejected);
    });
}

TEST_F(ContractEditor, PathButtonsUseTheDesktop)
{
    open(TfrmContractEdit::ModeNew, [&](QDialog* d) {
        // The answers are used in order, first by the file prompt and then by the folder prompt;
        // the open buttons record each path they open.
        desktop.answers = {QStringLiteral("/tmp/合同.pdf"), QStringLiteral("/tmp/档案")};
        click(d, "btnFilePath");
        EXPECT_EQ(edit(d, "cbeFilePath")->text(), QStringLiteral("/tmp/合同.pdf"));
        child<QCheckBox>(d, "cbGDflag")->click();
        EXPECT_TRUE(child(d, "cbeGDpath")->isVisibleTo(d));
        click(d, "btnGDpath");
        EXPECT_EQ(edit(d, "cbeGDpath")->text(), QStringLiteral("/tmp/档案"));
        click(d, "btnOpenFile");
        click(d, "btnOpenGD");
        EXPECT_EQ(desktop.dialogTitles, (QStringList{QStringLiteral("请选择文件"), QStringLiteral("选择文件路径")}));
        EXPECT_EQ(desktop.opened, (QStringList{QStringLiteral("/tmp/合同.pdf"), QStringLiteral("/tmp/档案")}));
        // Unticking the archive flag hides the path field but leaves its text unchanged.
        child<QCheckBox>(d, "cbGDflag")->click();  // hidden again, the path stays
        EXPECT_FALSE(child(d, "cbeGDpath")->isVisibleTo(d));
        EXPECT_EQ(edit(d, "cbeGDpath")->text(), QStringLiteral("/tmp/档案"));
        return int(QDialog::Rejected);
    });
}

TEST_F(ContractEditor, EmptyListMessagesOfModifyAndCopy)
{
    // On an empty list, Modify and Copy each show a message instead of opening an editor; their
    // kinds are 3 and 0.
    messages.expect(QStringLiteral("此表为空，没有客户记录需要修改！"));
    ModifyContract(grid.get(), refresher(), nullptr);
    messages.expect(QStringLiteral("合同记录是空，不能复制！"));
    CopyContract(grid.get(), refresher(), nullptr);
    EXPECT_EQ(messages.kinds(), (QList<int>{3, 0}));
}

TEST_F(ContractEditor, NewContractTakesTheChosenCategoryAsType)
{
    modals.expect(QStringLiteral("TfrmContractEdit"), [&](QDialog* d) {
        EXPECT_EQ(edit(d, "cbeType")->text(), QStringLiteral("\\\\工程\\土建"));
        return int(QDialog::Rejected);
    });
    // The category passed to NewContract fills cbeType of the new contract.
    NewContract(grid.get(), refresher(), nullptr, QStringLiteral("\\\\工程\\土建"));
}

// Two program instances saving new contracts at the same moment: in every
// round both compute the same code and key (as their editors did on opening)
// and then save together.
TEST_F(ContractEditor, ConcurrentSavesNeverStoreTheSameKeyOrCode)
{
    // Each round uses two barriers. The first makes both threads read the same highest key and
    // next code; the second makes both writes start together.
    constexpr int rounds = 10;
    std::atomic<int> failures{0};
    std::barrier sync(2);
    TdmData instances[2];
    // Each instance is attached to its own second connection, so the two saves run on separate
    // connections.
    for (TdmData& dm : instances) dm.attach(secondConnection());
    auto run = [&](int instance) {
        TdmData& dm = instances[instance];
        for (int i = 0; i < rounds; ++i) {
            sync.arrive_and_wait();  // both see the same stored contracts
            QVariantMap v;
            // Exceptions are counted instead of escaping, because an exception leaving a thread
            // function would end the program.
            try {
                v = newContractValues(dm.ADOcnn().scalar(QStringLiteral("select max(F_cltID) from Contract")).toLongLong() + 1,
                                      ContractOperations::NextContractCode(dm),
                                      QStringLiteral("实例%1-%2").arg(instance).arg(i));
            } catch (...) {
                ++failures;
            }
            sync.arrive_and_wait();  // and save at once
            try {
                ContractOperations::WriteContract(dm, v, false, 0, true);
            } catch (...) {
                ++failures;
            }
        }
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    const Dataset rows = db().query(QStringLiteral("select F_code, F_cltID from Contract"));
    // All 20 saves are stored with distinct codes and keys. The code -020 and key 20 show that
    // each clash was resolved by taking the next number.
    ASSERT_EQ(rows.rowCount(), 2 * rounds);
    QSet<QString> codes;
    QSet<qint64> keys;
    for (int r = 0; r < rows.rowCount(); ++r) {
        codes << rows.text(r, 0);
        keys << rows.integer(r, 1);
    }
    EXPECT_EQ(codes.size(), 2 * rounds);
    EXPECT_EQ(keys.size(), 2 * rounds);
    EXPECT_TRUE(codes.contains(QStringLiteral("HT-20260309-020")));
    EXPECT_TRUE(keys.contains(2 * rounds));
}

TEST_F(ContractEditor, EnterMovesOnOutsideMemosCtrlSSavesEscCancels)
{
    open(TfrmContractEdit::ModeNew, [&](QDialog* d) {
        // The dialog is shown and made active so that focus and the simulated keys reach its
        // widgets.
        d->show();
        QApplication::setActiveWindow(d);
        auto* name = edit(d, "edtName");
        name->setFocus();
        // Return in a line edit moves focus to another widget and does not save.
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_NE(QApplication::focusWidget(), name);
        EXPECT_EQ(contracts(), 0);

        auto* memo = child<QPlainTextEdit>(d, "Memo1");
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("a"));
        // Inside the memo, Return inserts a line break instead of moving focus.
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, QStringLiteral("b"));
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("a\nb"));

        name->setText(QStringLiteral("快捷键"));
        name->setFocus();
        child<QCheckBox>(d, "CheckBox1")->setChecked(true);  // stay open after the save
        // Ctrl+S saves; with CheckBox1 ticked the window stays open, and Esc then closes it
        // without saving again.
        QTest::keyClick(name, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(contracts(), 1);
        EXPECT_TRUE(d->isVisible());
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
        return d->result();
    });
    EXPECT_EQ(db().scalar(QStringLiteral("select F_memo1 from Contract")).toString(), QStringLiteral("a\nb"));
}
