/*
 * Extracts text from .docx and .xlsx files. OfficeZip opens the archive from memory with libzip
 * and hands out entries as ZipPart streams, each capped by what remains of the unpacked-byte
 * budget. After a part is parsed, finish() adds its unpacked bytes and turns an overrun, a timeout
 * or a parse error into a refusal reason. ReadDocx walks word/document.xml. ReadXlsx first loads
 * the shared strings table, then every worksheet in archive order. Both check the clock every
 * kTokensPerClockCheck tokens, stop at the text limit, and hand one page to the budget.
 */
#include "fulltext/reader/ReaderParts.h"

#include "platform/OfficeXml.h"
#include "platform/SpreadsheetReader.h"
#include "platform/ZipPart.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <memory>

namespace {

// An .docx or .xlsx opened from memory; every entry read counts against one
// budget of unpacked bytes, so neither one large part nor many parts can
// unpack past the limit.
class OfficeZip {
public:
    OfficeZip(const QByteArray& content, ReadBudget& budget) : budget_(budget)
    {
        zip_error_t err;
        zip_error_init(&err);
        // With freep 0, libzip reads the caller's bytes without taking them, so content must
        // outlive this object.
        zip_source_t* src = zip_source_buffer_create(content.constData(), zip_uint64_t(content.size()), 0, &err);
        if (src) {
            zip_ = zip_open_from_source(src, ZIP_RDONLY, &err);
            // A source that fails to open is still owned here and is freed; after a successful
            // open, the archive owns it.
            if (!zip_) zip_source_free(src);
        }
        zip_error_fini(&err);
    }
    ~OfficeZip()
    {
        // Closes without writing anything back to the read-only archive.
        if (zip_) zip_discard(zip_);
    }
    OfficeZip(const OfficeZip&) = delete;
    OfficeZip& operator=(const OfficeZip&) = delete;

    bool isOpen() const { return zip_; }
    zip_t* zip() const { return zip_; }

    // The entry as a stream, with what is left of the budget; nullptr when absent.
    std::unique_ptr<ZipPart> part(const QString& name)
    {
        // Entry names are matched ignoring case.
        const zip_int64_t idx = zip_name_locate(zip_, name.toUtf8().constData(), ZIP_FL_NOCASE);
        if (idx < 0) return nullptr;
        // The part may unpack only what is left: with a 100 MB limit and 30 MB already unpacked,
        // this part gets 70 MB.
        return std::make_unique<ZipPart>(zip_, idx, budget_.limits().maxUnpackedBytes - unpacked_);
    }
    // After a part is read: the reason it stopped early, or empty.
    QString finish(const QXmlStreamReader& x, const ZipPart& p, const QString& damaged)
    {
        // Call this once for each part read; otherwise later parts are handed the old, larger
        // allowance.
        unpacked_ += p.unpacked();
        // Order matters: a part stopped by the byte cap or the clock would also look damaged, so
        // those two reasons are checked before damage.
        if (p.overLimit()) return budget_.unpackedReason();
        if (budget_.timeUp()) return budget_.timeoutReason();
        if (x.hasError() || p.failed()) return damaged;
        return {};
    }
    // The names of the entries matching the pattern, in the archive's order.
    QStringList names(const QRegularExpression& pattern) const
    {
        QStringList out;
        const zip_int64_t n = zip_get_num_entries(zip_, 0);
        for (zip_int64_t i = 0; i < n; ++i) {
            const char* name = zip_get_name(zip_, zip_uint64_t(i), 0);
            if (name && pattern.match(QString::fromUtf8(name)).hasMatch()) out << QString::fromUtf8(name);
        }
        return out;
    }

private:
    ReadBudget& budget_;
    zip_t* zip_ = nullptr;
    qint64 unpacked_ = 0;
};

// Checked every so many XML tokens, so a part that takes long still stops in time.
constexpr int kTokensPerClockCheck = 4096;


}  // namespace

ReadOutcome ReadDocx(const QByteArray& content, ReadBudget& budget)
{
    const QString damaged = QStringLiteral("Word 文件已损坏或不是 .docx 文件");
    OfficeZip zip(content, budget);
    if (!zip.isOpen()) return Refused(damaged);
    const QString name = QStringLiteral("word/document.xml");
    auto part = zip.part(name);
    if (!part) return Refused(damaged);
    if (part->failed()) return Refused(damaged);

    // Paragraphs become lines; tabs and breaks inside one keep the words apart.
    QString text;
    QXmlStreamReader x(part.get());
    int tokens = 0;
    while (!x.atEnd()) {
        const auto tok = x.readNext();
        // The clock is checked only every 4096 tokens, to keep the cost of timing low.
        if (++tokens % kTokensPerClockCheck == 0 && budget.timeUp()) break;
        if (tok == QXmlStreamReader::StartElement) {
            const auto n = x.name();
            // readElementText consumes everything up to the end of the t element.
            if (n == QLatin1String("t")) text += x.readElementText();
            else if (n == QLatin1String("tab")) text += QLatin1Char('\t');
            else if (n == QLatin1String("br") || n == QLatin1String("cr")) text += QLatin1Char('\n');
        } else if (tok == QXmlStreamReader::EndElement && x.name() == QLatin1String("p")) {
            text += QLatin1Char('\n');
        }
        // The text itself counts: a document of endless runs stops at the limit.
        if (text.size() > budget.limits().maxTextChars) break;
    }
    // When the text limit was passed, the parse was stopped on purpose, so finish's checks are
    // skipped; addPage then cuts the text and marks it truncated.
    const bool full = text.size() > budget.limits().maxTextChars;
    if (!full) {
        const QString why = zip.finish(x, *part, damaged);
        if (!why.isEmpty()) return Refused(why);
    }
    budget.addPage(1, text);
    return budget.done();
}

