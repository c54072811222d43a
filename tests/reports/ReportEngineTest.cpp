/*
 * Tests the report engine. It covers the period line built from two date pickers, template
 * scanning for the row band and for syntax faults, page settings kept in meta tags, value
 * escaping, and rendering. EngineTest inserts contracts, shows them in a grid and binds that grid
 * as the frxDM source of a ReportInput. PreparedReport turns that input into pages, which are
 * written to PDF and read back through the pdftotext tool. The paging tests use a small A5 page so
 * that a few lines fill it. They check headings kept with their table, rows never lost or
 * repeated, pages prepared on demand, and the preview that shows pages before the count is known.
 */
#include "reports/ReportTestSupport.h"

#include "reports/ReportServices.h"
#include "platform/report/ReportTemplate.h"
#include "reports/ReportPageView.h"
#include "reports/TfrmReportPreview.h"
#include "widgets/DateEdit.h"
#include "widgets/ReportSources.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QRegularExpression>

namespace {

// --- PeriodText ---

struct PeriodCase {
    const char* name;
    bool fromTicked, toTicked;
    const char* title;
    const char* expected;
};
// An unticked "from" picker prints a fixed start text and an unticked "to" picker prints a fixed
// end text. A title of only spaces falls back to the default prefix, and a real title replaces it.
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
    // Both pickers always hold a date, so the unticked cases show the date being ignored rather
    // than missing.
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
    // A band is the top-level section whose name ends in ".rows".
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
    // Parts are filled only for valid text; the error is filled only on failure.
    const bool ok = ScanTemplate(QString::fromUtf8(c.text), &parts, &error);
    if (c.error) {
        EXPECT_FALSE(ok);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
    } else {
        EXPECT_TRUE(ok) << error.toStdString();
        EXPECT_EQ(parts.bandSource, QString::fromUtf8(c.band));
        // When a band is found, head, opening tag, band, closing tag and tail put back together
        // must equal the input. For BandAtTopLevel the head is "<table>", the band is the row
        // markup and the tail is "</table>".
        if (parts.hasBand()) EXPECT_EQ(parts.head + QStringLiteral("{{#") + parts.bandSource + QStringLiteral(".rows}}") + parts.band
                                           + QStringLiteral("{{/") + parts.bandSource + QStringLiteral(".rows}}") + parts.tail,
                                       QString::fromUtf8(c.text));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, TemplateScanCase, ::testing::ValuesIn(kScans),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PageSetup, ReadFromMetaAndWrittenBack)
{
    // Meta attributes are read in either order, and margins are four millimetre values.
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
    // The settings are written as meta tags in front of the text, which stays at the end
    // unchanged.
    const QString again = WritePaperSettings(QStringLiteral("<p>正文</p>"), QPageSize::A5, QPageLayout::Landscape);
    s = ReadPageSetup(again);
    EXPECT_EQ(s.paper, QPageSize::A5);
    EXPECT_EQ(s.orientation, QPageLayout::Landscape);
    EXPECT_TRUE(again.endsWith(QStringLiteral("<p>正文</p>")));
    // Writing settings again replaces the two tags rather than adding more.
    EXPECT_EQ(WritePaperSettings(again, QPageSize::A4, QPageLayout::Portrait).count(QStringLiteral("<meta")), 2);
}

TEST(ReportEscapeTest, MarkupAndTagsBecomeText)
{
    EXPECT_EQ(ReportEscape(QStringLiteral("<b>&\"'")), QStringLiteral("&lt;b&gt;&amp;&quot;&#39;"));
    // Braces become character references so that a value can never form a template tag.
    EXPECT_EQ(ReportEscape(QStringLiteral("{{x}}")), QStringLiteral("&#123;&#123;x&#125;&#125;"));
    // CRLF and LF each become one <br/>.
    EXPECT_EQ(ReportEscape(QStringLiteral("一\r\n二\n三")), QStringLiteral("一<br/>二<br/>三"));
    EXPECT_EQ(ReportEscape(QStringLiteral("中文")), QStringLiteral("中文"));
}

// --- rendering ---

class EngineTest : public ReportTest {
protected:
    // n contracts C00001…, each with a price; the list in code order.
    void contracts(int n, const QString& name = QStringLiteral("合同"))
    {
        // One transaction for all the inserts.
        auto tx = db().transaction(true);
        for (int i = 1; i <= n; ++i)
            db().exec(QStringLiteral("insert into Contract(F_cltID,F_code,F_name,F_totalPrice,F_date) values(?,?,?,?,?)"),
                      {i, QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')), name, i * 1.5, QStringLiteral("1900-08-14")});
        tx.commit();
        // Shows the inserted rows in the fixture's grid with these column titles; input() binds
        // that grid.
        showList(QStringLiteral("select F_code,F_name,F_totalPrice,F_date from Contract order by F_code"),
                 {{"F_code", "合同编号"}, {"F_name", "合同名称"}, {"F_totalPrice", "合同金额"}, {"F_date", "签订日期"}});
    }
    ReportInput input(const QString& text)
    {
        ReportInput in;
        in.name = QStringLiteral("frTest");
        // The file name is what an error message names.
        in.fileName = QStringLiteral("Qr/frTest.html");
        in.templateText = text;
        in.sources.insert(QStringLiteral("frxDM"), std::make_shared<GridReportSource>(grid.get()));
        in.variables.insert(QStringLiteral("sCurKHname"), QStringLiteral("示例公司"));
        return in;
    }
    static QString listTemplate()
    {
        // Prints the column titles, one numbered row per record with all its cells, and the
        // source's sum and row count after the table.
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
    // Both the double and the triple mustache print the value as typed, and the placeholder inside
    // the value is not expanded.
    EXPECT_EQ(text.count(typed), 2) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("示例公司")));
}

TEST_F(EngineTest, FormatsSumsAndEmptyDates)
{
    contracts(3);
    const QString text = pdfText(writePdf(input(listTemplate()), QStringLiteral("formats")));
    EXPECT_TRUE(text.contains(QStringLiteral("合同编号合同名称合同金额签订日期"))) << text.toStdString();
    // Rows 1 and 2 cost 1.50 and 3.00, and no date text follows them. The sum below is 1.5 + 3.0 +
    // 4.5 = 9.00.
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
    // The progress callback returns true to keep going; every call must report done no greater
    // than total.
    ASSERT_EQ(r.prepare(input(listTemplate()), nullptr, [&](int done, int total) {
        EXPECT_LE(done, total);
        ++calls;
        return true;
    }), PreparedReport::Ok);
    EXPECT_GT(calls, 3);
    const QString file = home() + QStringLiteral("/long.pdf");
    ASSERT_TRUE(r.writePdf(file));
    // The PDF has exactly the pages the report counted.
    ASSERT_EQ(pdfPages(file), r.pageCount());

    const QString text = pdfText(file);
    int at = 0;
    // Each row mark must come after the previous one and occur only once; searching from next + 1
    // keeps the order check strict.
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
    // Matches one printed row mark, such as [12]C00012.
    static const QRegularExpression rowMark(QStringLiteral("\\[\\d+\\]C\\d{5}"));
    for (int p = 1; p <= r.pageCount(); ++p) {
        QProcess proc;
        // Extracts a single page, from page p to page p.
        proc.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(p), QStringLiteral("-l"), QString::number(p),
                                                 QStringLiteral("-raw"), file, QStringLiteral("-")});
        proc.waitForFinished(30000);
        const QString page = squeezed(QString::fromUtf8(proc.readAllStandardOutput()));
        perPage << int(page.count(rowMark));
        EXPECT_TRUE(page.contains(QStringLiteral("合同编号合同名称"))) << "page " << p;
        // With no footer set in the template, each page still carries its number and the page
        // count.
        EXPECT_TRUE(page.contains(QStringLiteral("第%1页，共%2页").arg(p).arg(r.pageCount()))) << "page " << p;
    }
    ASSERT_GT(perPage.size(), 4);
    // Pages 2 through the second-to-last must hold the same number of rows as page 2. The first
    // page may hold up to two fewer, since the title takes room there.
    for (int p = 1; p + 1 < perPage.size(); ++p) EXPECT_EQ(perPage[p], perPage[1]) << "page " << p + 1;
    EXPECT_GE(perPage[0], perPage[1] - 2);
    EXPECT_GT(perPage.last(), 0);
    EXPECT_TRUE(text.contains(QStringLiteral("共%1行").arg(n)));
}

