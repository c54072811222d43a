#include "fulltext/DocumentText.h"
#include "fulltext/reader/DocumentReader.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <iconv.h>
#include <zip.h>

#include <functional>

namespace {

const QString kCjkFont = QStringLiteral("WenQuanYi Micro Hei");

QString squeezed(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s+"))); }

QString allText(const ReadOutcome& o)
{
    QString text;
    for (const DocumentPage& p : o.pages) text += p.text;
    return text;
}

// A part of an A4 page scanned at 300 dpi: a heading and two lines of a
// contract, Chinese and Latin, in the Chinese font, as a JPEG.
QByteArray scannedPage()
{
    QImage page(2480, 900, QImage::Format_RGB32);
    page.fill(Qt::white);
    page.setDotsPerMeterX(qRound(300 / 0.0254));
    page.setDotsPerMeterY(qRound(300 / 0.0254));
    {
        QPainter p(&page);
        p.setPen(Qt::black);
        QFont f(kCjkFont);
        f.setPixelSize(58);  // 14 points at 300 dpi
        p.setFont(f);
        p.drawText(200, 250, QStringLiteral("第八条 违约责任"));
        p.drawText(200, 450, QStringLiteral("甲方未按期付款的，应向乙方支付违约金。"));
        p.drawText(200, 650, QStringLiteral("Contract No. KV-2026-118 Payment Terms"));
    }
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    page.save(&buf, "JPEG", 90);
    return bytes;
}

// A PDF of two pages, one line each.
QByteArray twoPagePdf(const QString& first, const QString& second)
{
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
        p.drawText(300, 400, first);
        w.newPage();
        p.drawText(300, 400, second);
    }
    return bytes;
}

// A PDF whose content is locked behind a password the reader does not have.
QByteArray encryptedPdf()
{
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "<< /Filter /Standard /V 1 /R 2 /O <" + QByteArray(32, '\x11').toHex() + "> /U <"
            + QByteArray(32, '\x22').toHex() + "> /P -4 >>",
    };
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets) out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1)
           + " /Root 1 0 R /Encrypt 4 0 R /ID [<00112233445566778899aabbccddeeff> <00112233445566778899aabbccddeeff>] >>\n"
           + "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// A zip archive of the given entries, as an office file is one.
