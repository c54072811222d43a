/*
 * Reads one sheet at a time from .xlsx, .xls and .csv files into a SheetTable, within fixed memory
 * limits. open() tells the kind from the leading bytes, and from the extension for text files.
 * Impl then keeps what every sheet needs: names, shared strings and date styles for .xlsx,
 * FreeXL's handle for .xls, and the encoding for .csv. readSheet() parses the chosen sheet, each
 * format passing cells and row ends to a SheetBuilder that fixes the heading and charges memory.
 * Every failure leaves a reason for the user in error_ and closes the workbook.
 */
#include "platform/SpreadsheetReader.h"
#include "platform/OfficeXml.h"
#include "platform/ZipPart.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cerrno>
#include <cmath>
#include <freexl.h>
#include <functional>
#include <iconv.h>
#include <zip.h>

namespace {
constexpr int kMaxColumns = SpreadsheetReader::kMaxColumns;
constexpr qint64 kMaxBytes = SpreadsheetReader::kMaxBytes;
// Any column past the last one a sheet can have (XFD).
constexpr int kFarColumn = 16384;
// What FreeXL sets aside for every cell of a sheet's declared area when it opens a workbook.
constexpr qint64 kXlsCellBytes = 16;
// A .csv is decoded and split in pieces of this size.
constexpr qint64 kChunkBytes = 1 << 20;

const QString kDamaged = QStringLiteral("文件已损坏或不是有效的Excel工作簿");
const QString kPassword = QStringLiteral("文件有密码保护，请先在Excel中取消密码后另存");
const QString kOtherFormat = QStringLiteral("不支持的文件格式（只能导入 .xls、.xlsx 和 .csv 文件）");
const QString kNotText = QStringLiteral("文件内容不是有效的UTF-8或GBK文本");

// Collects a sheet's rows within the bounds: the first row with a value is the
// heading row and fixes the width (at most kMaxColumns); values right of it are
// counted, not kept. Every kept text and every empty place before it is
// charged against kMaxSheetBytes, as the rows will hold them.
class SheetBuilder {
public:
    explicit SheetBuilder(SheetTable* t) : t_(t) {}
    // Until the heading row is done, any column below kMaxColumns is kept; after it, only as many
    // columns as the heading has. Example: a five-value heading makes a later value at index 7 an
    // ignored cell.
    int width() const { return headingDone_ ? static_cast<int>(t_->headings.size()) : kMaxColumns; }
    bool overLimit() const { return bytes_ > SpreadsheetReader::kMaxSheetBytes; }

    // Keeps one value of the current row; false once the sheet is over the limit.
    bool cell(int col, const QString& text)
    {
        // An empty value is never stored; its place is filled only when a later value in the row
        // needs it.
        if (text.isEmpty()) return !overLimit();
        if (col < 0 || col >= width()) {
            ++t_->ignoredCells;
            return !overLimit();
        }
        if (col >= cells_.size()) {
            // Example: a row's first value at index 3 charges four QString places, for indexes 0
            // to 3, before its text is charged.
            bytes_ += (col + 1 - cells_.size()) * qint64(sizeof(QString));
            if (overLimit()) return false;
            cells_.resize(col + 1);
        }
        bytes_ += text.size() * qint64(sizeof(QChar));
        if (overLimit()) return false;
        cells_[col] = text;
        return true;
    }
    // Ends the current row; a row without a value is left out.
    void endRow(int rowNumber)
    {
        while (!cells_.isEmpty() && cells_.last().isEmpty()) cells_.removeLast();
        if (cells_.isEmpty()) return;
        bytes_ += 64;  // the row's own list and number
        if (!headingDone_) {
            // Headings are trimmed so that column() can match a trimmed name. Value-less rows
            // before the heading are skipped, and the heading's own row number is not kept.
            for (QString& c : cells_) c = c.trimmed();
            t_->headings = std::move(cells_);
            headingDone_ = true;
        } else {
            t_->rows << std::move(cells_);
            t_->rowNumbers << rowNumber;
        }
        // The moved-from list is replaced so the next row starts empty.
        cells_ = QStringList();
    }

private:
    SheetTable* t_;
    QStringList cells_;
    bool headingDone_ = false;
    qint64 bytes_ = 0;
};

// Splits CSV text into fields and records as it arrives in pieces. Quoted
// fields may hold commas, doubled quotes and line breaks; CR LF, CR and LF end
// a record.
class CsvParser {
public:
    // Both callbacks must be set before the first feed. col counts from 0 in each record.
    std::function<void(int col, const QString& text)> onField;
    std::function<void()> onRecord;

    void feed(QStringView text)
    {
        for (const QChar c : text) step(c);
    }
    // An unclosed quote at the end is taken as closed. A record is sent only when something
    // followed the last line end, so text ending in a line break yields no extra empty record.
    void finish()
    {
        quotePending_ = false;
        quoted_ = false;
        if (started_) endRecord();
    }

private:
    void step(QChar c)
    {
        // An LF right after a CR belongs to the same line end and is skipped.
        if (afterCr_) {
            afterCr_ = false;
            if (c == QLatin1Char('\n')) return;
        }
        if (quotePending_) {
            quotePending_ = false;
            // Inside quotes a doubled quote stands for one quote. Any other character after a
            // quote closes the quoted part and is then handled as plain text.
            if (c == QLatin1Char('"')) {
                field_ += c;
                return;
            }
            quoted_ = false;
        } else if (quoted_) {
            if (c == QLatin1Char('"')) quotePending_ = true;
            else field_ += c;
            return;
        }
        started_ = true;
        // A quote opens a quoted field only as the field's first character; anywhere else it is
        // kept as text. Example: "a""b",c gives a"b and c.
        if (c == QLatin1Char('"') && field_.isEmpty()) {
            quoted_ = true;
        } else if (c == QLatin1Char(',')) {
            onField(col_++, field_);
            field_.clear();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // Example: "x,,y\r\n" gives x, an empty field and y in columns 0 to 2, then one
            // record.
            afterCr_ = c == QLatin1Char('\r');
            endRecord();
        } else {
            field_ += c;
        }
    }
    void endRecord()
    {
        // The last field is always sent, so an empty line gives one record holding one empty
        // field.
        onField(col_, field_);
        onRecord();
        field_.clear();
        col_ = 0;
        started_ = false;
    }