TEST_F(EngineTest, CancelAndPageLimit)
{
    contracts(1000);
    PreparedReport r;
    // The callback allows only the first call, so preparation stops as Cancelled and keeps no
    // pages.
    EXPECT_EQ(r.prepare(input(listTemplate()), nullptr, [](int done, int) { return done == 0; }), PreparedReport::Cancelled);
    EXPECT_EQ(r.pageCount(), 0);
    // The fourth argument caps the pages at 2 and marks the result as truncated.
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
    // A caller's A5 setting overrides the template. The expected width is 148 mm at 96 units per
    // inch: 148 / 25.4 × 96 ≈ 559.
    EXPECT_NEAR(r.pageSizePoints().width(), 148 / 25.4 * 96, 2);
}

TEST_F(EngineTest, BrokenTemplateNamesItsFile)
{
    contracts(1);
    PreparedReport r;
    // A band with no closing tag fails. The error names the input's file name and the scan fault,
    // and no pages are kept.
    EXPECT_EQ(r.prepare(input(QStringLiteral("{{#frxDM.rows}}<p>x</p>"))), PreparedReport::Failed);
    EXPECT_TRUE(r.error().contains(QStringLiteral("Qr/frTest.html"))) << r.error().toStdString();
    EXPECT_TRUE(r.error().contains(QStringLiteral("没有结束标记")));
    EXPECT_EQ(r.pageCount(), 0);
}

