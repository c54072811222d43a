/*
 * Renders each shipped report template to PDF against demo data and searches the extracted text
 * for titles, the company name, the current contract's fields, period lines, list rows and totals,
 * and checks that no "{{" placeholder is left. The fixtures fill the database through db() and set
 * AppState().CompanyName before any browser or list window is built, so a ContractBrowser's
 * firstShow reads the changed rows. Each test runs job, MakeReportInput, writePdf, then pdfText;
 * some also run pdftotext -layout to prove that codes, dates and amounts are not split across
 * lines. Parameterised suites cover the main window's reports, the one-contract sheets and the
 * list windows' reports; a last test checks every shipped name.
 */
#include "reports/ReportTestSupport.h"

#include "contracts/ContractBrowser.h"
#include "contracts/ContractReports.h"
#include "data/AppState.h"
#include "data/DemoData.h"
#include "data/PubUnit.h"
#include "reports/ContractFilter.h"
#include "reports/ReportServices.h"
#include "reports/TfrmSKdetailTJ.h"
#include "widgets/DateEdit.h"

#include <QToolButton>
#include "platform/report/ReportFiles.h"
#include "widgets/ReportSources.h"

namespace {

// Handed to list reports as memoDate; reports whose case has period true must print it, and the
// others must not.
const QString kPeriod = QStringLiteral("统计日期：自 2026年01月01日 至 2026年03月09日");

// Fixture shared by most tests: demo data plus one attachment and one scanned page, and a company
// name that every report is expected to print.
class ShippedTemplates : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // Returning here keeps the data steps below from running when the base fixture has skipped
        // the test.
        if (IsSkipped()) return;
        FillDemoData(db(), 12);
        // The demo has no attachments or scanned pages: one of each for the first contract.
        const qint64 clt = db().scalar(QStringLiteral("select min(F_cltID) from Contract")).toLongLong();
        db().exec(QStringLiteral("insert into t_FJrec(F_cltID,F_fileName,F_filePos,F_fileExt,F_memo1,F_empName,F_editDate) "
                                 "values(?,'合同正本','D:\\合同\\正本.pdf','.pdf','盖章版本','张三','2026-02-01')"),
                  {clt});
        db().exec(QStringLiteral("insert into t_TPrec(F_cltID,F_FileName,F_imagePath,F_FileExt) values(?,'第1页','images/p1.jpg','.jpg')"),
                  {clt});
        // Every test in this fixture expects this exact name in the printed text.
        AppState().CompanyName = QStringLiteral("示例贸易有限公司");
    }
};

// --- the nine reports of the main window ---

struct ContractCase {
    const char* name;
    const char* title;
};
// Report name and the title it must print; the name also becomes the test's suffix through the
// generator at the instantiation.
const ContractCase kContractReports[] = {
    {"frHtXianqing", "合同详单"},      {"frHtShouKuan", "合同及往来款项"}, {"frHtZhiXing", "合同及执行情况"},
    {"frHtBianGeng", "合同及变更情况"}, {"frHtList", "合同列表"},        {"frHTreport1", "合同登记表"},
    {"frHTreport2", "合同摘要卡"},     {"frHTreport3", "合同及收付款计划"}, {"frHTreport4", "合同执行与变更情况"},
};

class ContractTemplate : public ShippedTemplates, public ::testing::WithParamInterface<ContractCase> {};

TEST_P(ContractTemplate, PrintsTitleCompanyAndTheCurrentContract)
{
    const ContractCase& c = GetParam();
    ContractBrowser b;
    b.firstShow();
    // Row 1 is chosen rather than row 0, so a report that ignored the current row and printed the
    // first contract would fail the checks below.
    ASSERT_GT(b.QryMain().rowCount(), 1);
    b.mainGrid()->setCurrentRow(1);
    // Read after the row change, so code and name belong to the contract the report must print.
    const QString code = b.QryMain().text(QStringLiteral("F_code"));
    const QString name = b.QryMain().text(QStringLiteral("F_name"));
    const QString text = pdfText(writePdf(MakeReportInput(ContractReports::makeJob(&b, QString::fromLatin1(c.name), nullptr)),
                                          QString::fromLatin1(c.name)));
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.title))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("示例贸易有限公司")));
    // Values pass through squeezed before the search, as every expected value compared with
    // pdfText's output does in this file.
    EXPECT_TRUE(text.contains(squeezed(code))) << code.toStdString();
    EXPECT_TRUE(text.contains(squeezed(name))) << name.toStdString();
    // A "{{" left in the text means a placeholder the report did not fill.
    EXPECT_FALSE(text.contains(QStringLiteral("{{")));
}

