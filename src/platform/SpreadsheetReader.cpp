#include "platform/SpreadsheetReader.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cmath>
#include <freexl.h>
#include <iconv.h>
#include <zip.h>

namespace {
// An entry of an .xlsx file larger than this is refused rather than unpacked
// into memory (a damaged or hostile file may claim any size).
constexpr zip_uint64_t kMaxEntryBytes = 512ull * 1024 * 1024;

const QString kDamaged = QStringLiteral("文件已损坏或不是有效的Excel工作簿");
const QString kPassword = QStringLiteral("文件有密码保护，请先在Excel中取消密码后另存");
const QString kOtherFormat = QStringLiteral("不支持的文件格式（只能导入 .xls、.xlsx 和 .csv 文件）");

// Adds a row when it holds any value; widens every row to the widest.
void addRow(SheetTable* t, QStringList cells, int rowNumber, bool* headingDone)
{
    while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
    if (cells.isEmpty()) return;
    if (!*headingDone) {
        for (QString& c : cells) c = c.trimmed();
        t->headings = cells;
        *headingDone = true;
        return;
    }
    t->rows << cells;
    t->rowNumbers << rowNumber;
}

void squareUp(SheetTable* t)
{
    int width = t->headings.size();
    for (const QStringList& r : t->rows) width = std::max(width, static_cast<int>(r.size()));
    while (t->headings.size() < width) t->headings << QString();
    for (QStringList& r : t->rows)
        while (r.size() < width) r << QString();
}

// Column index of a cell reference such as "AB12"; -1 when it has no letters.
int columnOfRef(QStringView ref)
{
    int col = 0, letters = 0;
    for (QChar ch : ref) {
        const char16_t c = ch.toUpper().unicode();
        if (c < u'A' || c > u'Z') break;
        col = col * 26 + (c - u'A' + 1);
        ++letters;
    }
    return letters ? col - 1 : -1;
}

// Whether a number format shows a date or time (built-in ids, or a format code
// holding date or time letters outside quotes, brackets and escapes).
bool isDateFormat(int id, const QString& code)
{
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty()) return false;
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
}

int SheetTable::column(const QString& heading) const
{
    const QString h = heading.trimmed();
    for (int i = 0; i < headings.size(); ++i)
        if (headings[i] == h) return i;
    return -1;
}

struct SpreadsheetReader::Impl {
    enum Kind { None, Xls, Xlsx, Csv } kind = None;
    QString path;
    QStringList names;
    // .xls
    const void* xls = nullptr;
    // .xlsx
    zip_t* zip = nullptr;
    QStringList sheetFiles;
    QStringList shared;
    QVector<bool> dateStyle;
    bool date1904 = false;
    // .csv
    CsvEncoding encoding = CsvEncoding::Utf8;
    QVector<QStringList> csvRows;

    ~Impl() { close(); }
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
        csvRows.clear();
    }

    bool entry(const QString& name, QByteArray* out, QString* error) const
    {
        QString n = name;
        if (n.startsWith(QLatin1Char('/'))) n.remove(0, 1);
        const zip_int64_t idx = zip_name_locate(zip, n.toUtf8().constData(), ZIP_FL_NOCASE);
        if (idx < 0) return false;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, idx, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            *error = kDamaged;
            return false;
        }
        if (st.size > kMaxEntryBytes) {
            *error = QStringLiteral("工作簿过大，无法读取");
            return false;
        }
        zip_file_t* f = zip_fopen_index(zip, idx, 0);
        if (!f) {
            *error = kDamaged;
            return false;
        }
        out->resize(static_cast<qsizetype>(st.size));
        const zip_int64_t got = st.size ? zip_fread(f, out->data(), st.size) : 0;
        zip_fclose(f);
        if (got != static_cast<zip_int64_t>(st.size)) {
            *error = kDamaged;
            return false;
        }
        return true;
    }

    bool openXlsx(QString* error);
    bool readXlsxSheet(int index, SheetTable* t, QString* error);
    bool openXls(QString* error);
    bool readXlsSheet(int index, SheetTable* t, QString* error);
    bool openCsv(CsvEncoding wanted, QString* error);
};

