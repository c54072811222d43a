/*
 * Imports spreadsheet rows into Contract or Client through the cfg_import mapping. LoadMapping
 * reads the active mapping rows; BuildPreview copies the mapped cells as text into a Dataset, one
 * field per mapping row plus a sheet-row and a note field. Check converts every cell by its schema
 * column type, sorts rows into rejected, skipped and duplicate issues and writes each row's note
 * into the preview. Write reruns Check and then inserts all rows that were not skipped in one
 * transaction, giving each new contract a link key. The preview must come from BuildPreview with
 * the same mapping, since column positions are matched by field name.
 */
#include "maintenance/ExcelImport.h"

#include "data/Schema.h"
#include "platform/SpreadsheetWriter.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <cmath>
#include <optional>

namespace ExcelImport {
namespace {
// Returns a pointer into Schema::tables(), or nullptr when no table has the name TargetTable
// gives.
const Schema::Table* tableOf(const QString& target)
{
    const QString name = TargetTable(target);
    for (const Schema::Table& t : Schema::tables())
        if (QString::fromLatin1(t.name) == name) return &t;
    return nullptr;
}

const Schema::Column* columnOf(const Schema::Table& t, const QString& field)
{
    for (const Schema::Column& c : t.columns)
        if (QString::fromLatin1(c.name).compare(field.trimmed(), Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

bool isContract(const QString& target) { return TargetTable(target) == QLatin1String("Contract"); }
// The spelling differs by table; these names are used both in SQL and to find the preview columns.
QString codeField(const QString& target) { return isContract(target) ? QStringLiteral("F_code") : QStringLiteral("F_Code"); }
QString nameField(const QString& target) { return isContract(target) ? QStringLiteral("F_name") : QStringLiteral("F_Name"); }

// A column the import may fill: not the row key, the contract link key the
// import assigns itself, or a stored file.
bool importable(const Schema::Column& c)
{
    // F_cltID is left out because Write assigns it itself after each contract insert.
    return c.type != Schema::ColType::AutoId && c.type != Schema::ColType::Blob
        && QString::fromLatin1(c.name) != QLatin1String("F_cltID");
}

bool isDirection(const Schema::Column& c) { return QString::fromLatin1(c.name) == QLatin1String("F_SFflag"); }

// Characters as a text column counts them: a character outside the basic
// plane is one, though it takes two UTF-16 units.
int characterCount(const QString& text)
{
    int n = 0;
    for (int i = 0; i < text.size(); ++i)
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())) ++n;
    return n;
}

QDate parseDate(const QString& text)
{
    QString s = text.trimmed();
    // Anything after the first space, such as a time of day, is dropped, and "/" and "." become
    // "-", so "yyyy/M/d hh:mm" text reaches the formats as "yyyy-M-d".
    const int space = s.indexOf(QLatin1Char(' '));
    if (space > 0) s = s.left(space);
    s.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('.'), QLatin1Char('-'));
    // The first format takes one- or two-digit month and day; the second takes eight digits with
    // no separators.
    for (const char* f : {"yyyy-M-d", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(s, QLatin1String(f));
        if (d.isValid()) return d;
    }
    return {};
}

// The value a target column stores for a preview text; false with the reason
// when the column cannot hold it.
bool convert(const Schema::Column& c, const QString& caption, const QString& text, QVariant* out, QString* reason)
{
    const QString t = text.trimmed();
    using T = Schema::ColType;
    switch (c.type) {
    case T::Text: {
        // Length and stored value are the untrimmed text, so spaces count against the width.
        const int length = characterCount(text);
        if (length > c.width) {
            *reason = QStringLiteral("“%1”超过%2个字符（%3个）").arg(caption).arg(c.width).arg(length);
            return false;
        }
        *out = text;
        return true;
    }
    // Memo columns take any length.
    case T::Memo: *out = text; return true;
    case T::Date:
    case T::DateTime: {
        if (t.isEmpty()) {
            *out = QStringLiteral("1900-08-14");
            return true;
        }
        const QDate d = parseDate(t);
        if (!d.isValid()) {
            *reason = QStringLiteral("“%1”不是日期：%2").arg(caption, t);
            return false;
        }
        *out = d.toString(QStringLiteral("yyyy-MM-dd"));
        return true;
    }
    case T::Real: {
        if (t.isEmpty()) {
            *out = 0.0;
            return true;
        }
        QString n = t;
        // Every comma is removed, so "50,000.5" reads as 50000.5.
        n.remove(QLatin1Char(','));
        bool ok = false;
        const double v = n.toDouble(&ok);
        // "nan" and "inf" parse as doubles but are no amount.
        if (!ok || !std::isfinite(v)) {
            *reason = QStringLiteral("“%1”不是数字：%2").arg(caption, t);
            return false;
        }
        *out = v;
        return true;
    }
    case T::Integer: {
        if (isDirection(c)) {
            // Matched on the exact trimmed text: blank, "1", "收", "收款" give 1 and "-1", "付", "付款"
            // give -1; anything else is rejected.
            static const QHash<QString, int> kDirections = {
                {QString(), 1}, {QStringLiteral("1"), 1}, {QStringLiteral("-1"), -1}, {QStringLiteral("收"), 1},
                {QStringLiteral("付"), -1}, {QStringLiteral("收款"), 1}, {QStringLiteral("付款"), -1}};
            const auto it = kDirections.find(t);
            if (it == kDirections.end()) {
                *reason = QStringLiteral("“%1”只能是 1、-1、收、付、收款 或 付款：%2").arg(caption, t);
                return false;
            }
            *out = it.value();
            return true;
        }
        if (t.isEmpty()) {
            *out = 0;
            return true;
        }
        bool ok = false;
        // Decimals such as "1.5" and separators such as "1,000" are rejected.
        const qint64 v = t.toLongLong(&ok);
        if (!ok) {
            *reason = QStringLiteral("“%1”不是整数：%2").arg(caption, t);
            return false;
        }
        *out = v;
        return true;
    }
    case T::Bool: {
        // Lowered first, so "TRUE" and "False" are accepted; blank is 0.
        const QString l = t.toLower();
        if (l.isEmpty() || l == QStringLiteral("否") || l == QLatin1String("0") || l == QLatin1String("false")) {
            *out = 0;
            return true;
        }
        if (l == QStringLiteral("是") || l == QLatin1String("1") || l == QLatin1String("true")) {
            *out = 1;
            return true;
        }
        *reason = QStringLiteral("“%1”只能是 是/否：%2").arg(caption, t);
        return false;
    }
    // These types end at the cannot-import reason below; BuildPreview already refuses to map them.
    case T::AutoId:
    case T::Blob: break;
    }
    *reason = QStringLiteral("“%1”不能导入").arg(caption);
    return false;
}

// The preview columns with their target columns and captions.
struct Target {
    const Schema::Table* table = nullptr;
    // A preview field matching no schema column is nullptr as well, and Check and Write pass over
    // it.
    QVector<const Schema::Column*> cols;  // per preview column; nullptr for the two extra ones
    QStringList captions;
    int sheetRowCol = -1, noteCol = -1, codeCol = -1, nameCol = -1;
};

Target targetOf(const QString& target, const QVector<Mapping>& mapping, const Dataset& preview)
{
    Target r;
    r.table = tableOf(target);
    for (int i = 0; i < preview.fieldCount(); ++i) {
        const QString name = preview.field(i).name;
        const Schema::Column* col = r.table && name != kSheetRowField && name != kNoteField ? columnOf(*r.table, name) : nullptr;
        r.cols << col;
        QString caption = name;
        // The last matching mapping with a non-blank caption wins; without one the field name is
        // the caption.
        for (const Mapping& m : mapping)
            if (m.field.compare(name, Qt::CaseInsensitive) == 0 && !m.caption.trimmed().isEmpty()) caption = m.caption.trimmed();
        r.captions << caption;
    }
    // Each index is -1 when the preview lacks that field.
    r.sheetRowCol = preview.fieldIndex(kSheetRowField);
    r.noteCol = preview.fieldIndex(kNoteField);
    r.codeCol = preview.fieldIndex(codeField(target));
    r.nameCol = preview.fieldIndex(nameField(target));
    return r;
}
}

QString TargetTable(const QString& target)
{
    // Trimmed and case-insensitive: " CONTRACT " gives "Contract"; any other text gives an empty
    // name.
    const QString t = target.trimmed().toLower();
    if (t == QLatin1String("contract")) return QStringLiteral("Contract");
    if (t == QLatin1String("client")) return QStringLiteral("Client");
    return {};
}

QString SampleFileName(const QString& target)
{
    // Any target containing "contract" gets sample1.xlsx; every other target gets sample2.xlsx.
    return target.toLower().contains(QLatin1String("contract")) ? QStringLiteral("sample1.xlsx")
                                                                  : QStringLiteral("sample2.xlsx");
}

QVector<Mapping> LoadMapping(Connection& c, const QString& target)
{
    // Only rows with F_iFlag = 1, in F_ID order; that order becomes the preview's column order.
    const Dataset ds = c.query(QStringLiteral("select S_Field, F_FieldName, F_Field from cfg_import "
                                              "where (F_tablename = ?) and (F_iFlag = 1) order by F_ID"),
                               {target});
    QVector<Mapping> rows;
    for (int r = 0; r < ds.rowCount(); ++r)
        rows << Mapping{ds.text(r, 0).trimmed(), ds.text(r, 1), ds.text(r, 2)};
    return rows;
}

bool WriteSample(const QString& path, const QVector<Mapping>& mapping, const QString& target, QString* error)
{
    static const QHash<QString, QString> kExamples = {
        {QStringLiteral("f_code|contract"), QStringLiteral("HT-20260101-001")},
        {QStringLiteral("f_name|contract"), QStringLiteral("办公设备采购合同")},
        {QStringLiteral("f_type"), QStringLiteral("采购合同")},
        {QStringLiteral("f_empname"), QStringLiteral("张三")},
        {QStringLiteral("f_totalprice"), QStringLiteral("50000")},
        {QStringLiteral("f_enddate"), QStringLiteral("2026-12-31")},
        {QStringLiteral("f_status"), QStringLiteral("执行中")},
        {QStringLiteral("f_client1"), QStringLiteral("示例甲方有限公司")},
        {QStringLiteral("f_fzr1"), QStringLiteral("李四")},
        {QStringLiteral("f_client2"), QStringLiteral("示例乙方有限公司")},
        {QStringLiteral("f_fzr2"), QStringLiteral("王五")},
        {QStringLiteral("f_priceunit"), QStringLiteral("人民币")},
        {QStringLiteral("f_dept"), QStringLiteral("销售部")},
        {QStringLiteral("f_sfflag"), QStringLiteral("1")},
        {QStringLiteral("f_memo1"), QStringLiteral("采购办公电脑十台")},
        {QStringLiteral("f_code|client"), QStringLiteral("1001")},
        {QStringLiteral("f_name|client"), QStringLiteral("示例客户有限公司")},
        {QStringLiteral("f_linkman"), QStringLiteral("张三")},
        {QStringLiteral("f_phone"), QStringLiteral("010-12345678")},
        {QStringLiteral("f_handphone"), QStringLiteral("13800000000")},
        {QStringLiteral("f_fax"), QStringLiteral("010-12345679")},
        {QStringLiteral("f_address"), QStringLiteral("北京市海淀区中关村大街1号")},
        {QStringLiteral("f_postcode"), QStringLiteral("100080")},
        {QStringLiteral("f_bank"), QStringLiteral("中国银行北京分行")},
        {QStringLiteral("f_account"), QStringLiteral("6222000000000000")},
        {QStringLiteral("f_ratecode"), QStringLiteral("110108000000000")},
        {QStringLiteral("f_email"), QStringLiteral("info@example.com")},
        {QStringLiteral("f_homepage"), QStringLiteral("www.example.com")},
        {QStringLiteral("f_enrol"), QStringLiteral("王五")},
    };
    const Schema::Table* table = tableOf(target);
    const bool client = !isContract(target);
    QStringList headings, examples;
    for (const Mapping& m : mapping) {
        // Rows with a blank heading give neither a heading nor an example column.
        if (m.heading.trimmed().isEmpty()) continue;
        const QString key = m.field.toLower();
        // The table-specific key is tried first, then the plain field: F_Code for a contract looks
        // up "f_code|contract"; no match leaves the example empty.
        QString example = kExamples.value(key + (client ? QStringLiteral("|client") : QStringLiteral("|contract")),
                                          kExamples.value(key));
        const Schema::Column* c = table ? columnOf(*table, m.field) : nullptr;
        // Date columns without an example get a fixed date text; other columns stay blank.
        if (example.isEmpty() && c && (c->type == Schema::ColType::Date || c->type == Schema::ColType::DateTime))
            example = QStringLiteral("2026-01-01");
        headings << m.heading.trimmed();
        examples << example;
    }
    // The writer streams rows in order: the whole heading row goes first.
    SpreadsheetWriter w(path, QStringLiteral("Sheet1"));
    for (int col = 0; col < headings.size(); ++col) {
        w.writeHeading(0, col, headings[col]);
        // Width is at least 12: a 3-character heading gives 10, so 12; a 6-character heading gives
        // 16.
        w.setColumnWidth(col, std::max(12, static_cast<int>(headings[col].size()) * 2 + 4));
    }
    for (int col = 0; col < examples.size(); ++col) w.writeText(1, col, examples[col]);
    if (!w.finish()) {
        if (error) *error = w.error();
        return false;
    }
    return true;
}

bool BuildPreview(const SheetTable& sheet, const QVector<Mapping>& mapping, const QString& target, Dataset* out,
                  QString* badField, const Progress& progress)
{
    *out = Dataset();
    const Schema::Table* table = tableOf(target);
    QVector<FieldInfo> fields;
    QVector<int> source;  // sheet column per mapping row; -1 for a blank heading
    for (const Mapping& m : mapping) {
        const Schema::Column* c = table ? columnOf(*table, m.field) : nullptr;
        // Every mapping row is checked before any cell is read; a field that is not an importable
        // column of the table fails the whole preview, named in badField.
        if (!c || !importable(*c)) {
            *badField = m.field;
            return false;
        }
        int col = -1;
        if (!m.heading.trimmed().isEmpty()) {
            col = sheet.column(m.heading);
            if (col < 0) {
                *badField = m.heading;
                return false;
            }
        }
        // Every mapped field is stored as text whatever its schema type; conversion happens in
        // Check and Write.
        fields << FieldInfo{QString::fromLatin1(c->name), FieldKind::Text};
        source << col;
    }
    fields << FieldInfo{kSheetRowField, FieldKind::Integer} << FieldInfo{kNoteField, FieldKind::Text};
    Dataset ds;
    ds.setFields(fields);
    // With no mapping the preview has only the two extra fields and no rows.
    if (mapping.isEmpty()) {
        *out = std::move(ds);
        return true;
    }
    const int total = sheet.rows.size();
    ds.reserveRows(total);
    for (int r = 0; r < total; ++r) {
        const QStringList& cells = sheet.rows[r];
        bool any = false;
        // A sheet row whose mapped cells are all empty or beyond its end is dropped, so preview
        // row indexes drift from sheet rows; hence the stored sheet row number.
        for (int col : source)
            if (col >= 0 && col < cells.size() && !cells[col].isEmpty()) any = true;
        if (any) {
            for (int i = 0; i < source.size(); ++i) {
                const int col = source[i];
                if (col < 0) {
                    // Null marks a blank-heading column and differs from empty text: Check skips
                    // nulls, and Write leaves out columns that are null in every row.
                    ds.appendNull(i);
                } else {
                    // value() gives empty text for a short row.
                    const QByteArray utf8 = cells.value(col).toUtf8();
                    ds.appendText(i, utf8.constData(), utf8.size());
                }
            }
            ds.appendInteger(source.size(), sheet.rowNumbers.value(r));
            // The note stays null until Check fills it.
            ds.appendNull(source.size() + 1);
            ds.finishRow();
        }
        // Progress counts sheet rows, dropped ones included, every 256 rows and at the last.
        if (progress && (r % 256 == 0 || r + 1 == total)) progress(r + 1, total);
    }
    ds.first();
    *out = std::move(ds);
    return true;
}

CheckResult Check(Connection& c, const QString& target, const QVector<Mapping>& mapping, Dataset& preview)
{
    CheckResult result;
    const Target t = targetOf(target, mapping, preview);
    QSet<QString> stored;
    // Stored codes are loaded only when the preview has a code column, trimmed and lowered for
    // comparison.
    if (t.codeCol >= 0) {
        const Dataset codes = c.query(QStringLiteral("select %1 from %2").arg(codeField(target), TargetTable(target)));
        for (int r = 0; r < codes.rowCount(); ++r) stored.insert(codes.text(r, 0).trimmed().toLower());
    }
    QSet<QString> seen;
    for (int r = 0; r < preview.rowCount(); ++r) {
        // Without a sheet-row field the row is assumed to follow one heading row: preview row 0 is
        // sheet row 2.
        const int sheetRow = t.sheetRowCol >= 0 ? static_cast<int>(preview.integer(r, t.sheetRowCol)) : r + 2;
        QStringList reasons;
        for (int col = 0; col < t.cols.size(); ++col) {
            // Null cells are never converted, so blank-heading columns cannot reject a row.
            if (!t.cols[col] || preview.isNull(r, col)) continue;
            QVariant v;
            QString reason;
            if (!convert(*t.cols[col], t.captions[col], preview.text(r, col), &v, &reason)) reasons << reason;
        }
        QString note;
        const QString code = t.codeCol >= 0 ? preview.text(r, t.codeCol).trimmed() : QString();
        const QString name = t.nameCol >= 0 ? preview.text(r, t.nameCol).trimmed() : QString();
        // A rejected row is neither counted importable nor tracked for duplicates; a row with
        // neither code nor name is skipped; a duplicate still counts as importable.
        if (!reasons.isEmpty()) {
            note = reasons.join(QStringLiteral("；"));
            result.rejected << RowIssue{r, sheetRow, note};
        } else if (code.isEmpty() && name.isEmpty()) {
            note = QStringLiteral("没有编号和名称，不导入");
            result.skipped << RowIssue{r, sheetRow, note};
        } else {
            ++result.importable;
            const QString key = code.toLower();
            if (!code.isEmpty() && (stored.contains(key) || seen.contains(key))) {
                note = QStringLiteral("编号“%1”重复").arg(code);
                result.duplicates << RowIssue{r, sheetRow, note};
            }
            // The code is remembered after the test, so only later occurrences are flagged: codes
            // "A1" then "a1" flag only the second.
            if (!code.isEmpty()) seen.insert(key);
        }
        // A clean row gets a null note, clearing any note left by an earlier Check.
        if (t.noteCol >= 0) preview.setValue(r, t.noteCol, note.isEmpty() ? QVariant() : QVariant(note));
    }
    return result;
}

WriteResult Write(Connection& c, const QString& target, const QVector<Mapping>& mapping, Dataset& preview,
                  const Progress& progress)
{
    WriteResult result;
    try {
        // Check runs again on the same preview, so notes and issues match what is written; if
        // check.ok() is false nothing is written.
        result.check = Check(c, target, mapping, preview);
        result.checked = true;
    } catch (const DbError& e) {
        result.error = e.message();
        return result;
    }
    if (!result.check.ok()) {
        result.error = QStringLiteral("有未通过检查的行");
        return result;
    }
    const Target t = targetOf(target, mapping, preview);
    if (!t.table) {
        result.error = QStringLiteral("导入目标“%1”不存在").arg(target);
        return result;
    }
    // Columns no row supplies keep the table's defaults.
    QVector<int> cols;
    QStringList names;
    for (int col = 0; col < t.cols.size(); ++col) {
        // A column null in every row is left out of the insert, e.g. a mapping with a blank
        // heading.
        if (!t.cols[col]) continue;
        bool any = false;
        for (int r = 0; r < preview.rowCount() && !any; ++r) any = !preview.isNull(r, col);
        if (!any) continue;
        cols << col;
        names << QString::fromLatin1(t.cols[col]->name);
    }
    const bool contract = isContract(target);
    // A contract without a direction is receivable.
    const bool addDirection = contract && !names.contains(QStringLiteral("F_SFflag"));
    if (addDirection) names << QStringLiteral("F_SFflag");
    QSet<int> skipped;
    // Skipped rows are matched by preview row index, the same index Check reported.
    for (const RowIssue& s : result.check.skipped) skipped.insert(s.row);
    const int total = preview.rowCount();
    int row = -1;
    try {
        // One immediate transaction holds every insert and link update.
        auto tx = c.transaction(true);
        QSet<qint64> linkKeys;
        qint64 maxLink = 0;
        if (contract) {
            const Dataset keys = c.query(QStringLiteral("select distinct F_cltID from Contract where F_cltID is not null"));
            for (int r = 0; r < keys.rowCount(); ++r) {
                const qint64 k = keys.integer(r, 0);
                linkKeys.insert(k);
                maxLink = std::max(maxLink, k);
            }
        }
        QStringList marks;
        for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
        auto insert = c.prepared(QStringLiteral("insert into %1(%2) values(%3)")
                                     .arg(TargetTable(target), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        std::optional<Connection::Prepared> link;
        if (contract) link.emplace(c.prepared(QStringLiteral("update Contract set F_cltID = ? where F_ID = ?")));
        for (row = 0; row < total; ++row) {
            if (skipped.contains(row)) continue;
            QVariantList values;
            for (int col : cols) {
                QVariant v;
                QString reason;
                const QString text = preview.isNull(row, col) ? QString() : preview.text(row, col);
                // The values were checked already, but a failure here throws with code 0 and
                // abandons the whole transaction.
                if (!convert(*t.cols[col], t.captions[col], text, &v, &reason)) throw DbError(0, reason);
                values << v;
            }
            if (addDirection) values << 1;
            insert.run(values);
            if (contract) {
                const qint64 id = c.lastInsertId();
                qint64 key = id;
                // The new F_ID is the key unless taken, then max plus one. Example: existing {5,
                // 9}; id 5 gets 10 and raises max to 10; id 6 is free and keeps 6.
                if (linkKeys.contains(key)) key = maxLink + 1;
                linkKeys.insert(key);
                maxLink = std::max(maxLink, key);
                link->run({key, id});
            }
            ++result.written;
            if (progress && (row % 256 == 0 || row + 1 == total)) progress(row + 1, total);
        }
        tx.commit();
        result.ok = true;
    } catch (const DbError& e) {
        // Nothing was committed, so written goes back to 0.
        result.written = 0;
        result.error = e.message();
        // row is the preview row being written; before the loop (-1) or after it (total) no sheet
        // row is given.
        if (row >= 0 && row < total && t.sheetRowCol >= 0)
            result.failedSheetRow = static_cast<int>(preview.integer(row, t.sheetRowCol));
    }
    return result;
}

QString IgnoredNote(const SheetTable& sheet)
{
    // Empty when no cell was ignored.
    if (sheet.ignoredCells == 0) return {};
    return QStringLiteral("有%1个单元格在标题行的列以外（最多%2列），已忽略")
        .arg(sheet.ignoredCells)
        .arg(SpreadsheetReader::kMaxColumns);
}

QString DescribeIssues(const QVector<RowIssue>& issues, int limit)
{
    QStringList lines;
    for (int i = 0; i < issues.size() && i < limit; ++i)
        lines << QStringLiteral("第%1行：%2").arg(issues[i].sheetRow).arg(issues[i].reason);
    // Example: 5 issues with limit 3 give three lines plus "……另有2行".
    if (issues.size() > limit) lines << QStringLiteral("……另有%1行").arg(issues.size() - limit);
    return lines.join(QLatin1Char('\n'));
}
}
