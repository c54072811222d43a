#pragma once
// Fixture workbooks for the import tests, made by the tests themselves: .xlsx
// with libxlsxwriter (shared strings, or inline strings in constant-memory
// mode) or part by part, .csv as UTF-8, UTF-8 with BOM and GBK (GB18030
// through iconv); and hostile workbooks made to exhaust a reader.
#include "XlsFixture.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <iconv.h>
#include <xlsxwriter.h>
#include <zip.h>

namespace ImportSupport {
// Cells starting with "#" are numbers, with "@" dates (yyyy-mm-dd), "?" booleans; "" is no cell.
using Rows = QVector<QStringList>;

inline bool writeXlsx(const QString& path, const Rows& rows, bool inlineStrings)
{
    lxw_workbook_options o{};
    o.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &o);
    if (!wb) return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, "合同");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString v = rows[r][c];
            if (v.isEmpty()) continue;
            if (v.startsWith(QLatin1Char('#'))) {
                worksheet_write_number(ws, r, c, v.mid(1).toDouble(), nullptr);
            } else if (v.startsWith(QLatin1Char('@'))) {
                const QStringList p = v.mid(1).split(QLatin1Char('-'));
                lxw_datetime dt{p[0].toInt(), p[1].toInt(), p[2].toInt(), 0, 0, 0};
                worksheet_write_datetime(ws, r, c, &dt, date);
            } else if (v.startsWith(QLatin1Char('?'))) {
                worksheet_write_boolean(ws, r, c, v == QLatin1String("?1"), nullptr);
            } else {
                worksheet_write_string(ws, r, c, v.toUtf8().constData(), nullptr);
            }
        }
    workbook_add_worksheet(wb, "第二页");
    return workbook_close(wb) == LXW_NO_ERROR;
}

// A cell as the text a reader gives back.
inline QString plain(const QString& v)
{
    if (v.startsWith(QLatin1Char('#')) || v.startsWith(QLatin1Char('@')) || v.startsWith(QLatin1Char('?'))) return v.mid(1);
    return v;
}

