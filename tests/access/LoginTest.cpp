/*
 * Drives the operator login window through OperLogin while a main window exists. The tests check
 * which names and passwords sign in, what a fourth wrong password writes to LogRec, what a login
 * loads into AppState and config.ini, and which commands the new operator sees. Before calling
 * OperLogin, each test queues the message texts it expects on messages and a handler for the modal
 * window on modals. OperLogin then shows the window, and the handler types into it and returns its
 * result. The fixture builds a TFrmMain after the base setup and destroys it before the base
 * teardown, the reverse of the order it was made in.
 */
#include "AccessTestSupport.h"

#include "access/OperAccess.h"
#include "access/TfrmOperLogin.h"
#include "contracts/ContractBrowser.h"
#include "contracts/TFrmMain.h"
#include "data/AppState.h"
#include "platform/IniSettings.h"
#include "platform/Messages.h"
#include "platform/ProgramFolder.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

class Login : public AccessTest {
protected:
    void SetUp() override
    {
        AccessTest::SetUp();
        // Made after the base setup, so it exists for every login, and the tests read its status
        // panel and command visibility after each one.
        frm = std::make_unique<TFrmMain>();
    }
    void TearDown() override
    {
        frm.reset();
        AccessTest::TearDown();
    }

    // Types a name and a password into the login window and presses "确定".
    static void attempt(QDialog* d, const QString& name, const QString& password)
    {
        // Controls are found by object name. Each call clicks OK once, so one call is one attempt
        // the window reacts to and counts.
        child<QComboBox>(d, "cbbOperName")->setEditText(name);
        child<QLineEdit>(d, "edtPassWord")->setText(password);
        child<QPushButton>(d, "btnOk")->click();
    }
    // One login window: the given attempts in order; returns whether it signed in.
    bool login(int mode, const QList<QPair<QString, QString>>& attempts)
    {
        // The handler runs when OperLogin opens the window: it makes all attempts in order, then
        // hands back whatever result the dialog ended with.
        modals.expect("TfrmOperLogin", [&attempts](QDialog* d) {
            for (const auto& [name, password] : attempts) attempt(d, name, password);
            return d->result();
        });
        // Mode 0 and mode 1 log and report different failure texts, as the fourth-wrong-password
        // test shows for both.
        return OperLogin(mode);
    }
    QString setting(const char* section, const char* key)
    {
        // Opens config.ini in the program folder on each call, so the value read is the one on
        // disk after the login wrote it.
        return IniSettings(ProgramFolder::file(QStringLiteral("config.ini")))
            .readString(QLatin1String(section), QLatin1String(key));
    }
    // A successful or merely refused login adds no row here; only the fourth wrong password does.
    int logRows() { return db().scalar(QStringLiteral("select count(*) from LogRec")).toInt(); }

    std::unique_ptr<TFrmMain> frm;
};

TEST_F(Login, EmptyAndUnknownNamesAreNotWrongPasswords)
{
    addOperator({QStringLiteral("张三"), QStringLiteral("pw")});
    messages.expect(QStringLiteral("请选择用户！"));
    for (int i = 0; i < 5; ++i) messages.expect(QStringLiteral("此操作员并不存在，请重新选择操作员！"));
    modals.expect("TfrmOperLogin", [](QDialog* d) {
        attempt(d, QStringLiteral("   "), QString());
        // Five unknown names would already pass the four-attempt limit if they counted as wrong
        // passwords.
        for (int i = 0; i < 5; ++i) attempt(d, QStringLiteral("李四"), QStringLiteral("pw"));
        EXPECT_EQ(qobject_cast<TfrmOperLogin*>(d)->wrongCount(), 0);
        // Blanks around the name are trimmed before the lookup, so this signs in as the stored
        // operator.
        attempt(d, QStringLiteral(" 张三 "), QStringLiteral("pw"));
        return d->result();
    });
    EXPECT_TRUE(OperLogin(0));
    EXPECT_EQ(AppState().OperName, QStringLiteral("张三"));
    EXPECT_EQ(logRows(), 0);
    // One message for the blank name plus five for the unknown one makes six, all of the info
    // kind.
    EXPECT_EQ(messages.kinds(), QList<int>(6, MessInfo));
}

