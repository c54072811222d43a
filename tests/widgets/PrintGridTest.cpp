/*
 * Prints a data grid to PDF and checks the result by reading the file back with the poppler
 * command-line tools. A fixture fills a contract table with numbered rows and binds three shown
 * columns and one hidden column to a grid. Each test calls PrintGridToPdf, then extracts the text
 * with pdftotext and the page count with pdfinfo. The tests cover the title, column titles, rows,
 * footers and page texts, paging across long lists in both fit modes, an empty grid, an unwritable
 * path, and replacing an existing file.
 */
#include "support/Fixture.h"

#include "widgets/DataGrid.h"
#include "widgets/PrintGrid.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {
// Each test gets the shared database fixture plus a grid and the dataset it shows.
class PrintGridTest : public KorvanTest {
protected:
    void SetUp() override
    {
        KorvanTest::SetUp();
        // Without pdftotext nothing can be checked, so the test is skipped instead of failing.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }

    // Contracts C0001… with a price each, in a grid of three shown columns and a hidden one.
    void fill(int rows)
    {
        // All inserts run inside one transaction that is committed once after the loop.
        auto tx = db().transaction(true);
        for (int i = 1; i <= rows; ++i)
            db().exec(QStringLiteral("insert into Contract(F_code,F_name,F_totalPrice,F_memo1) values(?,?,?,?)"),
                      {QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("合同名称%1").arg(i),
                       i * 10.5, QStringLiteral("隐藏备注")});
        tx.commit();
        // Ordering by F_ID returns the rows in insertion order, so the last code prints last.
        ds = db().query(QStringLiteral("select F_code,F_name,F_totalPrice,F_memo1 from Contract order by F_ID"));
        GridColumn code{QStringLiteral("F_code"), QStringLiteral("合同编号"), 90};
        code.footerType = 1;
        // Footer type 1 prints this fixed text under the code column.
        code.footerValue = QStringLiteral("合  计");
        GridColumn name{QStringLiteral("F_name"), QStringLiteral("合同名称"), 200};
        GridColumn price{QStringLiteral("F_totalPrice"), QStringLiteral("合同金额"), 100};
        price.displayFormat = QStringLiteral(",0.00");
        // Footer type 2 on the price column is expected to print the column sum: for three rows,
        // 10.5 + 21 + 31.5 = 63.00.
        price.footerType = 2;
        GridColumn memo{QStringLiteral("F_memo1"), QStringLiteral("备注"), 100};
        // Hidden both in data and title, so the test can check that neither appears.
        memo.visible = false;
        grid.setColumns({code, name, price, memo});
        grid.setDataset(&ds);
    }

    QString text(const QString& pdf)
    {
        QProcess p;
        // "-layout" keeps the page layout, so the order of texts in the output follows their
        // position on the page; "-" sends the text to standard output.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    int pages(const QString& pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {pdf});
        p.waitForFinished(30000);
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
        return 0;
    }

    QString pdfFile() const { return QDir(home()).filePath(QStringLiteral("grid.pdf")); }

    // Declared before the grid, so the dataset is destroyed after the grid that points to it.
    Dataset ds;
    DataGrid grid;
};
}

TEST_F(PrintGridTest, PrintsTitleColumnsRowsFooterAndPageTexts)
{
    fill(3);
    // The third text "date" is expected to print as a print-date line, and the fourth text appears
    // on the page; the call returns whether the file was written.
    ASSERT_TRUE(PrintGridToPdf(&grid, QStringLiteral("合同列表设置"), 1, QStringLiteral("date"),
                               QStringLiteral("Korvan 公司"), pdfFile()));
    const QString t = text(pdfFile());
    for (const QString& s : {QStringLiteral("合同列表设置"), QStringLiteral("Korvan 公司"), QStringLiteral("合同编号"),
                             QStringLiteral("合同名称"), QStringLiteral("C0001"), QStringLiteral("合同名称3"),
                             QStringLiteral("31.50"), QStringLiteral("63.00"),
                             QStringLiteral("打印日期：2026年03月09日"), QStringLiteral("第 1 页，共 1 页")})
        EXPECT_TRUE(t.contains(s)) << s.toStdString() << "\n" << t.toStdString();
    // Hidden columns are not printed.
    EXPECT_FALSE(t.contains(QStringLiteral("隐藏备注")));
    // The hidden column's title is absent as well as its values.
    EXPECT_FALSE(t.contains(QStringLiteral("备注")));
    // The title lies above the column titles, the footer sum below the last row.
    EXPECT_LT(t.indexOf(QStringLiteral("合同列表设置")), t.indexOf(QStringLiteral("合同编号")));
    // The sum 63.00 comes after the last row C0003 in the extracted text.
    EXPECT_LT(t.indexOf(QStringLiteral("C0003")), t.indexOf(QStringLiteral("63.00")));
}

