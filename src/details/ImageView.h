#pragma once
#include <QImage>
#include <QWidget>

// A picture drawn at a zoom factor. The widget takes the zoomed size, but only
// the part being painted is transformed, so a scan at 1000 % costs no more
// memory than at 100 %. Pictures shown smaller than their own size are drawn
// from one smoothly reduced copy.
class ImageView : public QWidget {
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);

    // The black around a picture, as the viewer has always drawn it.
    static QColor surround() { return Qt::black; }

    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    void setFactor(double factor);
    double factor() const { return factor_; }
    // The picture's size times the factor, rounded; (0, 0) without a picture.
    QSize zoomedSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    QImage reduced_;  // the picture at factor_ when factor_ < 1
    double factor_ = 1.0;
};
