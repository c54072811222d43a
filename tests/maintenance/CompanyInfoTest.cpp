/*
 * Tests the company-information window and its stored record, the home-page and e-mail double
 * clicks, the about box and the main window's maintenance commands. sample() builds a record with
 * padded, quoted and multi-line text. expectStored compares what load() reads back with each input
 * trimmed. The window is driven through inputs(), setInputs() and its buttons. Double clicks are
 * judged by what the desktop stub was asked to open, and modal windows are answered by scripted
 * drivers chosen by class name.
 */
#include "MaintenanceSupport.h"

#include "contracts/TFrmMain.h"
#include "data/AppState.h"
#include "maintenance/CompanyInfo.h"
#include "maintenance/Maintenance.h"
#include "maintenance/TFrmUserInfo.h"
#include "maintenance/TfrmAboutInfo.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace MaintenanceSupport;

namespace {
// Lookups by object name return null when the name is missing.
QLineEdit* edit(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(QLatin1String(name)); }
void press(QWidget* w, const char* name) { w->findChild<QPushButton*>(QLatin1String(name))->click(); }

CompanyRecord sample()
{
    CompanyRecord r;
    // Padding and both quote kinds: the stored value must be trimmed, with its quotes kept.
    r.code = QStringLiteral("  O'Neil \"星光\"科技  ");
    r.address = QStringLiteral("北京市海淀区中关村");
    r.manager = QStringLiteral("王经理");
    r.phone = QStringLiteral("010-12345678");
    r.handPhone = QStringLiteral("13800000000");
    r.homePage = QStringLiteral("www.example.com");
    r.email = QStringLiteral("info@example.com");
    r.enroler = QStringLiteral("李法人");
    // The profile spans two lines, and the line break inside it must survive.
    r.profile = QStringLiteral("第一行\n第二行");
    return r;
}

void expectStored(Connection& c, const CompanyRecord& r)
{
    // Compares against trimmed inputs, so a default record checks that every field was stored
    // empty.
    const CompanyRecord s = CompanyRecord::load(c);
    EXPECT_EQ(s.code, r.code.trimmed());
    EXPECT_EQ(s.address, r.address.trimmed());
    EXPECT_EQ(s.manager, r.manager.trimmed());
    EXPECT_EQ(s.phone, r.phone.trimmed());
    EXPECT_EQ(s.handPhone, r.handPhone.trimmed());
    EXPECT_EQ(s.homePage, r.homePage.trimmed());
    EXPECT_EQ(s.email, r.email.trimmed());
    EXPECT_EQ(s.enroler, r.enroler.trimmed());
    EXPECT_EQ(s.profile, r.profile.trimmed());
}
}

using CompanyInfoWindow = KorvanTest;

TEST_F(CompanyInfoWindow, SavesEveryInputTrimmedWithQuotesAndRenamesTheCompany)
{
    TFrmUserInfo frm;
    // The window opens showing the stored code.
    EXPECT_EQ(frm.inputs().code, CompanyRecord::load(db()).code);
    frm.setInputs(sample());
    messages.expect(QStringLiteral("当前更改成功！"));
    press(&frm, "btnSave");
    expectStored(db(), sample());
    EXPECT_EQ(AppState().CompanyName, sample().code.trimmed());
    // Saving updates the existing row and adds none.
    EXPECT_EQ(count(db(), QStringLiteral("SysInfo")), 1);
    EXPECT_EQ(messages.kinds(), QList<int>{0});

    // "重填" empties the inputs, "修改" reads the stored row again.
    press(&frm, "btnClear");
    EXPECT_TRUE(frm.inputs().code.isEmpty());
    EXPECT_TRUE(frm.inputs().profile.isEmpty());
    press(&frm, "btnModify");
    EXPECT_EQ(frm.inputs().email, sample().email);
}

TEST_F(CompanyInfoWindow, EmptyInputsEmptyTheCompanyNameAndKeepTheBackupFolder)
{
    // The backup folder lives in the same SysInfo row, and saving the company fields must leave it
    // alone.
    db().exec(QStringLiteral("update SysInfo set F_BakPath = '/srv/bak'"));
    // The old name is set first, so the check below shows that saving cleared it.
    AppState().CompanyName = QStringLiteral("旧名称");
    TFrmUserInfo frm;
    press(&frm, "btnClear");
    messages.expect(QStringLiteral("当前更改成功！"));
    press(&frm, "btnSave");
    expectStored(db(), CompanyRecord{});
    EXPECT_EQ(AppState().CompanyName, QString());
    EXPECT_EQ(db().scalar(QStringLiteral("select F_BakPath from SysInfo")).toString(), QStringLiteral("/srv/bak"));
}

