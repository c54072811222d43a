/*
 * Turns a Dataset, or a DataGrid with its dataset, into the text a report prints.
 * DatasetReportSource formats raw values by field kind and name. GridReportSource maps each
 * dataset field to the first grid column bound to it and prints through that column's display text
 * and format, falling back to the dataset rules for unmapped fields. Its columns and cells cover
 * only the grid's visible columns in grid order, and cellText indexes into that shown list rather
 * than into the grid's columns.
 */
#include "widgets/ReportSources.h"

#include "data/AppState.h"
#include "data/PubUnit.h"
#include "platform/db/Dataset.h"
#include "widgets/MoneyEdit.h"

namespace {
// A value that stands for "no date": a date before 1901-08-14 in a date field,
// or in a text field that holds a date (a computed column loses its type).
bool isEmptyDateValue(const Dataset* ds, int row, int field)
{
    // Null cells and a field index of -1 give false, so the caller prints such a cell by its other
    // rules.
    if (!ds || field < 0 || ds->isNull(row, field)) return false;
    const FieldInfo& f = ds->field(field);
    if (f.isDate()) return IsEmptyDate(ds->text(row, field));
    if (f.kind != FieldKind::Text && f.kind != FieldKind::Memo && f.kind != FieldKind::Unknown) return false;
    // Checked by hand rather than by a pattern: this runs for every text cell of a long list.
    const QString t = ds->text(row, field).trimmed();
    // Only text shaped like yyyy-MM-dd, optionally followed by a space or T, reaches IsEmptyDate;
    // text using slashes or a short year is rejected here.
    if (t.size() < 10 || t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-')) return false;
    if (t.size() > 10 && t[10] != QLatin1Char(' ') && t[10] != QLatin1Char('T')) return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!t[i].isDigit()) return false;
    return IsEmptyDate(t);
}

bool isNumber(const Dataset* ds, int field) { return ds && field >= 0 && ds->field(field).isNumeric(); }

// A rate (F_rate, a column titled 税率…) prints as a percentage, as the grids show it.
bool isRateName(const Dataset* ds, int field)
{
    return isNumber(ds, field) && ds->field(field).name.endsWith(QLatin1String("rate"), Qt::CaseInsensitive);
}

}

DatasetReportSource::DatasetReportSource(const Dataset* ds, QString moneyFormat) : ds_(ds), money_(std::move(moneyFormat)) {}

int DatasetReportSource::rowCount() const { return ds_ ? ds_->rowCount() : 0; }

int DatasetReportSource::currentRow() const { return ds_ && !ds_->eof() ? ds_->recNo() : -1; }

int DatasetReportSource::fieldCount() const { return ds_ ? ds_->fieldCount() : 0; }

QString DatasetReportSource::fieldName(int field) const { return ds_->field(field).name; }

QString DatasetReportSource::formatNumber(int field, double value) const
{
    // The name test comes first, so an Integer field whose name ends in price still takes the
    // money format.
    if (ds_->field(field).name.endsWith(QLatin1String("price"), Qt::CaseInsensitive)) return FormatFloat(money_, value);
    if (ds_->field(field).kind == FieldKind::Integer) return QString::number(qint64(value));
    return QString::number(value, 'f', 2);
}

QString DatasetReportSource::text(int row, int field) const
{
    const FieldInfo& f = ds_->field(field);
    // Nulls and empty dates print blank before the rate or kind rules are looked at.
    if (ds_->isNull(row, field) || isEmptyDateValue(ds_, row, field)) return {};
    if (isRateName(ds_, field)) return PercentText(ds_->number(row, field));
    switch (f.kind) {
    case FieldKind::Blob: return {};
    case FieldKind::Date:
    case FieldKind::DateTime: {
        const QString t = ds_->text(row, field);
        // Date fields keep the first ten characters, the yyyy-MM-dd part, while DateTime fields
        // print their full text.
        return f.kind == FieldKind::Date ? t.left(10) : t;
    }
    case FieldKind::Real:
        if (f.name.endsWith(QLatin1String("price"), Qt::CaseInsensitive)) return FormatFloat(money_, ds_->number(row, field));
        return ds_->text(row, field);
    default: return ds_->text(row, field);
    }
}

