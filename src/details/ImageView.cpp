/*
 * Shows a QImage at a zoom factor and sizes the widget to the zoomed size. setImage and setFactor
 * both end in setFactor. That call recomputes the size, keeps a pre-reduced copy when the factor
 * is below 1, resizes the widget and schedules a repaint. paintEvent then either copies from the
 * reduced image or scales only the source pixels under the exposed rectangle.
 */
#include "details/ImageView.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

ImageView::ImageView(QWidget* parent) : QWidget(parent)
{
    // paintEvent fills every exposed pixel itself, starting with the surround colour, so Qt need
    // not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void ImageView::setImage(const QImage& image)
{
    image_ = image;
    reduced_ = QImage();
    // Re-applies the current factor, so a new picture keeps the zoom and gets a fresh reduced
    // copy.
    setFactor(factor_);
}

QSize ImageView::zoomedSize() const
{
    if (image_.isNull()) return {0, 0};
    // For example, 1000×801 at 0.5 gives 500×401, because lround rounds 400.5 away from zero.
    return QSize(int(std::lround(image_.width() * factor_)), int(std::lround(image_.height() * factor_)));
}

void ImageView::setFactor(double factor)
{
    factor_ = factor;
    const QSize size = zoomedSize();
    // For example, 4000×3000 at 0.25 keeps one 1000×750 copy. At factors of 1 or more, or when the
    // zoomed size rounds to empty, no copy is kept and painting scales on the fly.
    reduced_ = factor_ < 1.0 && !image_.isNull() && !size.isEmpty()
                   ? image_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   : QImage();
    resize(size);
    update();
}

void ImageView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect exposed = event->rect();
    p.fillRect(exposed, surround());
    if (image_.isNull()) return;
    if (!reduced_.isNull()) {
        // The reduced image has exactly the widget's size, so exposed coordinates map one to one
        // onto it.
        p.drawImage(exposed.topLeft(), reduced_, exposed);
        return;
    }
    // Only the source pixels under the exposed area are scaled.
    const double f = factor_;
    // For example, at factor 4 with the exposed area spanning x 10 to 29: x0 = floor(2.5) = 2 and
    // x1 = ceil(7.5) = 8. Source columns 2 to 7 then map to target 8 to 32, which covers the area,
    // and the clip trims the overspill.
    const int x0 = qMax(0, int(std::floor(exposed.left() / f)));
    const int y0 = qMax(0, int(std::floor(exposed.top() / f)));
    const int x1 = qMin(image_.width(), int(std::ceil((exposed.right() + 1) / f)));
    const int y1 = qMin(image_.height(), int(std::ceil((exposed.bottom() + 1) / f)));
    // An exposed area lying wholly beyond the picture has nothing to scale; it is already filled
    // with the surround colour.
    if (x1 <= x0 || y1 <= y0) return;
    const QRect source(x0, y0, x1 - x0, y1 - y0);
    const QRectF target(x0 * f, y0 * f, source.width() * f, source.height() * f);
    p.setClipRect(exposed);
    p.drawImage(target, image_, source);
}
