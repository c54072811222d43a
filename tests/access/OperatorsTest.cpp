/*
 * Covers operator management: the list window TfrmOperGl, the editor TFrmLimitGl that saves an
 * operator with permissions and scope, the department picker TDLGselectDeptSTR, and DeptShownText.
 * A department scope is stored as quoted names joined by commas, with any quote inside a name
 * doubled. It is shown as bare names joined by full-width commas. The helpers find controls by
 * object name and read the list through its dataset. Each test works the windows as a user would,
 * then checks OperList and the permission rows in the database.
 */
#include "AccessTestSupport.h"
#include "support/WriteLock.h"

#include "access/OperAccess.h"
#include "access/TDLGselectDeptSTR.h"
#include "access/TFrmLimitGl.h"
#include "access/TfrmOperGl.h"
#include "widgets/DataGrid.h"
#include "data/PubUnit.h"
#include "platform/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>

class Operators : public AccessTest {
protected:
    static QStringList names(const TfrmOperGl& f)
    {
        QStringList out;
        // Row order of the list's dataset, so the result shows what the filter kept and in what
        // order.
        for (int r = 0; r < f.list().rowCount(); ++r) out << f.list().text(r, f.list().fieldIndex(QStringLiteral("F_Name")));
        return out;
    }
    static void selectRow(TfrmOperGl& f, const QString& name)
    {
        const int row = f.list().find(f.list().fieldIndex(QStringLiteral("F_Name")), name);
        // find gives a negative row when no name matches; the assertion returns from the helper
        // before setCurrentRow is called.
        ASSERT_GE(row, 0) << name.toStdString();
        f.grid()->setCurrentRow(row);
    }
    static void click(QObject* w, const char* name) { child<QAbstractButton>(w, name)->click(); }
    static QStringList ticked(QObject* w, const char* list)
    {
        auto* l = child<QListWidget>(w, list);
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->checkState() == Qt::Checked) out << l->item(i)->text();
        return out;
    }
    static void tick(QObject* w, const char* list, const QString& text, bool on = true)
    {
        auto* l = child<QListWidget>(w, list);
        // Matches the whole item text; passing false unticks instead.
        const auto found = l->findItems(text, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        found.first()->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    static void setName(QObject* w, const QString& name) { child<QComboBox>(w, "cbbName")->setEditText(name); }
    static void setPasswords(QObject* w, const QString& a, const QString& b)
    {
        child<QLineEdit>(w, "edtPass")->setText(a);
        child<QLineEdit>(w, "edtPass2")->setText(b);
    }
    OperRecord record(const QString& name)
    {
        const Dataset ds = db().query(QStringLiteral("select * from OperList where F_Name = ?"), {name});
        // Row 0 of the match; callers name an operator that exists.
        return OperRecord::fromRow(ds, 0);
    }
    void addDepartments(const QStringList& depts)
    {
        for (const QString& d : depts)
            db().exec(QStringLiteral("insert into t_code(F_type,F_name) values('dept',?)"), {d});
    }
};

TEST_F(Operators, ListShowsOperatorsWithTheCurrentOnesScope)
{
    // Scope 2 with two departments, one of them holding a doubled quote, approval on and a memo.
    addOperator({QStringLiteral("张三"), {}, {}, 2, QStringLiteral("'销售部','O''Neil工作室'"), true, false,
                 QStringLiteral("负责华东")});
    addOperator({QStringLiteral("李四"), {}, {}, 1});
    // Disabled, so it is left out until CheckBox1 brings disabled operators in.
    addOperator({QStringLiteral("停用者"), {}, {}, 0, {}, false, true});
    TfrmOperGl f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("操作员权限管理"));
    EXPECT_EQ(names(f), (QStringList{QStringLiteral("admin"), QStringLiteral("张三"), QStringLiteral("李四")}));

    selectRow(f, QStringLiteral("张三"));
    EXPECT_EQ(child<QPlainTextEdit>(&f, "DBMemo1")->toPlainText(), QStringLiteral("负责华东"));
    EXPECT_TRUE(child<QCheckBox>(&f, "DBCheckBox1")->isChecked());
    // Scope 2 selects rbView2 and shows the department box; scope 1, below, hides it.
    EXPECT_TRUE(child<QRadioButton>(&f, "rbView2")->isChecked());
    EXPECT_TRUE(child<QLineEdit>(&f, "DBEdit1")->isVisibleTo(&f));
    // The outer quotes are dropped, the doubled quote becomes one, and the names are joined by a
    // full-width comma.
    EXPECT_EQ(child<QLineEdit>(&f, "DBEdit1")->text(), QStringLiteral("销售部，O'Neil工作室"));
    selectRow(f, QStringLiteral("李四"));
    EXPECT_TRUE(child<QRadioButton>(&f, "rbView1")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(&f, "DBCheckBox1")->isChecked());
    EXPECT_FALSE(child<QLineEdit>(&f, "DBEdit1")->isVisibleTo(&f));

    child<QCheckBox>(&f, "CheckBox1")->click();
    EXPECT_EQ(names(f).size(), 4);
    QAbstractItemModel* model = f.grid()->view()->model();
    for (int r = 0; r < f.list().rowCount(); ++r) {
        const bool disabled = names(f)[r] == QStringLiteral("停用者");
        const QModelIndex i = model->index(r, 0);
        // Only the disabled operator's row is drawn in red on the button-face colour.
        EXPECT_EQ(disabled, model->data(i, Qt::ForegroundRole).value<QBrush>().color() == QColor(Qt::red)) << r;
        EXPECT_EQ(disabled, model->data(i, Qt::BackgroundRole).value<QBrush>().color() == Colors::buttonFace()) << r;
    }
}

