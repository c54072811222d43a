#pragma once
// Fixture workbooks for the import tests, made by the tests themselves: .xlsx
// with libxlsxwriter (shared strings, or inline strings in constant-memory
// mode), .csv as UTF-8, UTF-8 with BOM and GBK (GB18030 through iconv).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>
#include <iconv.h>
#include <xlsxwriter.h>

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
}
