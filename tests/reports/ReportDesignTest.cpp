/*
 * Tests how a report layout is turned into template text and read back, and how the designer
 * dialog edits that text. A ReportLayout goes through GenerateTemplate to text, and ReadLayout
 * turns the text back into a layout only when the text is exactly what the visual page would
 * write. The ReportDesign fixture fills a demo database and opens a ContractBrowser, whose job for
 * frHtList is handed to TfrmReportDesign. The dialog is then driven through child widgets found by
 * object name. Saving writes under home()'s Qr folder, and a later job built from the browser
 * prints what was saved.
 */
#include "reports/ReportTestSupport.h"

#include "contracts/ContractBrowser.h"
#include "contracts/ContractReports.h"
#include "data/AppState.h"
#include "data/DemoData.h"
#include "reports/ReportServices.h"
#include "platform/report/ReportFiles.h"
#include "reports/ReportLayout.h"
#include "reports/TfrmReportDesign.h"
#include "widgets/ReportSources.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a byte comparison fails
// instead of throwing.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The starting layout for most tests. Its title and subtitle hold markup characters, quotes, a
// placeholder and a comment-like "-->", so the generated text must escape them to read back
// unchanged. Its five columns each carry a different kind as their last member.
ReportLayout sampleLayout()
{
    ReportLayout l;
    l.name = QStringLiteral("frTest");
    l.title = QStringLiteral("合同<列表> & \"汇总\"");
    l.subtitle = QStringLiteral("{{memoDate}} -- 注 -->");
    l.columns = {{QStringLiteral("F_code"), QStringLiteral("编号"), 10, 0, QStringLiteral("code")},
                 {QStringLiteral("F_name"), QStringLiteral("名称"), 0, 0, QStringLiteral("text")},
                 {QStringLiteral("F_totalPrice"), QStringLiteral("金额"), 12, 2, QStringLiteral("money")},
                 {QStringLiteral("F_share"), QStringLiteral("比例"), 0, 2, QStringLiteral("percent")},
                 {QStringLiteral("F_rate"), QStringLiteral("税率"), 0, 2, QStringLiteral("percent")}};
    return l;
}

// --- the template text of a layout ---

struct RoundTrip {
    const char* name;
    // Applied to a fresh sampleLayout before the template is generated.
    std::function<void(ReportLayout&)> change;
};
// Each row changes the sample in one way, and the row names become test names. GridColumns also
// clears the column list, so the round trip must hold with no columns at all.
const RoundTrip kRoundTrips[] = {
    {"Columns", [](ReportLayout&) {}},
    {"GridColumns", [](ReportLayout& l) { l.gridColumns = true; l.columns.clear(); }},
    {"PortraitNoNumbersNoTotals", [](ReportLayout& l) { l.landscape = false; l.numbered = false; l.totals = false; }},
    {"PageTexts", [](ReportLayout& l) { l.header = QStringLiteral("<公司>"); l.footer = QStringLiteral("第 [Page]/[Pages] 页 {{printDate}}"); }},
};

class LayoutRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(LayoutRoundTrip, TheTextGivesBackItsLayout)
{
    // The layout has to survive both directions, and the text must also pass ScanTemplate so the
    // engine can print it.
    ReportLayout l = sampleLayout();
    GetParam().change(l);
    const QString text = GenerateTemplate(l);
    ReportLayout back;
    // On failure, the first 300 characters of the text are shown.
    ASSERT_TRUE(ReadLayout(text, &back)) << text.left(300).toStdString();
    EXPECT_TRUE(back == l);
    QString error;
    // Parts are not wanted here, so null is passed; only validity and the error message matter.
    EXPECT_TRUE(ScanTemplate(text, nullptr, &error)) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, LayoutRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

struct HandEdit {
    const char* name;
    // Takes the generated text and returns the edited text.
    std::function<QString(QString)> edit;
};
// Every edit must make ReadLayout refuse the text. This includes an edit of the settings line
// alone, a change to CRLF line ends, a width of 250, and dropping the first line. For NoSettings,
// mid(indexOf('\n') + 1) cuts through the first newline; with no newline it would give back the
// whole text (-1 + 1 = 0).
const HandEdit kHandEdits[] = {
    {"LineAdded", [](QString t) { return t + QStringLiteral("<p>签字：</p>\n"); }},
    {"BodyChanged", [](QString t) { return t.replace(QStringLiteral("{{F_name}}"), QStringLiteral("<b>{{F_name}}</b>")); }},
    {"SettingsChangedOnly", [](QString t) { return t.replace(QStringLiteral("\"bodyPt\":9"), QStringLiteral("\"bodyPt\":11")); }},
    {"WindowsLineEnds", [](QString t) { return t.replace(QStringLiteral("\n"), QStringLiteral("\r\n")); }},
    {"SettingsOutOfRange", [](QString t) { return t.replace(QStringLiteral("\"width\":12"), QStringLiteral("\"width\":250")); }},
    {"NoSettings", [](QString t) { return t.mid(t.indexOf(QLatin1Char('\n')) + 1); }},
};

class LayoutHandEdit : public ::testing::TestWithParam<HandEdit> {};

TEST_P(LayoutHandEdit, IsNotTakenForTheVisualPages)
{
    const QString text = GetParam().edit(GenerateTemplate(sampleLayout()));
    // Fails early with a clear cause when an edit's search string no longer occurs in the
    // generated text, since the edit would then change nothing.
    ASSERT_NE(text, GenerateTemplate(sampleLayout()));
    ReportLayout l;
    EXPECT_FALSE(ReadLayout(text, &l));
}

INSTANTIATE_TEST_SUITE_P(Rows, LayoutHandEdit, ::testing::ValuesIn(kHandEdits),
                         [](const auto& info) { return std::string(info.param.name); });

// Report names whose built-in default texts must each open on the visual page.
const char* const kListDefaults[] = {"frHtList",     "frShouKuanMan", "frHTZXman",     "frContractBGman",
                                     "frHTFJman",    "frCltMan",      "frSKdetailTj",  "frSKtotalTj",
                                     "frKHSKtotalTj", "frZXdetailTj", "frTXdetailTj",  "frBGdetailTJ"};

TEST(ListDefaults, EveryOneOpensOnTheVisualPage)
{
    for (const char* n : kListDefaults) {
        ReportLayout l;
        // The default text read as a layout must carry the report's own name.
        EXPECT_TRUE(ReadLayout(ReportFiles::defaultText(QString::fromLatin1(n)), &l)) << n;
        EXPECT_EQ(l.name, QString::fromLatin1(n));
    }
}

class LayoutPrint : public ReportTest {};

// A percent column signs its values and leaves an empty value empty; a rate,
// which the data already gives as a percentage, is not signed twice.
TEST_F(LayoutPrint, PercentColumnsSignOnlyTheirValues)
{
    // Row A1 has values and row B2 has nulls; "order by 1" puts A1 first.
    const Dataset ds = db().query(QStringLiteral("select 'A1' as F_code, 12.5 as F_share, 0.06 as F_rate union all "
                                                 "select 'B2', null, null order by 1"));
    ReportLayout l = sampleLayout();
    // The source name must match the key inserted into in.sources below.
    l.source = QStringLiteral("frxDM");
    l.numbered = false;
    l.columns = {{QStringLiteral("F_code"), QStringLiteral("编号"), 0, 0, QStringLiteral("code")},
                 {QStringLiteral("F_share"), QStringLiteral("比例"), 0, 2, QStringLiteral("percent")},
                 {QStringLiteral("F_rate"), QStringLiteral("税率"), 0, 2, QStringLiteral("percent")}};
    ReportInput in;
    in.name = l.name;
    in.templateText = GenerateTemplate(l);
    in.sources.insert(QStringLiteral("frxDM"), std::make_shared<DatasetReportSource>(&ds));
    const QString text = pdfText(writePdf(in, QStringLiteral("percent")));
    // The extracted text runs the cells of row A1 together, so the code, 12.5% and 6% appear with
    // no separator between them.
    EXPECT_TRUE(text.contains(QStringLiteral("A112.5%6%"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("B2")));
    // Null values leave B2 followed by no percent sign.
    EXPECT_FALSE(text.contains(QStringLiteral("B2%"))) << text.toStdString();
}

// --- the designer driven through its visual page ---

class ReportDesign : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // A skipped base setup leaves nothing to build on.
        if (IsSkipped()) return;
        FillDemoData(db(), 12);
        // Gives the footer's company placeholder a known name to look for in the printed PDF.
        AppState().CompanyName = QStringLiteral("示例贸易有限公司");
        // The browser must exist and be shown before listJob can build a job from it.
        browser = std::make_unique<ContractBrowser>();
        browser->firstShow();
    }
    // Built anew at each call, so a job made after saving prints the saved template.
    ReportJob listJob() { return ContractReports::makeJob(browser.get(), QStringLiteral("frHtList"), nullptr); }
    QString qr(const QString& file) const { return QDir(home()).filePath(QStringLiteral("Qr/") + file); }

