#pragma once
#include "platform/report/ReportEngine.h"

#include <QDialog>
#include <QTimer>
#include <memory>
#include <optional>

namespace Ui { class TfrmReportPreview; }
class ReportPageView;

// "报表预览": one prepared report, a page at a time, with print, PDF export,
// zoom, page setup and page navigation.
class TfrmReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReportPreview(QWidget* parent = nullptr);
    ~TfrmReportPreview() override;

    // Shows `report`; `input` is kept to prepare it again after a page setup.
    void setReport(std::unique_ptr<PreparedReport> report, ReportInput input);
    PreparedReport* report() const { return report_.get(); }
    ReportPageView* pageView() const { return view_; }

    // Prepares a report's first pages; the preview places the rest while it
    // is shown. Reports a failure (naming the template file) and returns false.
    static bool prepareShowingProgress(PreparedReport& report, const ReportInput& input, const ReportPageSetup* setup,
                                       QWidget* parent);

    void tbPrintClick();
    void tbPdfClick();
    void tbPageSetupClick();
    void setZoomText(const QString& text);  // "100%", "页宽", "整页"
    void gotoPage(int page);                // 0-based

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    static constexpr int kLastPage = 1 << 30;
    bool finishReport();  // places every row, with a progress window; false when cancelled
    void placeMore();     // places some rows, then again when the window is idle
    void updatePageControls();
    void applyZoom();

    Ui::TfrmReportPreview* ui;
    ReportPageView* view_;
    std::unique_ptr<PreparedReport> report_;
    ReportInput input_;
    std::optional<ReportPageSetup> setup_;
    QTimer paging_;
};
