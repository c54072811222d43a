#pragma once
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

class Dataset;

// A column of a list as its window shows it: title, field and alignment
// (0 left, 1 centre, 2 right).
struct ReportColumn {
    QString title;
    QString field;
    int align = 0;
};

// A dataset offered to report templates under a name ("frxMain", "frxDM"…).
// Rows are positions in the list's current order; texts are display texts
// (number formats applied, empty dates blank), not yet HTML-escaped.
class ReportSource {
public:
    virtual ~ReportSource() = default;

    virtual int rowCount() const = 0;
    virtual int currentRow() const = 0;  // -1 when there is none
    virtual int fieldCount() const = 0;
    virtual QString fieldName(int field) const = 0;
    virtual QString text(int row, int field) const = 0;
    // Fields with a column sum; the sum's display text.
    virtual bool summable(int field) const { Q_UNUSED(field); return false; }
    virtual QString sumText(int field) const { Q_UNUSED(field); return {}; }

    // The shown columns of the window's grid ("frxDM"); empty for plain datasets.
    virtual QVector<ReportColumn> columns() const { return {}; }
    virtual QString cellText(int row, int column) const { Q_UNUSED(row); Q_UNUSED(column); return {}; }
    virtual QStringList footerTexts() const { return {}; }  // one per shown column; empty: no footer row
};

// A named source with nothing in it ("frxDD").
class EmptyReportSource : public ReportSource {
public:
    int rowCount() const override { return 0; }
    int currentRow() const override { return -1; }
    int fieldCount() const override { return 0; }
    QString fieldName(int) const override { return {}; }
    QString text(int, int) const override { return {}; }
};
