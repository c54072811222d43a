/*
 * Checks text extraction from documents in three ways. ReadDocumentText runs in this process over
 * a table of generated inputs; ReadLimits are read from a settings file; and ReadDocumentIsolated
 * hands the work to a separate reader program, whose path comes from ReaderProgramPath or an
 * environment variable. Inputs are built in memory: scans through scanOf, PDFs through QPdfWriter
 * or by hand, zipped Office files through zipOf, and re-encoded text, so no sample files are
 * needed. Each result is a ReadOutcome holding ok, per-page text with page numbers, truncated,
 * stopped and a reason. The isolated tests swap in small shell scripts as the reader to check
 * timeouts, stopping, crashes, a missing program and the limits the child runs under.
 */
#include "fulltext/DocumentText.h"
#include "fulltext/reader/DocumentReader.h"
#include "platform/ProgramFolder.h"
#include "TestDocuments.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <iconv.h>
#include <zip.h>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// The font family used for all Chinese text drawn into generated PDFs.
const QString kCjkFont = QStringLiteral("WenQuanYi Micro Hei");

// Removes all whitespace, so a phrase still matches when OCR or PDF extraction splits it with
// spaces or line breaks.
QString squeezed(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s+"))); }

// Joins the text of every page with no separator, so a phrase split across a page boundary would
// run together.
QString allText(const ReadOutcome& o)
{
    QString text;
    for (const DocumentPage& p : o.pages) text += p.text;
    return text;
}

// A scan of two columns whose phrases run on to the next line of their column.
QByteArray twoColumnScan()
{
    // The phrase the table checks, 应承担违约责任并赔偿, begins at the end of the first left line and ends
    // on the second. Reading the left column top to bottom joins it; reading across rows would put
    // a right-column line in between.
    const QStringList left = {QStringLiteral("甲方逾期付款的应承担违约"), QStringLiteral("责任并赔偿乙方全部损失"),
                              QStringLiteral("本条款自签订之日起生效")};
    const QStringList right = {QStringLiteral("乙方保证设备符合国家标准"), QStringLiteral("并提供三年免费保修服务"),
                               QStringLiteral("保修期内免费更换零部件")};
    QList<ScanLine> lines;
    // Left lines sit at x 150 and right ones at x 1400, on rows at y 180, 300 and 420, so each row
    // holds one line from each column.
    for (int i = 0; i < 3; ++i) lines << ScanLine{150, 180 + i * 120, left[i]} << ScanLine{1400, 180 + i * 120, right[i]};
    return scanOf(2480, 600, 300, 50, lines);
}

// A picture of more pixels than a page is read at: a wide grey scan with one
// line of large text (12 points at 600 dpi).
QByteArray hugeScan()
{
    // A 7200 by 4000 pixel picture; the HugeScanScaledDown row expects its single line still to be
    // found.
    return scanOf(7200, 4000, 600, 100, {{400, 2000, QStringLiteral("第九条 争议解决")}}, true, 80);
}

// A PDF at 300 dpi with the Chinese font at 14 points; draw paints its pages.
QByteArray pdfOf(const std::function<void(QPdfWriter&, QPainter&)>& draw)
{
    // The writer and painter live in an inner scope, so both are destroyed and the PDF is finished
    // in bytes before it is returned. buf must outlive them.
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    {
        QPdfWriter w(&buf);
        w.setResolution(300);
        QPainter p(&w);
        QFont f(kCjkFont);
        f.setPointSize(14);
        p.setFont(f);
        draw(w, p);
    }
    return bytes;
}

// A PDF of two pages, one line each.
QByteArray twoPagePdf(const QString& first, const QString& second)
{
    // Each page gets one line placed 300 across and 400 down in device units, about one inch in at
    // 300 dpi.
    return pdfOf([&](QPdfWriter& w, QPainter& p) {
        p.drawText(300, 400, first);
        w.newPage();
        p.drawText(300, 400, second);
    });
}

// A PDF of a typed page and a scanned one (a picture without words of its own).
QByteArray typedAndScannedPdf()
{
    return pdfOf([](QPdfWriter& w, QPainter& p) {
        p.drawText(300, 400, QStringLiteral("第一页 保密条款"));
        w.newPage();
        // The second page holds only a picture of text, so it has no words to extract and has to
        // be read by OCR.
        p.drawImage(QPoint(0, 0), QImage::fromData(scannedPage()));
    });
}

// A PDF whose content is locked behind a password the reader does not have.
QByteArray encryptedPdf()
{
    // A minimal PDF written by hand: a catalog, a page tree, one page, and a standard security
    // dictionary that the trailer's Encrypt entry points to.
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "<< /Filter /Standard /V 1 /R 2 /O <" + QByteArray(32, '\x11').toHex() + "> /U <"
            + QByteArray(32, '\x22').toHex() + "> /P -4 >>",
    };
    QByteArray out = "%PDF-1.4\n";
    // Each object's byte offset is taken before the object is appended, so the cross-reference
    // entries point at the start of each "N 0 obj" line.
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // The table covers objects 0 to 4. Object 0 is the free head entry, and each line is a
    // ten-digit offset, a five-digit generation and n, which is 20 bytes with its line end.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets) out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    // startxref carries the offset of the xref keyword, taken just before the table was written.
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1)
           + " /Root 1 0 R /Encrypt 4 0 R /ID [<00112233445566778899aabbccddeeff> <00112233445566778899aabbccddeeff>] >>\n"
           + "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}



