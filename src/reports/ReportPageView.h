#pragma once
#include <QImage>
#include <QWidget>

class PreparedReport;

// Shows one page of a prepared report at a zoom, on a grey desk. The page is
// painted into an image when it or the zoom changes, never all pages at once.
class ReportPageView : public QWidget {
    Q_OBJECT
public:
    explicit ReportPageView(QWidget* parent = nullptr);

    void setReport(PreparedReport* report);  // not owned; nullptr shows nothing
    PreparedReport* report() const { return report_; }
    int page() const { return page_; }
    void setPage(int page);      // 0-based, kept within the report
    double zoom() const { return zoom_; }
    void setZoom(double zoom);   // 1.0 = paper size at 96 units per inch
    void reload();               // the report was prepared again
    QImage pageImage() const { return image_; }

    QSize sizeHint() const override;

    // The grey desk around the page on both sides together, with the page's
    // shadow: what the view needs beyond the page itself.
    static constexpr int kDesk = 16;
    static constexpr int kShadow = 4;
    static constexpr int kMargin = 2 * kDesk + kShadow;

signals:
    void pageChanged(int page);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void renderPage();

    PreparedReport* report_ = nullptr;
    int page_ = 0;
    double zoom_ = 1.0;
    QImage image_;
};