    QString field_;
    int col_ = 0;
    bool quoted_ = false, quotePending_ = false, afterCr_ = false, started_ = false;
};

// GB18030 bytes to text in pieces, through iconv; a character split between
// two pieces is carried over.
class GbkDecoder {
public:
    // Without a GB18030 converter in iconv, the handle stays invalid and every decode fails.
    GbkDecoder() : cd_(iconv_open("UTF-8", "GB18030")) {}
    ~GbkDecoder()
    {
        if (valid()) iconv_close(cd_);
    }
    GbkDecoder(const GbkDecoder&) = delete;
    GbkDecoder& operator=(const GbkDecoder&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Appends the text of the bytes; false on bytes that are not GB18030
    // (or, with last, a character cut off at the end).
    bool decode(const QByteArray& bytes, bool last, QString* out)
    {
        if (!valid()) return false;
        // The bytes of a character cut off at the end of the previous piece come first.
        QByteArray in = carry_ + bytes;
        carry_.clear();
        char* ip = in.data();
        size_t il = static_cast<size_t>(in.size());
        // Twice the input plus a little is room for most text. When it is not enough, iconv stops
        // with E2BIG, and the loop empties the buffer and goes on.
        QByteArray buf(static_cast<qsizetype>(il) * 2 + 16, '\0');
        while (il > 0) {
            char* op = buf.data();
            size_t ol = static_cast<size_t>(buf.size());
            const size_t rc = iconv(cd_, &ip, &il, &op, &ol);
            out->append(QString::fromUtf8(buf.constData(), buf.size() - static_cast<qsizetype>(ol)));
            if (rc != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) continue;
            // An incomplete sequence at the end of a piece that is not the last is kept for the
            // next call. On the last piece, or on bytes that are not GB18030, decoding fails.
            if (errno == EINVAL && !last) {
                carry_ = QByteArray(ip, static_cast<qsizetype>(il));
                return true;
            }
            return false;
        }
        return true;
    }

private:
    iconv_t cd_;
    QByteArray carry_;
};

// One entry of an .xlsx read as a stream, cut off past kMaxBytes unpacked.
using ZipEntry = ZipPart;

// Column index of a cell reference such as "AB12": -1 without letters,
// kFarColumn for any column past the last one a sheet can have.
int columnOfRef(QStringView ref)
{
    // Example: "AB12" reads A as 1 and B as 1×26+2 = 28, giving index 27. "ABCD1" has more than
    // three letters and gives kFarColumn, and "12" gives -1.
    int col = 0, letters = 0;
    for (QChar ch : ref) {
        const char16_t c = ch.toUpper().unicode();
        if (c < u'A' || c > u'Z') break;
        if (++letters > 3) return kFarColumn;
        col = col * 26 + (c - u'A' + 1);
    }
    return letters ? std::min(col - 1, kFarColumn) : -1;
}

// Whether a number format shows a date or time (built-in ids, or a format code
// holding date or time letters outside quotes, brackets and escapes).
bool isDateFormat(int id, const QString& code)
{
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty()) return false;
    // Quoted text and bracketed sections are skipped, and so is the character after a backslash,
    // underscore or asterisk. Example: yyyy-mm-dd is a date; [Red]0.00 and "Days" 0 are not.
    bool quoted = false, bracket = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) { quoted = c != QLatin1Char('"'); continue; }
        if (bracket) { bracket = c != QLatin1Char(']'); continue; }
        if (c == QLatin1Char('"')) quoted = true;
        else if (c == QLatin1Char('[')) bracket = true;
        else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) ++i;
        else if (QStringLiteral("yYdDhHmMsS").contains(c)) return true;
    }
    return false;
}

