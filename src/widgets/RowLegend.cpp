/*
 * Lays out a caption label, then one framed label per entry in entry order, painted in that
 * entry's colours. It also sets a tooltip that lists every meaning, joined by "、".
 */
#include "widgets/RowLegend.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>

RowLegend::RowLegend(const QList<RowLegendEntry>& entries, QWidget* parent) : QWidget(parent), entries_(entries)
{
    setObjectName(QStringLiteral("RowLegend"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new QLabel(QStringLiteral("行颜色："), this));
    QStringList meanings;
    for (const RowLegendEntry& e : entries_) {
        auto* sample = new QLabel(e.meaning, this);
        QString style = QStringLiteral("border:1px solid #a0a0a0; padding:0px 4px;");
        style += QStringLiteral("background-color:%1;")
                     .arg(e.background.isValid() ? e.background.name() : QStringLiteral("white"));
        if (e.text.isValid()) style += QStringLiteral("color:%1;").arg(e.text.name());
        sample->setStyleSheet(style);
        row->addWidget(sample);
        meanings << e.meaning;
    }
    setToolTip(QStringLiteral("行颜色：") + meanings.join(QStringLiteral("、")));
}