TEST_F(Operators, AdminIsKeptAndOthersAreDeletedAfterAsking)
{
    addOperator({QStringLiteral("张三"), {}, {QStringLiteral("201")}});
    TfrmOperGl f;
    selectRow(f, QStringLiteral("admin"));
    // admin can be neither edited nor deleted, and both refusals are error messages.
    messages.expect(QStringLiteral("此用户为系统默认用户，不能修改和编辑！"));
    messages.expect(QStringLiteral("此用户为系统默认用户，不能删除！"));
    click(&f, "btnEdit");
    click(&f, "btnDel");
    EXPECT_EQ(messages.kinds(), (QList<int>{MessError, MessError}));

    selectRow(f, QStringLiteral("张三"));
    // Answered 2, the question keeps the operator; answered 1, below, it deletes the row.
    messages.expect(QStringLiteral("真的要删除当前操作员 \"张三\" 吗？"), 2);
    click(&f, "btnDel");
    EXPECT_EQ(names(f).size(), 2);
    messages.expect(QStringLiteral("真的要删除当前操作员 \"张三\" 吗？"), 1);
    click(&f, "btnDel");
    EXPECT_EQ(names(f), QStringList{QStringLiteral("admin")});
    EXPECT_EQ(column(QStringLiteral("select F_Name from OperList")), QStringList{QStringLiteral("admin")});
    EXPECT_EQ(heldPermissions(QStringLiteral("张三")).size(), 1);  // permission rows stay behind
}

TEST_F(Operators, EditorRefusesEmptyNamesWrongConfirmationsAndDuplicatesOfAnyCase)
{
    addOperator({QStringLiteral("Zhang")});
    const qint64 li = addOperator({QStringLiteral("Li")});
    // Mode 0 adds a new operator, and mode 1 edits Li. Names are trimmed and compared without case
    // against every other operator, admin included. Li typed as LI is therefore not a duplicate of
    // itself.
    const struct {
        int mode;
        const char* name;
        const char* pass;
        const char* pass2;
        const char* message;  // nullptr: saved
    } cases[] = {
        {0, "   ", "a", "a", "操作员名称不能为空！"},
        {0, "Wang", "a", "a ", "验正码不正确，请重新确认输入！"},
        {0, " zHANG ", "a", "a", "操作员名称重复，请重新输入！"},
        {0, "ADMIN", "", "", "操作员名称重复，请重新输入！"},
        {1, "zhang", "", "", "操作员名称重复，请重新输入！"},
        {1, "LI", "", "x", "验正码不正确，请重新确认输入！"},
        {1, "LI", "", "", nullptr},  // its own name in another case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFrmLimitGl e;
        e.SetEditMode(c.mode, c.mode == 1 ? record(QStringLiteral("Li")) : OperRecord());
        setName(&e, QString::fromUtf8(c.name));
        setPasswords(&e, QString::fromUtf8(c.pass), QString::fromUtf8(c.pass2));
        // A refused save shows its message and leaves the editor open; a successful one closes it.
        if (c.message) messages.expect(QString::fromUtf8(c.message));
        QSignalSpy finished(&e, &QDialog::finished);
        click(&e, "btnSave");
        EXPECT_EQ(finished.count(), c.message ? 0 : 1);
    }
    // Six refusals, all of the info kind.
    EXPECT_EQ(messages.kinds(), QList<int>(6, MessInfo));
    // The last case renamed Li to LI in place, so the row keeps its id.
    EXPECT_EQ(column(QStringLiteral("select F_Name from OperList order by F_ID")),
              (QStringList{QStringLiteral("admin"), QStringLiteral("Zhang"), QStringLiteral("LI")}));
    EXPECT_EQ(record(QStringLiteral("LI")).id, li);
}