// The cells an .xls workbook's sheets claim (their DIMENSION records), found
// by walking the compound file to its workbook stream. False when the file's
// structure does not hold together.
bool xlsDeclaredCells(const QByteArray& file, qint64* cells)
{
    // A read past either end gives 0 rather than touching memory outside the file, so a truncated
    // header reads as zeros.
    auto u16 = [&](qint64 at) -> quint32 {
        return at >= 0 && at + 2 <= file.size() ? quint8(file[at]) | quint8(file[at + 1]) << 8 : 0;
    };
    auto u32 = [&](qint64 at) -> quint32 { return u16(at) | u16(at + 2) << 16; };
    if (file.size() < 512) return false;
    const quint32 shift = u16(0x1E);
    // Only shifts 9 and 12 are accepted, giving sectors of 512 or 4096 bytes.
    if (shift != 9 && shift != 12) return false;
    const qint64 sector = qint64(1) << shift;
    // Example: a 4,608-byte file with 512-byte sectors has 4607/512 = 8 sectors after the header;
    // sector n begins one sector in.
    const qint64 sectors = (file.size() - 1) / sector;  // after the header
    constexpr quint32 kEnd = 0xFFFFFFFE;
    auto sectorAt = [&](quint32 n) { return (qint64(n) + 1) * sector; };
    // The FAT, from the sectors the header and the DIFAT chain name.
    QVector<quint32> fatSectors;
    // The first 109 FAT sector numbers come from the header, four bytes each.
    for (int i = 0; i < 109; ++i) fatSectors << u32(0x4C + 4 * i);
    quint32 dif = u32(0x44);
    // Each DIFAT sector gives sector/4 − 1 more numbers and names the next DIFAT sector in its
    // last four bytes. A number outside the file ends the chain, and the guard stops a looping
    // one.
    for (qint64 guard = 0; dif < sectors && guard <= sectors; ++guard) {
        for (qint64 i = 0; i + 1 < sector / 4; ++i) fatSectors << u32(sectorAt(dif) + 4 * i);
        dif = u32(sectorAt(dif) + sector - 4);
    }
    QVector<quint32> fat;
    const quint32 fatCount = u32(0x2C);
    // Only as many FAT sectors as the header counts, and no more than were listed. Each must lie
    // inside the file.
    for (quint32 i = 0; i < fatCount && i < quint32(fatSectors.size()); ++i) {
        if (fatSectors[i] >= sectors) return false;
        for (qint64 j = 0; j < sector / 4; ++j) fat << u32(sectorAt(fatSectors[i]) + 4 * j);
    }
    // A chain's bytes, in order; no longer than the file, no loops.
    auto chain = [&](quint32 start, const QVector<quint32>& table, const std::function<qint64(quint32)>& offset,
                     qint64 unit, qint64 size, QByteArray* out) {
        out->clear();
        // Example: start 3 with table[3] = 7 and table[7] = kEnd appends sectors 3 and 7 in that
        // order. The file-size check also ends a chain that loops.
        for (quint32 n = start; n != kEnd && out->size() < size; n = table[n]) {
            if (n >= quint32(table.size()) || out->size() > file.size()) return false;
            const qint64 at = offset(n);
            if (at < 0 || at + unit > file.size()) return false;
            out->append(file.constData() + at, unit);
        }
        // A chain that ends before size bytes fails; the rest of its last unit is cut off.
        if (out->size() < size) return false;
        out->truncate(size);
        return true;
    };
    QByteArray dir;
    // The directory is asked for the whole file and runs only to the end of its chain. A chain
    // that breaks off still counts when it gave some entries.
    if (!chain(u32(0x30), fat, sectorAt, sector, sectors * sector, &dir) && dir.isEmpty()) return false;
    auto dirU32 = [&](qint64 at) { return at + 4 <= dir.size() ? quint32(quint8(dir[at]) | quint8(dir[at + 1]) << 8 | quint8(dir[at + 2]) << 16 | quint32(quint8(dir[at + 3])) << 24) : 0u; };
    qint64 workbook = -1;
    for (qint64 e = 0; e + 128 <= dir.size(); e += 128) {
        // Entries are 128 bytes, with a UTF-16 name whose byte count, terminator included, sits at
        // 0x40. The count is capped at 64.
        const int nameBytes = std::min<int>(64, quint8(dir[e + 0x40]) | quint8(dir[e + 0x41]) << 8);
        const QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(dir.constData() + e),
                                                std::max(0, nameBytes / 2 - 1));
        if (dir[e + 0x42] == 2 && (name == QLatin1String("Workbook") || name == QLatin1String("Book"))) {
            workbook = e;
            break;
        }
    }
    if (workbook < 0) return false;
    const quint32 start = dirU32(workbook + 0x74);
    const qint64 size = dirU32(workbook + 0x78);
    if (size > file.size()) return false;
    QByteArray stream;
    // A stream smaller than the header's cutoff value is read from the mini stream instead of from
    // whole sectors.
    if (size >= u32(0x38)) {
        if (!chain(start, fat, sectorAt, sector, size, &stream)) return false;
    } else {
        // A small stream lives in the mini stream, 64-byte pieces under the root entry.
        QByteArray mini, miniFatBytes;
        // The mini stream is the chain of the first directory entry.
        if (!chain(dirU32(0x74), fat, sectorAt, sector, dirU32(0x78), &mini)) return false;
        if (!chain(u32(0x3C), fat, sectorAt, sector, qint64(u32(0x40)) * sector, &miniFatBytes)) return false;
        QVector<quint32> miniFat;
        for (qint64 i = 0; i + 4 <= miniFatBytes.size(); i += 4)
            miniFat << (quint8(miniFatBytes[i]) | quint8(miniFatBytes[i + 1]) << 8 | quint8(miniFatBytes[i + 2]) << 16
                        | quint32(quint8(miniFatBytes[i + 3])) << 24);
        for (quint32 n = start; n != kEnd && stream.size() < size; n = miniFat[n]) {
            if (n >= quint32(miniFat.size()) || qint64(n + 1) * 64 > mini.size()) return false;
            stream.append(mini.constData() + qint64(n) * 64, 64);
        }
        if (stream.size() < size) return false;
        stream.truncate(size);
    }
    *cells = 0;
    // Each record is a two-byte type, a two-byte length and its body. A record that runs past the
    // stream ends the walk.
    for (qint64 at = 0; at + 4 <= stream.size();) {
        const quint32 type = quint8(stream[at]) | quint8(stream[at + 1]) << 8;
        const qint64 length = quint8(stream[at + 2]) | quint8(stream[at + 3]) << 8;
        const char* body = stream.constData() + at + 4;
        if (at + 4 + length > stream.size()) break;
        auto b16 = [&](int i) { return quint32(quint8(body[i]) | quint8(body[i + 1]) << 8); };
        // Each dimension record adds its row bound times its column bound. The longer form reads a
        // 32-bit row value from body bytes 4–7 and the columns from byte 10; the shorter form
        // reads 16-bit values from bytes 2 and 6. Example: rows 1,000 and columns 20 add 20,000
        // cells.
        if (type == 0x0200 && length >= 14)
            *cells += qint64(b16(4) | b16(6) << 16) * b16(10);
        else if (type == 0x0200 && length >= 10)
            *cells += qint64(b16(2)) * b16(6);
        at += 4 + length;
    }
    return true;
}