bool DatasetReportSource::summable(int field) const
{
    const FieldKind k = ds_->field(field).kind;
    // Real fields are always summed. Integer fields are summed unless the name starts with F_ID or
    // ends in ID, in any case. For example, qty is totalled, and F_IDX and deptID are not.
    return k == FieldKind::Real || (k == FieldKind::Integer && !ds_->field(field).name.startsWith(QLatin1String("F_ID"), Qt::CaseInsensitive)
                                    && !ds_->field(field).name.endsWith(QLatin1String("ID"), Qt::CaseInsensitive));
}

QString DatasetReportSource::sumText(int field) const
{
    double sum = 0;
    for (int r = 0; r < ds_->rowCount(); ++r) sum += ds_->number(r, field);
    // The total goes through formatNumber, so an Integer field's sum is truncated to a whole
    // number and a price field gets the money format.
    return formatNumber(field, sum);
}

// --- GridReportSource ---

#include "widgets/DataGrid.h"

GridReportSource::GridReportSource(const DataGrid* grid)
    : DatasetReportSource(grid->dataset(), AppState().MoneyFormat), grid_(grid)
{
    const int fields = ds_ ? ds_->fieldCount() : 0;
    // Every field starts at -1, meaning no grid column; when two grid columns show one field, the
    // first one keeps it.
    gridColumnOfField_.fill(-1, fields);
    for (int c = 0; c < grid->columnCount(); ++c) {
        const int f = ds_ ? ds_->fieldIndex(grid->columns()[c].fieldName) : -1;
        if (f >= 0 && gridColumnOfField_[f] < 0) gridColumnOfField_[f] = c;
        // Hidden columns still map their fields, so text() uses their display rules; only shown_
        // limits what columns and cellText expose.
        if (grid->columns()[c].visible) shown_ << c;
    }
}

QString GridReportSource::text(int row, int field) const
{
    const int c = gridColumnOfField_.value(field, -1);
    if (c < 0) return DatasetReportSource::text(row, field);
    return columnText(row, c, field);
}

QString GridReportSource::columnText(int row, int column, int field) const
{
    // Reports leave every empty date blank, whatever the grid's own date rule.
    if (isEmptyDateValue(ds_, row, field)) return {};
    // A number cell prints as a percentage if its field name ends in rate or its column title
    // reads as a rate. A null number cell falls through to the grid's own text.
    if (isNumber(ds_, field) && !ds_->isNull(row, field)
        && (isRateName(ds_, field) || IsRateTitle(grid_->columns()[column].title)))
        return PercentText(ds_->number(row, field));
    return grid_->displayText(row, column);
}

QString GridReportSource::sumText(int field) const
{
    const int c = gridColumnOfField_.value(field, -1);
    // A field with no grid column, or whose column has no display format, is totalled by the
    // dataset rules.
    if (c < 0 || grid_->columns()[c].displayFormat.isEmpty()) return DatasetReportSource::sumText(field);
    double sum = 0;
    for (int r = 0; r < ds_->rowCount(); ++r) sum += ds_->number(r, field);
    return FormatFloat(grid_->columns()[c].displayFormat, sum);
}

QVector<ReportColumn> GridReportSource::columns() const
{
    QVector<ReportColumn> out;
    for (int c : shown_) out.push_back({grid_->columns()[c].title, grid_->columns()[c].fieldName, grid_->effectiveAlignment(c)});
    return out;
}

QString GridReportSource::cellText(int row, int column) const
{
    if (column < 0 || column >= shown_.size()) return {};
    const int c = shown_[column];
    // Here column indexes the shown columns, not the grid's. A field the dataset lacks gives -1,
    // which skips the empty-date and rate rules.
    return columnText(row, c, ds_ ? ds_->fieldIndex(grid_->columns()[c].fieldName) : -1);
}

QStringList GridReportSource::footerTexts() const
{
    QStringList out;
    bool any = false;
    for (int c : shown_) {
        out << grid_->footerText(c);
        if (grid_->columns()[c].footerType == 1 || grid_->columns()[c].footerType == 2) any = true;
    }
    // The footer texts are returned only when some shown column has footer type 1 or 2. Otherwise
    // the empty list means no footer row, whatever footerText gives.
    return any ? out : QStringList();
}