TEST_F(Operators, NewOperatorIsSavedWithItsPermissionsAndTheEditorStaysOpen)
{
    TfrmOperGl f;
    const QString first = permissionName(QStringLiteral("101")), second = permissionName(QStringLiteral("402"));
    modals.expect("TFrmLimitGl", [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("操作员"));
        // 53 permissions are listed; btnAll below ticks every one of them.
        EXPECT_EQ(child<QListWidget>(d, "clbLimits")->count(), 53);
        EXPECT_FALSE(child<QWidget>(d, "pnlDept")->isVisibleTo(d));
        // Blanks around the name are trimmed, while the blank inside the password is kept.
        setName(d, QStringLiteral(" 王五 "));
        setPasswords(d, QStringLiteral("p 1"), QStringLiteral("p 1"));
        child<QPlainTextEdit>(d, "memMem")->setPlainText(QStringLiteral("新来的"));
        child<QCheckBox>(d, "chkSH")->setChecked(true);
        child<QRadioButton>(d, "rbScope1")->setChecked(true);
        // Ticked in reverse order; the saved rows still follow the list order.
        tick(d, "clbLimits", second);
        tick(d, "clbLimits", first);
        QSignalSpy finished(d, &QDialog::finished);
        click(d, "btnSave");
        // Ready for the next operator, with the list on the saved one.
        EXPECT_EQ(finished.count(), 0);
        EXPECT_EQ(child<QComboBox>(d, "cbbName")->currentText(), QString());
        EXPECT_TRUE(ticked(d, "clbLimits").isEmpty());
        EXPECT_TRUE(child<QRadioButton>(d, "rbScope0")->isChecked());
        EXPECT_EQ(f.list().text(f.grid()->currentRow(), f.list().fieldIndex(QStringLiteral("F_Name"))),
                  QStringLiteral("王五"));
        click(d, "btnAll");
        EXPECT_EQ(ticked(d, "clbLimits").size(), 53);
        click(d, "btnClear");
        EXPECT_TRUE(ticked(d, "clbLimits").isEmpty());
        // Closing the editor afterwards does not undo the save already made.
        return int(QDialog::Rejected);
    });
    click(&f, "btnAdd");

    const OperRecord saved = record(QStringLiteral("王五"));
    ASSERT_GT(saved.id, 0);
    // Only a hash is stored; CheckPass matches the typed password against it.
    EXPECT_TRUE(CheckPass(storedHash(QStringLiteral("王五")), QStringLiteral("p 1")));
    EXPECT_EQ(saved.mem, QStringLiteral("新来的"));
    EXPECT_TRUE(saved.approve);
    EXPECT_FALSE(saved.disabled);
    EXPECT_EQ(saved.scope, 1);
    // Scope 1 keeps no department text.
    EXPECT_EQ(saved.dept, QString());
    EXPECT_EQ(heldPermissions(QStringLiteral("王五")), (QStringList{first, second}));  // in list order
}

