#include "widgets/ReportSources.h"

#include "data/AppState.h"
#include "data/PubUnit.h"
#include "platform/db/Dataset.h"

DatasetReportSource::DatasetReportSource(const Dataset* ds, QString moneyFormat) : ds_(ds), money_(std::move(moneyFormat)) {}

int DatasetReportSource::rowCount() const { return ds_ ? ds_->rowCount() : 0; }

int DatasetReportSource::currentRow() const { return ds_ && !ds_->eof() ? ds_->recNo() : -1; }

int DatasetReportSource::fieldCount() const { return ds_ ? ds_->fieldCount() : 0; }

QString DatasetReportSource::fieldName(int field) const { return ds_->field(field).name; }

QString DatasetReportSource::formatNumber(int field, double value) const
{
    if (ds_->field(field).name.endsWith(QLatin1String("price"), Qt::CaseInsensitive)) return FormatFloat(money_, value);
    if (ds_->field(field).kind == FieldKind::Integer) return QString::number(qint64(value));
    return QString::number(value, 'f', 2);
}

QString DatasetReportSource::text(int row, int field) const
{
    const FieldInfo& f = ds_->field(field);
    if (ds_->isNull(row, field)) return {};
    switch (f.kind) {
    case FieldKind::Blob: return {};
    case FieldKind::Date:
    case FieldKind::DateTime: {
        const QString t = ds_->text(row, field);
        if (IsEmptyDate(t)) return {};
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
    return k == FieldKind::Real || (k == FieldKind::Integer && !ds_->field(field).name.startsWith(QLatin1String("F_ID"), Qt::CaseInsensitive)
                                    && !ds_->field(field).name.endsWith(QLatin1String("ID"), Qt::CaseInsensitive));
}

QString DatasetReportSource::sumText(int field) const
{
    double sum = 0;
    for (int r = 0; r < ds_->rowCount(); ++r) sum += ds_->number(r, field);
    return formatNumber(field, sum);
}

// --- GridReportSource ---

#include "widgets/DataGrid.h"

GridReportSource::GridReportSource(const DataGrid* grid)
    : DatasetReportSource(grid->dataset(), AppState().MoneyFormat), grid_(grid)
{
    const int fields = ds_ ? ds_->fieldCount() : 0;
    gridColumnOfField_.fill(-1, fields);
    for (int c = 0; c < grid->columnCount(); ++c) {
        const int f = ds_ ? ds_->fieldIndex(grid->columns()[c].fieldName) : -1;
        if (f >= 0 && gridColumnOfField_[f] < 0) gridColumnOfField_[f] = c;
        if (grid->columns()[c].visible) shown_ << c;
    }
}

namespace {
bool isDateField(const Dataset* ds, int field) { return ds && field >= 0 && ds->field(field).isDate(); }
}

QString GridReportSource::text(int row, int field) const
{
    const int c = gridColumnOfField_.value(field, -1);
    if (c < 0) return DatasetReportSource::text(row, field);
    const QString t = grid_->displayText(row, c);
    // Reports leave every empty date blank, whatever the grid's own date rule.
    if (isDateField(ds_, field) && IsEmptyDate(ds_->text(row, field))) return {};
    return t;
}

QString GridReportSource::sumText(int field) const
{
    const int c = gridColumnOfField_.value(field, -1);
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
    const int f = ds_ ? ds_->fieldIndex(grid_->columns()[c].fieldName) : -1;
    if (isDateField(ds_, f) && IsEmptyDate(ds_->text(row, f))) return {};
    return grid_->displayText(row, c);
}

QStringList GridReportSource::footerTexts() const
{
    QStringList out;
    bool any = false;
    for (int c : shown_) {
        out << grid_->footerText(c);
        if (grid_->columns()[c].footerType == 1 || grid_->columns()[c].footerType == 2) any = true;
    }
    return any ? out : QStringList();
}