TEST_F(Login, ThreeWrongPasswordsThenTheRightOneSignIn)
{
    // The password ends in a blank, which must be typed.
    addOperator({QStringLiteral("张三"), QStringLiteral("pw "), {QStringLiteral("201")}, 2,
                 QStringLiteral("'销售部','O''Neil'"), true});
    db().exec(QStringLiteral("update SysInfo set F_Code = ?"), {QStringLiteral("星河贸易公司")});
    // The last KeyValue entry is read as Captions[14] and the first as Captions[1], as the checks
    // below show; untouched entries such as Captions[5] keep their default text.
    db().exec(QStringLiteral("update KeyValue set F_Value = '3' where F_ID = (select max(F_ID) from KeyValue)"));
    db().exec(QStringLiteral("update KeyValue set F_Value = '备用号' where F_ID = (select min(F_ID) from KeyValue)"));
    dmData->settings().writeString(QStringLiteral("Config"), QStringLiteral("CurImeName"), QStringLiteral("fcitx"));
    dmData->settings().writeBool(QStringLiteral("sys"), QStringLiteral("bZDcode"), true);
    for (int i = 0; i < 3; ++i) messages.expect(QStringLiteral("用户名或密码不正确，请重新输入！"));
    // Three wrong passwords: without the trailing blank, in another letter case, and empty. The
    // fourth is exact, so there are three messages and no log row.
    EXPECT_TRUE(login(0, {{QStringLiteral("张三"), QStringLiteral("pw")},
                          {QStringLiteral("张三"), QStringLiteral("PW ")},
                          {QStringLiteral("张三"), QString()},
                          {QStringLiteral("张三"), QStringLiteral("pw ")}}));

    const AppStateRecord& s = AppState();
    EXPECT_EQ(s.OperName, QStringLiteral("张三"));
    EXPECT_EQ(s.ScopeFlag, 2);
    EXPECT_EQ(s.DeptList, QStringLiteral("'销售部','O''Neil'"));
    EXPECT_TRUE(s.CanApprove);
    EXPECT_EQ(s.CompanyName, QStringLiteral("星河贸易公司"));
    EXPECT_EQ(s.Captions[1], QStringLiteral("备用号"));
    EXPECT_EQ(s.Captions[5], QStringLiteral("自定义文本5"));
    EXPECT_EQ(s.Captions[14], QStringLiteral("3"));
    // Three money decimals from the last KeyValue entry give two fixed digits and one optional
    // digit.
    EXPECT_EQ(s.MoneyFormat, QStringLiteral(",0.00#"));
    EXPECT_EQ(s.ImeName, QStringLiteral("fcitx"));
    // The client-code flag follows sys/bZDcode, written true above; the contract one stays off.
    EXPECT_TRUE(s.AutoClientCode);
    EXPECT_FALSE(s.AutoContractCode);
    // The signed-in name is written back, and the login window preselects it next time.
    EXPECT_EQ(setting("config", "CurOperName"), QStringLiteral("张三"));
    EXPECT_EQ(frm->statusPanel(1)->text(), QStringLiteral("张三"));
    EXPECT_EQ(logRows(), 0);
}

TEST_F(Login, FourthWrongPasswordIsLoggedAndEndsTheLogin)
{
    const struct {
        int mode;
        const char* logText;
        const char* message;
    } cases[] = {{0, "登录失败！", "非法操作员!"}, {1, "更换操作员失败！", "更换操作员失败!"}};
    addOperator({QStringLiteral("张三"), QStringLiteral("pw")});
    // LogRec is emptied for each mode, so the single row checked belongs to that mode's fourth
    // failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        db().exec(QStringLiteral("delete from LogRec"));
        for (int i = 0; i < 3; ++i) messages.expect(QStringLiteral("用户名或密码不正确"));
        messages.expect(QString::fromUtf8(c.message));
        messages.clear();
        // Four identical wrong attempts: three info messages, then the fourth closes the window
        // with an error message.
        QList<QPair<QString, QString>> wrong(4, {QStringLiteral("张三"), QStringLiteral("bad")});
        EXPECT_FALSE(login(c.mode, wrong));
        EXPECT_EQ(messages.kinds().last(), MessError);
        // The previous operator is the one the log names, and stays signed in.
        const Dataset log = db().query(QStringLiteral("select F_EmpName,F_OperType,F_OperDate,F_OperTime from LogRec"));
        ASSERT_EQ(log.rowCount(), 1);
        // The row names the operator signed in before the attempt, not the name that was typed.
        EXPECT_EQ(log.text(0, 0), QStringLiteral("admin"));
        EXPECT_EQ(log.text(0, 1), QString::fromUtf8(c.logText));
        EXPECT_EQ(log.text(0, 2), QStringLiteral("2026-03-09"));
        EXPECT_EQ(log.text(0, 3), QStringLiteral("10:00:00"));
        EXPECT_EQ(AppState().OperName, QStringLiteral("admin"));
    }
}