TEST_F(CompanyInfoWindow, WithoutASysInfoRowTheSaveCreatesIt)
{
    // Without a row the window opens empty, and saving inserts one.
    db().exec(QStringLiteral("delete from SysInfo"));
    TFrmUserInfo frm;
    EXPECT_TRUE(frm.inputs().code.isEmpty());
    frm.setInputs(sample());
    messages.expect(QStringLiteral("当前更改成功！"));
    press(&frm, "btnSave");
    EXPECT_EQ(count(db(), QStringLiteral("SysInfo")), 1);
    expectStored(db(), sample());
    EXPECT_EQ(AppState().CompanyName, sample().code.trimmed());
}

TEST_F(CompanyInfoWindow, InputsStopAtTheirColumnsAndAnOverlongValueStoresNothing)
{
    TFrmUserInfo frm;
    // The edits stop at 10, 50 and 255 characters; typing 15 characters into the name keeps 10,
    // and the memo is cut to 255.
    EXPECT_EQ(edit(&frm, "edtName")->maxLength(), 10);
    EXPECT_EQ(edit(&frm, "edtCode")->maxLength(), 50);
    EXPECT_EQ(edit(&frm, "edtHomePage")->maxLength(), 255);
    edit(&frm, "edtName")->setText(QString(15, QChar(u'路')));
    EXPECT_EQ(edit(&frm, "edtName")->text().size(), 10);
    auto* memo = frm.findChild<QPlainTextEdit*>(QStringLiteral("memMem"));
    memo->setPlainText(QString(300, QChar(u'简')));
    EXPECT_EQ(memo->toPlainText().size(), 255);

    // The store refuses what a window would not let through, changing nothing.
    const CompanyRecord before = CompanyRecord::load(db());
    CompanyRecord r = sample();
    // An 11-character address makes save throw DbError, and the stored row stays as it was loaded
    // before.
    r.address = QString(11, QChar(u'路'));
    EXPECT_THROW(r.save(db()), DbError);
    expectStored(db(), before);
}

TEST_F(CompanyInfoWindow, EnterMovesOnButMakesANewLineInTheProfile)
{
    TFrmUserInfo frm;
    // Shown and made active so that key presses move focus as they would in use.
    frm.show();
    QApplication::setActiveWindow(&frm);
    QLineEdit* code = edit(&frm, "edtCode");
    code->setFocus();
    // Return in a line edit moves focus on, here from the code to the name; in the memo it adds a
    // line break and focus stays.
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), edit(&frm, "edtName"));
    auto* memo = frm.findChild<QPlainTextEdit*>(QStringLiteral("memMem"));
    memo->setPlainText(QStringLiteral("ab"));
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), memo);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("ab\n"));
}

// ---- double clicks on the home page and the e-mail address ----

struct OpenRow {
    const char* name;
    const char* input;  // "edtHomePage" or "edtEmail"
    QString text;
    QString opened;     // empty: nothing opened
};
inline void PrintTo(const OpenRow& r, std::ostream* os) { *os << r.name; }


class DoubleClickCase : public KorvanTest, public ::testing::WithParamInterface<OpenRow> {};

const OpenRow kOpenRows[] = {
    {"BareHost", "edtHomePage", QStringLiteral(" www.example.com "), QStringLiteral("http://www.example.com")},
    {"HttpKept", "edtHomePage", QStringLiteral("http://a.example.com/x"), QStringLiteral("http://a.example.com/x")},
    {"HttpsKept", "edtHomePage", QStringLiteral("https://a.example.com"), QStringLiteral("https://a.example.com")},
    {"SchemeInCapitals", "edtHomePage", QStringLiteral("HTTP://A.COM"), QStringLiteral("HTTP://A.COM")},
    {"HostWithPort", "edtHomePage", QStringLiteral("www.a.com:8080/x"), QStringLiteral("http://www.a.com:8080/x")},
    {"BlankPage", "edtHomePage", QStringLiteral("   "), QString()},
    {"BackslashesAfterScheme", "edtHomePage", QStringLiteral("http:\\\\www.x.com"), QStringLiteral("http://www.x.com")},
    {"SchemeWithoutSlashes", "edtHomePage", QStringLiteral("https:x.com"), QStringLiteral("https://x.com")},
    {"FtpKept", "edtHomePage", QStringLiteral("ftp://files.x.com"), QStringLiteral("ftp://files.x.com")},
    {"GoodAddress", "edtEmail", QStringLiteral(" sales_1@mail-host.com "), QStringLiteral("mailto:sales_1@mail-host.com?subject")},
    {"AddressWithBlank", "edtEmail", QStringLiteral("a b@example.com"), QString()},
    {"TwoDots", "edtEmail", QStringLiteral("a@example..com"), QString()},
    {"TwoAfterTheDot", "edtEmail", QStringLiteral("x@sina.cn"), QString()},
    {"NothingBeforeAt", "edtEmail", QStringLiteral("@example.com"), QString()},
    {"NoDotAfterAt", "edtEmail", QStringLiteral("a@examplecom"), QString()},
    {"ChineseLetters", "edtEmail", QStringLiteral("张@example.com"), QString()},
};

