#include "reports/ChartOutput.h"

#include "platform/Messages.h"
#include "platform/report/ReportFiles.h"

#include <QBuffer>
#include <QChartView>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>

namespace {
// A view never shown (or squeezed) still draws a readable chart.
void ensureSize(QChartView* view)
{
    if (view->width() < 320 || view->height() < 240) view->resize(qMax(view->width(), 800), qMax(view->height(), 500));
    // A hidden view gets its resize event only when shown: the chart would
    // still have its first, tiny size and draw an empty picture.
    if (!view->isVisible() && view->chart()->size() != QSizeF(view->size())) {
        view->chart()->resize(view->size());
        view->setSceneRect(view->chart()->geometry());
    }
    // A view not shown since its last change lays the chart out now, so the
    // picture has the labels where the window would put them.
    if (QGraphicsLayout* layout = view->chart()->layout()) layout->activate();
}

void paintOnPage(QChartView* view, QPainter& p, const QRectF& page)
{
    const QSizeF s = QSizeF(view->size()).scaled(page.size(), Qt::KeepAspectRatio);
    PaintChart(view, p, QRectF(page.topLeft() + QPointF((page.width() - s.width()) / 2, 0), s));
}
}

void PaintChart(QChartView* view, QPainter& painter, const QRectF& target)
{
    ensureSize(view);
    painter.setRenderHint(QPainter::Antialiasing);
    // From the scene, not the widget: a hidden view's viewport has no size yet.
    view->scene()->render(&painter, target, view->chart()->geometry(), Qt::KeepAspectRatio);
}

QImage ChartImage(QChartView* view)
{
    ensureSize(view);
    QImage image(view->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    PaintChart(view, p, QRectF(QPointF(0, 0), QSizeF(image.size())));
    p.end();
    return image;
}

QString ChartImageUrl(QChartView* view)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ChartImage(view).save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

bool SaveChart(QChartView* view, const QString& fileName, QString* error)
{
    // A name differing only in case replaces that file instead of doubling it.
    QSaveFile file(FileNameInFolder(fileName));
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    bool ok = true;
    if (QFileInfo(fileName).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
        QPdfWriter pdf(&file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        pdf.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
        pdf.setResolution(150);
        pdf.setTitle(QStringLiteral("合同档案统计分析图表"));
        pdf.setCreator(QStringLiteral("Korvan"));
        QPainter p;
        ok = p.begin(&pdf);
        if (ok) {
            paintOnPage(view, p, QRectF(QPointF(0, 0), QSizeF(pdf.width(), pdf.height())));
            ok = p.end();
        }
    } else {
        ok = ChartImage(view).save(&file, "PNG");
    }
    if (!ok) {
        file.cancelWriting();
        if (error) *error = file.errorString();
        return false;
    }
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

void PreviewChart(QChartView* view, const QString& title, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    printer.setDocName(title);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("打印预览 - ") + title);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [view](QPrinter* pr) {
        QPainter p(pr);
        paintOnPage(view, p, QRectF(QPointF(0, 0), QSizeF(pr->width(), pr->height())));
    });
    execModal(&preview);
}