// Text of a <si> or <is> element: every <t> except phonetic runs.
static QString inlineText(QXmlStreamReader& x)
{
    const QString end = x.name().toString();
    QString text;
    int phonetic = 0;
    while (!x.atEnd()) {
        const auto tok = x.readNext();
        if (tok == QXmlStreamReader::StartElement) {
            if (x.name() == QLatin1String("rPh")) ++phonetic;
            else if (x.name() == QLatin1String("t") && !phonetic) text += x.readElementText();
        } else if (tok == QXmlStreamReader::EndElement) {
            if (x.name() == QLatin1String("rPh")) --phonetic;
            else if (x.name() == end) break;
        }
    }
    return text;
}

bool SpreadsheetReader::Impl::openXlsx(QString* error)
{
    int err = 0;
    zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!zip) {
        *error = kDamaged;
        return false;
    }
    QByteArray workbook, rels, styles, strings;
    if (!entry(QStringLiteral("xl/workbook.xml"), &workbook, error)
        || !entry(QStringLiteral("xl/_rels/workbook.xml.rels"), &rels, error)) {
        if (error->isEmpty()) *error = kOtherFormat;
        return false;
    }
    QHash<QString, QString> targets;
    for (QXmlStreamReader x(rels); !x.atEnd();) {
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("Relationship")) {
            QString target = x.attributes().value(QLatin1String("Target")).toString();
            if (!target.startsWith(QLatin1Char('/'))) target = QStringLiteral("xl/") + target;
            targets.insert(x.attributes().value(QLatin1String("Id")).toString(), target);
        }
    }
    QXmlStreamReader x(workbook);
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement) continue;
        if (x.name() == QLatin1String("workbookPr")) {
            const auto v = x.attributes().value(QLatin1String("date1904"));
            date1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (x.name() == QLatin1String("sheet")) {
            QString rid;
            for (const QXmlStreamAttribute& a : x.attributes())
                if (a.name() == QLatin1String("id")) rid = a.value().toString();
            names << x.attributes().value(QLatin1String("name")).toString();
            sheetFiles << targets.value(rid);
        }
    }
    if (x.hasError() || names.isEmpty()) {
        *error = kDamaged;
        return false;
    }
    if (entry(QStringLiteral("xl/sharedStrings.xml"), &strings, error)) {
        for (QXmlStreamReader s(strings); !s.atEnd();)
            if (s.readNext() == QXmlStreamReader::StartElement && s.name() == QLatin1String("si"))
                shared << inlineText(s);
    }
    if (!error->isEmpty()) return false;
    if (entry(QStringLiteral("xl/styles.xml"), &styles, error)) {
        QHash<int, QString> codes;
        bool inXfs = false;
        for (QXmlStreamReader s(styles); !s.atEnd();) {
            const auto tok = s.readNext();
            if (tok == QXmlStreamReader::StartElement) {
                if (s.name() == QLatin1String("numFmt"))
                    codes.insert(s.attributes().value(QLatin1String("numFmtId")).toInt(),
                                 s.attributes().value(QLatin1String("formatCode")).toString());
                else if (s.name() == QLatin1String("cellXfs"))
                    inXfs = true;
                else if (inXfs && s.name() == QLatin1String("xf")) {
                    const int id = s.attributes().value(QLatin1String("numFmtId")).toInt();
                    dateStyle << isDateFormat(id, codes.value(id));
                }
            } else if (tok == QXmlStreamReader::EndElement && s.name() == QLatin1String("cellXfs")) {
                inXfs = false;
            }
        }
    }
    return error->isEmpty();
}