TEST_F(Operators, EditingKeepsTheStoredPasswordWhenItsBoxesStayEmpty)
{
    addOperator({QStringLiteral("张三"), QStringLiteral("old"), {QStringLiteral("203"), QStringLiteral("102")}});
    const QString hash = storedHash(QStringLiteral("张三"));
    TfrmOperGl f;
    selectRow(f, QStringLiteral("张三"));
    modals.expect("TFrmLimitGl", [&](QDialog* d) {
        // In edit mode, both password boxes start empty and show a placeholder.
        for (const char* box : {"edtPass", "edtPass2"}) {
            EXPECT_EQ(child<QLineEdit>(d, box)->text(), QString());
            EXPECT_EQ(child<QLineEdit>(d, box)->placeholderText(), QStringLiteral("(不修改)"));
        }
        // Ticks come out in list order (102 before 203), whatever order they were granted in.
        EXPECT_EQ(ticked(d, "clbLimits"),
                  (QStringList{permissionName(QStringLiteral("102")), permissionName(QStringLiteral("203"))}));
        // Marks the operator disabled, which drops it from the list after the save.
        child<QCheckBox>(d, "chkFlag")->setChecked(true);
        click(d, "btnSave");
        return d->result();
    });
    click(&f, "btnEdit");
    EXPECT_EQ(storedHash(QStringLiteral("张三")), hash);
    EXPECT_TRUE(record(QStringLiteral("张三")).disabled);
    EXPECT_EQ(names(f), QStringList{QStringLiteral("admin")});  // now hidden as disabled

    // Matching new passwords replace the hash, and the old password stops working.
    TFrmLimitGl e;
    e.SetEditMode(TFrmLimitGl::EditMode, record(QStringLiteral("张三")));
    setPasswords(&e, QStringLiteral("new"), QStringLiteral("new"));
    click(&e, "btnSave");
    EXPECT_TRUE(CheckPass(storedHash(QStringLiteral("张三")), QStringLiteral("new")));
    EXPECT_FALSE(CheckPass(storedHash(QStringLiteral("张三")), QStringLiteral("old")));
}

TEST_F(Operators, RenamingWritesRowsUnderTheNewNameAndLeavesTheOldOnes)
{
    addOperator({QStringLiteral("李四"), {}, {QStringLiteral("201"), QStringLiteral("202")}});
    TFrmLimitGl e;
    e.SetEditMode(TFrmLimitGl::EditMode, record(QStringLiteral("李四")));
    setName(&e, QStringLiteral("李四二"));
    tick(&e, "clbLimits", permissionName(QStringLiteral("201")), false);
    click(&e, "btnSave");
    EXPECT_EQ(heldPermissions(QStringLiteral("李四二")), QStringList{permissionName(QStringLiteral("202"))});
    // The old name's permission rows stay; only the OperList row moves to the new name.
    EXPECT_EQ(heldPermissions(QStringLiteral("李四")),
              (QStringList{permissionName(QStringLiteral("201")), permissionName(QStringLiteral("202"))}));
    EXPECT_EQ(column(QStringLiteral("select count(*) from OperList where F_Name = '李四'")), QStringList{"0"});
}

TEST_F(Operators, OnlyTheDepartmentScopeKeepsTheDepartments)
{
    for (int scope : {0, 1}) {
        SCOPED_TRACE(scope);
        db().exec(QStringLiteral("delete from OperList where F_Name = '张三'"));
        // Each round starts again from a scope-2 operator with one department.
        addOperator({QStringLiteral("张三"), {}, {}, 2, QStringLiteral("'销售部'")});
        TFrmLimitGl e;
        e.SetEditMode(TFrmLimitGl::EditMode, record(QStringLiteral("张三")));
        EXPECT_TRUE(child<QWidget>(&e, "pnlDept")->isVisibleTo(&e));
        EXPECT_EQ(child<QLineEdit>(&e, "edtDept")->text(), QStringLiteral("销售部"));
        // Choosing scope 0 or 1 hides the department panel, and saving clears the department text.
        child<QRadioButton>(&e, scope == 0 ? "rbScope0" : "rbScope1")->setChecked(true);
        EXPECT_FALSE(child<QWidget>(&e, "pnlDept")->isVisibleTo(&e));
        click(&e, "btnSave");
        EXPECT_EQ(record(QStringLiteral("张三")).scope, scope);
        EXPECT_EQ(record(QStringLiteral("张三")).dept, QString());
    }
}