// Reads a file in pieces of kChunkBytes, at most kMaxBytes in all; false when
// it cannot be read or is over the limit (*over set).
bool readChunks(const QString& path, const std::function<bool(const QByteArray&, bool last)>& sink, bool* over,
                QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("文件无法读取：") + f.errorString();
        return false;
    }
    // A file already over the limit is refused before anything is read.
    if (f.size() > kMaxBytes) {
        *over = true;
        return false;
    }
    qint64 total = 0;
    bool first = true;
    while (true) {
        QByteArray piece = f.read(kChunkBytes);
        if (piece.isEmpty() && f.error() != QFileDevice::NoError) {
            *error = QStringLiteral("文件无法读取：") + f.errorString();
            return false;
        }
        total += piece.size();
        // Counted again while reading, as a file can grow after its size was taken.
        if (total > kMaxBytes) {
            *over = true;
            return false;
        }
        // A UTF-8 byte order mark is dropped from the first piece only.
        if (first && piece.startsWith("\xEF\xBB\xBF")) piece.remove(0, 3);
        first = false;
        // An empty file still reaches the sink once, as an empty last piece.
        const bool last = f.atEnd() || piece.isEmpty();
        // A sink that says no stops the reading, and *error stays as the sink left it.
        if (!sink(piece, last)) return false;
        if (last) return true;
    }
}
}

// Compares the trimmed name with the headings exactly. The first match wins, and the result is -1
// when there is none.
int SheetTable::column(const QString& heading) const
{
    const QString h = heading.trimmed();
    for (int i = 0; i < headings.size(); ++i)
        if (headings[i] == h) return i;
    return -1;
}

// Holds what an open workbook keeps between open() and readSheet(); kind None means nothing is
// open.
struct SpreadsheetReader::Impl {
    enum Kind { None, Xls, Xlsx, Csv } kind = None;
    QString path;
    QStringList names;
    // .xls
    const void* xls = nullptr;
    // .xlsx
    zip_t* zip = nullptr;
    // Parallel to names: each sheet's part path, empty when its relation was not found.
    QStringList sheetFiles;
    QStringList shared;
    // One flag per cellXfs entry in order, so a cell's s attribute indexes it directly.
    QVector<bool> dateStyle;
    bool date1904 = false;
    // .csv
    CsvEncoding encoding = CsvEncoding::Utf8;
    bool bom = false;

    ~Impl() { close(); }
    // Releases the FreeXL and zip handles and forgets the sheets. path, encoding, bom and date1904
    // are left as they are.
    void close()
    {
        if (xls) freexl_close(xls);
        xls = nullptr;
        if (zip) zip_discard(zip);
        zip = nullptr;
        kind = None;
        names.clear();
        sheetFiles.clear();
        shared.clear();
        dateStyle.clear();
    }

    // The entry of that name as a stream, or nullptr: absent (error untouched),
    // declared over the limit or unreadable (error set).
    std::unique_ptr<ZipEntry> entry(const QString& name, QString* error) const
    {
        // A target written with a leading slash is absolute within the package; the slash is
        // dropped so the name matches the zip entry. The lookup ignores case.
        QString n = name;
        if (n.startsWith(QLatin1Char('/'))) n.remove(0, 1);
        const zip_int64_t idx = zip_name_locate(zip, n.toUtf8().constData(), ZIP_FL_NOCASE);
        if (idx < 0) return nullptr;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, idx, 0, &st) != 0) {
            *error = kDamaged;
            return nullptr;
        }
        // The size the archive declares is checked before unpacking, and the stream still stops at
        // kMaxBytes.
        if ((st.valid & ZIP_STAT_SIZE) && st.size > static_cast<zip_uint64_t>(kMaxBytes)) {
            *error = partTooLarge(n);
            return nullptr;
        }
        auto e = std::make_unique<ZipEntry>(zip, idx, kMaxBytes);
        if (e->failed()) {
            *error = kDamaged;
            return nullptr;
        }
        return e;
    }
    static QString partTooLarge(const QString& name)
    {
        return SpreadsheetReader::limitText(QStringLiteral("工作簿的“%1”过大").arg(name));
    }
    // The reason a parse of an entry stopped early, or empty when it read through.
    static QString streamError(const QXmlStreamReader& x, const ZipEntry& e, const QString& name)
    {
        // A part cut off at the limit is reported as too large, not as damaged.
        if (e.overLimit()) return partTooLarge(name);
        if (x.hasError() || e.failed()) return kDamaged;
        return {};
    }

    bool openXlsx(QString* error);
    bool readXlsxSheet(int index, SheetTable* t, QString* error);
    bool openXls(const QByteArray& bytes, QString* error);
    bool readXlsSheet(int index, SheetTable* t, QString* error);
    bool openCsv(CsvEncoding wanted, QString* error);
    bool readCsv(SheetTable* t, QString* error);
};