// The generator names each case by its report, e.g.
// Rows/ContractTemplate.PrintsTitleCompanyAndTheCurrentContract/frHtList.
INSTANTIATE_TEST_SUITE_P(Rows, ContractTemplate, ::testing::ValuesIn(kContractReports),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShippedTemplates, TheContractListPrintsEveryContract)
{
    ContractBrowser b;
    b.firstShow();
    const QString text = pdfText(writePdf(MakeReportInput(ContractReports::makeJob(&b, QStringLiteral("frHtList"), nullptr)),
                                          QStringLiteral("list")));
    // Every row's F_code must appear, not just the current contract's, since this is the list
    // report.
    for (int r = 0; r < b.QryMain().rowCount(); ++r)
        EXPECT_TRUE(text.contains(squeezed(b.QryMain().text(r, b.QryMain().fieldIndex(QStringLiteral("F_code"))))));
    // The footer count must equal the browser's rows: for N contracts it reads 合同总数：N个.
    EXPECT_TRUE(text.contains(QStringLiteral("合同总数：%1个").arg(b.QryMain().rowCount())));
}

// The list of a demo office's contracts: landscape A4, every contract on one
// line with its code, dates and amount whole, in a handful of pages.
class ContractListPages : public ReportTest {
protected:
    // Fixture for a long list; it does not add the attachment rows of ShippedTemplates.
    void SetUp() override
    {
        ReportTest::SetUp();
        if (IsSkipped()) return;
        FillDemoData(db(), 198);
        db().exec(QStringLiteral("update Contract set F_GDflag = false"));  // the list shows every contract
        AppState().CompanyName = QStringLiteral("示例贸易有限公司");
    }
};

// With 198 rows and at most 8 pages, each page must hold about 25 or more rows on one line each.
TEST_F(ContractListPages, OneLinePerContractInAtMostEightPages)
{
    ContractBrowser b;
    b.firstShow();
    ASSERT_EQ(b.QryMain().rowCount(), 198);
    const QString pdf = writePdf(MakeReportInput(ContractReports::makeJob(&b, QStringLiteral("frHtList"), nullptr)),
                                 QStringLiteral("list198"));
    EXPECT_LE(pdfPages(pdf), 8);
    QProcess p;
    // pdftotext -layout keeps each printed line as one text line, so a code can be paired with its
    // date and amount below; the wait is capped at 60 seconds.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    const DataGrid* g = b.mainGrid();
    // Expected values come from the grid's display text, the formatted value the report prints,
    // not from the raw field.
    const auto shown = [&](int row, const char* field) { return g->displayText(row, g->columnOfField(QString::fromLatin1(field))); };
    int companyLines = 0;
    for (const QString& l : lines) companyLines += l.contains(QStringLiteral("示例贸易有限公司"));
    // The company name heads every page exactly once, so its count equals the page count.
    EXPECT_EQ(companyLines, pdfPages(pdf));  // once per page
    for (int r = 0; r < 198; ++r) {
        const QString code = shown(r, "F_code");
        // The code must stand as a whole word, between spaces or at the start of a line; a code
        // wrapped onto two lines finds no line and fails the assertion.
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& l) {
            return l.contains(QStringLiteral(" ") + code + QStringLiteral(" ")) || l.startsWith(code + QStringLiteral(" "));
        });
        ASSERT_NE(line, lines.end()) << "code broken or missing: " << code.toStdString();
        // Finding the date and amount on the code's own line proves the row was not wrapped.
        for (const char* f : {"F_date", "F_totalPrice"})
            EXPECT_TRUE(line->contains(shown(r, f))) << code.toStdString() << " " << f << ": " << line->toStdString();
    }
}

