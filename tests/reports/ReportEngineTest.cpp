#include "reports/ReportTestSupport.h"

#include "reports/ReportServices.h"
#include "platform/report/ReportTemplate.h"
#include "widgets/DateEdit.h"
#include "widgets/ReportSources.h"

#include <QRegularExpression>

namespace {

// --- PeriodText ---

struct PeriodCase {
    const char* name;
    bool fromTicked, toTicked;
    const char* title;
    const char* expected;
};
const PeriodCase kPeriods[] = {
    {"BothTicked", true, true, "", "统计日期：自 2026年01月01日 至 2026年03月09日"},
    {"NeitherTicked", false, false, "", "统计日期：自 启用系统 至 记帐最后一天"},
    {"FromOnly", true, false, "", "统计日期：自 2026年01月01日 至 记帐最后一天"},
    {"ToOnly", false, true, "", "统计日期：自 启用系统 至 2026年03月09日"},
    {"BlankTitleIsStatistics", true, true, "   ", "统计日期：自 2026年01月01日 至 2026年03月09日"},
    {"OwnTitle", true, false, "收款", "收款日期：自 2026年01月01日 至 记帐最后一天"},
};

class PeriodTextCase : public KorvanTest, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(PeriodTextCase, FromTheTwoPickers)
{
    const PeriodCase& c = GetParam();
    DateEdit from, to;
    from.setDate(QDate(2026, 1, 1));
    to.setDate(QDate(2026, 3, 9));
    from.setChecked(c.fromTicked);
    to.setChecked(c.toTicked);
    EXPECT_EQ(PeriodText(&from, &to, QString::fromUtf8(c.title)), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Rows, PeriodTextCase, ::testing::ValuesIn(kPeriods),
                         [](const auto& info) { return std::string(info.param.name); });

// --- template checks ---

struct ScanCase {
    const char* name;
    const char* text;
    const char* band;   // expected band dataset, "" for none
    const char* error;  // fragment of the error, nullptr when valid
};
const ScanCase kScans[] = {
    {"PlainText", "<p>{{sCurKHname}}</p>", "", nullptr},
    {"BandAtTopLevel", "<table>{{#frxDM.rows}}<tr><td>{{F_code}}</td></tr>{{/frxDM.rows}}</table>", "frxDM", nullptr},
    {"RowsInsideASectionIsNoBand", "{{#frxMain.current}}{{#frxDetail1.rows}}x{{/frxDetail1.rows}}{{/frxMain.current}}", "", nullptr},
    {"FirstBandWins", "{{#frxDetail1.rows}}a{{/frxDetail1.rows}}{{#frxDetail2.rows}}b{{/frxDetail2.rows}}", "frxDetail1", nullptr},
    {"TripleMustacheIsATag", "{{{F_name}}}", "", nullptr},
    {"UnclosedSection", "<p>\n{{#frxDM.rows}}x", "", "第 2 行的区段“{{#frxDM.rows}}”没有结束标记"},
    {"StrayClose", "x{{/frxDM.rows}}", "", "没有对应的开始标记"},
    {"CrossedSections", "{{#a}}{{#b}}{{/a}}{{/b}}", "", "不配对"},
    {"UnterminatedTag", "line\nline {{F_name", "", "第 2 行的标记“{{”没有结束的“}}”"},
    {"DelimiterChange", "{{=<% %>=}}", "", "不支持"},
    {"Partial", "{{> other}}", "", "不支持"},
};

class TemplateScanCase : public ::testing::TestWithParam<ScanCase> {};

TEST_P(TemplateScanCase, FindsTheBandOrTheFault)
{
    const ScanCase& c = GetParam();
    TemplateParts parts;
    QString error;
    const bool ok = ScanTemplate(QString::fromUtf8(c.text), &parts, &error);
    if (c.error) {
        EXPECT_FALSE(ok);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
    } else {
        EXPECT_TRUE(ok) << error.toStdString();
        EXPECT_EQ(parts.bandSource, QString::fromUtf8(c.band));
        if (parts.hasBand()) EXPECT_EQ(parts.head + QStringLiteral("{{#") + parts.bandSource + QStringLiteral(".rows}}") + parts.band
                                           + QStringLiteral("{{/") + parts.bandSource + QStringLiteral(".rows}}") + parts.tail,
                                       QString::fromUtf8(c.text));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, TemplateScanCase, ::testing::ValuesIn(kScans),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PageSetup, ReadFromMetaAndWrittenBack)
{
    const QString text = QStringLiteral("<meta name=\"paper\" content=\"a3\">\n<meta content=\"landscape\" name=\"orientation\">\n"
                                        "<meta name=\"margins\" content=\"5,6,7,8\"><meta name=\"page-footer\" content=\"页 [Page]\">");
    ReportPageSetup s = ReadPageSetup(text);
    EXPECT_EQ(s.paper, QPageSize::A3);
    EXPECT_EQ(s.orientation, QPageLayout::Landscape);
    EXPECT_EQ(s.marginsMm, QMarginsF(5, 6, 7, 8));
    EXPECT_EQ(s.footer, QStringLiteral("页 [Page]"));
    EXPECT_TRUE(s.header.isEmpty());

    // Unreadable margins keep the default; a rewrite keeps the rest of the text.
    EXPECT_EQ(ReadPageSetup(QStringLiteral("<meta name=\"margins\" content=\"5,x,7,8\">")).marginsMm, QMarginsF(12, 12, 12, 12));
    const QString again = WritePaperSettings(QStringLiteral("<p>正文</p>"), QPageSize::A5, QPageLayout::Landscape);
    s = ReadPageSetup(again);
    EXPECT_EQ(s.paper, QPageSize::A5);
    EXPECT_EQ(s.orientation, QPageLayout::Landscape);
    EXPECT_TRUE(again.endsWith(QStringLiteral("<p>正文</p>")));
    EXPECT_EQ(WritePaperSettings(again, QPageSize::A4, QPageLayout::Portrait).count(QStringLiteral("<meta")), 2);
}

TEST(ReportEscapeTest, MarkupAndTagsBecomeText)
{
    EXPECT_EQ(ReportEscape(QStringLiteral("<b>&\"'")), QStringLiteral("&lt;b&gt;&amp;&quot;&#39;"));
    EXPECT_EQ(ReportEscape(QStringLiteral("{{x}}")), QStringLiteral("&#123;&#123;x&#125;&#125;"));
    EXPECT_EQ(ReportEscape(QStringLiteral("一\r\n二\n三")), QStringLiteral("一<br/>二<br/>三"));
    EXPECT_EQ(ReportEscape(QStringLiteral("中文")), QStringLiteral("中文"));
}

// --- rendering ---

class EngineTest : public ReportTest {
protected:
    // n contracts C00001…, each with a price; the list in code order.
    void contracts(int n, const QString& name = QStringLiteral("合同"))
    {
        auto tx = db().transaction(true);
        for (int i = 1; i <= n; ++i)
            db().exec(QStringLiteral("insert into Contract(F_cltID,F_code,F_name,F_totalPrice,F_date) values(?,?,?,?,?)"),
                      {i, QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')), name, i * 1.5, QStringLiteral("1900-08-14")});
        tx.commit();
        showList(QStringLiteral("select F_code,F_name,F_totalPrice,F_date from Contract order by F_code"),
                 {{"F_code", "合同编号"}, {"F_name", "合同名称"}, {"F_totalPrice", "合同金额"}, {"F_date", "签订日期"}});
    }
    ReportInput input(const QString& text)
    {
        ReportInput in;
        in.name = QStringLiteral("frTest");
        in.fileName = QStringLiteral("Qr/frTest.html");
        in.templateText = text;
        in.sources.insert(QStringLiteral("frxDM"), std::make_shared<GridReportSource>(grid.get()));
        in.variables.insert(QStringLiteral("sCurKHname"), QStringLiteral("示例公司"));
        return in;
    }
    static QString listTemplate()
    {
        return QStringLiteral("<h1>测试列表</h1><table width=\"100%\" border=\"1\" cellspacing=\"0\"><thead><tr>"
                              "{{#frxDM.columns}}<th>{{title}}</th>{{/frxDM.columns}}</tr></thead>"
                              "{{#frxDM.rows}}<tr><td>[{{_no}}]</td>{{#cells}}<td>{{text}}</td>{{/cells}}</tr>{{/frxDM.rows}}"
                              "</table><p>合计：{{frxDM.sum.F_totalPrice}}，共{{frxDM.count}}行</p>");
    }
};

TEST_F(EngineTest, ValuesPrintAsTypedNeverAsMarkup)
{
    contracts(1, QStringLiteral("<b>粗体</b> & \"引号\" 'x' {{sCurKHname}}"));
    // Even a triple mustache cannot turn a value into markup.
    const QString text = pdfText(writePdf(input(QStringLiteral("{{#frxDM.rows}}<p>{{F_name}}</p><p>{{{F_name}}}</p>{{/frxDM.rows}}")),
                                          QStringLiteral("escape")));
    const QString typed = squeezed(QStringLiteral("<b>粗体</b> & \"引号\" 'x' {{sCurKHname}}"));
    EXPECT_EQ(text.count(typed), 2) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("示例公司")));
}

TEST_F(EngineTest, FormatsSumsAndEmptyDates)
{
    contracts(3);
    const QString text = pdfText(writePdf(input(listTemplate()), QStringLiteral("formats")));
    EXPECT_TRUE(text.contains(QStringLiteral("合同编号合同名称合同金额签订日期"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[1]C00001合同1.50[2]C00002合同3.00"))) << text.toStdString();  // the empty date prints nothing
    EXPECT_TRUE(text.contains(QStringLiteral("合计：9.00，共3行")));
    EXPECT_FALSE(text.contains(QStringLiteral("1900")));
}

TEST_F(EngineTest, LongListsFillEveryPageAndPrintEachRowOnce)
{
    const int n = 1700;  // several bands of rows
    contracts(n);
    PreparedReport r;
    int calls = 0;
    ASSERT_EQ(r.prepare(input(listTemplate()), nullptr, [&](int done, int total) {
        EXPECT_LE(done, total);
        ++calls;
        return true;
    }), PreparedReport::Ok);
    EXPECT_GT(calls, 3);
    const QString file = home() + QStringLiteral("/long.pdf");
    ASSERT_TRUE(r.writePdf(file));
    ASSERT_EQ(pdfPages(file), r.pageCount());

    const QString text = pdfText(file);
    int at = 0;
    for (int i = 1; i <= n; ++i) {
        const QString row = QStringLiteral("[%1]C%2").arg(i).arg(i, 5, 10, QLatin1Char('0'));
        const int next = text.indexOf(row, at);
        ASSERT_GE(next, 0) << "row " << i << " missing or out of order";
        at = next + 1;
        ASSERT_EQ(text.count(row), 1) << "row " << i << " printed twice";
    }
    // Every page after the first (which carries the title) and before the last
    // holds the same number of rows; the column titles repeat on each.
    QList<int> perPage;
    static const QRegularExpression rowMark(QStringLiteral("\\[\\d+\\]C\\d{5}"));
    for (int p = 1; p <= r.pageCount(); ++p) {
        QProcess proc;
        proc.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(p), QStringLiteral("-l"), QString::number(p),
                                                 QStringLiteral("-raw"), file, QStringLiteral("-")});
        proc.waitForFinished(30000);
        const QString page = squeezed(QString::fromUtf8(proc.readAllStandardOutput()));
        perPage << int(page.count(rowMark));
        EXPECT_TRUE(page.contains(QStringLiteral("合同编号合同名称"))) << "page " << p;
        EXPECT_TRUE(page.contains(QStringLiteral("第%1页，共%2页").arg(p).arg(r.pageCount()))) << "page " << p;
    }
    ASSERT_GT(perPage.size(), 4);
    for (int p = 1; p + 1 < perPage.size(); ++p) EXPECT_EQ(perPage[p], perPage[1]) << "page " << p + 1;
    EXPECT_GE(perPage[0], perPage[1] - 2);
    EXPECT_GT(perPage.last(), 0);
    EXPECT_TRUE(text.contains(QStringLiteral("共%1行").arg(n)));
}

TEST_F(EngineTest, CancelAndPageLimit)
{
    contracts(1000);
    PreparedReport r;
    EXPECT_EQ(r.prepare(input(listTemplate()), nullptr, [](int done, int) { return done == 0; }), PreparedReport::Cancelled);
    EXPECT_EQ(r.pageCount(), 0);
    EXPECT_EQ(r.prepare(input(listTemplate()), nullptr, {}, 2), PreparedReport::Ok);
    EXPECT_EQ(r.pageCount(), 2);
    EXPECT_TRUE(r.truncated());
}

TEST_F(EngineTest, PaperFromTheTemplateOrTheCaller)
{
    contracts(2);
    PreparedReport r;
    ASSERT_EQ(r.prepare(input(QStringLiteral("<meta name=\"orientation\" content=\"landscape\"><p>{{frxDM.count}}</p>"))),
              PreparedReport::Ok);
    EXPECT_GT(r.pageSizePoints().width(), r.pageSizePoints().height());
    ReportPageSetup a5;
    a5.paper = QPageSize::A5;
    ASSERT_EQ(r.prepare(input(QStringLiteral("<p>x</p>")), &a5), PreparedReport::Ok);
    EXPECT_NEAR(r.pageSizePoints().width(), 148 / 25.4 * 96, 2);
}

TEST_F(EngineTest, BrokenTemplateNamesItsFile)
{
    contracts(1);
    PreparedReport r;
    EXPECT_EQ(r.prepare(input(QStringLiteral("{{#frxDM.rows}}<p>x</p>"))), PreparedReport::Failed);
    EXPECT_TRUE(r.error().contains(QStringLiteral("Qr/frTest.html"))) << r.error().toStdString();
    EXPECT_TRUE(r.error().contains(QStringLiteral("没有结束标记")));
    EXPECT_EQ(r.pageCount(), 0);
}

TEST_F(EngineTest, PdfReplacesACaseVariantWholeOrNotAtAll)
{
    contracts(2);
    const QString old = home() + QStringLiteral("/Report.PDF");
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    PreparedReport r;
    ASSERT_EQ(r.prepare(input(listTemplate())), PreparedReport::Ok);
    ASSERT_TRUE(r.writePdf(home() + QStringLiteral("/report.pdf")));
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/report.pdf")));
    EXPECT_GT(QFileInfo(old).size(), 100);

    // A folder that does not exist: an error, nothing written.
    QString error;
    EXPECT_FALSE(r.writePdf(home() + QStringLiteral("/none/x.pdf"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("无法写入")));
}
}