bool SpreadsheetReader::Impl::openXlsx(QString* error)
{
    int err = 0;
    zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!zip) {
        *error = kDamaged;
        return false;
    }
    // Maps each relation id to its part. Relative targets sit under xl/: "worksheets/sheet1.xml"
    // becomes "xl/worksheets/sheet1.xml".
    const QString relsName = QStringLiteral("xl/_rels/workbook.xml.rels");
    QHash<QString, QString> targets;
    {
        auto rels = entry(relsName, error);
        if (!rels) {
            // A zip without the workbook relations is not taken for a workbook at all.
            if (error->isEmpty()) *error = kOtherFormat;
            return false;
        }
        QXmlStreamReader x(rels.get());
        while (!x.atEnd()) {
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("Relationship")) {
                QString target = x.attributes().value(QLatin1String("Target")).toString();
                if (!target.startsWith(QLatin1Char('/'))) target = QStringLiteral("xl/") + target;
                targets.insert(x.attributes().value(QLatin1String("Id")).toString(), target);
            }
        }
        if (!(*error = streamError(x, *rels, relsName)).isEmpty()) return false;
    }
    {
        const QString name = QStringLiteral("xl/workbook.xml");
        auto workbook = entry(name, error);
        if (!workbook) {
            if (error->isEmpty()) *error = kOtherFormat;
            return false;
        }
        QXmlStreamReader x(workbook.get());
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement) continue;
            if (x.name() == QLatin1String("workbookPr")) {
                const auto v = x.attributes().value(QLatin1String("date1904"));
                // Serials of a workbook with date1904 set are shifted in readXlsxSheet.
                date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (x.name() == QLatin1String("sheet")) {
                QString rid;
                // The attribute is matched on its local name only, whatever its namespace prefix.
                for (const QXmlStreamAttribute& a : x.attributes())
                    if (a.name() == QLatin1String("id")) rid = a.value().toString();
                names << x.attributes().value(QLatin1String("name")).toString();
                // An id with no relation leaves an empty part name, which readXlsxSheet reports as
                // damaged.
                sheetFiles << targets.value(rid);
            }
        }
        if (!(*error = streamError(x, *workbook, name)).isEmpty()) return false;
        if (names.isEmpty()) {
            *error = kDamaged;
            return false;
        }
    }
    {
        // The table is held as long as the workbook is open: every entry is
        // charged with its text and its own place in the list.
        const QString name = QStringLiteral("xl/sharedStrings.xml");
        auto strings = entry(name, error);
        // The shared strings are optional; only an error from entry() stops the open.
        if (!error->isEmpty()) return false;
        if (strings) {
            qint64 bytes = 0;
            QXmlStreamReader x(strings.get());
            while (!x.atEnd()) {
                if (x.readNext() != QXmlStreamReader::StartElement || x.name() != QLatin1String("si")) continue;
                shared << OfficeInlineText(x);
                // Example: a 10-character entry charges sizeof(QString) + 8 + 20 bytes.
                bytes += qint64(sizeof(QString)) + 8 + shared.last().size() * qint64(sizeof(QChar));
                if (bytes > kMaxBytes) {
                    *error = SpreadsheetReader::limitText(QStringLiteral("工作簿的共享字符串过多"));
                    return false;
                }
            }
            if (!(*error = streamError(x, *strings, name)).isEmpty()) return false;
        }
    }
    const QString stylesName = QStringLiteral("xl/styles.xml");
    auto styles = entry(stylesName, error);
    if (!error->isEmpty()) return false;
    if (styles) {
        // Custom format codes are gathered as they come, so an xf whose code appears later in the
        // part reads as having none and is judged by its id alone.
        QHash<int, QString> codes;
        bool inXfs = false;
        QXmlStreamReader s(styles.get());
        while (!s.atEnd()) {
            const auto tok = s.readNext();
            if (tok == QXmlStreamReader::StartElement) {
                if (s.name() == QLatin1String("numFmt"))
                    codes.insert(s.attributes().value(QLatin1String("numFmtId")).toInt(),
                                 s.attributes().value(QLatin1String("formatCode")).toString());
                else if (s.name() == QLatin1String("cellXfs"))
                    inXfs = true;
                else if (inXfs && s.name() == QLatin1String("xf")) {
                    const int id = s.attributes().value(QLatin1String("numFmtId")).toInt();
                    // One flag per xf, in order, keeps the index equal to the style number.
                    dateStyle << isDateFormat(id, codes.value(id));
                }
            } else if (tok == QXmlStreamReader::EndElement && s.name() == QLatin1String("cellXfs")) {
                inXfs = false;
            }
        }
        // Styles only tell dates from numbers: a damaged style part reads every number as a number.
        if (styles->overLimit()) {
            *error = partTooLarge(stylesName);
            return false;
        }
    }
    return true;
}