// A detail list left on another contract (its page not in front) must not put
// that contract's receipts under the current one.
TEST_F(ShippedTemplates, ReceiptsReportHoldsOnlyTheCurrentContractsReceipts)
{
    ContractBrowser b;
    b.firstShow();
    // With the receipts tab in front, QryDetail(1) loads the current contract's receipts, which
    // are captured as the "foreign" list.
    b.SelectDetailTab(0);  // receipts in front for contract 1
    const int sk = b.QryDetail(1).fieldIndex(QStringLiteral("F_OldCode"));
    const QStringList first = [&] {
        QStringList l;
        for (int r = 0; r < b.QryDetail(1).rowCount(); ++r) l << b.QryDetail(1).text(r, sk);
        return l;
    }();
    // Without receipts on the first contract there would be nothing that could leak into the
    // report.
    ASSERT_FALSE(first.isEmpty());
    // The row change happens while the receipts page is hidden, so QryDetail(1) can keep the
    // previous contract's rows.
    b.SelectDetailTab(1);  // execution in front: the receipts list stays as it was
    b.mainGrid()->setCurrentRow(1);
    const int clt = b.currentCltId();
    const QStringList own = [&] {
        QStringList l;
        // The expected receipts come straight from the database for the new current contract, not
        // from the detail list.
        const Dataset d = db().query(QStringLiteral("select F_OldCode from t_SKrec where F_cltID = ?"), {clt});
        for (int r = 0; r < d.rowCount(); ++r) l << d.text(r, 0);
        return l;
    }();
    const QString text = pdfText(writePdf(MakeReportInput(ContractReports::makeJob(&b, QStringLiteral("frHtShouKuan"), nullptr)),
                                          QStringLiteral("sk")));
    for (const QString& o : own) EXPECT_TRUE(text.contains(squeezed(o))) << o.toStdString();
    // Only receipts not shared with the current contract are checked absent, since equal F_OldCode
    // values may appear in both.
    for (const QString& f : first)
        if (!own.contains(f)) EXPECT_FALSE(text.contains(squeezed(f))) << "receipt of another contract: " << f.toStdString();
    // The heading count must match the database rows, e.g. 3 receipts give 往来款项（3条）.
    EXPECT_TRUE(text.contains(QStringLiteral("往来款项（%1条）").arg(own.size())));
}

// --- the one-contract sheets ---

const char* const kSheets[] = {"frHtXianqing", "frHtShouKuan", "frHtZhiXing", "frHtBianGeng",
                               "frHTreport1",  "frHTreport2",  "frHTreport3", "frHTreport4"};

// Fixture that edits the second contract into the hard case for the one-contract sheets, then
// renders one sheet per parameter.
class ContractSheet : public ShippedTemplates, public ::testing::WithParamInterface<const char*> {
protected:
    // The second contract with no approver, no dates (the stored empty date or
    // older) and amounts wider than the demo's, in itself and its records.
    void SetUp() override
    {
        ShippedTemplates::SetUp();
        if (IsSkipped()) return;
        // b is a member, so it exists before SetUp; firstShow loads the rows that are about to be
        // edited.
        b.firstShow();
        ASSERT_GT(b.QryMain().rowCount(), 1);
        b.mainGrid()->setCurrentRow(1);
        // F_ID finds the contract row again later, while F_cltID links its receipts, changes and
        // execution records.
        const QVariant id = b.QryMain().value(QStringLiteral("F_ID"));
        const QVariant clt = b.currentCltId();
        // An empty F_SHemp must print 未审批; the old dates must print nothing; the nine-digit amount
        // tests width and grouping.
        db().exec(QStringLiteral("update Contract set F_SHemp = '', F_totalPrice = 123456789.5, F_date = '1900-08-14', "
                                 "F_beginDate = '1899-12-30', F_endDate = '1900-08-14', F_editDate = '1900-08-14' where F_ID = ?"),
                  {id});
        db().exec(QStringLiteral("update t_SKrec set F_YSprice = 98765432.1, F_SKprice = 87654321.25, F_YSdate = '1900-08-14', "
                                 "F_SKdate = '1899-12-30' where F_cltID = ?"),
                  {clt});
        db().exec(QStringLiteral("insert into t_BGrec(F_cltID,F_HTcode,F_BGitem,F_BGbegin,F_BGend,F_STemp,F_STdate,F_PZemp,F_PZdate) "
                                 "values(?,'X','合同金额','1','2','张三','1900-08-14','','1900-08-14')"),
                  {clt});
        db().exec(QStringLiteral("insert into t_ZXrec(F_cltID,F_ZXdate,F_ZXmem,F_editDate) values(?,'1900-08-14','开工','1899-12-30')"),
                  {clt});
        // The browser re-reads the edited rows, and locateContract makes the edited contract
        // current again; the assertion stops the test if it is gone.
        b.RefreshContracts();
        ASSERT_TRUE(b.locateContract(id.toLongLong()));
        // Read after the refresh, so it is the code the sheet is expected to print whole.
        code = b.QryMain().text(QStringLiteral("F_code"));
    }
    QString render()
    {
        const QString name = QString::fromLatin1(GetParam());
        const QString pdf = writePdf(MakeReportInput(ContractReports::makeJob(&b, name, nullptr)), name);
        // Stores the page count for the once-per-page company check in the test.
        pages = pdfPages(pdf);
        return pdfText(pdf, false);
    }
    int pages = 0;
    ContractBrowser b;
    QString code;
};

