#pragma once
#include <QColor>
#include <QLabel>
#include <QList>
#include <QString>

// A small key to a list's row colours, for a status bar or beside a list: each
// entry shows its meaning in the colours its rows are drawn in.
struct RowLegendEntry {
    QColor text;        // invalid: the list's own text colour
    QColor background;  // invalid: the list's own background
    QString meaning;    // "已归档", "今天到期"…
};

class RowLegend : public QLabel {
    Q_OBJECT
public:
    explicit RowLegend(const QList<RowLegendEntry>& entries, QWidget* parent = nullptr);
    const QList<RowLegendEntry>& entries() const { return entries_; }

private:
    QList<RowLegendEntry> entries_;
};
