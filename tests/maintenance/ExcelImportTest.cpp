/*
 * Tests the spreadsheet reader and the import wizard that turns a sheet into contract or client
 * rows. The reader cases write the same kRows table as xls, as two xlsx layouts and in three CSV
 * encodings, and expect identical headings, cell texts and sheet row numbers from each; missing,
 * damaged and oversized files must be refused with a reason. The ImportWizard fixture narrows the
 * stored cfg_import mapping to the headings its small sheets carry, writes in.csv and walks the
 * wizard through steps 0 to 3 with btnNextClick, scripting every message it expects. Other cases
 * cover editing the preview, rejected rows, the external admin tool, width checks, and a database
 * locked by another connection at each wizard step.
 */
#include "ImportSupport.h"
#include "XlsFixture.h"
#include "MaintenanceSupport.h"

#include "details/TDLGeditCurList.h"
#include "maintenance/ExcelImport.h"
#include "maintenance/TfrmExcelImport.h"
#include "platform/SpreadsheetReader.h"
#include "widgets/DataGrid.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSet>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>

using namespace ImportSupport;
using namespace MaintenanceSupport;
using namespace ExcelImport;

namespace {
// Row 0 holds the headings. The '#' and '@' prefixes never reach the stored values: the reader
// test compares plain() of each cell, and the import stores 1234.5 and 2026-01-02. Row 2 carries a
// comma and a line break, and row 3 carries quotes, a percent sign and a backslash, to test
// escaping.
const Rows kRows = {
    {"合同编号", "合同名称", "合同金额", "签订日期", "收付标志"},
    {"HT-001", "办公桌采购", "#1234.5", "@2026-01-02", "收"},
    {"HT-002", "含,逗号\n和换行", "#100", "@2026-02-03", "-1"},
    {"HT-003", "说明\"引号\"%\\", "", "", "付"},
};

struct ReaderRow {
    const char* name;
    const char* file;
    // Writes kRows to the given path in this row's format and returns false if it cannot.
    std::function<bool(const QString&)> write;
};
void PrintTo(const ReaderRow& r, std::ostream* os) { *os << r.name; }

const ReaderRow kReaderRows[] = {
    {"xls", "a.xls", [](const QString& p) { return XlsFixture::write(p, QStringLiteral("合同"), kRows); }},
    {"xlsxShared", "a.xlsx", [](const QString& p) { return writeXlsx(p, kRows, false); }},
    {"xlsxInline", "b.xlsx", [](const QString& p) { return writeXlsx(p, kRows, true); }},
    {"csvUtf8", "a.csv", [](const QString& p) { return writeCsv(p, kRows, CsvKind::Utf8); }},
    {"csvBom", "b.csv", [](const QString& p) { return writeCsv(p, kRows, CsvKind::Utf8Bom); }},
    {"csvGbk", "c.csv", [](const QString& p) { return writeCsv(p, kRows, CsvKind::Gbk); }},
};
}

class ReaderCase : public KorvanTest, public ::testing::WithParamInterface<ReaderRow> {};

// Every format reads the same headings, texts and sheet row numbers.
TEST_P(ReaderCase, ReadsTheSameRows)
{
    const QString path = QDir(home()).filePath(QLatin1String(GetParam().file));
    ASSERT_TRUE(GetParam().write(path));
    SpreadsheetReader r;
    ASSERT_TRUE(r.open(path)) << r.error().toStdString();
    SheetTable t;
    ASSERT_TRUE(r.readSheet(0, &t)) << r.error().toStdString();
    EXPECT_EQ(t.headings, kRows[0]);
    // One row fewer than kRows, because the first sheet row becomes the headings.
    ASSERT_EQ(t.rows.size(), kRows.size() - 1);
    for (int i = 1; i < kRows.size(); ++i) {
        QStringList want;
        for (const QString& v : kRows[i]) want << plain(v);
        EXPECT_EQ(t.rows[i - 1], want) << "row " << i;
        // Data row i sits on sheet row i + 1, after the heading on row 1.
        EXPECT_EQ(t.rowNumbers[i - 1], i + 1);
    }
    // Only the GBK file should be detected as GBK; the plain UTF-8 file and the one with a BOM
    // both report Utf8.
    if (r.isCsv()) EXPECT_EQ(r.csvEncoding(), QLatin1String(GetParam().name) == QLatin1String("csvGbk") ? CsvEncoding::Gbk : CsvEncoding::Utf8);
}
INSTANTIATE_TEST_SUITE_P(Formats, ReaderCase, ::testing::ValuesIn(kReaderRows),
                         [](const auto& i) { return std::string(i.param.name); });