// The approver's place says 未审批, empty dates print nothing, amounts, dates
// and codes are never broken across lines, and the company name heads each
// page once.
TEST_P(ContractSheet, UnapprovedUndatedAndWideAmountsReadWell)
{
    const QString text = render();
    // One company heading per page: a two-page sheet must contain the name twice.
    EXPECT_EQ(text.count(QStringLiteral("示例贸易有限公司")), pages);
    EXPECT_TRUE(text.contains(QStringLiteral("未审批"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("1900-"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("1899-"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("{{")));
    EXPECT_TRUE(text.contains(code)) << "code broken: " << code.toStdString();
    // 123456789.5 must print grouped with two decimals as 123,456,789.50, all on one line.
    EXPECT_TRUE(text.contains(QStringLiteral("123,456,789.50"))) << text.toStdString();
    // Sheets that list the receipts print each amount whole: no line ends inside one.
    for (const QString& a : {QStringLiteral("98,765,432.10"), QStringLiteral("87,654,321.25")})
        if (squeezed(text).contains(a)) EXPECT_TRUE(text.contains(a)) << a.toStdString() << " broken";
    // Matches a date cut at a line end, e.g. "2026-03-" or "2026-03" followed by a newline.
    static const QRegularExpression brokenDate(QStringLiteral("\\b\\d{4}-\\d{2}-?\\s*\\n"));
    EXPECT_FALSE(brokenDate.match(text).hasMatch()) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, ContractSheet, ::testing::ValuesIn(kSheets),
                         [](const auto& info) { return std::string(info.param); });

// --- the values a report prints ---

// Rates print as percentages; dates before 1901-08-14 print nothing, also when
// a computed column hands them over as text.
TEST_F(ShippedTemplates, RatesAndEmptyDatesInEverySource)
{
    // Each case names a field, the case's label and the exact text it must print.
    struct Row {
        const char* name;
        const char* field;
        const char* printed;
    };
    const Row rows[] = {
        {"fraction rate by name", "F_rate", "6%"},
        {"rate named in another case", "F_taxRate", "13%"},
        {"rate with a fraction of a percent", "F_loanRate", "4.35%"},
        {"custom number titled 税率", "F_SZ3", "13%"},
        {"custom number titled otherwise", "F_SZ1", "250"},
        {"stored empty date", "F_date", ""},
        {"older date", "F_endDate", ""},
        {"empty date as text", "F_textDate", ""},
        {"empty date-time as text", "F_textTime", ""},
        {"real date as text", "F_goodDate", "2026-03-01"},
        {"plain text like a number", "F_code", "1900-08"},
    };
    // Updates every contract, so row 0 carries the odd values whichever contract it is.
    db().exec(QStringLiteral("update Contract set F_date = '1900-08-14', F_endDate = '1899-12-30', F_SZ1 = 250, F_SZ3 = 0.13, "
                             "F_code = '1900-08'"));
    // Computed columns return the dates as text and the rates as fractions, so they reach the
    // report without the database's date or rate typing.
    showList(QStringLiteral("select F_code,F_date,F_endDate,F_SZ1,F_SZ3,0.06 as F_rate,0.13 as F_taxRate,0.0435 as F_loanRate,"
                            "'1900-08-14' as F_textDate,'1900-08-14 00:00:00' as F_textTime,'2026-03-01' as F_goodDate "
                            "from Contract order by F_ID"),
             {{"F_code", "合同编号"}, {"F_date", "签订日期"}, {"F_endDate", "截止日期"}, {"F_SZ1", "数量"}, {"F_SZ3", "税率"},
              {"F_rate", "费率"}, {"F_taxRate", "税"}, {"F_loanRate", "贷款"}, {"F_textDate", "日期"}, {"F_textTime", "时间"},
              {"F_goodDate", "验收"}});
    // plain reads the dataset alone; shown also uses the grid's column titles.
    const DatasetReportSource plain(&ds);
    const GridReportSource shown(grid.get());
    for (const Row& r : rows) {
        const int f = ds.fieldIndex(QLatin1String(r.field));
        ASSERT_GE(f, 0) << r.name;
        const QString want = QString::fromUtf8(r.printed);
        // Row 0 is the first contract by F_ID; e.g. F_SZ3 stores 0.13 and prints 13% only because
        // the grid titles it 税率, while F_SZ1's 250 stays 250.
        EXPECT_EQ(shown.text(0, f), want) << r.name;
        EXPECT_EQ(shown.cellText(0, f), want) << r.name;  // the columns are the fields in order
        // Without the grid only the field's name tells a rate.
        if (QLatin1String(r.field) != QLatin1String("F_SZ3")) EXPECT_EQ(plain.text(0, f), want) << r.name;
    }
}

// --- the list windows' reports ---

struct ListCase {
    // One list window's report: its name, printed title, the query and grid columns to show, and
    // whether it prints the period.
    const char* name;
    const char* title;
    const char* sql;
    QList<QPair<const char*, const char*>> columns;
    bool period;
};
// The report name of each entry is also the test suffix; frCltMan is the one case without a
// period.
const ListCase kLists[] = {
    {"frShouKuanMan", "合同收付款记录统计列表",
     "select c.F_code,c.F_name,sk.F_date,sk.F_OldCode,sk.F_YSprice,sk.F_SKprice,sk.F_KPprice,sk.F_memo1 "
     "from t_SKrec as sk left join Contract as c on sk.F_cltID = c.F_cltID order by sk.F_date",
     {{"F_code", "合同编号"}, {"F_name", "合同名称"}, {"F_date", "发生日期"}, {"F_OldCode", "原始单号"},
      {"F_YSprice", "应收金额"}, {"F_SKprice", "实收金额"}, {"F_KPprice", "开票金额"}},
     true},
    {"frHTZXman", "合同执行情况统计列表",
     "select c.F_code,c.F_name,zx.F_ZXdate,zx.F_ZXmem,zx.F_GZL,zx.F_JD,zx.F_empName from t_ZXrec as zx "
     "left join Contract as c on zx.F_cltID = c.F_cltID order by zx.F_ZXdate",
     {{"F_code", "合同编号"}, {"F_name", "合同名称"}, {"F_ZXdate", "执行时间"}, {"F_ZXmem", "执行情况"}, {"F_JD", "执行进度"}},
     true},
    {"frContractBGman", "合同变更记录统计列表",
     "select bg.F_HTcode,bg.F_HTname,bg.F_BGitem,bg.F_BGbegin,bg.F_BGend,bg.F_STemp,bg.F_STdate from t_BGrec as bg order by bg.F_BGdate",
     {{"F_HTcode", "合同编号"}, {"F_HTname", "合同名称"}, {"F_BGitem", "变更项目"}, {"F_BGbegin", "变更前"}, {"F_BGend", "变更后"}},
     true},
    {"frHTFJman", "合同附件记录统计列表",
     "select c.F_code,c.F_name,fj.F_fileName,fj.F_fileExt,fj.F_memo1,fj.F_editDate from t_FJrec as fj "
     "left join Contract as c on fj.F_cltID = c.F_cltID",
     {{"F_code", "合同编号"}, {"F_name", "合同名称"}, {"F_fileName", "文件名称"}, {"F_fileExt", "文件类型"}, {"F_memo1", "备注"}},
     true},
    {"frCltMan", "往来单位资料", "select F_Code,F_Name,F_LinkMan,F_Phone,F_Address from Client order by F_Code",
     {{"F_Code", "单位编码"}, {"F_Name", "单位名称"}, {"F_LinkMan", "联系人"}, {"F_Phone", "电话"}, {"F_Address", "地址"}},
     false},
    {"frSKdetailTj", "合同收款明细统计列表",
     "select c.F_code,c.F_name,sk.F_date,sk.F_YSprice*c.F_SFflag as F_ysPrice,sk.F_SKprice*c.F_SFflag as F_skPrice "
     "from t_SKrec as sk left join Contract as c on sk.F_cltID = c.F_cltID order by c.F_code",
     {{"F_code", "合同编号"}, {"F_name", "合同名称"}, {"F_date", "发生日期"}, {"F_ysPrice", "应收金额"}, {"F_skPrice", "实收金额"}},
     true},
    {"frSKtotalTj", "合同收款汇总统计列表",
     "select c.F_code as F_HTcode,c.F_name as F_HTname,c.F_totalPrice,sum(sk.F_SKprice) as F_SKprice,"
     "c.F_totalPrice - sum(sk.F_SKprice) as F_wSKprice from Contract as c left join t_SKrec as sk on sk.F_cltID = c.F_cltID "
     "group by c.F_code,c.F_name,c.F_totalPrice order by c.F_code",
     {{"F_HTcode", "合同编号"}, {"F_HTname", "合同名称"}, {"F_totalPrice", "合同金额"}, {"F_SKprice", "已收金额"},
      {"F_wSKprice", "欠款余额"}},
     true},
    {"frKHSKtotalTj", "客户合同收款汇总统计列表",
     "select c.F_client1,c.F_client2,sum(c.F_totalPrice) as F_totalPrice from Contract as c "
     "group by c.F_client1,c.F_client2 order by c.F_client1",
     {{"F_client1", "甲方单位"}, {"F_client2", "乙方单位"}, {"F_totalPrice", "合同金额"}},
     true},
    {"frZXdetailTj", "合同执行情况统计列表",
     "select c.F_code,c.F_name,c.F_type,z.F_ZXdate,z.F_ZXmem,z.F_JD from t_ZXrec as z left join Contract as c "
     "on z.F_cltID = c.F_cltID order by c.F_code",
     {{"F_code", "合同编号"}, {"F_name", "合同名称"}, {"F_type", "合同类型"}, {"F_ZXdate", "执行时间"}, {"F_ZXmem", "执行情况"}},
     true},
    {"frTXdetailTj", "合同提醒统计列表",
     "select c.F_code,c.F_name,s.F_awokeDate,s.F_awokeTime,s.F_caption from t_TXrec as s left join Contract as c "
     "on s.F_cltID = c.F_cltID order by c.F_code,s.F_editDate",
     {{"F_code", "合同编号"}, {"F_name", "合同名称"}, {"F_awokeDate", "提醒日期"}, {"F_awokeTime", "提醒时间"}, {"F_caption", "主题"}},
     true},
    {"frBGdetailTJ", "合同变更记录查询统计列表",
     "select F_HTcode,F_HTname,F_BGitem,F_BGbegin,F_BGend,F_STemp from t_BGrec order by F_BGdate",
     {{"F_HTcode", "合同编号"}, {"F_HTname", "合同名称"}, {"F_BGitem", "变更项目"}, {"F_BGbegin", "变更前"}, {"F_BGend", "变更后"}},
     true},
};

class ListTemplate : public ShippedTemplates, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListTemplate, PrintsTitlePeriodAndTheFirstRow)
{
    const ListCase& c = GetParam();
    // showList fills the fixture's ds and grid from the query and the column titles.
    showList(QString::fromUtf8(c.sql), c.columns);
    ASSERT_GT(ds.rowCount(), 0);
    // The lookup answers the report's named values: memoDate gives the period, sCurKHname the
    // company, any other name an empty string.
    const ReportJob job = ListReportJob(QString::fromLatin1(c.name), grid.get(), [](const QString& n) {
        return n == QLatin1String("memoDate") ? kPeriod : n == QLatin1String("sCurKHname") ? AppState().CompanyName : QString();
    });
    const QString text = pdfText(writePdf(MakeReportInput(job), QString::fromLatin1(c.name)));
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.title))) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("示例贸易有限公司")));
    // Compared with the flag both ways, so a report that prints the period when it should not also
    // fails.
    EXPECT_EQ(text.contains(squeezed(kPeriod)), c.period);
    // Every column title and every non-empty first-row value must appear in the text.
    for (int col = 0; col < grid->columnCount(); ++col) {
        EXPECT_TRUE(text.contains(squeezed(grid->columns()[col].title)));
        const QString v = squeezed(grid->displayText(0, col));
        // An empty value is skipped, since every text contains the empty string and the check
        // would prove nothing.
        if (!v.isEmpty()) EXPECT_TRUE(text.contains(v)) << "first row, column " << col << ": " << v.toStdString();
    }
    EXPECT_FALSE(text.contains(QStringLiteral("{{")));
}

