#include "widgets/RowLegend.h"

RowLegend::RowLegend(const QList<RowLegendEntry>& entries, QWidget* parent) : QLabel(parent), entries_(entries)
{
    setObjectName(QStringLiteral("RowLegend"));
    setTextFormat(Qt::RichText);
    QString html = QStringLiteral("行颜色：");
    QStringList plain;
    for (const RowLegendEntry& e : entries_) {
        QString style = QStringLiteral("border:1px solid #a0a0a0;");
        if (e.text.isValid()) style += QStringLiteral("color:%1;").arg(e.text.name());
        if (e.background.isValid()) style += QStringLiteral("background-color:%1;").arg(e.background.name());
        html += QStringLiteral("<span style=\"%1\">&nbsp;%2&nbsp;</span>&nbsp;&nbsp;").arg(style, e.meaning.toHtmlEscaped());
        plain << e.meaning;
    }
    setText(html);
    setToolTip(QStringLiteral("行颜色：") + plain.join(QStringLiteral("、")));
}
