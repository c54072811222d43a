/*
 * Reads and writes per-column grid layouts in the cfg_Grid table through dmData, and runs the
 * column chooser, the sort dialog and the .xlsx export for a DataGrid. LoadGridLayout turns each
 * stored row into a GridColumn with columnFromRow and drops fields the grid's dataset lacks.
 * SaveGridLayout only updates existing rows, matched by grid name and field name. The export first
 * reads every record through the model, converts Delphi display formats with
 * SpreadsheetNumberFormat, and writes headings in row 0 and records from row 1 on.
 */
#include "widgets/GridLayout.h"

#include "data/DataDm.h"
#include "widgets/DataGrid.h"
#include "widgets/DatasetModel.h"
#include "data/PubUnit.h"
#include "widgets/TFrmDispFieldXZ.h"
#include "widgets/TfrmRowArrangeGl.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Messages.h"
#include "platform/SpreadsheetWriter.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QStandardPaths>
#include <memory>

namespace {
const QString kFailed = QStringLiteral("操作失败，请检查数据连接... ");
// Above this many records the export shows a progress dialog.
constexpr int kProgressFromRows = 5000;

Connection* connection()
{
    // This is null when dmData is missing or not connected, and LoadGridLayout then returns false
    // without querying.
    return dmData && dmData->isConnected() ? &dmData->ADOcnn() : nullptr;
}

GridColumn columnFromRow(const Dataset& rows, int r)
{
    auto text = [&](const char* f) { return rows.text(r, rows.fieldIndex(QString::fromLatin1(f))); };
    auto integer = [&](const char* f) { return rows.integer(r, rows.fieldIndex(QString::fromLatin1(f))); };
    GridColumn c;
    c.fieldName = text("F_FieldName").trimmed();
    c.title = text("F_Caption");
    const int width = static_cast<int>(integer("F_Width"));
    // A stored width of zero or less falls back to 80.
    c.width = width > 0 ? width : 80;
    c.visible = integer("F_Visible") != 0;
    c.readOnly = integer("F_ReadOnly") != 0;
    c.displayFormat = text("F_DisplayFormat");
    c.footerValue = text("F_FooterValue");
    const int footer = static_cast<int>(integer("F_FooterType"));
    // Footer types other than 1 or 2 become 0, the same normalisation SaveGridLayout applies
    // before writing.
    c.footerType = footer == 1 || footer == 2 ? footer : 0;
    const int align = static_cast<int>(integer("F_Alignment"));
    // Any stored alignment outside 0 to 2 is kept in the column as -1 instead of being passed on.
    c.alignment = align >= 0 && align <= 2 ? align : -1;
    return c;
}

// Excel's form of a Delphi section: digit placeholders, grouping, literals.
QString excelSection(const QString& f)
{
    const DisplayFormatSection d = ParseDisplayFormatSection(f);
    const QString prefix = d.prefix, suffix = d.suffix;
    const int minInt = d.minInt, minDec = d.minDec, maxDec = d.maxDec;
    const bool thousands = d.thousands, afterPoint = d.hasPoint, digits = d.hasDigits;
    // Double quotes are stripped from a literal and the rest is wrapped in quotes, so the
    // spreadsheet reads the prefix or suffix as text; an empty literal stays empty and adds no ""
    // pair.
    auto quoted = [](QString s) {
        if (s.isEmpty()) return s;
        s.replace(QLatin1Char('"'), QString());
        return QLatin1Char('"') + s + QLatin1Char('"');
    };
    // A section without digit placeholders or a point is pure literal text.
    if (!digits && !afterPoint) return quoted(prefix + suffix);
    QString number;
    if (thousands) {
        // The integer part is padded with '#' to at least four places and a comma is put after the
        // first: minInt 1 gives "###0" and then "#,##0"; minInt 0 gives "#,###".
        number = QString(qMax(0, 4 - minInt), QLatin1Char('#')) + QString(minInt, QLatin1Char('0'));
        number.insert(1, QLatin1Char(','));
    } else {
        // Without grouping the integer part is minInt zeros, or a single '#' when minInt is 0.
        number = minInt > 0 ? QString(minInt, QLatin1Char('0')) : QStringLiteral("#");
    }
    // The decimal part is minDec zeros followed by (maxDec - minDec) '#'. For ",0.00##" (minInt 1,
    // minDec 2, maxDec 4) the result is "#,##0" + ".00##". When maxDec is 0 the point is dropped.
    if (maxDec > 0)
        number += QLatin1Char('.') + QString(minDec, QLatin1Char('0')) + QString(maxDec - minDec, QLatin1Char('#'));
    return quoted(prefix) + number + quoted(suffix);
}

QString defaultExportPath(const QString& sheetTitle)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty()) dir = QDir::homePath();
    QString name = sheetTitle.trimmed();
    // These characters are not allowed in Windows file names.
    for (const QChar c : QStringLiteral("/\\:*?\"<>|")) name.remove(c);
    // The default name is the title plus today's compact date, placed in the documents folder (or
    // the home folder when there is none).
    return QDir(dir).filePath(name + Clock::today().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".xlsx"));
}
}