INSTANTIATE_TEST_SUITE_P(Rows, ListTemplate, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.name); });

// Receipts count positive, payments negative: the sums of the amount columns
// are receivables minus payables.
TEST_F(ShippedTemplates, ReceiptDetailsPrintTheSumsOfTheirAmounts)
{
    // Shared join so the row count and the sums below use exactly the rows the window queries.
    const QString from = QStringLiteral(" from t_SKrec as sk left join Contract as c on sk.F_cltID = c.F_cltID");
    // At least one payment contract (F_SFflag -1) is required, or the sign handling in the sums
    // would go untested.
    ASSERT_GT(db().scalar(QStringLiteral("select count(*)") + from + QStringLiteral(" where c.F_SFflag = -1")).toInt(), 0);
    TfrmSKdetailTJ w;
    // Both date bounds are unchecked so the query has no date limit and returns every receipt,
    // which the row-count assertion then confirms.
    w.filter()->fromDate()->setChecked(false);
    w.filter()->toDate()->setChecked(false);
    w.findChild<QToolButton*>(QStringLiteral("tbQuery"))->click();
    ASSERT_EQ(w.grid()->dataset()->rowCount(), db().scalar(QStringLiteral("select count(*)") + from).toInt());
    const QString pdf = writePdf(MakeReportInput(ListReportJob(QStringLiteral("frSKdetailTj"), w.grid())), QStringLiteral("skdetail"));
    const QString text = pdfText(pdf);
    // Its many columns squeeze the names, never a code, date or amount.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString layout = QString::fromUtf8(p.readAllStandardOutput());
    const DataGrid* g = w.grid();
    for (int r = 0; r < g->dataset()->rowCount(); ++r)
        for (const char* f : {"F_code", "F_date", "F_oldcode", "F_skPrice"}) {
            const QString v = g->displayText(r, g->columnOfField(QString::fromLatin1(f)));
            EXPECT_TRUE(layout.contains(v)) << f << " broken: " << v.toStdString();
        }
    // The totals follow the last 合计, so only the text after it is searched for the sums.
    const qsizetype total = text.lastIndexOf(QStringLiteral("合计"));
    ASSERT_GE(total, 0);
    for (const char* price : {"F_YSprice", "F_SKprice", "F_KPprice"}) {
        // Each amount is signed by F_SFflag: a receipt of 100 on a +1 contract and a payment of 30
        // on a -1 contract sum to 70.
        const double sum = db().scalar(QStringLiteral("select sum(sk.%1*c.F_SFflag)").arg(QLatin1String(price)) + from).toDouble();
        // FormatFloat with MoneyFormat gives the sum in the same format the report prints.
        EXPECT_TRUE(text.mid(total).contains(FormatFloat(AppState().MoneyFormat, sum))) << price << " " << sum;
    }
}

TEST(ShippedNames, EveryNameHasADefaultThatChecks)
{
    // The shipped set is fixed at 24 names; each must have a default text that ScanTemplate
    // accepts, with its error printed when it does not.
    ASSERT_EQ(ReportFiles::shippedNames().size(), 24);
    for (const QString& n : ReportFiles::shippedNames()) {
        ASSERT_TRUE(ReportFiles::hasDefault(n)) << n.toStdString();
        QString error;
        EXPECT_TRUE(ScanTemplate(ReportFiles::defaultText(n), nullptr, &error)) << n.toStdString() << error.toStdString();
    }
}
}
