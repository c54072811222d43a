/*
 * Builds the print job for a reminder dashboard page, offering its two grids as datasets.
 * AwokeReportSource adds one computed field, "_today", after the grid's own fields and keeps it
 * out of the column sums.
 */
#include "reports/AwokeReport.h"

#include "reports/AwokeStore.h"
#include "widgets/DataGrid.h"
#include "widgets/ReportSources.h"

namespace {
class AwokeReportSource : public GridReportSource {
public:
    // days_ is -1 when the grid has no dataset or no f_num field; "_today" is then empty on every
    // row.
    explicit AwokeReportSource(const DataGrid* grid)
        : GridReportSource(grid), days_(ds_ ? ds_->fieldIndex(QStringLiteral("f_num")) : -1)
    {
    }
    int fieldCount() const override { return GridReportSource::fieldCount() + 1; }
    QString fieldName(int field) const override
    {
        return field == GridReportSource::fieldCount() ? QStringLiteral("_today") : GridReportSource::fieldName(field);
    }
    QString text(int row, int field) const override
    {
        if (field != GridReportSource::fieldCount()) return GridReportSource::text(row, field);
        // A null f_num does not count as today; only a day difference of exactly 0 does.
        const bool today = days_ >= 0 && !ds_->isNull(row, days_) && ds_->integer(row, days_) == 0;
        return today ? QStringLiteral("今天") : QString();
    }
    // The added field index is never summable, even if the base class would answer for it.
    bool summable(int field) const override
    {
        return field < GridReportSource::fieldCount() && GridReportSource::summable(field);
    }

private:
    int days_;
};
}

ReportJob AwokePageJob(int page, DataGrid* upper, DataGrid* lower, QWidget* parent)
{
    ReportJob job;
    // Pages other than 2 and 3 use the first page's template.
    job.name = AwokeStore::templateOf(page);
    job.sources.insert(QStringLiteral("frxDBD1"), std::make_shared<AwokeReportSource>(upper));
    job.sources.insert(QStringLiteral("frxDBD2"), std::make_shared<AwokeReportSource>(lower));
    job.parent = parent;
    return job;
}