bool SpreadsheetReader::Impl::readXlsxSheet(int index, SheetTable* t, QString* error)
{
    const QString name = sheetFiles.value(index);
    auto part = entry(name, error);
    if (!part) {
        if (error->isEmpty()) *error = kDamaged;
        return false;
    }
    SheetBuilder sheet(t);
    const QString tooMuch = SpreadsheetReader::limitText(QStringLiteral("工作表“%1”的内容过多").arg(names.value(index)), SpreadsheetReader::kMaxSheetBytes);
    int rowNumber = 0, nextRow = 1, col = 0;
    QXmlStreamReader x(part.get());
    while (!x.atEnd()) {
        const auto tok = x.readNext();
        if (tok == QXmlStreamReader::StartElement && x.name() == QLatin1String("row")) {
            const int r = x.attributes().value(QLatin1String("r")).toInt();
            // Example: rows r="1" and r="5", then one without r, are numbered 1, 5 and 6. An r
            // that is out of range counts as missing.
            rowNumber = r > 0 && r < (1 << 30) ? r : nextRow;
            nextRow = rowNumber + 1;
            // A cell without a reference takes the column after the previous cell, starting at 0
            // in each row.
            col = 0;
        } else if (tok == QXmlStreamReader::EndElement && x.name() == QLatin1String("row")) {
            sheet.endRow(rowNumber);
        } else if (tok == QXmlStreamReader::StartElement && x.name() == QLatin1String("c")) {
            const QXmlStreamAttributes a = x.attributes();
            const int refCol = columnOfRef(a.value(QLatin1String("r")));
            if (refCol >= 0) col = refCol;
            const QString type = a.value(QLatin1String("t")).toString();
            const int style = a.value(QLatin1String("s")).toInt();
            QString raw, text;
            bool hasInline = false;
            // Reads the cell's children up to its end tag: <v> holds the raw value, and <is> holds
            // an inline string.
            while (!x.atEnd()) {
                const auto t2 = x.readNext();
                if (t2 == QXmlStreamReader::StartElement && x.name() == QLatin1String("v")) raw = x.readElementText();
                else if (t2 == QXmlStreamReader::StartElement && x.name() == QLatin1String("is")) {
                    text = OfficeInlineText(x);
                    hasInline = true;
                } else if (t2 == QXmlStreamReader::EndElement && x.name() == QLatin1String("c"))
                    break;
            }
            if (hasInline) {
                // text already set
            } else if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = raw.toInt(&ok);
                if (!ok || i < 0 || i >= shared.size()) {
                    *error = kDamaged;
                    return false;
                }
                text = shared[i];
            } else if (type == QLatin1String("b")) {
                text = raw.trimmed() == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
            } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                text = raw;
            } else if (type == QLatin1String("d")) {
                // Type d keeps the first ten characters, the date part of an ISO date-time.
                text = raw.left(10);
            } else if (!raw.isEmpty()) {
                bool ok = false;
                const double v = raw.toDouble(&ok);
                // Text that is not a finite number is kept as it is. A number in a date style
                // becomes a date, with a time part when it has a fraction: 45000.5 gets a time and
                // 45000 does not.
                if (!ok || !std::isfinite(v)) text = raw;
                else if (style >= 0 && style < dateStyle.size() && dateStyle[style])
                    text = SpreadsheetReader::serialDateText(v + (date1904 ? 1462 : 0), v != std::floor(v));
                else
                    text = SpreadsheetReader::numberText(v);
            }
            if (!sheet.cell(col, text)) {
                *error = tooMuch;
                return false;
            }
            // Capped so a far reference cannot overflow the column.
            col = std::min(col + 1, kFarColumn);
        }
    }
    *error = streamError(x, *part, name);
    return error->isEmpty();
}

bool SpreadsheetReader::Impl::openXls(const QByteArray& bytes, QString* error)
{
    // FreeXL sets aside every cell of each sheet's declared area when it
    // opens a workbook (its outline-only mode as well): the areas are read
    // from the file first.
    qint64 cells = 0;
    if (!xlsDeclaredCells(bytes, &cells)) {
        *error = kDamaged;
        return false;
    }
    // Example: declared areas totalling 1,000,000 cells count as 16,000,000 bytes, checked against
    // kMaxBytes before FreeXL opens the file.
    if (cells * kXlsCellBytes > kMaxBytes) {
        *error = SpreadsheetReader::limitText(QStringLiteral("工作簿的单元格区域过大"));
        return false;
    }
    const QByteArray file = QFile::encodeName(path);
    const int rc = freexl_open(file.constData(), &xls);
    if (rc != FREEXL_OK) {
        // Any handle set despite the failure is released here.
        if (xls) freexl_close(xls);
        xls = nullptr;
        *error = kDamaged;
        return false;
    }
    unsigned int count = 0;
    if (freexl_get_info(xls, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0) {
        *error = kDamaged;
        return false;
    }
    unsigned int password = 0;
    if (freexl_get_info(xls, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED) {
        *error = kPassword;
        return false;
    }
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(xls, static_cast<unsigned short>(i), &name) != FREEXL_OK) {
            *error = kDamaged;
            return false;
        }
        // A missing name becomes an empty one, keeping names aligned with sheet indexes.
        names << QString::fromUtf8(name ? name : "");
    }
    return true;
}