TEST_F(Operators, AFailedSaveChangesNothing)
{
    addOperator({QStringLiteral("张三"), QStringLiteral("pw"), {QStringLiteral("201")}, 0, {}, false, false,
                 QStringLiteral("原描述")});
    // The permission rows are written last; make that step fail.
    failEvery(db(), QStringLiteral("INSERT"), QStringLiteral("OperLimit"), QStringLiteral("disk full"));
    TFrmLimitGl e;
    e.SetEditMode(TFrmLimitGl::EditMode, record(QStringLiteral("张三")));
    setName(&e, QStringLiteral("张三丰"));
    child<QPlainTextEdit>(&e, "memMem")->setPlainText(QStringLiteral("新描述"));
    // The failed save leaves no trace: the memo and name stay as before in OperList, and the
    // permission rows are unchanged.
    messages.expect(QStringLiteral("保存失败，请检测数据库连接！"));
    QSignalSpy finished(&e, &QDialog::finished);
    click(&e, "btnSave");
    EXPECT_EQ(messages.kinds(), QList<int>{MessError});
    EXPECT_EQ(finished.count(), 0);
    // The editor stays open with the typed name still in it.
    EXPECT_EQ(child<QComboBox>(&e, "cbbName")->currentText(), QStringLiteral("张三丰"));
    EXPECT_EQ(record(QStringLiteral("张三")).mem, QStringLiteral("原描述"));
    EXPECT_EQ(heldPermissions(QStringLiteral("张三")), QStringList{permissionName(QStringLiteral("201"))});

    // An over-long name is refused by the database, not cut short.
    TFrmLimitGl n;
    // A 51-character name is refused by the database.
    setName(&n, QString(51, QChar(0x540D)));
    messages.expect(QStringLiteral("保存失败"));
    click(&n, "btnSave");
    // Only the two operators from before remain.
    EXPECT_EQ(column(QStringLiteral("select count(*) from OperList")), QStringList{"2"});
}

TEST_F(Operators, DepartmentDialogTicksTheNamedDepartmentsOnly)
{
    QString text = QStringLiteral("'销售部'");
    messages.expect(QStringLiteral("没有部门选择！"));
    // With no t_code departments, the picker reports it, returns false and leaves the text as it
    // was.
    EXPECT_FALSE(TDLGselectDeptSTR::Select(text, nullptr));  // no dialog is shown
    EXPECT_EQ(text, QStringLiteral("'销售部'"));

    // 销售 is a prefix of 销售部, so matching must compare whole names.
    addDepartments({QStringLiteral("销售"), QStringLiteral("销售部"), QStringLiteral("O'Neil"), QStringLiteral("财务部")});
    const struct {
        const char* before;
        QStringList ticked;
    } cases[] = {
        // A listed name inside a longer stored one is not ticked: that would widen the scope.
        {"'销售部','O''Neil'", {QStringLiteral("销售部"), QStringLiteral("O'Neil")}},
        {"销售，财务部", {QStringLiteral("销售"), QStringLiteral("财务部")}},  // typed without quotes
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        TDLGselectDeptSTR d;
        // load succeeds now that departments exist; an empty text ticks nothing.
        ASSERT_TRUE(d.load(QString::fromUtf8(c.before)));
        EXPECT_EQ(ticked(&d, "clbDept"), c.ticked);
    }

    text = QStringLiteral("'销售部','O''Neil'");
    modals.expect("TDLGselectDeptSTR", [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("部门选择 "));
        tick(d, "clbDept", QStringLiteral("销售部"), false);
        tick(d, "clbDept", QStringLiteral("财务部"));
        click(d, "btnOk");
        return d->result();
    });
    EXPECT_TRUE(TDLGselectDeptSTR::Select(text, nullptr));
    // The result keeps list order, quotes each name and doubles the quote in O'Neil.
    EXPECT_EQ(text, QStringLiteral("'O''Neil','财务部'"));
    EXPECT_EQ(TdmData::deptNames(text), (QStringList{QStringLiteral("O'Neil"), QStringLiteral("财务部")}));

    modals.expect("TDLGselectDeptSTR", [](QDialog* d) {
        tick(d, "clbDept", QStringLiteral("销售"));
        click(d, "btnCancel");
        return d->result();
    });
    // Cancel leaves the text unchanged, even after an item was ticked.
    EXPECT_FALSE(TDLGselectDeptSTR::Select(text, nullptr));
    EXPECT_EQ(text, QStringLiteral("'O''Neil','财务部'"));
}

