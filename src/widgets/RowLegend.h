#pragma once
#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

// A small key to a list's row colours, for a status bar or beside a list: each
// entry shows its meaning in a framed sample of the colours its rows take.
struct RowLegendEntry {
    QColor text;        // invalid: the list's own text colour
    QColor background;  // invalid: the list's own background
    QString meaning;    // "已归档", "今天到期"…
};

class RowLegend : public QWidget {
    Q_OBJECT
public:
    explicit RowLegend(const QList<RowLegendEntry>& entries, QWidget* parent = nullptr);
    const QList<RowLegendEntry>& entries() const { return entries_; }

private:
    QList<RowLegendEntry> entries_;
};