bool SpreadsheetReader::Impl::readXlsSheet(int index, SheetTable* t, QString* error)
{
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(xls, static_cast<unsigned short>(index)) != FREEXL_OK
        || freexl_worksheet_dimensions(xls, &rows, &cols) != FREEXL_OK) {
        *error = kDamaged;
        return false;
    }
    SheetBuilder sheet(t);
    // Every place within the dimensions FreeXL reports is visited. Empty cells and other types
    // give empty text, which the builder skips.
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(xls, r, c, &v) != FREEXL_OK) {
                *error = kDamaged;
                return false;
            }
            QString text;
            switch (v.type) {
            case FREEXL_CELL_INT: text = QString::number(v.value.int_value); break;
            case FREEXL_CELL_DOUBLE: text = SpreadsheetReader::numberText(v.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            // FreeXL gives date and time cells as text already, so they pass through unchanged.
            case FREEXL_CELL_TIME: text = QString::fromUtf8(v.value.text_value); break;
            default: break;
            }
            if (!sheet.cell(c, text)) {
                *error = SpreadsheetReader::limitText(QStringLiteral("工作表“%1”的内容过多").arg(names.value(index)), SpreadsheetReader::kMaxSheetBytes);
                return false;
            }
        }
        sheet.endRow(static_cast<int>(r) + 1);
    }
    return true;
}

bool SpreadsheetReader::Impl::openCsv(CsvEncoding wanted, QString* error)
{
    // Only the encoding is settled here, by decoding the file once; the rows
    // are read by readSheet.
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("文件无法读取：") + f.errorString();
            return false;
        }
        bom = f.read(3) == "\xEF\xBB\xBF";
    }
    // Runs the whole file through one decoder and keeps none of the text, only whether it decoded.
    auto tryDecode = [&](CsvEncoding enc) {
        bool over = false;
        QStringDecoder utf8(QStringDecoder::Utf8);
        GbkDecoder gbk;
        const bool ok = readChunks(
            path,
            [&](const QByteArray& piece, bool last) {
                if (enc == CsvEncoding::Gbk) {
                    QString text;
                    return gbk.decode(piece, last, &text);
                }
                // A sequence cut off at the end shows as an error once something follows it.
                const QString text = utf8(last ? piece + QByteArray("\n") : piece);
                return !utf8.hasError();
            },
            &over, error);
        if (over) *error = SpreadsheetReader::limitText(QStringLiteral("文件过大"));
        return ok;
    };
    // Example: Auto with a byte order mark is UTF-8 without a check. Auto without one tries UTF-8
    // and then GBK, and a wanted Gbk is checked as GBK. A wanted Utf8 is not checked here.
    if (wanted == CsvEncoding::Utf8 || (wanted == CsvEncoding::Auto && bom)) {
        encoding = CsvEncoding::Utf8;
    } else if (wanted == CsvEncoding::Auto && tryDecode(CsvEncoding::Utf8)) {
        encoding = CsvEncoding::Utf8;
    } else {
        // An error set at this point came from reading, not from decoding, so GBK is not tried.
        if (!error->isEmpty()) return false;
        encoding = CsvEncoding::Gbk;
        if (!tryDecode(CsvEncoding::Gbk)) {
            if (error->isEmpty()) *error = kNotText;
            return false;
        }
    }
    // Checked again from the path alone, since readChunks' own check runs only when an encoding
    // was tested.
    QFile f(path);
    if (f.size() > kMaxBytes) {
        *error = SpreadsheetReader::limitText(QStringLiteral("文件过大"));
        return false;
    }
    // A text file has one sheet, named after the file without its last suffix: "data.2024.csv"
    // gives "data.2024".
    names << QFileInfo(path).completeBaseName();
    return true;
}

bool SpreadsheetReader::Impl::readCsv(SheetTable* t, QString* error)
{
    SheetBuilder sheet(t);
    bool tooMuch = false;
    int record = 0;
    CsvParser csv;
    csv.onField = [&](int col, const QString& text) {
        // Once over the limit, the remaining fields are dropped, and the flag stops reading after
        // the current piece.
        if (!tooMuch && !sheet.cell(col, text)) tooMuch = true;
    };
    // Records are numbered from 1, empty ones included, so row numbers follow the file's records.
    csv.onRecord = [&] { sheet.endRow(++record); };
    QStringDecoder utf8(QStringDecoder::Utf8);
    GbkDecoder gbk;
    bool over = false;
    const bool ok = readChunks(
        path,
        [&](const QByteArray& piece, bool last) {
            if (encoding == CsvEncoding::Gbk) {
                QString text;
                if (!gbk.decode(piece, last, &text)) {
                    *error = kNotText;
                    return false;
                }
                csv.feed(text);
            } else {
                // The UTF-8 decoder keeps its state between pieces, so a character split across
                // two pieces decodes whole.
                const QString text = utf8(piece);
                csv.feed(text);
            }
            if (last) csv.finish();
            return !tooMuch;
        },
        &over, error);
    // Too large wins over too much content; any other stop without a reason is reported as
    // damaged.
    if (over) *error = SpreadsheetReader::limitText(QStringLiteral("文件过大"));
    else if (tooMuch) *error = SpreadsheetReader::limitText(QStringLiteral("工作表“%1”的内容过多").arg(names.value(0)), SpreadsheetReader::kMaxSheetBytes);
    if (ok && !tooMuch) return true;
    if (error->isEmpty()) *error = kDamaged;
    return false;
}

SpreadsheetReader::SpreadsheetReader() : d(new Impl) {}
SpreadsheetReader::~SpreadsheetReader() = default;

// Example: a limit of 52,428,800 bytes shows as 50 MB; the division rounds down.
QString SpreadsheetReader::limitText(const QString& what, qint64 limit)
{
    return QStringLiteral("工作簿超过读取限制（%1 MB）：%2，没有读取").arg(limit / (1024 * 1024)).arg(what);
}