// Missing, damaged and foreign files are refused with the reason in words.
TEST_F(KorvanTest, ReaderRefusesBadFilesWithAReason)
{
    // An empty byte array means no file is written, which makes the missing-file case.
    const struct { const char* name; QByteArray bytes; const char* reason; } rows[] = {
        {"missing.xlsx", QByteArray(), "不存在"},
        {"broken.xlsx", QByteArray("PK\x03\x04garbage", 11), "损坏"},
        {"broken.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0'), "损坏"},
        {"notes.doc", QByteArray("hello"), "不支持"},
    };
    for (const auto& row : rows) {
        const QString path = QDir(home()).filePath(QLatin1String(row.name));
        if (!row.bytes.isEmpty()) ASSERT_TRUE(writeBytes(path, row.bytes));
        SpreadsheetReader r;
        EXPECT_FALSE(r.open(path)) << row.name;
        // The reason only has to appear somewhere in the error text.
        EXPECT_TRUE(r.error().contains(QString::fromUtf8(row.reason))) << row.name << ": " << r.error().toStdString();
    }
}

TEST(ReaderPieces, CsvQuotesSerialDatesAndNumbers)
{
    // The second field quotes a comma, doubled quotes and a CRLF, so it stays one field; the
    // trailing comma yields an empty third field, and the last line counts even without a line
    // ending.
    const auto rows = SpreadsheetReader::parseCsv(QStringLiteral("a,\"b,\"\"c\"\"\r\nd\",\r\n,x"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (QStringList{"a", "b,\"c\"\r\nd", ""}));
    EXPECT_EQ(rows[1], (QStringList{"", "x"}));
    // 59 and 61 come out one day apart, so serial 60 gets no date of its own.
    EXPECT_EQ(SpreadsheetReader::serialDateText(46024, false), QStringLiteral("2026-01-02"));
    EXPECT_EQ(SpreadsheetReader::serialDateText(59, false), QStringLiteral("1900-02-28"));
    EXPECT_EQ(SpreadsheetReader::serialDateText(61, false), QStringLiteral("1900-03-01"));
    // numberText prints 1234.5 as written, prints 13800000000 whole without an exponent, and
    // rounds the floating-point noise of 0.1 + 0.2 to 0.3.
    EXPECT_EQ(SpreadsheetReader::numberText(1234.5), QStringLiteral("1234.5"));
    EXPECT_EQ(SpreadsheetReader::numberText(13800000000.0), QStringLiteral("13800000000"));
    EXPECT_EQ(SpreadsheetReader::numberText(0.1 + 0.2), QStringLiteral("0.3"));
}

// ---- the wizard on a small contract sheet ----
class ImportWizard : public KorvanTest {
protected:
    // The stored mapping names every heading of the sample; the small sheets
    // here carry a few of them, so the rest are left unmapped.
    void SetUp() override
    {
        KorvanTest::SetUp();
        // A blank F_Field leaves the column unmapped; contract keeps its five sample headings and
        // client its four.
        db().exec(QStringLiteral("update cfg_import set F_Field = '' where F_tablename = 'contract' and F_Field not in "
                                 "('合同编号','合同名称','合同金额','签订日期','收付标志')"));
        db().exec(QStringLiteral("update cfg_import set F_Field = '' where F_tablename = 'client' and F_Field not in "
                                 "('单位编码','单位名称','电话','手机')"));
    }
    QString sheet(const Rows& rows)
    {
        const QString path = QDir(home()).filePath(QStringLiteral("in.csv"));
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(writeCsv(path, rows));
        return path;
    }
    // Steps 1 to 3 on the file.
    void toPreview(TfrmExcelImport& w, const QString& path)
    {
        // A failed ASSERT here only leaves this helper, so callers check step 3 again themselves;
        // a preview that fails to build leaves the wizard on step 2.
        w.findChild<QLineEdit*>(QStringLiteral("edtSource"))->setText(path);
        w.btnNextClick();
        ASSERT_EQ(w.step(), 1);
        w.btnNextClick();
        ASSERT_EQ(w.step(), 2);
        w.btnNextClick();
    }
    int contracts() { return count(db(), QStringLiteral("Contract")); }
};

TEST_F(ImportWizard, ImportsCheckedRowsWithTheirOwnLinkKeysAndKeepsOlderContracts)
{
    // An older contract with neither code nor name and link key 0, and one holding the link key the first import would take.
    db().exec(QStringLiteral("insert into Contract(F_cltID,F_code,F_name) values(0,'','')"));
    db().exec(QStringLiteral("insert into Contract(F_cltID,F_code,F_name) values(3,'OLD','旧合同')"));
    // Unmapping F_status leaves the status heading added below with nothing to import into.
    db().exec(QStringLiteral("update cfg_import set F_Field = '' where S_Field = 'F_status' and F_tablename = 'contract'"));
    Rows rows = kRows;
    rows[0] << QStringLiteral("合同状态") << QStringLiteral("其他");
    rows << QStringList{"", "", "", "", "", "执行中", "只有不映射的列"};  // supplies no mapped value
    rows << QStringList{"", "", "#5", "", "", "", ""};                     // neither code nor name
    rows << QStringList{"OLD", "重号合同", "", "", "", "", ""};             // code already stored
    TfrmExcelImport w(QStringLiteral("contract"));
    toPreview(w, sheet(rows));
    ASSERT_EQ(w.step(), 3);
    EXPECT_EQ(w.preview().rowCount(), 5);  // the row with only an unmapped value is gone
    // The report is matched by its opening text; the checks below read the full text from shown().
    messages.expect(QStringLiteral("导入非常成功，请检查资料表核对！"));
    w.btnNextClick();
    messages.verifyDone();
    ASSERT_EQ(w.result(), QDialog::Accepted);
    const QString report = messages.shown().value(0);
    // Five preview rows give four imported and one duplicate code. Sheet row 6 is the row with
    // neither code nor name: heading on row 1, then HT-001 to HT-003 on rows 2 to 4 and the
    // unmapped-only row on row 5.
    EXPECT_TRUE(report.contains(QStringLiteral("共导入4条"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("编号重复1条"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("第6行"))) << report.toStdString();
    // Two older contracts plus four imported ones make six.
    EXPECT_EQ(contracts(), 6);
    // Older rows untouched.
    EXPECT_EQ(count(db(), QStringLiteral("Contract"), QStringLiteral("F_cltID = 0 and F_code = ''")), 1);
    // Every imported contract: its own F_ID as link key, unless taken (then the next free one); all distinct.
    const Dataset ds = db().query(QStringLiteral("select F_ID, F_cltID, F_code, F_name, F_totalPrice, F_date, F_SFflag, F_status "
                                                 "from Contract where F_ID > 2 order by F_ID"));
    ASSERT_EQ(ds.rowCount(), 4);
    // Seeded with the older link keys 0 and 3, so an imported key that repeats either of them, or
    // another imported key, fails.
    QSet<qint64> keys{0, 3};
    for (int r = 0; r < ds.rowCount(); ++r) {
        const qint64 id = ds.integer(r, 0), key = ds.integer(r, 1);
        // The first imported contract gets F_ID 3, but link key 3 already belongs to the older
        // contract, so it must take the next free one.
        if (id == 3) EXPECT_NE(key, 3) << "link key 3 belongs to an older contract";
        EXPECT_FALSE(keys.contains(key)) << key;
        keys.insert(key);
        EXPECT_TRUE(ds.isNull(r, 7)) << "a blank heading imports nothing";
    }
    EXPECT_EQ(ds.text(0, 2), QStringLiteral("HT-001"));
    EXPECT_DOUBLE_EQ(ds.number(0, 4), 1234.5);
    EXPECT_EQ(ds.text(0, 5), QStringLiteral("2026-01-02"));
    // HT-002's '-1' and HT-003's '付' both store -1.
    EXPECT_EQ(ds.integer(1, 6), -1);
    EXPECT_EQ(ds.text(1, 3), QStringLiteral("含,逗号\n和换行"));
    EXPECT_EQ(ds.text(2, 3), QStringLiteral("说明\"引号\"%\\"));
    EXPECT_EQ(ds.text(2, 5), QStringLiteral("1900-08-14"));  // empty date cell
    EXPECT_EQ(ds.integer(2, 6), -1);
}

// Yes/no cells are mostly written in Chinese.
TEST_F(ImportWizard, YesNoCellsImportInEitherLanguage)
{
    // The yes/no field gets a mapping whose sheet heading matches its name.
    db().exec(QStringLiteral("insert into cfg_import(F_tablename,F_iFlag,S_Field,F_FieldName,F_Field) "
                             "values('contract',1,'F_GDflag','是否归档','是否归档')"));
    Rows rows = {kRows[0]};
    rows[0] << QStringLiteral("是否归档");
    // Adds '是', '否', 'true' and an empty cell. rows.size() grows with each row, giving codes YN-1
    // to YN-4, so ordering by code keeps this order.
    for (const char* yes : {"是", "否", "true", ""})
        rows << QStringList{QStringLiteral("YN-%1").arg(rows.size()), QStringLiteral("甲"), "", "", "", QString::fromUtf8(yes)};
    TfrmExcelImport w(QStringLiteral("contract"));
    toPreview(w, sheet(rows));
    ASSERT_EQ(w.step(), 3);
    messages.expect(QStringLiteral("导入非常成功，请检查资料表核对！"));
    w.btnNextClick();
    messages.verifyDone();
    const Dataset ds = db().query(QStringLiteral("select F_code, F_GDflag from Contract where F_code like 'YN-%' order by F_code"));
    ASSERT_EQ(ds.rowCount(), 4);
    // 'true' counts as yes, and an empty cell as no.
    const bool expected[] = {true, false, true, false};
    for (int r = 0; r < 4; ++r) EXPECT_EQ(ds.integer(r, 1) != 0, expected[r]) << ds.text(r, 0).toStdString();
}

TEST_F(ImportWizard, RejectedRowsWriteNothingAndAreNamed)
{
    Rows rows = kRows;
    // rows[1] is sheet row 2 and gets an impossible date; rows[2] is sheet row 3 and gets a
    // 300-character name.
    rows[1][3] = QStringLiteral("2026-13-45");
    rows[2][1] = QString(300, QChar(u'长'));
    TfrmExcelImport w(QStringLiteral("contract"));
    toPreview(w, sheet(rows));
    ASSERT_EQ(w.step(), 3);
    messages.expect(QStringLiteral("第2行：“签订日期”不是日期"));
    w.btnNextClick();
    messages.verifyDone();
    // One message names both rejected rows.
    EXPECT_TRUE(messages.shown().value(0).contains(QStringLiteral("第3行：“合同名称”超过255个字符")));
    // Nothing is written while any row is rejected, and the wizard stays on the preview.
    EXPECT_EQ(contracts(), 0);
    EXPECT_EQ(w.step(), 3);
    // Deleting the two rows in the preview lets the rest in.
    w.previewGrid()->view()->selectRow(0);
    w.previewGrid()->view()->selectionModel()->select(w.previewGrid()->view()->model()->index(1, 0),
                                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    messages.clear();
    // The multi-row question is answered 1, then the import succeeds with the one row left.
    messages.expect(QStringLiteral("真的要删除当前选中的多行数据吗？"), 1).expect(QStringLiteral("导入非常成功"));
    w.deleteSelectedRows();
    EXPECT_EQ(w.preview().rowCount(), 1);
    w.btnNextClick();
    messages.verifyDone();
    EXPECT_EQ(contracts(), 1);
    // The only imported contract uses its own F_ID as its link key, since no older contract holds
    // it.
    EXPECT_EQ(count(db(), QStringLiteral("Contract"), QStringLiteral("F_cltID = F_ID")), 1);
}

TEST_F(ImportWizard, MissingHeadingStopsWithNoPreviewToImport)
{
    // Mapping F_dept to a heading the sheet lacks makes building the preview fail.
    db().exec(QStringLiteral("update cfg_import set F_Field = '不存在的列' where S_Field = 'F_dept' and F_tablename = 'contract'"));
    TfrmExcelImport w(QStringLiteral("contract"));
    messages.expect(QStringLiteral("字段“不存在的列”出错，导入失败！"));
    toPreview(w, sheet(kRows));
    messages.verifyDone();
    EXPECT_EQ(w.step(), 2);
    EXPECT_EQ(w.preview().rowCount(), 0);
    EXPECT_EQ(contracts(), 0);
}

TEST_F(ImportWizard, BackToMappingAndForwardRebuildsThePreview)
{
    TfrmExcelImport w(QStringLiteral("contract"));
    toPreview(w, sheet(kRows));
    // With a current row but no selection, deleteSelectedRows removes that single row and asks the
    // single-row question.
    w.previewGrid()->setCurrentRow(0);
    w.previewGrid()->view()->clearSelection();
    messages.expect(QStringLiteral("真的要删除当前行吗？"), 1);
    w.deleteSelectedRows();
    EXPECT_EQ(w.preview().rowCount(), 2);
    w.btnPriorClick();
    EXPECT_EQ(w.step(), 2);
    w.btnNextClick();
    EXPECT_EQ(w.step(), 3);
    // Going back and forward again rebuilds the preview from the sheet, so the deleted row
    // returns.
    EXPECT_EQ(w.preview().rowCount(), 3);
    messages.verifyDone();
}

TEST_F(ImportWizard, BatchChangeWritesTheValueIntoTheSelectedRowsOfTheColumn)
{
    TfrmExcelImport w(QStringLiteral("contract"));
    toPreview(w, sheet(kRows));
    DataGrid* g = w.previewGrid();
    // With no selection the command only shows the hint and opens no dialog.
    g->view()->clearSelection();
    messages.expect(QStringLiteral("请选中要更新的行，前面的固定行显示为箭头，\n表示选中行！"));
    w.batchChangeColumn();
    const int col = g->columnOfField(QStringLiteral("F_dept"));
    ASSERT_GE(col, 0);
    // Rows 0 and 2 are selected in the F_dept column; row 1 is left out to show that only selected
    // rows change.
    g->view()->setCurrentIndex(g->view()->model()->index(0, col));
    g->view()->selectionModel()->select(g->view()->model()->index(0, col), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    g->view()->selectionModel()->select(g->view()->model()->index(2, col), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The edit dialog opens showing the field name F_dept and returns the value to write.
    modals.expect(QStringLiteral("TDLGeditCurList"), [](QDialog* d) {
        auto* e = static_cast<TDLGeditCurList*>(d);
        EXPECT_EQ(e->text(), QStringLiteral("F_dept"));
        e->setText(QStringLiteral("销售部"));
        return int(QDialog::Accepted);
    });
    w.batchChangeColumn();
    modals.verifyDone();
    messages.verifyDone();
    const int f = w.preview().fieldIndex(QStringLiteral("F_dept"));
    EXPECT_EQ(w.preview().text(0, f), QStringLiteral("销售部"));
    EXPECT_TRUE(w.preview().isNull(1, f) || w.preview().text(1, f).isEmpty());
    EXPECT_EQ(w.preview().text(2, f), QStringLiteral("销售部"));
}

TEST_F(ImportWizard, BadSourceFileGoesBackToTheFirstPage)
{
    TfrmExcelImport w(QStringLiteral("client"));
    w.findChild<QLineEdit*>(QStringLiteral("edtSource"))->setText(QDir(home()).filePath(QStringLiteral("nothing.xlsx")));
    messages.expect(QStringLiteral("请选择要导入的excel源文件！\n文件不存在"));
    w.btnNextClick();
    messages.verifyDone();
    EXPECT_EQ(w.step(), 0);
    // The sample workbook was written from the stored headings and opens on the desktop.
    ASSERT_TRUE(QFileInfo::exists(w.samplePath()));
    SpreadsheetReader r;
    ASSERT_TRUE(r.open(w.samplePath()));
    SheetTable t;
    ASSERT_TRUE(r.readSheet(0, &t));
    EXPECT_TRUE(t.headings.contains(QStringLiteral("单位名称")));
    // The sample holds the stored headings and one data row.
    EXPECT_EQ(t.rows.size(), 1);
    w.btnOpenSampleClick();
    EXPECT_EQ(desktop.opened.value(0), w.samplePath());
}

TEST_F(ImportWizard, ClientsImportFromAnXlsxWorkbook)
{
    const QString path = QDir(home()).filePath(QStringLiteral("clients.xlsx"));
    // The mobile number is typed as a number; it must come back whole, because numberText prints
    // 13800000000 without an exponent.
    ASSERT_TRUE(writeXlsx(path, {{"单位编码", "单位名称", "电话", "手机"}, {"#1001", "甲公司", "010-1234", "#13800000000"}}, false));
    TfrmExcelImport w(QStringLiteral("client"));
    toPreview(w, path);
    messages.expect(QStringLiteral("导入非常成功"));
    w.btnNextClick();
    messages.verifyDone();
    EXPECT_EQ(db().scalar(QStringLiteral("select F_handPhone from Client where F_Code = '1001' and F_Name = '甲公司'")).toString(),
              QStringLiteral("13800000000"));
}

// korvan-admin stores the same rows as the wizard, and with a rejected row writes nothing.
TEST_F(ImportWizard, AdminToolImportsAllOrNothing)
{
    const QString good = QDir(home()).filePath(QStringLiteral("good.xlsx"));
    ASSERT_TRUE(writeXlsx(good, kRows, false));
    Rows bad = kRows;
    // An unrecognised value in sheet row 4's flag column makes the whole run fail and write
    // nothing.
    bad[3][4] = QStringLiteral("也许");
    const QString badFile = sheet(bad);
    const auto target = db().reopen();
    // This test's connection is dropped while the child process works on the database, and it is
    // re-attached through a second connection afterwards.
    dmData->disconnect();
    auto run = [&](const QString& file, QString* out) {
        QProcess admin;
        // The tool is found relative to the test binary's directory and gets the target database,
        // the file and the table.
        admin.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/korvan-admin"),
                    adminArgs(*target, QStringLiteral("import"), {file, QStringLiteral("contract")}));
        EXPECT_TRUE(admin.waitForFinished(60000));
        *out = QString::fromUtf8(admin.readAllStandardOutput() + admin.readAllStandardError());
        // The exit code is 1 when a row is rejected and 0 on success.
        return admin.exitCode();
    };
    QString out;
    EXPECT_EQ(run(badFile, &out), 1) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("第4行"))) << out.toStdString();
    EXPECT_EQ(run(good, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("imported 3 rows"))) << out.toStdString();
    // The same rows from an Excel 97-2003 workbook store the same values.
    const QString oldFormat = QDir(home()).filePath(QStringLiteral("good.xls"));
    ASSERT_TRUE(XlsFixture::write(oldFormat, QStringLiteral("合同"), kRows));
    EXPECT_EQ(run(oldFormat, &out), 0) << out.toStdString();
    dmData->attach(secondConnection());
    // The bad file wrote nothing; the good xlsx and xls runs wrote three rows each, six in all.
    EXPECT_EQ(contracts(), 6);
    EXPECT_EQ(db().scalar(QStringLiteral("select F_name from Contract where F_code = 'HT-002' order by F_ID")).toString(),
              QStringLiteral("含,逗号\n和换行"));
    // Counts pairs of rows that share a code and have equal name, amount, date and flag, with NULL
    // matching NULL; each of the three codes pairs its xlsx row with its xls row, giving 3.
    const Dataset pairs = db().query(QStringLiteral(
        "select count(*) from Contract a join Contract b on a.F_code = b.F_code and a.F_ID < b.F_ID "
        "where (a.F_name = b.F_name or a.F_name is null and b.F_name is null) "
        "and (a.F_totalPrice = b.F_totalPrice or a.F_totalPrice is null and b.F_totalPrice is null) "
        "and (a.F_date = b.F_date or a.F_date is null and b.F_date is null) "
        "and (a.F_SFflag = b.F_SFflag or a.F_SFflag is null and b.F_SFflag is null)"));
    EXPECT_EQ(pairs.integer(0, 0), 3);
}

// ---- hostile workbooks ----
class HostileCase : public ImportWizard, public ::testing::WithParamInterface<Hostile> {};

// Each is refused with the reading limit named, or read with only the heading
// row's columns; through the wizard it ends in one message or a noted preview,
// and nothing is written.
TEST_P(HostileCase, IsRefusedOrReadWithinTheLimits)
{
    const Hostile& h = GetParam();
    const QString path = QDir(home()).filePath(QLatin1String(h.file));
    ASSERT_TRUE(h.write(path, 1));
    SpreadsheetReader r;
    SheetTable t;
    // Counts as read only if both opening and reading the first sheet succeed.
    const bool read = r.open(path) && r.readSheet(0, &t);
    if (h.refused) {
        EXPECT_FALSE(read);
        // The limit it passed is named: the file's or part's, or the sheet's.
        EXPECT_TRUE(r.error().contains(QStringLiteral("读取限制（64 MB）")) || r.error().contains(QStringLiteral("读取限制（192 MB）")))
            << r.error().toStdString();
        EXPECT_TRUE(t.headings.isEmpty() && t.rows.isEmpty());
    } else {
        ASSERT_TRUE(read) << r.error().toStdString();
        EXPECT_EQ(t.headings.value(0), QStringLiteral("合同编号"));
        // Columns past the heading row's and past kMaxColumns are dropped; ignoredCells counts the
        // dropped cells, and no data row is left.
        EXPECT_LE(t.headings.size(), SpreadsheetReader::kMaxColumns);
        EXPECT_TRUE(t.rows.isEmpty());
        EXPECT_GT(t.ignoredCells, 0);
    }

    // Only the code heading stays mapped, so these sheets can pass the mapping step.
    db().exec(QStringLiteral("update cfg_import set F_Field = '' where F_tablename = 'contract' and F_Field <> '合同编号'"));
    TfrmExcelImport w(QStringLiteral("contract"));
    w.findChild<QLineEdit*>(QStringLiteral("edtSource"))->setText(path);
    if (h.refused) {
        // A refused file ends in one message naming the limit, and the wizard stays on the source
        // page.
        messages.expect(QStringLiteral("读取限制"));
        w.btnNextClick();
        EXPECT_EQ(w.step(), 0);
    } else {
        w.btnNextClick();
        ASSERT_EQ(w.step(), 1);
        // Both the check page and the preview page mention the ignored cells before the import
        // finds nothing to write.
        EXPECT_TRUE(w.findChild<QLabel*>(QStringLiteral("lblCheck"))->text().contains(QStringLiteral("已忽略")));
        w.btnNextClick();
        w.btnNextClick();
        ASSERT_EQ(w.step(), 3);
        EXPECT_TRUE(w.findChild<QLabel*>(QStringLiteral("lblPreview"))->text().contains(QStringLiteral("已忽略")));
        messages.expect(QStringLiteral("没有可导入的数据"));
        w.btnNextClick();
    }
    messages.verifyDone();
    // Exactly one message in either branch.
    EXPECT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(contracts(), 0);
}
INSTANTIATE_TEST_SUITE_P(Rows, HostileCase, ::testing::ValuesIn(hostileWorkbooks()),
                         [](const auto& i) { return std::string(i.param.name); });

// Widths are counted in characters as the column counts them; "nan" and "inf" are no amounts.
TEST_F(ImportWizard, CheckCountsCharactersAndRefusesNonNumbers)
{
    // One character outside the basic plane takes two UTF-16 units, so 255 of them are 510 units
    // yet must pass the 255-character width, and 256 fail with the count 256 named.
    const QString smile = QString::fromUcs4(U"\U0001F600");
    const struct { const char* name; QString title; QString amount; const char* reason; } rows[] = {
        {"255 characters outside the basic plane", smile.repeated(255), QStringLiteral("12.5"), nullptr},
        {"256 characters outside the basic plane", smile.repeated(256), QString(), "超过255个字符（256个）"},
        {"nan", QStringLiteral("甲"), QStringLiteral("nan"), "不是数字"},
        {"inf", QStringLiteral("乙"), QStringLiteral("inf"), "不是数字"},
        {"-infinity", QStringLiteral("丙"), QStringLiteral("-infinity"), "不是数字"},
    };
    const QVector<Mapping> mapping = {{QStringLiteral("F_code"), QStringLiteral("合同编号"), QStringLiteral("合同编号")},
                                      {QStringLiteral("F_name"), QStringLiteral("合同名称"), QStringLiteral("合同名称")},
                                      {QStringLiteral("F_totalPrice"), QStringLiteral("合同金额"), QStringLiteral("合同金额")}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SheetTable sheet;
        sheet.headings = {QStringLiteral("合同编号"), QStringLiteral("合同名称"), QStringLiteral("合同金额")};
        sheet.rows = {{QStringLiteral("HT-9"), row.title, row.amount}};
        // Sheet row 2 is the first data row under the headings.
        sheet.rowNumbers = {2};
        Dataset preview;
        QString bad;
        // The preview is built without complaint; the width and number checks happen in Write.
        ASSERT_TRUE(BuildPreview(sheet, mapping, QStringLiteral("contract"), &preview, &bad));
        const WriteResult w = Write(db(), QStringLiteral("contract"), mapping, preview);
        if (!row.reason) {
            EXPECT_TRUE(w.ok) << w.error.toStdString();
            EXPECT_EQ(db().scalar(QStringLiteral("select F_name from Contract where F_code = 'HT-9'")).toString(), row.title);
            // Emptied so that the later cases can expect zero contracts.
            db().exec(QStringLiteral("delete from Contract"));
            continue;
        }
        EXPECT_FALSE(w.ok);
        ASSERT_EQ(w.check.rejected.size(), 1);
        EXPECT_TRUE(w.check.rejected[0].reason.contains(QString::fromUtf8(row.reason))) << w.check.rejected[0].reason.toStdString();
        EXPECT_EQ(contracts(), 0);
    }
}

// ---- the wizard while another instance holds the database ----
namespace {
// Another instance holding the database against readers as well as writers
// (a restore or compaction under way).
class ReadLockHold {
public:
    explicit ReadLockHold(Connection& other) : c_(other)
    {
        // The file engine takes an exclusive lock on the whole database; other engines lock the
        // three tables the wizard uses inside a transaction. The destructor rolls back either way,
        // which releases the lock.
        if (other.engine() == Connection::Engine::File)
            other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        else
            other.execScript(QStringLiteral("BEGIN; LOCK TABLE cfg_import, Contract, Client IN ACCESS EXCLUSIVE MODE"));
    }
    ~ReadLockHold() { c_.execScript(QStringLiteral("ROLLBACK")); }

private:
    Connection& c_;
};

struct LockedRow {
    const char* name;
    int stepBefore;  // where the wizard is when the lock comes; -1: not made yet
    const char* question;  // asked (and answered yes) before the failure, or nullptr
    const char* message;
    // Takes the wizard pointer by reference so the opening case can create the wizard under the
    // lock.
    std::function<void(std::unique_ptr<TfrmExcelImport>&, ScriptedModals&)> act;
};
void PrintTo(const LockedRow& r, std::ostream* os) { *os << r.name; }

// Selects the first two preview rows in the column of the stored names.
void selectTwoRows(TfrmExcelImport& w)
{
    DataGrid* g = w.previewGrid();
    // Selects rows 0 and 1 in the F_dept column of the preview.
    const int col = g->columnOfField(QStringLiteral("F_dept"));
    g->view()->setCurrentIndex(g->view()->model()->index(0, col));
    g->view()->selectionModel()->select(g->view()->model()->index(0, col), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    g->view()->selectionModel()->select(g->view()->model()->index(1, col), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

const LockedRow kLockedRows[] = {
    {"opening", -1, nullptr, "操作失败：",
     [](auto& w, auto&) { w = std::make_unique<TfrmExcelImport>(QStringLiteral("contract")); }},
    {"preview", 2, nullptr, "操作失败：", [](auto& w, auto&) { w->btnNextClick(); }},
    {"finish", 3, nullptr, "导入失败，请联系管理人员.....", [](auto& w, auto&) { w->btnNextClick(); }},
    {"batchChange", 3, nullptr, "操作失败：",
     [](auto& w, ScriptedModals& modals) {
         selectTwoRows(*w);
         modals.expect(QStringLiteral("TDLGeditCurList"), [](QDialog* d) {
             static_cast<TDLGeditCurList*>(d)->setText(QStringLiteral("销售部"));
             return int(QDialog::Accepted);
         });
         w->batchChangeColumn();
     }},
    {"deleteRows", 3, "真的要删除当前选中的多行数据吗？", "操作失败：",
     [](auto& w, auto&) {
         selectTwoRows(*w);
         w->deleteSelectedRows();
     }},
};
}

class LockedWizardCase : public ImportWizard, public ::testing::WithParamInterface<LockedRow> {};

// Every handler reports the failure in one message; the wizard stays open,
// nothing is written, and once the database is free it imports.
TEST_P(LockedWizardCase, ReportsOnceWritesNothingAndGoesOn)
{
    const LockedRow& row = GetParam();
    const QString path = sheet(kRows);
    std::unique_ptr<TfrmExcelImport> w;
    // Sets the source again and clicks Next until the wizard reaches the step; an ASSERT failure
    // only leaves this lambda.
    auto forward = [&](int step) {
        w->findChild<QLineEdit*>(QStringLiteral("edtSource"))->setText(path);
        while (w->step() < step) w->btnNextClick();
        ASSERT_EQ(w->step(), step);
    };
    if (row.stepBefore >= 0) {
        w = std::make_unique<TfrmExcelImport>(QStringLiteral("contract"));
        forward(row.stepBefore);
    }
    // In the opening case the wizard is created inside act, so it must still end on step 0.
    const int stepBefore = w ? w->step() : 0;
    // Messages from reaching the step are checked and then dropped, so only those shown under the
    // lock are counted.
    messages.verifyDone();
    messages.clear();
    auto other = secondConnection();
    const int wait = Connection::lockWaitMs();
    {
        ReadLockHold hold(*other);
        // A 150 ms wait makes each blocked statement fail quickly; the saved wait is restored
        // before the hold is released.
        Connection::setLockWaitMs(150);
        if (row.question) messages.expect(QString::fromUtf8(row.question), 1);
        messages.expect(QString::fromUtf8(row.message));
        // Each handler must report the failure rather than throw it out of the wizard.
        EXPECT_NO_THROW(row.act(w, modals));
        Connection::setLockWaitMs(wait);
    }
    messages.verifyDone();
    modals.verifyDone();
    // Exactly one message of kind 3, the failure report, whatever question came before it.
    EXPECT_EQ(messages.kinds().count(3), 1) << messages.shown().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->step(), stepBefore);
    EXPECT_NE(w->result(), QDialog::Accepted);
    EXPECT_EQ(contracts(), 0);

    // Free again: the same wizard imports.
    messages.clear();
    // Picks up from whatever step the failure left the wizard on.
    forward(3);
    messages.expect(QStringLiteral("导入非常成功"));
    w->btnNextClick();
    messages.verifyDone();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // Every preview row is imported once the lock is gone.
    EXPECT_EQ(contracts(), w->preview().rowCount());
    EXPECT_GT(contracts(), 0);
}
INSTANTIATE_TEST_SUITE_P(Rows, LockedWizardCase, ::testing::ValuesIn(kLockedRows),
                         [](const auto& i) { return std::string(i.param.name); });