ReadOutcome ReadXlsx(const QByteArray& content, ReadBudget& budget)
{
    const QString damaged = QStringLiteral("Excel 文件已损坏或不是 .xlsx 文件");
    OfficeZip zip(content, budget);
    if (!zip.isOpen()) return Refused(damaged);
    const qint64 maxChars = budget.limits().maxTextChars;

    QStringList shared;
    qint64 sharedChars = 0;
    // The shared strings table is optional; without it, the table stays empty.
    if (auto strings = zip.part(QStringLiteral("xl/sharedStrings.xml"))) {
        QXmlStreamReader x(strings.get());
        while (!x.atEnd()) {
            // Only si entries are taken, so index i in shared is the i-th entry of the table.
            if (x.readNext() != QXmlStreamReader::StartElement || x.name() != QLatin1String("si")) continue;
            shared << OfficeInlineText(x);
            // The table is held while the sheets are read: it counts as text.
            sharedChars += shared.last().size() + 8;
            // Stopping here leaves the table partial; cells that point past its end read as empty.
            if (sharedChars > maxChars) break;
        }
        const QString why = zip.finish(x, *strings, damaged);
        if (!why.isEmpty()) return Refused(why);
    }

    // Rows become lines, cells apart by tabs; sheets follow one another.
    QString text;
    // Matches only entries directly under xl/worksheets that end in .xml, in any case.
    const QStringList sheets = zip.names(QRegularExpression(QStringLiteral("^xl/worksheets/[^/]+\\.xml$"),
                                                            QRegularExpression::CaseInsensitiveOption));
    // A file with neither sheets nor shared strings is taken as not being an xlsx.
    if (sheets.isEmpty() && shared.isEmpty()) return Refused(damaged);
    for (const QString& name : sheets) {
        auto part = zip.part(name);
        if (!part) continue;
        QXmlStreamReader x(part.get());
        int tokens = 0;
        bool firstInRow = true;
        // Stops once the text is over the limit; the check after the loop then ends all sheets.
        while (!x.atEnd() && text.size() <= maxChars) {
            const auto tok = x.readNext();
            if (++tokens % kTokensPerClockCheck == 0 && budget.timeUp()) break;
            if (tok == QXmlStreamReader::EndElement && x.name() == QLatin1String("row")) {
                text += QLatin1Char('\n');
                firstInRow = true;
            } else if (tok == QXmlStreamReader::StartElement && x.name() == QLatin1String("c")) {
                const QString type = x.attributes().value(QLatin1String("t")).toString();
                QString raw, cell;
                bool inlined = false;
                // Reads up to the end of this cell, keeping the text of v or the inline text of
                // is.
                while (!x.atEnd()) {
                    const auto t2 = x.readNext();
                    if (t2 == QXmlStreamReader::StartElement && x.name() == QLatin1String("v")) raw = x.readElementText();
                    else if (t2 == QXmlStreamReader::StartElement && x.name() == QLatin1String("is")) {
                        cell = OfficeInlineText(x);
                        inlined = true;
                    } else if (t2 == QXmlStreamReader::EndElement && x.name() == QLatin1String("c"))
                        break;
                }
                if (!inlined) {
                    if (type == QLatin1String("s")) {
                        bool ok = false;
                        const int i = raw.toInt(&ok);
                        // QStringList::value returns an empty string for an out-of-range index, so
                        // a bad reference gives an empty cell.
                        cell = ok ? shared.value(i) : QString();
                    } else if (type == QLatin1String("b")) {
                        // Skips to the next token of the sheet loop, so the cell adds nothing.
                        continue;  // TRUE/FALSE hold no words
                    } else if (type.isEmpty() || type == QLatin1String("n")) {
                        bool ok = false;
                        const double v = raw.toDouble(&ok);
                        // A value that parses as a number is rewritten by numberText; otherwise
                        // the raw text is kept.
                        cell = ok ? SpreadsheetReader::numberText(v) : raw;
                    } else {
                        cell = raw;
                    }
                }
                // Empty cells add no tab: the cells "a", "", "b" give "a\tb".
                if (cell.isEmpty()) continue;
                if (!firstInRow) text += QLatin1Char('\t');
                text += cell;
                firstInRow = false;
            }
        }
        // Past the limit, finish and all remaining sheets are skipped.
        if (text.size() > maxChars) break;
        const QString why = zip.finish(x, *part, damaged);
        if (!why.isEmpty()) return Refused(why);
        // Each sheet ends on a newline, so the next sheet starts on a line of its own.
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
    }
    budget.addPage(1, text);
    return budget.done();
}