bool SpreadsheetReader::open(const QString& path, CsvEncoding encoding)
{
    // Any open workbook is closed first, so a failed open leaves nothing open.
    close();
    error_.clear();
    d->path = path;
    const QFileInfo fi(path);
    if (path.trimmed().isEmpty() || !fi.isFile()) {
        error_ = QStringLiteral("文件不存在");
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("文件无法读取：") + f.errorString();
        return false;
    }
    const QByteArray head = f.read(8);
    // The kind comes from the leading bytes, not the name: a zip is read as .xlsx and a compound
    // file as .xls, whatever the extension.
    const bool compound = head.startsWith("\xD0\xCF\x11\xE0");
    // FreeXL reads an .xls whole, and so does the look for an encrypted package.
    if (compound && f.size() > kMaxBytes) {
        error_ = limitText(QStringLiteral("文件过大"));
        return false;
    }
    // A compound file is read whole, head included; other files are read later in pieces.
    const QByteArray all = compound ? head + f.readAll() : QByteArray();
    f.close();
    const QString ext = fi.suffix().toLower();
    bool ok = false;
    if (head.startsWith("PK\x03\x04")) {
        d->kind = Impl::Xlsx;
        ok = d->openXlsx(&error_);
    } else if (compound) {
        // A password-protected .xlsx is a compound file holding an encrypted package.
        if (all.contains(QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e", 31))) {
            error_ = kPassword;
        } else {
            d->kind = Impl::Xls;
            ok = d->openXls(all, &error_);
        }
    } else if (ext == QLatin1String("csv") || ext == QLatin1String("txt")) {
        d->kind = Impl::Csv;
        ok = d->openCsv(encoding, &error_);
    } else {
        // A file named .xls or .xlsx whose bytes match neither kind is called damaged, not another
        // format.
        error_ = ext == QLatin1String("xls") || ext == QLatin1String("xlsx") ? kDamaged : kOtherFormat;
    }
    if (!ok) {
        // A failure that set no reason still reports one, and the encoding chosen or tried
        // survives the close.
        if (error_.isEmpty()) error_ = kDamaged;
        const CsvEncoding enc = d->encoding;
        d->close();
        d->encoding = enc;
    }
    return ok;
}

void SpreadsheetReader::close() { d->close(); }
bool SpreadsheetReader::isOpen() const { return d->kind != Impl::None; }
QStringList SpreadsheetReader::sheetNames() const { return d->names; }
CsvEncoding SpreadsheetReader::csvEncoding() const { return d->encoding; }
bool SpreadsheetReader::isCsv() const { return d->kind == Impl::Csv; }

bool SpreadsheetReader::readSheet(int index, SheetTable* out)
{
    *out = SheetTable();
    error_.clear();
    if (index < 0 || index >= d->names.size()) {
        error_ = QStringLiteral("工作表不存在");
        return false;
    }
    bool ok = true;
    switch (d->kind) {
    case Impl::Xls: ok = d->readXlsSheet(index, out, &error_); break;
    case Impl::Xlsx: ok = d->readXlsxSheet(index, out, &error_); break;
    // A text file has one sheet, so only index 0 reaches readCsv, and the whole file is read again
    // on each call.
    case Impl::Csv: ok = d->readCsv(out, &error_); break;
    case Impl::None: ok = false; error_ = QStringLiteral("没有打开的工作簿"); break;
    }
    if (!ok) *out = SheetTable();
    return ok;
}

// The bytes count as the last piece, so a character cut off at the end fails. *out is untouched on
// failure.
bool SpreadsheetReader::decodeGbk(const QByteArray& bytes, QString* out)
{
    GbkDecoder gbk;
    QString text;
    if (!gbk.decode(bytes, true, &text)) return false;
    *out = text;
    return true;
}

// Splits text held in memory with no limits; each field goes into its record in order. Example:
// "a,b\n1" gives [a, b] and [1].
QVector<QStringList> SpreadsheetReader::parseCsv(const QString& text)
{
    QVector<QStringList> rows;
    QStringList row;
    CsvParser csv;
    csv.onField = [&](int, const QString& field) { row << field; };
    csv.onRecord = [&] {
        rows << row;
        row.clear();
    };
    csv.feed(text);
    csv.finish();
    return rows;
}

QString SpreadsheetReader::serialDateText(double serial, bool withTime)
{
    // Example: serial 1 gives 1900-01-01 from the base 1899-12-31, and serial 61 gives 1900-03-01
    // from 1899-12-30.
    double days = std::floor(serial);
    // The 1900 system counts a 29 February 1900 that never was.
    const QDate base = days < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    const QDate date = base.addDays(static_cast<qint64>(days));
    if (!withTime) return date.toString(QStringLiteral("yyyy-MM-dd"));
    // The fraction of a day becomes whole seconds: 1.5 gives 1900-01-01 12:00:00.
    qint64 secs = std::llround((serial - days) * 86400.0);
    QDateTime dt(date, QTime(0, 0));
    return dt.addSecs(secs).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString SpreadsheetReader::numberText(double v)
{
    // Whole numbers below 1e15 print as integers: 3.0 gives 3.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(static_cast<qint64>(v));
    // Other numbers get ten decimals with trailing zeros removed: 0.1 gives 0.1000000000 and then
    // 0.1, and 1e15 gives 1000000000000000.
    QString s = QString::number(v, 'f', 10);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    // 'f' with ten places turns binary noise into digits: prefer the shortest exact text.
    const QString shortest = QString::number(v, 'g', 15);
    // The 15-digit form is used only when it is shorter and has no exponent.
    if (!shortest.contains(QLatin1Char('e')) && shortest.size() < s.size()) return shortest;
    return s;
}
