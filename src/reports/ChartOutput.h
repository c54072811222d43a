#pragma once
#include <QImage>
#include <QString>

class QChartView;
class QPainter;
class QRectF;
class QWidget;

// The chart as the view shows it, drawn into `target` with its proportions kept.
void PaintChart(QChartView* view, QPainter& painter, const QRectF& target);
// The chart as a picture, at twice the view's size for a sharp print.
QImage ChartImage(QChartView* view);
// "data:image/png;base64,…" of ChartImage, for an <img> of a report template.
QString ChartImageUrl(QChartView* view);

// Writes the chart to a PNG picture or (by the suffix ".pdf") an A4 landscape
// PDF page, whole or not at all: a file that could not be written completely
// leaves whatever was there before. False with a reason when it failed.
bool SaveChart(QChartView* view, const QString& fileName, QString* error = nullptr);

// The print preview of the chart on one landscape page.
void PreviewChart(QChartView* view, const QString& title, QWidget* parent);