TEST_F(EngineTest, PdfReplacesACaseVariantWholeOrNotAtAll)
{
    contracts(2);
    // A file that differs from the target only in letter case.
    const QString old = home() + QStringLiteral("/Report.PDF");
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    PreparedReport r;
    ASSERT_EQ(r.prepare(input(listTemplate())), PreparedReport::Ok);
    ASSERT_TRUE(r.writePdf(home() + QStringLiteral("/report.pdf")));
    // The PDF replaces the case variant whole: no second, lower-case file appears, and the old
    // file now holds a real PDF rather than three bytes.
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/report.pdf")));
    EXPECT_GT(QFileInfo(old).size(), 100);

    // A folder that does not exist: an error, nothing written.
    QString error;
    // A missing folder fails with a message and writes nothing.
    EXPECT_FALSE(r.writePdf(home() + QStringLiteral("/none/x.pdf"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("无法写入")));
}
}

namespace {
// The pages of a PDF as text, white space removed.
QStringList pdfPagesText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    // pdftotext separates pages with form feeds.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    for (QString& page : pages) page.remove(QRegularExpression(QStringLiteral("\\s")));
    while (!pages.isEmpty() && pages.last().isEmpty()) pages.removeLast();
    return pages;
}

// Index of the first page whose text contains the given text, or -1.
int pageHolding(const QStringList& pages, const QString& text)
{
    for (int i = 0; i < pages.size(); ++i)
        if (pages[i].contains(text)) return i;
    return -1;
}

// A small page, so that a few lines fill it.
const char* const kSmallPage = "<meta name=\"paper\" content=\"A5\"><meta name=\"orientation\" content=\"landscape\">"
                               "<meta name=\"margins\" content=\"10,40,10,40\"><meta name=\"page-footer\" content=\"\">";
}

class EnginePagingTest : public EngineTest {
protected:
    // Numbered paragraphs, starting at 0, that push the heading further down the page.
    QString filler(int lines)
    {
        QString s;
        for (int i = 0; i < lines; ++i) s += QStringLiteral("<p>填充第%1行</p>").arg(i);
        return s;
    }
};