    // Finds the tvColumns row whose UserRole data in column 0 is the field name. When no row
    // matches, it records a non-fatal failure and returns null.
    static QTreeWidgetItem* columnItem(TfrmReportDesign& d, const QString& field)
    {
        auto* tv = d.findChild<QTreeWidget*>(QStringLiteral("tvColumns"));
        for (int i = 0; i < tv->topLevelItemCount(); ++i)
            if (tv->topLevelItem(i)->data(0, Qt::UserRole).toString() == field) return tv->topLevelItem(i);
        ADD_FAILURE() << "no column item " << field.toStdString();
        return nullptr;
    }

    std::unique_ptr<ContractBrowser> browser;
};

TEST_F(ReportDesign, VisualEditsChangeTheSavedTemplateAndThePrintedPdf)
{
    TfrmReportDesign d;
    d.setJob(listJob());
    auto* tabs = d.findChild<QTabWidget*>(QStringLiteral("tabMode"));
    ASSERT_TRUE(d.visualEditable());
    EXPECT_EQ(tabs->currentWidget()->objectName(), QStringLiteral("tabVisual"));
    // A generated template opens with no note.
    EXPECT_TRUE(d.noteText().isEmpty());

    // The fields the list offers carry the titles of the window's grid.
    EXPECT_EQ(columnItem(d, QStringLiteral("F_memo1"))->text(0), QStringLiteral("合同主要内容（F_memo1）"));
    // Offered by the list but not yet checked.
    EXPECT_EQ(columnItem(d, QStringLiteral("F_memo1"))->checkState(0), Qt::Unchecked);

    columnItem(d, QStringLiteral("F_type"))->setCheckState(0, Qt::Unchecked);
    // Checking an unchecked field appends it after the other columns.
    columnItem(d, QStringLiteral("F_memo1"))->setCheckState(0, Qt::Checked);  // added last
    columnItem(d, QStringLiteral("F_code"))->setText(1, QStringLiteral("编码"));
    auto* tv = d.findChild<QTreeWidget*>(QStringLiteral("tvColumns"));
    tv->setCurrentItem(columnItem(d, QStringLiteral("F_dept")));
    // Moving F_dept up seven times brings it to the top; the check on the first field further down
    // confirms this.
    for (int i = 0; i < 7; ++i) d.findChild<QToolButton*>(QStringLiteral("tbColUp"))->click();  // to the top
    d.findChild<QLineEdit*>(QStringLiteral("edtTitle"))->setText(QStringLiteral("本月合同一览"));
    auto* footer = d.findChild<QLineEdit*>(QStringLiteral("edtFooter"));
    // The footer field shows page placeholders in 〔〕 brackets. The saved text carries them as
    // {{sCurKHname}}, [Page] and [Pages].
    EXPECT_TRUE(footer->text().contains(QStringLiteral("〔页码〕")));
    footer->setText(QStringLiteral("〔公司名称〕 第〔页码〕/〔总页数〕页"));
    // Index 0 selects portrait, as the landscape check below confirms.
    d.findChild<QComboBox*>(QStringLiteral("cbOrientation"))->setCurrentIndex(0);  // 纵向

    // Holds the edits before anything is saved.
    const QString text = d.templateText();
    ReportLayout l;
    ASSERT_TRUE(ReadLayout(text, &l));
    QStringList fields;
    for (const LayoutColumn& c : l.columns) fields << c.field;
    EXPECT_EQ(fields.first(), QStringLiteral("F_dept"));
    EXPECT_EQ(fields.last(), QStringLiteral("F_memo1"));
    EXPECT_FALSE(fields.contains(QStringLiteral("F_type")));
    EXPECT_FALSE(l.landscape);
    EXPECT_EQ(l.footer, QStringLiteral("{{sCurKHname}} 第[Page]/[Pages]页"));

    ASSERT_TRUE(d.tbSaveClick());
    // The saved file is exactly the template text, written as UTF-8.
    EXPECT_EQ(QString::fromUtf8(readBytes(qr(QStringLiteral("frHtList.html")))), text);

    const QString pdf = writePdf(MakeReportInput(listJob()), QStringLiteral("list"));
    const QString printed = pdfText(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("本月合同一览")));
    // The extracted text has no space between the company name and the page text, even though the
    // footer holds one.
    EXPECT_TRUE(printed.contains(QStringLiteral("示例贸易有限公司第1/")));
    EXPECT_FALSE(printed.contains(QStringLiteral("合同类型")));
    const qsizetype dept = printed.indexOf(QStringLiteral("部门")), code = printed.indexOf(QStringLiteral("编码")),
                    memo = printed.indexOf(QStringLiteral("合同主要内容"));
    // Column titles print in the order set above: department first, the renamed code title next,
    // and the added memo last.
    EXPECT_TRUE(dept >= 0 && dept < code && code < memo) << dept << " " << code << " " << memo;
    const QString firstMemo = browser->QryMain().text(0, browser->QryMain().fieldIndex(QStringLiteral("F_memo1")));
    // Only the first eight characters of the memo are checked, since a long memo may wrap across
    // lines.
    EXPECT_TRUE(printed.contains(squeezed(firstMemo).left(8)));

    PreparedReport r;
    ASSERT_EQ(r.prepare(MakeReportInput(listJob())), PreparedReport::Ok);
    // Portrait means the page is narrower than it is tall.
    EXPECT_LT(r.pageSizePoints().width(), r.pageSizePoints().height());  // portrait
}