QString SpreadsheetNumberFormat(const QString& displayFormat)
{
    QStringList out;
    // Each ';'-separated section (positive;negative;zero) is converted on its own, and the
    // sections are joined again in the same order.
    for (const QString& section : displayFormat.split(QLatin1Char(';'))) out << excelSection(section);
    return out.join(QLatin1Char(';'));
}

bool LoadGridLayout(DataGrid* grid, const QString& name)
{
    Connection* c = connection();
    if (!grid || !c) return false;
    Dataset rows;
    try {
        // Rows with an empty field name are skipped. F_Order sets the column order, and the
        // trimmed name is matched without regard to case.
        rows = c->query(QStringLiteral("select * from cfg_Grid where (F_name = ? COLLATE NOCASE and F_FieldName <> '') "
                                       "order by F_Order"),
                        {name.trimmed()});
    } catch (const DbError& e) {
        ShowMess(kFailed + QLatin1Char('\n') + e.message(), MessError);
        return false;
    }
    // With no stored rows the grid's current columns are left as they are.
    if (rows.isEmpty()) return false;
    const Dataset* ds = grid->dataset();
    // If the dataset has no fields yet nothing can be checked, so every stored column is kept.
    const bool knowsFields = ds && ds->fieldCount() > 0;
    QVector<GridColumn> columns;
    for (int r = 0; r < rows.rowCount(); ++r) {
        GridColumn col = columnFromRow(rows, r);
        // A stored column of a field this list no longer has would show nothing.
        if (knowsFields && ds->fieldIndex(col.fieldName) < 0) continue;
        columns.append(col);
    }
    grid->setColumns(columns);
    grid->markLayoutStored();
    return true;
}

bool SaveGridLayout(DataGrid* grid, const QString& name)
{
    if (!grid || !dmData) return false;
    // Failures are collected with &=, so every later column is still written after one fails.
    bool allOk = true;
    const QVector<GridColumn>& cols = grid->columns();
    for (int i = 0; i < cols.size(); ++i) {
        const GridColumn& col = cols[i];
        // The stored alignment is what the column shows: a default-aligned text column stays left.
        const int align = grid->effectiveAlignment(i);
        // This uses the same footer normalisation as columnFromRow.
        const int footer = col.footerType == 1 || col.footerType == 2 ? col.footerType : 0;
        allOk &= dmData->ExecSql(
            QStringLiteral("update cfg_grid set F_caption = ?,F_width = ?,F_readonly = ?,F_visible = ?,F_order = ?,"
                           "F_alignMent = ?,F_displayFormat = ?,F_footerValue = ?,F_footerType = ? "
                           "where (F_name = ? COLLATE NOCASE and F_fieldname = ? COLLATE NOCASE)"),
            {col.title, grid->columnWidth(i), col.readOnly ? 1 : 0, col.visible ? 1 : 0, i, align, col.displayFormat,
             col.footerValue, footer, name.trimmed(), col.fieldName});
    }
    return allOk;
}

bool ChooseGridColumns(DataGrid* grid)
{
    if (!grid) return false;
    TFrmDispFieldXZ dlg(grid->window());
    QStringList titles;
    QVector<bool> visible;
    for (const GridColumn& c : grid->columns()) {
        titles << c.title;
        visible << c.visible;
    }
    dlg.setColumns(titles, visible);
    if (execModal(&dlg) != QDialog::Accepted) return false;
    const QVector<bool> ticked = dlg.ticked();
    // The loop is bounded by both lengths, and only columns whose visibility differs from the tick
    // are changed.
    for (int i = 0; i < ticked.size() && i < grid->columnCount(); ++i)
        if (grid->columns()[i].visible != ticked[i]) grid->setColumnVisible(i, ticked[i]);
    return true;
}

QString ChooseGridSort(DataGrid* grid)
{
    if (!grid) return {};
    TfrmRowArrangeGl dlg(grid->window());
    QVector<TfrmRowArrangeGl::Column> cols;
    // Field names are passed in lower case, the form used by the sort text.
    for (const GridColumn& c : grid->columns()) cols.append({c.fieldName.toLower(), c.title});
    dlg.setColumns(cols);
    if (execModal(&dlg) != QDialog::Accepted) return {};
    return dlg.resultText();
}