// Whatever the text above it, a heading prints on the page of its table's
// first row, with the table's heading row; in a list's band and in a
// report of one piece alike.
TEST_F(EnginePagingTest, HeadingStaysWithTheFirstRowsOfItsTable)
{
    contracts(30);
    const char* const band = "<table border=\"1\" cellspacing=\"0\"><thead><tr><th>编号标题</th></tr></thead>"
                             "{{#frxDM.rows}}<tr><td>[{{_no}}]{{F_code}}</td></tr>{{/frxDM.rows}}</table>";
    // The heading is tried as a paragraph marked to stay with the next block and as an h2 before a
    // band. OnePiece nests the rows inside an frxDM.any section, so they form no band and the
    // report is laid out as one piece.
    const struct {
        const char* name;
        const char* heading;
        const char* table;
    } kinds[] = {
        {"MarkedParagraph", "<p style=\"page-break-after: avoid\">合同明细表</p>", band},
        {"Band", "<h2>合同明细表</h2>", band},
        {"OnePiece", "<h2>合同明细表</h2>", "<table border=\"1\" cellspacing=\"0\"><thead><tr><th>编号标题</th></tr></thead>"
                     "{{#frxDM.any}}{{#frxDM.rows}}<tr><td>[{{_no}}]{{F_code}}</td></tr>{{/frxDM.rows}}{{/frxDM.any}}</table>"},
    };
    for (const auto& kind : kinds)
        for (int lines = 0; lines < 14; ++lines) {
            SCOPED_TRACE(std::string(kind.name) + " after " + std::to_string(lines) + " lines");
            const QString text = QString::fromUtf8(kSmallPage) + filler(lines) + QString::fromUtf8(kind.heading)
                                 + QString::fromUtf8(kind.table);
            const QStringList pages = pdfPagesText(writePdf(input(text), QStringLiteral("heading")));
            const int heading = pageHolding(pages, QStringLiteral("合同明细表"));
            ASSERT_GE(heading, 0);
            // The heading, the first row and the table heading row must all land on the same page.
            EXPECT_EQ(heading, pageHolding(pages, QStringLiteral("[1]C00001")));
            EXPECT_EQ(heading, pageHolding(pages, QStringLiteral("编号标题")));
        }
}

// Rows of every kind print once each, in order, none split or lost at a page
// boundary, and the table's heading row repeats on every page.
TEST_F(EnginePagingTest, EveryRowOnceWithTheTableHeadingOnEachPage)
{
    // A long name that wraps inside narrow cells, making rows of several lines.
    contracts(120, QStringLiteral("一个比较长的合同名称，在窄的格子里要折成几行才能放下"));
    const struct {
        const char* name;
        const char* row;
    } kinds[] = {
        {"PlainCells", "<tr><td>[{{_no}}]</td><td>{{F_code}}</td><td>{{F_name}}</td></tr>"},
        {"LineBreaks", "<tr><td>[{{_no}}]</td><td>{{F_code}}<br/>第二行</td><td>{{F_name}}</td></tr>"},
        {"Markup", "<tr><td><b>[{{_no}}]</b></td><td>{{F_code}}</td><td><i>{{F_name}}</i></td></tr>"},
        {"TwoTableRows", "<tr><td>[{{_no}}]</td><td>{{F_code}}</td></tr><tr><td colspan=\"2\">{{F_name}}</td></tr>"},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // At 60% width, the name column is narrow enough to wrap.
        const QString text = QString::fromUtf8(kSmallPage)
                             + QStringLiteral("<h1>列表</h1><table width=\"60%\" border=\"1\" cellspacing=\"0\"><thead><tr>"
                                              "<th>序号</th><th>编号标题</th><th>名称标题</th></tr></thead>{{#frxDM.rows}}")
                             + QString::fromUtf8(kind.row) + QStringLiteral("{{/frxDM.rows}}</table><p>表尾文字</p>");
        PreparedReport r;
        ASSERT_EQ(r.prepare(input(text)), PreparedReport::Ok) << r.error().toStdString();
        const QString file = home() + QStringLiteral("/rows.pdf");
        ASSERT_TRUE(r.writePdf(file));
        const QStringList pages = pdfPagesText(file);
        ASSERT_EQ(pages.size(), r.pageCount());
        ASSERT_GT(pages.size(), 3);
        const QString all = pages.join(QString());
        int at = 0;
        for (int i = 1; i <= 120; ++i) {
            // Brackets make each mark unique: "[1]" does not occur inside "[12]".
            const QString mark = QStringLiteral("[%1]").arg(i);
            ASSERT_EQ(all.count(mark), 1) << "row " << i;
            const int next = int(all.indexOf(mark, at));
            ASSERT_GE(next, 0) << "row " << i << " out of order";
            at = next;
        }
        for (int p = 0; p < pages.size(); ++p)
            if (pages[p].contains(QLatin1Char('['))) EXPECT_TRUE(pages[p].contains(QStringLiteral("序号编号标题名称标题"))) << "page " << p + 1;
        // The text after the table follows the last row.
        EXPECT_TRUE(pages.last().contains(QStringLiteral("表尾文字")));
    }
}