QByteArray zipOf(const QList<std::pair<QString, QByteArray>>& entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return {};
    QList<QByteArray> keep = {};
    for (const auto& [name, data] : entries) {
        keep << data;
        zip_source_t* s = zip_source_buffer(z, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_OVERWRITE);
    }
    if (zip_close(z) != 0) return {};
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QByteArray docx(const QStringList& paragraphs)
{
    QByteArray body;
    for (const QString& p : paragraphs) {
        // Word splits a paragraph into runs wherever the formatting changes.
        const qsizetype half = p.size() / 2;
        body += "<w:p><w:r><w:t>" + p.left(half).toUtf8() + "</w:t></w:r><w:r><w:t xml:space=\"preserve\">"
                + p.mid(half).toUtf8() + "</w:t></w:r></w:p>";
    }
    return zipOf({{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                  {QStringLiteral("word/document.xml"),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
                   "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
                       + body + "</w:body></w:document>"}});
}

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

// A .docx whose text unpacks to far more than it weighs.
QByteArray docxBomb(qsizetype unpackedBytes)
{
    return zipOf({{QStringLiteral("word/document.xml"),
                   "<w:document xmlns:w=\"w\"><w:body><w:p><w:r><w:t>" + QByteArray(unpackedBytes, 'a')
                       + "</w:t></w:r></w:p></w:body></w:document>"}});
}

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

ReadLimits smallLimits()
{
    ReadLimits l;
    l.maxUnpackedBytes = 1024 * 1024;
    l.maxTextChars = 1000;
    l.timeoutMs = 60 * 1000;
    return l;
}

struct ReadCase {
    const char* name;
    DocumentKind kind;
    const char* fileName;
    std::function<QByteArray()> content;
    std::function<void(ReadLimits&)> limits;
    bool ok;
    QString expect;  // ok: a phrase of the text (whitespace aside); else: a part of the reason
};

const ReadCase kReadCases[] = {
    {"ScanFindsPhrase", DocumentKind::Scan, "p1.jpg", scannedPage, {}, true, QStringLiteral("违约责任")},
    {"ScanKeepsLatin", DocumentKind::Scan, "p1.jpg", scannedPage, {}, true, QStringLiteral("KV-2026-118")},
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
    {"DocxThatIsNoZip", DocumentKind::Attachment, "a.docx", [] { return QByteArray("PK not really"); }, {}, false,
     QStringLiteral("已损坏")},
    {"InputOverLimit", DocumentKind::Attachment, "a.txt", [] { return QByteArray(64 * 1024 + 1, 'a'); },
     [](ReadLimits& l) { l.maxInputBytes = 64 * 1024; }, false,
     QStringLiteral("文件过大")},
    {"TextOfNoEncoding", DocumentKind::Attachment, "a.txt", [] { return QByteArray("\xFF\xFE\xFF\x80\x80", 5); }, {},
     false, QStringLiteral("不是有效的UTF-8或GBK文本")},
};

class DocumentReadCase : public ::testing::TestWithParam<ReadCase> {};

TEST_P(DocumentReadCase, ReadsOrGivesReason)
{
    const ReadCase& c = GetParam();
    ReadLimits limits = smallLimits();
    if (c.limits) c.limits(limits);
    const QByteArray content = c.content();
    ASSERT_FALSE(content.isEmpty());
    const ReadOutcome o = ReadDocumentText(c.kind, content, QString::fromUtf8(c.fileName), limits);
    ASSERT_EQ(o.ok, c.ok) << o.reason.toStdString();
    if (c.ok) {
        if (c.expect.isEmpty()) EXPECT_TRUE(squeezed(allText(o)).isEmpty());
        else EXPECT_TRUE(squeezed(allText(o)).contains(c.expect)) << allText(o).toStdString();
    } else {
        EXPECT_TRUE(o.reason.contains(c.expect)) << o.reason.toStdString();
        EXPECT_TRUE(o.pages.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, DocumentReadCase, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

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

TEST(DocumentRead, DocxParagraphsAreLines)
{
    const ReadOutcome o = ReadDocumentText(DocumentKind::Attachment,
                                           docx({QStringLiteral("第一段"), QStringLiteral("第二段")}),
                                           QStringLiteral("a.docx"), smallLimits());
    ASSERT_TRUE(o.ok) << o.reason.toStdString();
    ASSERT_EQ(o.pages.size(), 1);
    EXPECT_EQ(o.pages[0].text.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              QStringList({QStringLiteral("第一段"), QStringLiteral("第二段")}));
}

TEST(DocumentRead, LongTextIsCutAndSaysSo)
{
    ReadLimits limits = smallLimits();
    limits.maxTextChars = 10;
    const ReadOutcome o = ReadDocumentText(DocumentKind::Attachment, QString(40, QChar(0x5408)).toUtf8(),
                                           QStringLiteral("a.txt"), limits);
    ASSERT_TRUE(o.ok);
    EXPECT_TRUE(o.truncated);
    EXPECT_EQ(allText(o), QString(10, QChar(0x5408)));
    EXPECT_TRUE(o.reason.contains(QStringLiteral("10 字"))) << o.reason.toStdString();
}

// Sets KORVAN_READER for one test, and puts back what was there.
class ReaderProgram {
public:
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
    ReaderProgram reader(script(dir, QStringLiteral("hang"), "sleep 60"));
    ReadLimits limits;
    limits.timeoutMs = 1000;
    QElapsedTimer clock;
    clock.start();
    const ReadOutcome o = ReadDocumentIsolated(DocumentKind::Scan, "x", QStringLiteral("p.jpg"), limits);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.reason, QStringLiteral("读取超时（超过 1 秒）"));
}

TEST(IsolatedRead, CrashingReaderIsReported)
{
    QTemporaryDir dir;
    ReaderProgram reader(script(dir, QStringLiteral("crash"), "kill -SEGV $$"));
    const ReadOutcome o = ReadDocumentIsolated(DocumentKind::Attachment, "x", QStringLiteral("a.pdf"), ReadLimits());
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.reason, QStringLiteral("读取程序异常退出"));
}

TEST(IsolatedRead, MissingReaderIsNamed)
{
    QTemporaryDir dir;
    ReaderProgram reader(dir.filePath(QStringLiteral("no-such-reader")));
    const ReadOutcome o = ReadDocumentIsolated(DocumentKind::Attachment, "x", QStringLiteral("a.pdf"), ReadLimits());
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.reason.contains(QStringLiteral("找不到读取程序"))) << o.reason.toStdString();
    EXPECT_TRUE(o.reason.contains(QStringLiteral("no-such-reader")));
}

TEST(IsolatedRead, ReaderRunsLowWithItsMemoryLimit)
{
    // The script tells what it was given, through the reason of a failed exit.
    QTemporaryDir dir;
    ReaderProgram reader(script(dir, QStringLiteral("tell"), "echo \"$(ulimit -v) $(nice) $OMP_THREAD_LIMIT\" >&2; exit 1"));
    ReadLimits limits;
    limits.maxMemoryBytes = 300ll * 1024 * 1024;
    const ReadOutcome o = ReadDocumentIsolated(DocumentKind::Scan, "x", QStringLiteral("p.jpg"), limits);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.reason, QStringLiteral("读取程序异常退出：307200 10 1"));
}

TEST(IsolatedRead, RealReaderRoundTripsAPdf)
{
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("KORVAN_READER"));
    const QByteArray pdf = twoPagePdf(QStringLiteral("保密条款"), QStringLiteral("付款方式"));
    const ReadOutcome isolated = ReadDocumentIsolated(DocumentKind::Attachment, pdf, QStringLiteral("a.pdf"), ReadLimits());
    const ReadOutcome inProcess = ReadDocumentText(DocumentKind::Attachment, pdf, QStringLiteral("a.pdf"), ReadLimits());
    ASSERT_TRUE(isolated.ok) << isolated.reason.toStdString();
    ASSERT_EQ(isolated.pages.size(), 2);
    EXPECT_TRUE(squeezed(isolated.pages[1].text).contains(QStringLiteral("付款方式")));
    ASSERT_EQ(inProcess.pages.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(isolated.pages[i].page, inProcess.pages[i].page);
        EXPECT_EQ(isolated.pages[i].text, inProcess.pages[i].text);
    }
}

TEST(IsolatedRead, RealReaderGivesTheReasonOfABadDocument)
{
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
    child.start(ReaderProgramPath(), {f.fileName(), QStringLiteral("attachment"), QStringLiteral("huge.txt")});
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    QDataStream in(child.readAllStandardOutput());
    in.setVersion(QDataStream::Qt_6_0);
    ReadOutcome o;
    in >> o;
    ASSERT_EQ(in.status(), QDataStream::Ok);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.reason, QStringLiteral("文件过大（超过 50 MB），没有读取"));
}

}  // namespace
