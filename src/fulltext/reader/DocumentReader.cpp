/*
 * Reads a document's text under limits, either in this process through ReadDocumentText or as a
 * child process through RunReaderProcess. RunReaderProcess parses the file and its limits from
 * argv, reads the file, and writes the ReadOutcome to stdout with QDataStream. readText refuses
 * oversized input, then dispatches by kind and by extension to a format reader. Each format reader
 * feeds a ReadBudget, which caps the total characters, and the budget's done() builds the outcome.
 * Exceptions thrown while reading become refusals with a reason.
 */
#include "fulltext/reader/DocumentReader.h"
#include "fulltext/reader/ReaderParts.h"

#include "platform/SpreadsheetReader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cstdio>
#include <exception>
#include <new>

QString ReadBudget::timeoutReason() const
{
    // Rounds milliseconds up to whole seconds, at least 1: 1500 ms gives (1500 + 999) / 1000 = 2.
    return QStringLiteral("读取超时（超过 %1 秒）").arg(std::max(1, (limits_.timeoutMs + 999) / 1000));
}

QString ReadBudget::unpackedReason() const
{
    // Rounds down to whole MB but shows at least 1, so a 512 KB limit reads as 1 MB.
    return QStringLiteral("文件解压后超过 %1 MB，没有读取").arg(std::max<qint64>(1, limits_.maxUnpackedBytes / (1024 * 1024)));
}

// Example: with maxTextChars 100 and chars_ 90, a 25-character page keeps its first 10 characters,
// chars_ becomes 100, and cut_ is set. Every later call then adds nothing and returns false.
bool ReadBudget::addPage(int page, const QString& text)
{
    if (cut_) return false;
    const qint64 room = limits_.maxTextChars - chars_;
    if (text.size() > room) {
        pages_ << DocumentPage{page, text.left(qsizetype(std::max<qint64>(0, room)))};
        chars_ = limits_.maxTextChars;
        cut_ = true;
        return false;
    }
    pages_ << DocumentPage{page, text};
    chars_ += text.size();
    return true;
}

ReadOutcome ReadBudget::done()
{
    ReadOutcome o;
    // ok is true even when the text was cut; in that case the reason carries the note about the
    // cut.
    o.ok = true;
    o.pages = pages_;
    o.truncated = cut_;
    if (cut_) o.reason = QStringLiteral("文字超过 %1 字，只读取了前 %1 字").arg(limits_.maxTextChars);
    return o;
}

ReadOutcome Refused(const QString& reason)
{
    // Only the reason is set; all other fields keep their defaults.
    ReadOutcome o;
    o.reason = reason;
    return o;
}

namespace {

// A text file as the import takes one: UTF-8 (with or without its mark), else GB18030.
ReadOutcome readPlainText(const QByteArray& content, ReadBudget& budget)
{
    QByteArray bytes = content;
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    // The UTF-8 byte-order mark is removed so it does not reach the text.
    if (bom) bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // With a mark, the UTF-8 result is kept even if it has errors; without one, a failed UTF-8
    // decode falls back to GBK.
    if (utf8.hasError() && !bom) {
        text.clear();
        if (!SpreadsheetReader::decodeGbk(bytes, &text))
            return Refused(QStringLiteral("文件内容不是有效的UTF-8或GBK文本"));
    }
    // The whole file becomes page 1.
    budget.addPage(1, text);
    return budget.done();
}

ReadOutcome readText(DocumentKind kind, const QByteArray& content, const QString& fileName, const ReadLimits& limits)
{
    // Checked before anything is decoded.
    if (content.size() > limits.maxInputBytes)
        return Refused(QStringLiteral("文件过大（超过 %1 MB），没有读取").arg(limits.maxInputBytes / (1024 * 1024)));
    ReadBudget budget(limits);
    if (kind == DocumentKind::Scan) return ReadScan(content, budget);
    // The extension is compared in lower case, so "A.PDF" is read as a PDF.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("pdf")) return ReadPdf(content, budget);
    if (ext == QLatin1String("docx")) return ReadDocx(content, budget);
    if (ext == QLatin1String("xlsx")) return ReadXlsx(content, budget);
    if (ext == QLatin1String("txt") || ext == QLatin1String("csv")) return readPlainText(content, budget);
    // Any other file is found by its name alone.
    return budget.done();
}

}  // namespace

ReadOutcome ReadDocumentText(DocumentKind kind, const QByteArray& content, const QString& fileName,
                             const ReadLimits& limits)
{
    try {
        return readText(kind, content, fileName, limits);
    } catch (const std::bad_alloc&) {
        return Refused(QStringLiteral("文件过大，读取时内存不足"));
    } catch (const std::exception& e) {
        return Refused(QStringLiteral("读取失败：") + QString::fromLocal8Bit(e.what()));
    }
}

int RunReaderProcess(int argc, char** argv)
{
    // Exit code 2 means bad usage; exit code 3 means the result could not be written.
    if (argc < 3) {
        std::fputs("usage: korvan-reader FILE scan|attachment [NAME [MAXBYTES MAXUNPACKED MAXCHARS TIMEOUTMS]]\n", stderr);
        return 2;
    }
    const QString path = QFile::decodeName(argv[1]);
    const QByteArray kindArg = argv[2];
    if (kindArg != "scan" && kindArg != "attachment") {
        std::fputs("korvan-reader: the kind is scan or attachment\n", stderr);
        return 2;
    }
    const DocumentKind kind = kindArg == "scan" ? DocumentKind::Scan : DocumentKind::Attachment;
    // The NAME argument, when given, decides the type by its extension instead of the path's name.
    const QString name = argc > 3 ? QString::fromUtf8(argv[3]) : QFileInfo(path).fileName();
    ReadLimits limits;
    // A missing, non-numeric, zero or negative argument keeps the default.
    auto number = [&](int i, qint64 def) {
        bool ok = false;
        const qint64 v = argc > i ? QByteArray(argv[i]).toLongLong(&ok) : 0;
        return ok && v > 0 ? v : def;
    };
    limits.maxInputBytes = number(4, limits.maxInputBytes);
    limits.maxUnpackedBytes = number(5, limits.maxUnpackedBytes);
    limits.maxTextChars = number(6, limits.maxTextChars);
    // Capped at one day, so the value fits in an int.
    limits.timeoutMs = int(std::min<qint64>(number(7, limits.timeoutMs), 24 * 3600 * 1000));

    ReadOutcome outcome;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        outcome = Refused(QStringLiteral("文件无法读取：") + file.errorString());
    } else if (file.size() > limits.maxInputBytes) {
        // Refused before a byte of it is read.
        outcome = Refused(QStringLiteral("文件过大（超过 %1 MB），没有读取").arg(limits.maxInputBytes / (1024 * 1024)));
    } else {
        const QByteArray content = file.readAll();
        file.close();
        outcome = ReadDocumentText(kind, content, name, limits);
    }

    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly)) return 3;
    QDataStream s(&out);
    // Fixes the serialization format, so the encoding does not depend on the Qt build's default
    // stream version.
    s.setVersion(QDataStream::Qt_6_0);
    s << outcome;
    out.flush();
    return s.status() == QDataStream::Ok ? 0 : 3;
}
