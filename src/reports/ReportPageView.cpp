/*
 * Paints one page of a PreparedReport into a cached image at the current zoom and device pixel
 * ratio, then draws that image on a grey desk with a dark shadow offset below and to the right.
 * setReport, setPage, setZoom and reload each re-render the image. reload and setZoom also resize
 * the widget to sizeHint, which is the zoomed page plus the desk on both sides.
 */
#include "reports/ReportPageView.h"

#include "platform/report/ReportEngine.h"

#include <QPainter>


ReportPageView::ReportPageView(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(pal);
}

void ReportPageView::setReport(PreparedReport* report)
{
    report_ = report;
    page_ = 0;
    reload();
}

void ReportPageView::reload()
{
    // A report prepared again may have fewer pages, so the page moves back to the last one, or to
    // 0 when there are none.
    if (report_ && page_ >= report_->pageCount()) page_ = qMax(0, report_->pageCount() - 1);
    renderPage();
    updateGeometry();
    resize(sizeHint());
    update();
    emit pageChanged(page_);
}

void ReportPageView::setPage(int page)
{
    if (!report_) return;
    page = qBound(0, page, qMax(0, report_->pageCount() - 1));
    // An unchanged page is skipped only once an image exists.
    if (page == page_ && !image_.isNull()) return;
    page_ = page;
    renderPage();
    update();
    emit pageChanged(page_);
}

void ReportPageView::setZoom(double zoom)
{
    zoom_ = qBound(0.1, zoom, 5.0);
    renderPage();
    updateGeometry();
    resize(sizeHint());
    update();
}

void ReportPageView::renderPage()
{
    image_ = QImage();
    if (!report_ || report_->pageCount() == 0) return;
    // The image has zoomed paper size times the pixel ratio in device pixels, so it stays sharp on
    // dense screens. The painter is scaled by the zoom alone, because setDevicePixelRatio covers
    // the ratio.
    const QSizeF paper = report_->pageSizePoints() * zoom_;
    const qreal ratio = devicePixelRatioF();
    image_ = QImage((paper * ratio).toSize(), QImage::Format_RGB32);
    image_.setDevicePixelRatio(ratio);
    image_.fill(Qt::white);
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(zoom_, zoom_);
    report_->paintPage(p, page_);
}

QSize ReportPageView::sizeHint() const
{
    if (!report_) return {400, 300};
    const QSizeF paper = report_->pageSizePoints() * zoom_;
    return QSize(int(paper.width()) + 2 * kDesk, int(paper.height()) + 2 * kDesk);
}

void ReportPageView::paintEvent(QPaintEvent*)
{
    if (image_.isNull()) return;
    QPainter p(this);
    const QSize s = (QSizeF(image_.size()) / image_.devicePixelRatio()).toSize();
    // The page is centred horizontally but never starts closer than kDesk to the left edge.
    const int x = qMax(kDesk, (width() - s.width()) / 2);
    p.fillRect(QRect(QPoint(x + kShadow, kDesk + kShadow), s), QColor(0x40, 0x40, 0x40));
    p.drawImage(QPoint(x, kDesk), image_);
}