TEST_F(Login, AdminInAnyCaseWithBlanksIsTheAdministrator)
{
    addOperator({QStringLiteral("张三"), QString()});
    // A stored operator with no permissions and no approval flag: command 201 stays hidden.
    EXPECT_TRUE(login(1, {{QStringLiteral("张三"), QString()}}));
    EXPECT_FALSE(frm->commandShown(201));
    EXPECT_FALSE(AppState().CanApprove);

    // The name is trimmed and matched against admin without regard to case. AppState keeps the
    // trimmed spelling, while the status panel shows the text exactly as typed.
    EXPECT_TRUE(login(1, {{QStringLiteral("  AdMiN "), QString()}}));
    EXPECT_EQ(AppState().OperName, QStringLiteral("AdMiN"));
    EXPECT_TRUE(AppState().isAdmin());
    EXPECT_EQ(AppState().ScopeFlag, 0);
    EXPECT_TRUE(AppState().DeptList.isEmpty());
    EXPECT_TRUE(AppState().CanApprove);
    // 907 (rename a picture) shows only while the scanned-pictures page is in front.
    for (int code : TFrmMain::commandCodes()) EXPECT_EQ(frm->commandShown(code), code != 907) << code;
    frm->browser()->SelectDetailTab(4);
    EXPECT_TRUE(frm->commandShown(907));
    for (int heading : {100, 200, 300, 400, 500}) EXPECT_TRUE(frm->menuHeading(heading)->menuAction()->isVisible());
    EXPECT_TRUE(frm->approveAction()->isVisible());
    EXPECT_EQ(frm->statusPanel(1)->text(), QStringLiteral("  AdMiN "));
}