// A page shown before the pages after it are known is the page a full
// preparation gives: the same rows, painted the same.
TEST_F(EnginePagingTest, PagePaintedOnDemandEqualsTheFullLayout)
{
    contracts(400);
    const QString text = QString::fromUtf8(kSmallPage) + listTemplate();
    PreparedReport full, lazy;
    ASSERT_EQ(full.prepare(input(text)), PreparedReport::Ok);
    // prepareFirst is asked for one page and stops before the list is placed.
    ASSERT_EQ(lazy.prepareFirst(input(text), nullptr, 1), PreparedReport::Ok);
    EXPECT_FALSE(lazy.complete());
    EXPECT_LT(lazy.pageCount(), full.pageCount());
    auto paint = [](PreparedReport& r, int page) {
        QImage img(r.pageSizePoints().toSize(), QImage::Format_RGB32);
        QPainter p(&img);
        r.paintPage(p, page);
        return img;
    };
    const int last = full.pageCount() - 1;
    for (int page : {0, 1, 7, last}) {
        while (lazy.pageCount() <= page && !lazy.complete()) lazy.prepareMore(50);
        // The images are compared pixel for pixel at page size.
        EXPECT_TRUE(paint(lazy, page) == paint(full, page)) << "page " << page + 1;
    }
    EXPECT_TRUE(lazy.complete());
    EXPECT_EQ(lazy.pageCount(), full.pageCount());
}

// The preview opens on its first page before a long list is placed, places
// the rest while it is shown, and then shows the count in the footers too.
TEST_F(EnginePagingTest, PreviewOpensBeforeTheLastPageIsKnown)
{
    contracts(400);
    // The empty footer becomes one that needs the page count, so the footers can only be complete
    // once every page is known.
    const QString text = QString::fromUtf8(kSmallPage).replace(QStringLiteral("content=\"\""), QStringLiteral("content=\"[Page]/[Pages]\""))
                         + listTemplate();
    PreparedReport full;
    ASSERT_EQ(full.prepare(input(text)), PreparedReport::Ok);

    auto report = std::make_unique<PreparedReport>();
    // Returns with the report still incomplete, so the preview opens early.
    ASSERT_TRUE(TfrmReportPreview::prepareShowingProgress(*report, input(text), nullptr, nullptr));
    EXPECT_FALSE(report->complete());
    TfrmReportPreview preview;
    preview.setReport(std::move(report), input(text));
    auto* pages = preview.findChild<QLabel*>(QStringLiteral("lblPages"));
    ASSERT_TRUE(pages);
    // While the count is unknown, the page label shows an ellipsis.
    EXPECT_TRUE(pages->text().contains(QStringLiteral("…"))) << pages->text().toStdString();

    QElapsedTimer wait;
    wait.start();
    while (!preview.report()->complete() && wait.elapsed() < 5000) QCoreApplication::processEvents();
    ASSERT_TRUE(preview.report()->complete());
    EXPECT_EQ(pages->text(), QStringLiteral("共 %1 页").arg(full.pageCount()));
    preview.findChild<QToolButton*>(QStringLiteral("tbLast"))->click();
    EXPECT_EQ(preview.pageView()->page(), full.pageCount() - 1);
    // The view's image must equal the last page of the full report painted on white, antialiased
    // and scaled by the view's zoom.
    EXPECT_TRUE(preview.pageView()->pageImage() == [&] {
        QImage img = preview.pageView()->pageImage();
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(preview.pageView()->zoom(), preview.pageView()->zoom());
        full.paintPage(p, full.pageCount() - 1);
        return img;
    }());
}