bool SpreadsheetReader::Impl::readXlsxSheet(int index, SheetTable* t, QString* error)
{
    QByteArray data;
    if (!entry(sheetFiles.value(index), &data, error)) {
        if (error->isEmpty()) *error = kDamaged;
        return false;
    }
    bool headingDone = false;
    QStringList cells;
    int rowNumber = 0, nextRow = 1, col = 0;
    QXmlStreamReader x(data);
    while (!x.atEnd()) {
        const auto tok = x.readNext();
        if (tok == QXmlStreamReader::StartElement && x.name() == QLatin1String("row")) {
            const int r = x.attributes().value(QLatin1String("r")).toInt();
            rowNumber = r > 0 ? r : nextRow;
            nextRow = rowNumber + 1;
            cells.clear();
            col = 0;
        } else if (tok == QXmlStreamReader::EndElement && x.name() == QLatin1String("row")) {
            addRow(t, cells, rowNumber, &headingDone);
        } else if (tok == QXmlStreamReader::StartElement && x.name() == QLatin1String("c")) {
            const QXmlStreamAttributes a = x.attributes();
            const int refCol = columnOfRef(a.value(QLatin1String("r")));
            if (refCol >= 0) col = refCol;
            const QString type = a.value(QLatin1String("t")).toString();
            const int style = a.value(QLatin1String("s")).toInt();
            QString raw, text;
            bool hasInline = false;
            while (!x.atEnd()) {
                const auto t2 = x.readNext();
                if (t2 == QXmlStreamReader::StartElement && x.name() == QLatin1String("v")) raw = x.readElementText();
                else if (t2 == QXmlStreamReader::StartElement && x.name() == QLatin1String("is")) {
                    text = inlineText(x);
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
                text = raw.left(10);
            } else if (!raw.isEmpty()) {
                bool ok = false;
                const double v = raw.toDouble(&ok);
                if (!ok) text = raw;
                else if (style >= 0 && style < dateStyle.size() && dateStyle[style])
                    text = SpreadsheetReader::serialDateText(v + (date1904 ? 1462 : 0), v != std::floor(v));
                else
                    text = SpreadsheetReader::numberText(v);
            }
            if (col > 16383) col = 16383;
            while (cells.size() <= col) cells << QString();
            cells[col] = text;
            ++col;
        }
    }
    if (x.hasError()) {
        *error = kDamaged;
        return false;
    }
    return true;
}

bool SpreadsheetReader::Impl::openXls(QString* error)
{
    const int rc = freexl_open(QFile::encodeName(path).constData(), &xls);
    if (rc != FREEXL_OK) {
        xls = nullptr;
        *error = kDamaged;
        return false;
    }
    unsigned int info = 0;
    if (freexl_get_info(xls, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        *error = kPassword;
        return false;
    }
    unsigned int count = 0;
    if (freexl_get_info(xls, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0) {
        *error = kDamaged;
        return false;
    }
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(xls, static_cast<unsigned short>(i), &name) != FREEXL_OK) {
            *error = kDamaged;
            return false;
        }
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
    bool headingDone = false;
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList cells;
        cells.reserve(cols);
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(xls, r, c, &v) != FREEXL_OK) {
                *error = kDamaged;
                return false;
            }
            switch (v.type) {
            case FREEXL_CELL_INT: cells << QString::number(v.value.int_value); break;
            case FREEXL_CELL_DOUBLE: cells << SpreadsheetReader::numberText(v.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: cells << QString::fromUtf8(v.value.text_value); break;
            default: cells << QString(); break;
            }
        }
        addRow(t, cells, static_cast<int>(r) + 1, &headingDone);
    }
    return true;
}