bool ExportGridToExcel(DataGrid* grid, const QString& sheetTitle, bool visible)
{
    if (!grid) return false;
    QString path = Desktop::instance().saveFileName(grid->window(), QStringLiteral("导出到Excel"),
                                                    defaultExportPath(sheetTitle),
                                                    QStringLiteral("Excel 工作簿 (*.xlsx)"));
    if (path.isEmpty()) return false;
    // The extension is added when the user typed a name without it.
    if (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) path += QStringLiteral(".xlsx");

    // Every row of a list read in parts is written.
    grid->model()->readAll();
    const QVector<GridColumn>& cols = grid->columns();
    const DatasetModel* model = grid->model();
    const Dataset* ds = grid->dataset();
    // Without a dataset no records are written, but the headings still are.
    const int rows = ds ? ds->rowCount() : 0;

    SpreadsheetWriter out(path, sheetTitle);
    QVector<QString> formats(cols.size());
    QVector<bool> datesBlank(cols.size());
    for (int c = 0; c < cols.size(); ++c) {
        if (!cols[c].visible) continue;
        out.writeHeading(0, c, cols[c].title);
        // Pixel widths become character units at 7 pixels each, with a minimum of 4: a 140-pixel
        // column gets width 20.
        out.setColumnWidth(c, qMax(4.0, grid->columnWidth(c) / 7.0));
        const QString format = model->numberFormat(c);
        // With no display format, formats[c] stays empty and numeric cells are written as text.
        if (!format.trimmed().isEmpty()) formats[c] = SpreadsheetNumberFormat(format);
        const int field = model->fieldOf(c);
        // In date columns and in columns the grid treats as empty-date fields, values IsEmptyDate
        // accepts are left blank; an unbound column (field < 0) is never marked.
        datesBlank[c] = field >= 0 && (ds->field(field).isDate() || grid->isEmptyDateField(cols[c].fieldName));
    }

    std::unique_ptr<QProgressDialog> progress;
    // The progress dialog is window-modal over the grid's window and only appears if the export
    // lasts longer than 300 ms.
    if (rows > kProgressFromRows) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("正在导出到Excel ..."), QStringLiteral("取消"), 0,
                                                     rows, grid->window());
        progress->setWindowTitle(QStringLiteral("导出"));
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(300);
    }
    for (int r = 0; r < rows; ++r) {
        // Progress is updated and cancelling is checked every 500 records.
        if (progress && r % 500 == 0) {
            progress->setValue(r);
            if (progress->wasCanceled()) return false;  // the writer removes its partial file
        }
        for (int c = 0; c < cols.size(); ++c) {
            const int field = model->fieldOf(c);
            // Hidden columns, unbound columns and null values leave their cells empty.
            if (!cols[c].visible || field < 0 || ds->isNull(r, field)) continue;
            const FieldInfo& f = ds->field(field);
            // A numeric field with a format is written as a real number carrying the converted
            // format; everything else is written as text.
            if (f.isNumeric() && !formats[c].isEmpty()) {
                out.writeNumber(r + 1, c, ds->number(r, field), formats[c]);
                continue;
            }
            QString text;
            // Boolean fields become the yes or no word, and blob fields get empty text.
            if (f.kind == FieldKind::Bool) text = ds->integer(r, field) != 0 ? QStringLiteral("是") : QStringLiteral("否");
            else if (f.kind != FieldKind::Blob) text = ds->text(r, field);
            // A text equal to kEmptyDate is left blank in every column; IsEmptyDate is applied
            // only to the columns marked as dates.
            if ((datesBlank[c] && IsEmptyDate(text)) || text.trimmed() == kEmptyDate) continue;
            out.writeText(r + 1, c, text);
        }
    }
    if (progress) progress->setValue(rows);
    // On failure the path is shown with native separators together with the writer's own error
    // text.
    if (!out.finish()) {
        ShowMess(QStringLiteral("导出失败：无法写入文件“%1”。\n%2").arg(QDir::toNativeSeparators(path), out.error()),
                 MessError);
        return false;
    }
    // If the file cannot be opened the user is only informed, and the export still counts as
    // written.
    if (visible && !Desktop::instance().openDocument(path))
        ShowMess(QStringLiteral("已导出到“%1”，但系统中没有可以打开该文件的程序。").arg(QDir::toNativeSeparators(path)),
                 MessInfo);
    return true;
}