// A drag moves a row out of the list and back in at its new place.
TEST_F(ReportDesign, DraggedColumnsKeepTheirNewOrder)
{
    TfrmReportDesign d;
    d.setJob(listJob());
    // Reads the column order from the dialog's current template text.
    const auto fields = [&] {
        ReportLayout l;
        EXPECT_TRUE(ReadLayout(d.templateText(), &l));
        QStringList out;
        for (const LayoutColumn& c : l.columns) out << c.field;
        return out;
    };
    QStringList expected = fields();
    expected.move(expected.indexOf(QStringLiteral("F_client2")), 0);
    auto* tv = d.findChild<QTreeWidget*>(QStringLiteral("tvColumns"));
    QTreeWidgetItem* item = columnItem(d, QStringLiteral("F_client2"));
    // Taking the row out and inserting it at the top is how a drop reaches the tree.
    tv->insertTopLevelItem(0, tv->takeTopLevelItem(tv->indexOfTopLevelItem(item)));
    // Gives the dialog a pass of the event loop before the order is read again.
    QCoreApplication::processEvents();
    EXPECT_EQ(fields(), expected);
}

TEST_F(ReportDesign, GridColumnsFollowTheWindowsGrid)
{
    TfrmReportDesign d;
    d.setJob(listJob());
    ASSERT_TRUE(d.visualEditable());
    // With grid columns on, the printed columns come from the browser's grid at print time, not
    // from a saved list.
    d.findChild<QCheckBox*>(QStringLiteral("chkGridColumns"))->setChecked(true);
    ASSERT_TRUE(d.tbSaveClick());
    // Hiding a column after saving still removes its title from the print.
    browser->mainGrid()->setColumnVisible(browser->mainGrid()->columnOfField(QStringLiteral("F_name")), false);
    const QString printed = pdfText(writePdf(MakeReportInput(listJob()), QStringLiteral("grid")));
    EXPECT_TRUE(printed.contains(QStringLiteral("合同主要内容")));
    EXPECT_FALSE(printed.contains(QStringLiteral("合同名称")));
}