TEST_P(DoubleClickCase, OpensOnlyWhatPassesItsTest)
{
    const OpenRow& row = GetParam();
    TFrmUserInfo frm;
    frm.show();
    QLineEdit* e = edit(&frm, row.input);
    e->setText(row.text);
    // The double click alone triggers the open; no message is scripted.
    QTest::mouseDClick(e, Qt::LeftButton);
    // desktop.opened records every open request; an empty expected value means no request at all.
    EXPECT_EQ(desktop.opened, row.opened.isEmpty() ? QStringList{} : QStringList{row.opened});
}

INSTANTIATE_TEST_SUITE_P(Rows, DoubleClickCase, ::testing::ValuesIn(kOpenRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- about box and the help menu ----

TEST_F(KorvanTest, AboutBoxShowsTheProductAndOpensItsLinksThroughTheDesktop)
{
    TfrmAboutInfo frm;
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("关于我们"));
    EXPECT_EQ(frm.findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
              AppStateRecord::ProductTitle + AppStateRecord::VersionText);
    EXPECT_FALSE(frm.findChild<QLabel*>(QStringLiteral("imgBanner"))->pixmap().isNull());
    auto* site = frm.findChild<QLabel*>(QStringLiteral("lblWebSite"));
    auto* mail = frm.findChild<QLabel*>(QStringLiteral("lblEmail"));
    // The label does not open links itself. Emitting linkActivated directly shows that the window
    // sends them through the desktop stub.
    EXPECT_FALSE(site->openExternalLinks());
    emit site->linkActivated(Maker::WebSite);
    emit mail->linkActivated(Maker::Email);
    // The e-mail link gets the same mailto form the user window uses.
    EXPECT_EQ(desktop.opened, (QStringList{Maker::WebSite, QStringLiteral("mailto:") + Maker::Email + QStringLiteral("?subject")}));
    EXPECT_TRUE(Maker::WebSite.contains(QStringLiteral("example.com")));
}

TEST_F(KorvanTest, MainWindowOpensTheMaintenanceWindowsAndTheMakerSite)
{
    TFrmMain frm;
    // Commands 101, 502 and 503 each open a modal window, answered below by class name: user info,
    // data clear and data backup.
    for (int code : {101, 502, 503}) EXPECT_TRUE(frm.commandAvailable(code)) << code;
    QAction* about = frm.findChild<QAction*>(QStringLiteral("miAbout"));
    QAction* site = frm.findChild<QAction*>(QStringLiteral("miWebSite"));
    EXPECT_TRUE(about->isEnabled());
    EXPECT_TRUE(site->isEnabled());
    site->trigger();
    // The site item opens only the maker's site.
    EXPECT_EQ(desktop.opened, QStringList{Maker::WebSite});
    modals.expect(QStringLiteral("TfrmAboutInfo"), [](QDialog*) { return int(QDialog::Accepted); });
    about->trigger();
    modals.expect(QStringLiteral("TFrmUserInfo"), [](QDialog*) { return int(QDialog::Rejected); });
    EXPECT_TRUE(frm.runCommand(101));
    modals.expect(QStringLiteral("TFrmDataClear"), [](QDialog*) { return int(QDialog::Rejected); });
    EXPECT_TRUE(frm.runCommand(502));
    modals.expect(QStringLiteral("TFrmDataBack"), [](QDialog*) { return int(QDialog::Rejected); });
    EXPECT_TRUE(frm.runCommand(503));
}