// A minimal workbook. A1 and A2 point into the shared strings by indexes 0 and 1, B1 is an inline
// string, and B2 is a number stored as 12.50. The XlsxSharedInlineAndNumbers row expects that
// number as 12.5, directly after the A2 text once whitespace is squeezed out.
QByteArray xlsx()
{
    return zipOf({{QStringLiteral("xl/sharedStrings.xml"),
                   "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                   "<si><t>设备名称</t></si><si><t>激光打印机</t></si></sst>"},
                  {QStringLiteral("xl/worksheets/sheet1.xml"),
                   "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                   "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>数量</t></is></c></row>"
                   "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\"><v>12.50</v></c></row>"
                   "</sheetData></worksheet>"}});
}

// An .xlsx whose shared strings unpack to far more than they weigh.
QByteArray xlsxBomb(qsizetype unpackedBytes)
{
    // unpackedBytes copies of one letter compress to a tiny entry, so only a limit on the unpacked
    // size can stop the read.
    return zipOf({{QStringLiteral("xl/sharedStrings.xml"), "<sst><si><t>" + QByteArray(unpackedBytes, 'a') + "</t></si></sst>"},
                  {QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet><sheetData/></worksheet>"}});
}

// A .docx whose text unpacks to far more than it weighs.
QByteArray docxBomb(qsizetype unpackedBytes)
{
    // Same idea as the workbook bomb, with the whole payload in a single text run of the main
    // document part.
    return zipOf({{QStringLiteral("word/document.xml"),
                   "<w:document xmlns:w=\"w\"><w:body><w:p><w:r><w:t>" + QByteArray(unpackedBytes, 'a')
                       + "</w:t></w:r></w:p></w:body></w:document>"}});
}

// Converts text to GB18030 with iconv. out starts at twice the UTF-8 length plus slack. iconv
// lowers ol as it writes, so out.size() - ol is the number of bytes produced, and truncate keeps
// just those.
QByteArray gb18030(const QString& text)
{
    const QByteArray in = text.toUtf8();
    QByteArray out(in.size() * 2 + 8, '\0');
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    char* ip = const_cast<char*>(in.constData());
    char* op = out.data();
    size_t il = size_t(in.size()), ol = size_t(out.size());
    iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    out.truncate(out.size() - qsizetype(ol));
    return out;
}

// Tight limits for the in-process table: 1 MB unpacked, 1000 characters and 60 seconds. The
// zip-bomb rows expect a reason naming 1 MB because of this.
ReadLimits smallLimits()
{
    ReadLimits l;
    l.maxUnpackedBytes = 1024 * 1024;
    l.maxTextChars = 1000;
    l.timeoutMs = 60 * 1000;
    return l;
}

// One row of the in-process table. content builds the input, and limits, when set, adjusts the
// small limits before the read.
struct ReadCase {
    const char* name;
    DocumentKind kind;
    const char* fileName;
    std::function<QByteArray()> content;
    std::function<void(ReadLimits&)> limits;
    bool ok;
    QString expect;  // ok: a phrase of the text (whitespace aside); else: a part of the reason
};

// The zip-bomb rows raise maxTextChars to 100 million, so the text limit cannot stop them before
// the unpacked-size limit does. InputOverLimit sends one byte more than its 64 KiB input limit.
const ReadCase kReadCases[] = {
    {"ScanFindsPhrase", DocumentKind::Scan, "p1.jpg", scannedPage, {}, true, QStringLiteral("违约责任")},
    {"ScanKeepsLatin", DocumentKind::Scan, "p1.jpg", scannedPage, {}, true, QStringLiteral("KV-2026-118")},
    {"ScanColumnsReadInOrder", DocumentKind::Scan, "p3.jpg", twoColumnScan, {}, true,
     QStringLiteral("应承担违约责任并赔偿")},
    {"HugeScanScaledDown", DocumentKind::Scan, "p2.jpg", hugeScan, {}, true, QStringLiteral("争议解决")},
    {"Pdf", DocumentKind::Attachment, "合同.PDF",
     [] { return twoPagePdf(QStringLiteral("第一页 保密条款"), QStringLiteral("第二页 付款方式")); }, {}, true,
     QStringLiteral("付款方式")},
    {"Docx", DocumentKind::Attachment, "补充协议.docx",
     [] { return docx({QStringLiteral("甲方：北京某公司"), QStringLiteral("乙方：上海某公司")}); }, {}, true,
     QStringLiteral("乙方：上海某公司")},
    {"XlsxSharedInlineAndNumbers", DocumentKind::Attachment, "清单.xlsx", xlsx, {}, true,
     QStringLiteral("激光打印机12.5")},
    {"TxtInGb18030", DocumentKind::Attachment, "说明.txt",
     [] { return gb18030(QStringLiteral("本合同的违约责任条款")); }, {}, true, QStringLiteral("违约责任条款")},
    {"CsvInUtf8WithMark", DocumentKind::Attachment, "明细.csv",
     [] { return QByteArray("\xEF\xBB\xBF") + QStringLiteral("名称,金额\n服务器,100\n").toUtf8(); }, {}, true,
     QStringLiteral("服务器,100")},
    {"OtherTypeHasNoText", DocumentKind::Attachment, "图纸.dwg", [] { return QByteArray("AC1032\0\x01", 8); }, {},
     true, QString()},
    {"NotAPicture", DocumentKind::Scan, "p1.jpg", [] { return QByteArray("这不是图片").append(200, 'x'); }, {}, false,
     QStringLiteral("不是可识别的图片")},
    {"DamagedPdf", DocumentKind::Attachment, "a.pdf", [] { return twoPagePdf("a", "b").left(300); }, {}, false,
     QStringLiteral("PDF 文件已损坏或不是 PDF")},
    {"NotAPdf", DocumentKind::Attachment, "a.pdf", [] { return QByteArray("plain words"); }, {}, false,
     QStringLiteral("PDF 文件已损坏或不是 PDF")},
    {"EncryptedPdf", DocumentKind::Attachment, "a.pdf", encryptedPdf, {}, false, QStringLiteral("PDF 文件已加密")},
    {"ZipBombDocx", DocumentKind::Attachment, "a.docx", [] { return docxBomb(8 * 1024 * 1024); },
     [](ReadLimits& l) { l.maxTextChars = 100ll * 1000 * 1000; }, false, QStringLiteral("文件解压后超过 1 MB")},
    {"ZipBombXlsx", DocumentKind::Attachment, "a.xlsx", [] { return xlsxBomb(8 * 1024 * 1024); },
     [](ReadLimits& l) { l.maxTextChars = 100ll * 1000 * 1000; }, false, QStringLiteral("文件解压后超过 1 MB")},
    {"DocxThatIsNoZip", DocumentKind::Attachment, "a.docx", [] { return QByteArray("PK not really"); }, {}, false,
     QStringLiteral("已损坏")},
    {"InputOverLimit", DocumentKind::Attachment, "a.txt", [] { return QByteArray(64 * 1024 + 1, 'a'); },
     [](ReadLimits& l) { l.maxInputBytes = 64 * 1024; }, false,
     QStringLiteral("文件过大")},
    {"TextOfNoEncoding", DocumentKind::Attachment, "a.txt", [] { return QByteArray("\xFF\xFE\xFF\x80\x80", 5); }, {},
     false, QStringLiteral("不是有效的UTF-8或GBK文本")},
};

// Lets gtest print a row by its name rather than by its raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class DocumentReadCase : public ::testing::TestWithParam<ReadCase> {};

TEST_P(DocumentReadCase, ReadsOrGivesReason)
{
    const ReadCase& c = GetParam();
    ReadLimits limits = smallLimits();
    if (c.limits) c.limits(limits);
    const QByteArray content = c.content();
    // Catches a builder that produced nothing, which would otherwise test the empty-input case by
    // accident.
    ASSERT_FALSE(content.isEmpty());
    const ReadOutcome o = ReadDocumentText(c.kind, content, QString::fromUtf8(c.fileName), limits);
    // Shows the reason when ok differs from what the row expects.
    ASSERT_EQ(o.ok, c.ok) << o.reason.toStdString();
    if (c.ok) {
        // An empty expect means the read must succeed with no text at all, as for the drawing-file
        // row.
        if (c.expect.isEmpty()) EXPECT_TRUE(squeezed(allText(o)).isEmpty());
        else EXPECT_TRUE(squeezed(allText(o)).contains(c.expect)) << allText(o).toStdString();
    } else {
        EXPECT_TRUE(o.reason.contains(c.expect)) << o.reason.toStdString();
        EXPECT_TRUE(o.pages.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, DocumentReadCase, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Pages are numbered from 1 in document order, and each page keeps only its own line.
TEST(DocumentRead, PdfPagesKeepTheirNumbers)
{
    const ReadOutcome o = ReadDocumentText(DocumentKind::Attachment,
                                           twoPagePdf(QStringLiteral("保密条款"), QStringLiteral("付款方式")),
                                           QStringLiteral("a.pdf"), smallLimits());
    ASSERT_TRUE(o.ok) << o.reason.toStdString();
    ASSERT_EQ(o.pages.size(), 2);
    EXPECT_EQ(o.pages[0].page, 1);
    EXPECT_TRUE(squeezed(o.pages[0].text).contains(QStringLiteral("保密条款")));
    EXPECT_EQ(o.pages[1].page, 2);
    EXPECT_TRUE(squeezed(o.pages[1].text).contains(QStringLiteral("付款方式")));
}

TEST(DocumentRead, PdfPagesWithoutWordsAreReadByOcr)
{
    const ReadOutcome o = ReadDocumentText(DocumentKind::Attachment, typedAndScannedPdf(), QStringLiteral("a.pdf"),
                                           smallLimits());
    ASSERT_TRUE(o.ok) << o.reason.toStdString();
    ASSERT_EQ(o.pages.size(), 2);
    EXPECT_TRUE(squeezed(o.pages[0].text).contains(QStringLiteral("保密条款")));
    EXPECT_TRUE(squeezed(o.pages[1].text).contains(QStringLiteral("违约责任"))) << o.pages[1].text.toStdString();
    // Reading a page by OCR does not count as cutting the document short, so truncated stays
    // false.
    EXPECT_FALSE(o.truncated);
}

TEST(DocumentRead, PdfOutOfTimeKeepsWhatWasRead)
{
    // Too little time to read a scanned page: the typed one is kept and the gap said.
    ReadLimits limits = smallLimits();
    // With 400 ms, the test expects the typed first page to be read and the scanned second page
    // not to be. The read still counts as ok, with truncated set and a reason naming page 2 as the
    // first page not fully read.
    limits.timeoutMs = 400;
    const ReadOutcome o = ReadDocumentText(DocumentKind::Attachment, typedAndScannedPdf(), QStringLiteral("a.pdf"), limits);
    ASSERT_TRUE(o.ok) << o.reason.toStdString();
    ASSERT_FALSE(o.pages.isEmpty());
    EXPECT_TRUE(squeezed(o.pages[0].text).contains(QStringLiteral("保密条款")));
    EXPECT_TRUE(o.truncated);
    EXPECT_EQ(o.reason, QStringLiteral("读取时间所限，第 2 页起没有全部读取"));
}

TEST(DocumentRead, DocxParagraphsAreLines)
{
    const ReadOutcome o = ReadDocumentText(DocumentKind::Attachment,
                                           docx({QStringLiteral("第一段"), QStringLiteral("第二段")}),
                                           QStringLiteral("a.docx"), smallLimits());
    ASSERT_TRUE(o.ok) << o.reason.toStdString();
    ASSERT_EQ(o.pages.size(), 1);
    // Each paragraph becomes its own line; split drops empty lines, so blank separators do not
    // matter.
    EXPECT_EQ(o.pages[0].text.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              QStringList({QStringLiteral("第一段"), QStringLiteral("第二段")}));
}

TEST(DocumentRead, LongTextIsCutAndSaysSo)
{
    ReadLimits limits = smallLimits();
    limits.maxTextChars = 10;
    // Forty copies of one character with a limit of 10: the first 10 are kept, truncated is set,
    // and the reason names the limit of 10.
    const ReadOutcome o = ReadDocumentText(DocumentKind::Attachment, QString(40, QChar(0x5408)).toUtf8(),
                                           QStringLiteral("a.txt"), limits);
    ASSERT_TRUE(o.ok);
    EXPECT_TRUE(o.truncated);
    EXPECT_EQ(allText(o), QString(10, QChar(0x5408)));
    EXPECT_TRUE(o.reason.contains(QStringLiteral("10 字"))) << o.reason.toStdString();
}

// The limits expected after reading ini as config.ini in the program folder; an empty ini means no
// file is written.
struct SettingsCase {
    const char* name;
    QByteArray ini;
    qint64 inputBytes, unpackedBytes, textChars;
    int timeoutMs;
    qint64 memoryBytes;
};

// One mebibyte, the unit the settings' megabyte keys are scaled by in the expected values.
constexpr qint64 kMb = 1024 * 1024;
const ReadLimits kDefaults;

// In EveryKey, megabyte keys are multiplied by 1024*1024 and seconds by 1000, so maxmb=5 gives
// 5242880 bytes and seconds=7 gives 7000 ms. Non-numeric, zero and negative values each leave
// their default, and keys outside the FullText section are ignored.
const SettingsCase kSettingsCases[] = {
    {"NoFileKeepsDefaults", QByteArray(), kDefaults.maxInputBytes, kDefaults.maxUnpackedBytes, kDefaults.maxTextChars,
     kDefaults.timeoutMs, kDefaults.maxMemoryBytes},
    {"EveryKey", "[FullText]\nmaxmb=5\nunpackedmb=20\nmaxchars=1000\nseconds=7\nmemorymb=512\n", 5 * kMb, 20 * kMb,
     1000, 7000, 512 * kMb},
    {"JunkKeepsDefaults", "[fulltext]\nmaxmb=abc\nseconds=0\nmemorymb=-5\n", kDefaults.maxInputBytes,
     kDefaults.maxUnpackedBytes, kDefaults.maxTextChars, kDefaults.timeoutMs, kDefaults.maxMemoryBytes},
    {"OtherSectionIgnored", "[config]\nmaxmb=5\nseconds=7\n", kDefaults.maxInputBytes, kDefaults.maxUnpackedBytes,
     kDefaults.maxTextChars, kDefaults.timeoutMs, kDefaults.maxMemoryBytes},
};

class ReadLimitsSettingsCase : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(ReadLimitsSettingsCase, ReadFromConfig)
{
    const SettingsCase& c = GetParam();
    QTemporaryDir home;
    if (!c.ini.isEmpty()) {
        QFile f(QDir(home.path()).filePath(QStringLiteral("config.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.ini);
    }
    // The program folder points at the temporary one only for the fromSettings call and is
    // restored at once, so later tests see the original folder. A failed ASSERT above returns
    // before the folder is changed.
    const QString before = ProgramFolder::path();
    ProgramFolder::set(home.path());
    const ReadLimits l = ReadLimits::fromSettings();
    ProgramFolder::set(before);
    EXPECT_EQ(l.maxInputBytes, c.inputBytes);
    EXPECT_EQ(l.maxUnpackedBytes, c.unpackedBytes);
    EXPECT_EQ(l.maxTextChars, c.textChars);
    EXPECT_EQ(l.timeoutMs, c.timeoutMs);
    EXPECT_EQ(l.maxMemoryBytes, c.memoryBytes);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReadLimitsSettingsCase, ::testing::ValuesIn(kSettingsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Sets KORVAN_READER for one test, and puts back what was there.
class ReaderProgram {
public:
    // Saves both the old value and whether the variable was set at all, so the destructor can
    // either restore the value or remove the variable.
    explicit ReaderProgram(const QString& path) : old_(qgetenv("KORVAN_READER")), had_(qEnvironmentVariableIsSet("KORVAN_READER"))
    {
        qputenv("KORVAN_READER", QFile::encodeName(path));
    }
    ~ReaderProgram()
    {
        if (had_) qputenv("KORVAN_READER", old_);
        else qunsetenv("KORVAN_READER");
    }

private:
    QByteArray old_;
    bool had_;
};

// Writes body as an sh script and makes it owner-executable, so it can be started as the reader
// program.
QString script(const QTemporaryDir& dir, const QString& name, const QByteArray& body)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\n" + body + "\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(IsolatedRead, HangingReaderIsStoppedAtItsLimit)
{
    QTemporaryDir dir;
    // exec makes sleep replace the shell, so the process the timeout must stop is the sleeping one
    // itself.
    ReaderProgram reader(script(dir, QStringLiteral("hang"), "exec sleep 60"));
    ReadLimits limits;
    limits.timeoutMs = 1000;
    QElapsedTimer clock;
    clock.start();
    // With a 1000 ms limit, the read must give up long before the script's 60 seconds; the reason
    // gives the limit in whole seconds.
    const ReadOutcome o = ReadDocumentIsolated(DocumentKind::Scan, "x", QStringLiteral("p.jpg"), limits);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.reason, QStringLiteral("读取超时（超过 1 秒）"));
}

TEST(IsolatedRead, StoppedReadEndsAtOnceAndSaysSo)
{
    QTemporaryDir dir;
    ReaderProgram reader(script(dir, QStringLiteral("hang"), "exec sleep 60"));
    // The flag is set from this thread while the worker is blocked in the read. o is read only
    // after wait returns, once the worker has finished writing it.
    std::atomic<bool> stop = false;
    ReadOutcome o;
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QThread> worker(QThread::create(
        [&] { o = ReadDocumentIsolated(DocumentKind::Scan, "x", QStringLiteral("p.jpg"), ReadLimits(), &stop); }));
    worker->start();
    QThread::msleep(300);
    stop = true;
    ASSERT_TRUE(worker->wait(10000));
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.stopped);
}

TEST(IsolatedRead, ReadsFromAWorkerThread)
{
    // The indexing reads on a thread of its own, without an event loop.
    ReadOutcome o;
    // QThread::create runs the lambda as the thread's whole body, so no event loop runs there
    // while the child process is waited for.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        o = ReadDocumentIsolated(DocumentKind::Attachment, QStringLiteral("付款方式").toUtf8(), QStringLiteral("a.txt"),
                                 ReadLimits());
    }));
    worker->start();
    ASSERT_TRUE(worker->wait(30000));
    ASSERT_TRUE(o.ok) << o.reason.toStdString();
    EXPECT_FALSE(o.stopped);
    ASSERT_EQ(o.pages.size(), 1);
    EXPECT_EQ(o.pages[0].text, QStringLiteral("付款方式"));
}

TEST(IsolatedRead, CrashingReaderIsReported)
{
    QTemporaryDir dir;
    // The shell sends itself SIGSEGV, so the reader ends by a signal instead of an exit code.
    ReaderProgram reader(script(dir, QStringLiteral("crash"), "kill -SEGV $$"));
    const ReadOutcome o = ReadDocumentIsolated(DocumentKind::Attachment, "x", QStringLiteral("a.pdf"), ReadLimits());
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.reason, QStringLiteral("读取程序异常退出"));
}

TEST(IsolatedRead, MissingReaderIsNamed)
{
    QTemporaryDir dir;
    // The path names nothing, and the expected reason must include that path.
    ReaderProgram reader(dir.filePath(QStringLiteral("no-such-reader")));
    const ReadOutcome o = ReadDocumentIsolated(DocumentKind::Attachment, "x", QStringLiteral("a.pdf"), ReadLimits());
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.reason.contains(QStringLiteral("找不到读取程序"))) << o.reason.toStdString();
    EXPECT_TRUE(o.reason.contains(QStringLiteral("no-such-reader")));
}

TEST(IsolatedRead, OverLargeInputIsRefusedBeforeTheReaderRuns)
{
    QTemporaryDir dir;
    // The reader path does not exist, so the size reason can only come from refusing the input
    // before any program is started.
    ReaderProgram reader(dir.filePath(QStringLiteral("no-such-reader")));
    ReadLimits limits;
    limits.maxInputBytes = 1024 * 1024;
    // One byte over the 1 MB input limit.
    const ReadOutcome o = ReadDocumentIsolated(DocumentKind::Attachment, QByteArray(limits.maxInputBytes + 1, 'a'),
                                               QStringLiteral("a.txt"), limits);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.reason, QStringLiteral("文件过大（超过 1 MB），没有读取"));
}

TEST(IsolatedRead, ReaderRunsLowWithItsMemoryLimit)
{
    // The script tells what it was given, through the reason of a failed exit.
    QTemporaryDir dir;
    // The script prints three values to stderr and then fails: its virtual-memory limit in KiB,
    // its niceness and the thread limit. The failure reason carries that stderr after a colon. 300
    // MiB is 300*1024 = 307200 KiB, and the child is expected to run at niceness 10 with one
    // thread.
    ReaderProgram reader(script(dir, QStringLiteral("tell"), "echo \"$(ulimit -v) $(nice) $OMP_THREAD_LIMIT\" >&2; exit 1"));
    ReadLimits limits;
    limits.maxMemoryBytes = 300ll * 1024 * 1024;
    const ReadOutcome o = ReadDocumentIsolated(DocumentKind::Scan, "x", QStringLiteral("p.jpg"), limits);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.reason, QStringLiteral("读取程序异常退出：307200 10 1"));
}

TEST(IsolatedRead, RealReaderRoundTripsAPdf)
{
    // The variable must be unset, so the built reader runs instead of a test script.
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("KORVAN_READER"));
    const QByteArray pdf = twoPagePdf(QStringLiteral("保密条款"), QStringLiteral("付款方式"));
    const ReadOutcome isolated = ReadDocumentIsolated(DocumentKind::Attachment, pdf, QStringLiteral("a.pdf"), ReadLimits());
    const ReadOutcome inProcess = ReadDocumentText(DocumentKind::Attachment, pdf, QStringLiteral("a.pdf"), ReadLimits());
    ASSERT_TRUE(isolated.ok) << isolated.reason.toStdString();
    ASSERT_EQ(isolated.pages.size(), 2);
    EXPECT_TRUE(squeezed(isolated.pages[1].text).contains(QStringLiteral("付款方式")));
    ASSERT_EQ(inProcess.pages.size(), 2);
    // The isolated read must give exactly the page numbers and text of the in-process read.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(isolated.pages[i].page, inProcess.pages[i].page);
        EXPECT_EQ(isolated.pages[i].text, inProcess.pages[i].text);
    }
}