// A template the visual page did not write opens as text and stays byte for byte.
struct HandFile {
    const char* name;
    std::function<QByteArray()> bytes;
};
// One file was never generated by the visual page and uses CRLF line ends. The other is generated
// text with a paragraph appended.
const HandFile kHandFiles[] = {
    {"OwnTemplate", [] { return QStringLiteral("<h1>我的列表</h1>\r\n{{#frxMain.rows}}<p>{{F_code}}</p>{{/frxMain.rows}}").toUtf8(); }},
    {"GeneratedThenEdited", [] { return (GenerateTemplate(sampleLayout()) + QStringLiteral("<p>签字：</p>")).toUtf8(); }},
};

// Adds the file parameter to the ReportDesign fixture.
class HandEditedFile : public ReportDesign, public ::testing::WithParamInterface<HandFile> {};

TEST_P(HandEditedFile, OpensInTheTextPageAndSavesUnchanged)
{
    const QString file = qr(QStringLiteral("frHtList.html"));
    // The file has to be in place before setJob, which loads it.
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(GetParam().bytes());
    }
    TfrmReportDesign d;
    d.setJob(listJob());
    auto* tabs = d.findChild<QTabWidget*>(QStringLiteral("tabMode"));
    EXPECT_FALSE(d.visualEditable());
    EXPECT_EQ(tabs->currentWidget()->objectName(), QStringLiteral("tabAdvanced"));
    // The visual tab stays disabled, not just unselected.
    EXPECT_FALSE(tabs->isTabEnabled(tabs->indexOf(d.findChild<QWidget*>(QStringLiteral("tabVisual")))));
    EXPECT_EQ(d.noteText(), QStringLiteral("此模板已手工修改，只能在“高级”页编辑。"));
    // Opening does not mark the text as changed, and saving gives back the same bytes, CRLF and
    // all.
    EXPECT_FALSE(d.isModified());
    EXPECT_TRUE(d.tbSaveClick());
    EXPECT_EQ(readBytes(file), GetParam().bytes());
}

INSTANTIATE_TEST_SUITE_P(Rows, HandEditedFile, ::testing::ValuesIn(kHandFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReportDesign, EditingTheTextBeyondTheVisualPageClosesIt)
{
    TfrmReportDesign d;
    d.setJob(listJob());
    ASSERT_TRUE(d.visualEditable());
    // Any text beyond what the visual page writes closes the visual page and shows a note.
    d.setTemplateText(d.templateText() + QStringLiteral("<p>签字：</p>\n"));
    EXPECT_FALSE(d.visualEditable());
    EXPECT_FALSE(d.noteText().isEmpty());
    // Restoring the default asks once; the messages helper expects one prompt containing this
    // text.
    messages.expect(QStringLiteral("恢复默认"), 1);
    d.tbDefaultClick();
    EXPECT_TRUE(d.visualEditable());
    // After restoring, the text is the built-in default, which opens visually again.
    EXPECT_EQ(d.templateText(), ReportFiles::defaultText(QStringLiteral("frHtList")));
}

}