inline QString csvText(const Rows& rows)
{
    QString out;
    for (const QStringList& r : rows) {
        QStringList cells;
        for (const QString& v : r) {
            QString t = plain(v);
            if (t.contains(QLatin1Char(',')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n')))
                t = QLatin1Char('"') + t.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
            cells << t;
        }
        out += cells.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return out;
}

inline QByteArray toGbk(const QString& text)
{
    const QByteArray in = text.toUtf8();
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    QByteArray out(in.size() * 2 + 4, '\0');
    char* ip = const_cast<char*>(in.constData());
    size_t il = in.size();
    char* op = out.data();
    size_t ol = out.size();
    iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    out.truncate(out.size() - static_cast<qsizetype>(ol));
    return out;
}

enum class CsvKind { Utf8, Utf8Bom, Gbk };
inline bool writeCsv(const QString& path, const Rows& rows, CsvKind kind = CsvKind::Utf8)
{
    const QString text = csvText(rows);
    QByteArray bytes = kind == CsvKind::Gbk ? toGbk(text) : text.toUtf8();
    if (kind == CsvKind::Utf8Bom) bytes.prepend("\xEF\xBB\xBF");
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An .xlsx put together part by part, for workbooks no writer would make: one
// sheet "合同" with the given <sheetData> content, and shared strings when given.
inline bool writeXlsxParts(const QString& path, const QByteArray& sheetData, const QByteArray& sharedStrings = {})
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QVector<QPair<const char*, QByteArray>> parts = {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
        {"xl/workbook.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook " + ns + " xmlns:r=\"" + rel
                                + "\"><sheets><sheet name=\"合同\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                       "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet " + ns + "><sheetData>" + sheetData
                                         + "</sheetData></worksheet>"},
    };
    if (!sharedStrings.isEmpty())
        parts.append({"xl/sharedStrings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst " + ns + ">" + sharedStrings + "</sst>"});
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return false;
    for (const auto& [name, data] : parts) {
        zip_source_t* src = zip_source_buffer(z, data.constData(), data.size(), 0);
        if (!src || zip_file_add(z, name, src, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;  // reads the buffers, still alive here
}

// An inline-string cell of an .xlsx sheet.
inline QByteArray inlineCell(const QByteArray& ref, const QString& text)
{
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text.toUtf8() + "</t></is></c>";
}

// A workbook made to exhaust a reader: each is refused with the reading
// limit named, or read with what lies outside the heading row's columns left
// out. None holds a row that could be imported. `scale` multiplies its size
// (the benchmark makes them larger than the tests do).
struct Hostile {
    const char* name;
    const char* file;
    bool refused;
    std::function<bool(const QString& path, int scale)> write;
};

inline const QVector<Hostile>& hostileWorkbooks()
{
    static const QVector<Hostile> rows = {
        // A heading row, then rows whose only value sits in the last column a sheet can have.
        {"farCell", "far.xlsx", false, [](const QString& p, int scale) {
             QByteArray data = "<row r=\"1\">" + inlineCell("A1", QStringLiteral("合同编号")) + inlineCell("B1", QStringLiteral("合同名称"))
                               + inlineCell("XFD1", QStringLiteral("远")) + "</row>";
             for (int r = 2; r < 2 + 2000 * scale; ++r)
                 data += "<row r=\"" + QByteArray::number(r) + "\">" + inlineCell("XFD" + QByteArray::number(r), QStringLiteral("远"))
                         + "</row>";
             return writeXlsxParts(p, data);
         }},
        // A line of a million commas with one value at its end.
        {"millionCommas", "commas.csv", false, [](const QString& p, int scale) {
             QByteArray bytes = "合同编号,合同名称\r\n" + QByteArray(1000000 * scale, ',') + "远\r\n";
             QFile f(p);
             return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
         }},
        // One shared string of a million characters, used by every cell of a long column.
        {"sharedStringBomb", "bomb.xlsx", true, [](const QString& p, int scale) {
             const QByteArray shared = "<si><t>合同编号</t></si><si><t>" + QString(1 << 20, QChar(u'长')).toUtf8() + "</t></si>";
             QByteArray data = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
             for (int r = 2; r < 2 + 1000 * scale; ++r)
                 data += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\" t=\"s\"><v>1</v></c></row>";
             return writeXlsxParts(p, data, shared);
         }},
        // Cell references with column letters far past any sheet's last column.
        {"overlongReference", "longref.xlsx", false, [](const QString& p, int scale) {
             const QByteArray letters(40 * scale, 'Z');
             const QByteArray data = "<row r=\"1\">" + inlineCell("A1", QStringLiteral("合同编号")) + inlineCell(letters + "1", QStringLiteral("远"))
                                     + "</row><row r=\"2\">" + inlineCell(letters + "2", QStringLiteral("远"))
                                     + inlineCell("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA2", QStringLiteral("远"))
                                     + "</row>";
             return writeXlsxParts(p, data);
         }},
        // A sheet part that unpacks to more than the limit from a small file.
        {"hugePart", "huge.xlsx", true, [](const QString& p, int) {
             const QByteArray data = "<row r=\"1\">" + inlineCell("A1", QStringLiteral("合同编号")) + "</row>"
                                     + QByteArray(65 * 1024 * 1024, ' ');
             return writeXlsxParts(p, data);
         }},
        // An Excel 97-2003 sheet claiming every row and column the format allows.
        {"xlsWholeArea", "area.xls", true, [](const QString& p, int) {
             return XlsFixture::write(p, QStringLiteral("合同"), {{"合同编号", "合同名称"}}, 65536, 256);
         }},
        // A .csv larger than the limit (its bytes need never be read).
        {"csvOverLimit", "big.csv", true, [](const QString& p, int) {
             QFile f(p);
             return f.open(QIODevice::WriteOnly) && f.write("合同编号\r\n") > 0 && f.resize(65ll * 1024 * 1024);
         }},
    };
    return rows;
}
}