TEST(IsolatedRead, ReaderPathPrefersTheEnvironment)
{
    const QString built = ReaderProgramPath();
    // With no variable set, the path must name an executable file.
    EXPECT_TRUE(QFileInfo(built).isExecutable()) << built.toStdString();
    ReaderProgram reader(QStringLiteral("/opt/elsewhere/korvan-reader"));
    EXPECT_EQ(ReaderProgramPath(), QStringLiteral("/opt/elsewhere/korvan-reader"));
}

TEST(IsolatedRead, RealReaderReadsAScan)
{
    const ReadOutcome o = ReadDocumentIsolated(DocumentKind::Scan, scannedPage(), QStringLiteral("p1.jpg"), ReadLimits());
    ASSERT_TRUE(o.ok) << o.reason.toStdString();
    ASSERT_EQ(o.pages.size(), 1);
    EXPECT_TRUE(squeezed(o.pages[0].text).contains(QStringLiteral("违约责任"))) << o.pages[0].text.toStdString();
}

TEST(IsolatedRead, RealReaderGivesTheReasonOfABadDocument)
{
    // A bad document's own reason must come back through the child unchanged.
    const ReadOutcome o = ReadDocumentIsolated(DocumentKind::Attachment, encryptedPdf(), QStringLiteral("a.pdf"), ReadLimits());
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.reason, QStringLiteral("PDF 文件已加密"));
}

TEST(IsolatedRead, ReaderRefusesAHugeFileUnread)
{
    // A sparse 1 GB file: refused by its size, so the test neither writes nor reads a gigabyte.
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("huge.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(1024ll * 1024 * 1024));
    f.close();
    QProcess child;
    // Starts the reader directly with three arguments: the file path, the kind as the word
    // attachment, and the name to report.
    child.start(ReaderProgramPath(), {f.fileName(), QStringLiteral("attachment"), QStringLiteral("huge.txt")});
    ASSERT_TRUE(child.waitForFinished(30000));
    // A refused read is still a normal exit with code 0; the refusal travels inside the serialized
    // outcome.
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    // Standard output holds one ReadOutcome in QDataStream form at the Qt 6.0 version, and reading
    // it must leave the stream without error.
    QDataStream in(child.readAllStandardOutput());
    in.setVersion(QDataStream::Qt_6_0);
    ReadOutcome o;
    in >> o;
    ASSERT_EQ(in.status(), QDataStream::Ok);
    EXPECT_FALSE(o.ok);
    // No limits were passed, so the 50 MB in the reason is the reader's own input limit.
    EXPECT_EQ(o.reason, QStringLiteral("文件过大（超过 50 MB），没有读取"));
}

}  // namespace