TEST_F(Operators, DepartmentsChosenInTheEditorRoundTrip)
{
    addDepartments({QStringLiteral("O'Neil"), QStringLiteral("销售部")});
    TFrmLimitGl e;
    setName(&e, QStringLiteral("张三"));
    // Scope 2 shows the department panel that btnDept belongs to.
    child<QRadioButton>(&e, "rbScope2")->setChecked(true);
    ASSERT_TRUE(child<QWidget>(&e, "pnlDept")->isVisibleTo(&e));
    modals.expect("TDLGselectDeptSTR", [](QDialog* d) {
        tick(d, "clbDept", QStringLiteral("O'Neil"));
        click(d, "btnOk");
        return d->result();
    });
    // The picker's choice is carried into the editor, and the save stores it in quoted form.
    click(&e, "btnDept");
    click(&e, "btnSave");
    const OperRecord saved = record(QStringLiteral("张三"));
    EXPECT_EQ(saved.scope, 2);
    EXPECT_EQ(saved.dept, QStringLiteral("'O''Neil'"));
    EXPECT_EQ(TdmData::deptNames(saved.dept), QStringList{QStringLiteral("O'Neil")});
}

TEST(DeptShown, StoredTextReadsAsNames)
{
    const struct {
        const char* name;
        const char* stored;
        const char* shown;
    } cases[] = {
        {"plain", "'销售一部','销售二部'", "销售一部，销售二部"},
        {"quote inside a name", "'销售一部','O''Neil工作室'", "销售一部，O'Neil工作室"},
        {"empty", "", ""},
        {"one name", "'财务部'", "财务部"},
        {"typed without quotes", "销售, 财务部", "销售，财务部"},
    };
    // Stored text is split on ASCII or full-width commas. Each name is trimmed, its outer quotes
    // dropped and doubled quotes made single, then the names are joined with full-width commas;
    // empty text gives empty text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DeptShownText(QString::fromUtf8(c.stored)), QString::fromUtf8(c.shown));
    }
}

TEST_F(Operators, EditorShowsDepartmentNamesAndSavesTheStoredTextAsItWas)
{
    // Spaced as an older copy wrote it: saving the operator unchanged must not rewrite it.
    const QString stored = QStringLiteral("'销售一部', 'O''Neil工作室'");
    addDepartments({QStringLiteral("销售一部"), QStringLiteral("O'Neil工作室"), QStringLiteral("财务部")});
    addOperator({QStringLiteral("张三"), {}, {}, 2, stored});
    {
        TFrmLimitGl e;
        e.SetEditMode(TFrmLimitGl::EditMode, record(QStringLiteral("张三")));
        EXPECT_EQ(child<QLineEdit>(&e, "edtDept")->text(), QStringLiteral("销售一部，O'Neil工作室"));
        // Saving with the departments untouched keeps the stored text exactly, including the blank
        // after the comma.
        click(&e, "btnSave");
    }
    EXPECT_EQ(record(QStringLiteral("张三")).dept, stored);

    // The dialog starts from the stored names and its choice is shown as names too.
    TFrmLimitGl e;
    e.SetEditMode(TFrmLimitGl::EditMode, record(QStringLiteral("张三")));
    modals.expect("TDLGselectDeptSTR", [](QDialog* d) {
        // The picker ticks the stored names despite the blank after the comma.
        EXPECT_EQ(ticked(d, "clbDept"), (QStringList{QStringLiteral("销售一部"), QStringLiteral("O'Neil工作室")}));
        tick(d, "clbDept", QStringLiteral("销售一部"), false);
        tick(d, "clbDept", QStringLiteral("财务部"));
        click(d, "btnOk");
        return d->result();
    });
    click(&e, "btnDept");
    EXPECT_EQ(child<QLineEdit>(&e, "edtDept")->text(), QStringLiteral("O'Neil工作室，财务部"));
    click(&e, "btnSave");
    // A new choice is written in the compact form, with no blank after the comma.
    EXPECT_EQ(record(QStringLiteral("张三")).dept, QStringLiteral("'O''Neil工作室','财务部'"));
}