bool SpreadsheetReader::Impl::openCsv(CsvEncoding wanted, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("文件无法读取：") + f.errorString();
        return false;
    }
    QByteArray bytes = f.readAll();
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    if (bom) bytes.remove(0, 3);
    QString text;
    bool utf8ok = true;
    if (wanted != CsvEncoding::Gbk) {
        QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = dec(bytes);
        utf8ok = !dec.hasError();
    }
    if (wanted == CsvEncoding::Utf8 || (wanted == CsvEncoding::Auto && (bom || utf8ok))) {
        encoding = CsvEncoding::Utf8;
    } else {
        encoding = CsvEncoding::Gbk;
        if (!SpreadsheetReader::decodeGbk(bytes, &text)) {
            *error = QStringLiteral("文件内容不是有效的UTF-8或GBK文本");
            return false;
        }
    }
    csvRows = SpreadsheetReader::parseCsv(text);
    names << QFileInfo(path).completeBaseName();
    return true;
}

SpreadsheetReader::SpreadsheetReader() : d(new Impl) {}
SpreadsheetReader::~SpreadsheetReader() = default;

bool SpreadsheetReader::open(const QString& path, CsvEncoding encoding)
{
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
    const QByteArray all = head.startsWith("\xD0\xCF\x11\xE0") ? f.readAll() : QByteArray();
    f.close();
    const QString ext = fi.suffix().toLower();
    bool ok = false;
    if (head.startsWith("PK\x03\x04")) {
        d->kind = Impl::Xlsx;
        ok = d->openXlsx(&error_);
    } else if (head.startsWith("\xD0\xCF\x11\xE0")) {
        // A password-protected .xlsx is a compound file holding an encrypted package.
        if (all.contains(QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e", 31))) {
            error_ = kPassword;
        } else {
            d->kind = Impl::Xls;
            ok = d->openXls(&error_);
        }
    } else if (ext == QLatin1String("csv") || ext == QLatin1String("txt")) {
        d->kind = Impl::Csv;
        ok = d->openCsv(encoding, &error_);
    } else {
        error_ = ext == QLatin1String("xls") || ext == QLatin1String("xlsx") ? kDamaged : kOtherFormat;
    }
    if (!ok) {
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
    case Impl::Csv: {
        bool headingDone = false;
        for (int i = 0; i < d->csvRows.size(); ++i) addRow(out, d->csvRows[i], i + 1, &headingDone);
        break;
    }
    case Impl::None: ok = false; error_ = QStringLiteral("没有打开的工作簿"); break;
    }
    if (!ok) {
        *out = SheetTable();
        return false;
    }
    squareUp(out);
    return true;
}

bool SpreadsheetReader::decodeGbk(const QByteArray& bytes, QString* out)
{
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    QByteArray result;
    result.resize(bytes.size() * 2 + 4);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char* outp = result.data();
    size_t outLeft = static_cast<size_t>(result.size());
    const size_t rc = iconv(cd, &in, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1) || inLeft != 0) return false;
    result.truncate(result.size() - static_cast<qsizetype>(outLeft));
    *out = QString::fromUtf8(result);
    return true;
}

QVector<QStringList> SpreadsheetReader::parseCsv(const QString& text)
{
    QVector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false, fieldStarted = false;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"') && field.isEmpty()) {
            quoted = true;
            fieldStarted = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
            fieldStarted = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
            row << field;
            rows << row;
            row.clear();
            field.clear();
            fieldStarted = false;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (fieldStarted || !field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows << row;
    }
    return rows;
}

QString SpreadsheetReader::serialDateText(double serial, bool withTime)
{
    double days = std::floor(serial);
    // The 1900 system counts a 29 February 1900 that never was.
    const QDate base = days < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    const QDate date = base.addDays(static_cast<qint64>(days));
    if (!withTime) return date.toString(QStringLiteral("yyyy-MM-dd"));
    qint64 secs = std::llround((serial - days) * 86400.0);
    QDateTime dt(date, QTime(0, 0));
    return dt.addSecs(secs).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString SpreadsheetReader::numberText(double v)
{
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(static_cast<qint64>(v));
    QString s = QString::number(v, 'f', 10);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    // 'f' with ten places turns binary noise into digits: prefer the shortest exact text.
    const QString shortest = QString::number(v, 'g', 15);
    if (!shortest.contains(QLatin1Char('e')) && shortest.size() < s.size()) return shortest;
    return s;
}