TEST_F(PrintGridTest, LongListsRunOverPagesInBothFitModes)
{
    fill(150);
    // Both fit modes must split 150 rows over several pages.
    for (int fit : {0, 1}) {
        SCOPED_TRACE(fit);
        ASSERT_TRUE(PrintGridToPdf(&grid, QStringLiteral("长列表"), fit, QStringLiteral("页脚文字"), QString(), pdfFile()));
        const int n = pages(pdfFile());
        EXPECT_GT(n, 1);
        const QString t = text(pdfFile());
        // The title prints only on the first page, while the column titles and the footer text
        // print once per page.
        EXPECT_EQ(t.count(QStringLiteral("长列表")), 1);  // the title once, on the first page
        EXPECT_EQ(t.count(QStringLiteral("合同编号")), n);  // column titles on every page
        EXPECT_EQ(t.count(QStringLiteral("页脚文字")), n);
        EXPECT_TRUE(t.contains(QStringLiteral("C0150")));
        // The last page reads "page n of n", where n is the count reported by pdfinfo.
        EXPECT_TRUE(t.contains(QStringLiteral("第 %1 页，共 %1 页").arg(n)));
    }
}

TEST_F(PrintGridTest, AnEmptyGridStillPrintsItsTitles)
{
    fill(0);
    ASSERT_TRUE(PrintGridToPdf(&grid, QStringLiteral("空表"), 1, QString(), QString(), pdfFile()));
    const QString t = text(pdfFile());
    EXPECT_TRUE(t.contains(QStringLiteral("空表")));
    EXPECT_TRUE(t.contains(QStringLiteral("合同名称")));
    // With an empty footer text no print-date line is printed.
    EXPECT_FALSE(t.contains(QStringLiteral("打印日期")));
}

TEST_F(PrintGridTest, UnwritableFileIsReported)
{
    fill(1);
    // The directory does not exist, so writing fails and the call returns false.
    EXPECT_FALSE(PrintGridToPdf(&grid, QStringLiteral("x"), 1, QString(), QString(),
                                QDir(home()).filePath(QStringLiteral("no/such/dir/x.pdf"))));
}

// A file is replaced whole: written under another name, then moved over the old one.
TEST_F(PrintGridTest, ReplacingAFileLeavesOnlyTheNewPdf)
{
    fill(3);
    const QString dir = QDir(home()).filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString file = QDir(dir).filePath(QStringLiteral("list.pdf"));
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older file");
    }
    ASSERT_TRUE(PrintGridToPdf(&grid, QStringLiteral("替换"), 1, QString(), QString(), file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The new file begins with the PDF header, not with the old text.
    EXPECT_TRUE(f.read(5) == "%PDF-");
    // Only list.pdf is left in the folder, so no temporary file remains after the move.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("list.pdf")});
}

TEST_F(PrintGridTest, ANameDifferingOnlyInCaseReplacesThatFile)
{
    fill(2);
    QFile old(pdfFile());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ASSERT_TRUE(PrintGridToPdf(&grid, QStringLiteral("表"), 1, QString(), QString(),
                               QDir(home()).filePath(QStringLiteral("GRID.PDF"))));
    // The existing file keeps its lower-case name, and it now holds the new grid.
    EXPECT_EQ(QDir(home()).entryList({QStringLiteral("*.pdf")}, QDir::Files), QStringList{QStringLiteral("grid.pdf")});
    EXPECT_TRUE(text(pdfFile()).contains(QStringLiteral("C0002")));
}