TEST_F(Login, OperatorWithoutPermissionsSeesNoGatedMenu)
{
    addOperator({QStringLiteral("王五"), QStringLiteral("x")});
    addOperator({QStringLiteral("赵六"), QStringLiteral("x"), {}, 0, {}, true, true});  // approves; disabled signs in too
    // One contract with one change row, so the changes page has a current change for the approval
    // button.
    db().exec(QStringLiteral("insert into Contract(F_cltID,F_name) values(1,'合同')"));
    db().exec(QStringLiteral("insert into t_BGrec(F_cltID) values(1)"));
    for (const char* name : {"王五", "赵六"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(login(1, {{QString::fromUtf8(name), QStringLiteral("x")}}));
        for (int heading : {100, 200, 300, 400, 500})
            EXPECT_FALSE(frm->menuHeading(heading)->menuAction()->isVisible()) << heading;
        // Every seeded permission code is hidden, and so is the export command 31.
        for (const SeedData::Permission& p : SeedData::permissions())
            EXPECT_FALSE(frm->commandShown(QString::fromLatin1(p.code).toInt())) << p.code;
        EXPECT_FALSE(frm->commandShown(31));
        EXPECT_TRUE(frm->commandShown(107));  // 项目类型 is never hidden
        EXPECT_FALSE(frm->batchTypeAction()->isVisible());
        const bool approves = QString::fromUtf8(name) == QStringLiteral("赵六");
        EXPECT_EQ(frm->approveAction()->isVisible(), approves);
        // The change-approval button shows on the changes page over a change.
        frm->browser()->RefreshContracts();
        frm->browser()->SelectDetailTab(3);
        // The inserted change must be loaded; otherwise the button's visibility below would not
        // depend on the approver flag.
        ASSERT_EQ(frm->browser()->QryDetail(4).rowCount(), 1);
        EXPECT_EQ(frm->changeApproveAction()->isVisible(), approves);
    }
}

TEST_F(Login, FailedOrCancelledReloginKeepsThePreviousOperator)
{
    // Holds only 401, with scope 1: these are the values the failed and cancelled relogins below
    // must leave in place.
    addOperator({QStringLiteral("张三"), QStringLiteral("pw"), {QStringLiteral("401")}, 1});
    ASSERT_TRUE(login(1, {{QStringLiteral("张三"), QStringLiteral("pw")}}));
    // A copy, because AppState() is read again after the failed logins.
    const AppStateRecord before = AppState();

    modals.expect("TfrmOperLogin", [](QDialog* d) {
        child<QPushButton>(d, "btnCancel")->click();
        return d->result();
    });
    EXPECT_FALSE(OperLogin(1));

    // Money decimals (the 14th KeyValue entry) that are no integer refuse every sign-in.
    db().exec(QStringLiteral("update KeyValue set F_Value = '两位' where F_ID = (select max(F_ID) from KeyValue)"));
    messages.expect(QStringLiteral("不是整数"));
    modals.expect("TfrmOperLogin", [](QDialog* d) {
        QSignalSpy finished(d, &QDialog::finished);
        // admin with an empty password signs in elsewhere, so this refusal comes from the bad
        // decimals alone.
        attempt(d, QStringLiteral("admin"), QString());
        EXPECT_EQ(finished.count(), 0);  // the window stays open
        child<QPushButton>(d, "btnCancel")->click();
        EXPECT_EQ(finished.count(), 1);
        return d->result();
    });
    EXPECT_FALSE(OperLogin(1));

    // None of the refused logins reached AppState, the menus or config.ini.
    EXPECT_EQ(AppState().OperName, before.OperName);
    EXPECT_EQ(AppState().ScopeFlag, 1);
    EXPECT_EQ(AppState().Captions[14], before.Captions[14]);
    EXPECT_TRUE(frm->commandShown(401));
    EXPECT_FALSE(frm->commandShown(201));
    EXPECT_FALSE(frm->menuHeading(100)->menuAction()->isVisible());
    EXPECT_EQ(setting("config", "CurOperName"), QStringLiteral("张三"));
}

TEST_F(Login, OffersTheOperatorsAndTheLastNameAndCannotBeClosedOtherwise)
{
    addOperator({QStringLiteral("张三"), QStringLiteral("pw")});
    dmData->settings().writeString(QStringLiteral("Config"), QStringLiteral("CurOperName"), QStringLiteral("张三"));
    // Built directly rather than through OperLogin, so the window can be inspected before any
    // attempt.
    TfrmOperLogin f(0);
    auto* names = child<QComboBox>(&f, "cbbOperName");
    QStringList offered;
    for (int i = 0; i < names->count(); ++i) offered << names->itemText(i);
    // admin is offered first, then the stored operators.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("admin"), QStringLiteral("张三")}));
    // The last name saved in the settings is preselected.
    EXPECT_EQ(names->currentText(), QStringLiteral("张三"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("登录窗口"));
    EXPECT_FALSE(f.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(child<QLineEdit>(&f, "edtPassWord")->echoMode(), QLineEdit::Password);

    f.show();
    EXPECT_FALSE(f.close());  // Alt+F4 and the window manager's close do nothing
    EXPECT_TRUE(f.isVisible());
}

TEST_F(Login, AnOperatorTypedInAnotherCaseKeepsTheirPermissions)
{
    addOperator({QStringLiteral("Zhang"), QStringLiteral("pw"), {QStringLiteral("402")}, 1});
    // The lookup ignores case, so the stored operator's scope and permissions apply, while
    // OperName keeps the typed spelling.
    ASSERT_TRUE(login(1, {{QStringLiteral("zHANG"), QStringLiteral("pw")}}));
    EXPECT_EQ(AppState().OperName, QStringLiteral("zHANG"));
    EXPECT_EQ(AppState().ScopeFlag, 1);
    EXPECT_TRUE(frm->commandShown(402));
    // Holding 402 shows the 400 heading; 401, not held, stays hidden.
    EXPECT_TRUE(frm->menuHeading(400)->menuAction()->isVisible());
    EXPECT_FALSE(frm->commandShown(401));
}
