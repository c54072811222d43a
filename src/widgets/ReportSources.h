#pragma once
#include "platform/report/ReportSource.h"

class DataGrid;

// A dataset as it is: dates before 1901-08-14 blank (also dates held in text
// fields), date-times as "yyyy-MM-dd hh:mm:ss", fields whose name ends in
// "price" in the money format, those ending in "rate" as percentages ("6%"),
// other numbers in plain decimal notation, pictures and files empty.
// The dataset is not owned and must outlive the source.
class DatasetReportSource : public ReportSource {
public:
    explicit DatasetReportSource(const Dataset* ds, QString moneyFormat = QStringLiteral(",0.00"));

    int rowCount() const override;
    int currentRow() const override;
    int fieldCount() const override;
    QString fieldName(int field) const override;
    QString text(int row, int field) const override;
    bool summable(int field) const override;
    QString sumText(int field) const override;

protected:
    QString formatNumber(int field, double value) const;
    const Dataset* ds_;
    QString money_;
};

// A list window's grid: every field of its dataset, shown through the grid's
// display formats where the grid has a column for it; the shown columns with
// their titles and alignment; the footer row as the grid shows it. Neither the
// grid nor its dataset is owned. A number column titled as a rate (税率, 利率…)
// prints as a percentage.
class GridReportSource : public DatasetReportSource {
public:
    explicit GridReportSource(const DataGrid* grid);

    QString text(int row, int field) const override;
    QString sumText(int field) const override;
    QVector<ReportColumn> columns() const override;
    QString cellText(int row, int column) const override;
    QStringList footerTexts() const override;

private:
    QString columnText(int row, int column, int field) const;
    const DataGrid* grid_;
    QVector<int> gridColumnOfField_;  // per dataset field: grid column or -1
    QVector<int> shown_;              // visible grid columns in order
};
