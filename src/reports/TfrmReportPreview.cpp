/*
 * Displays one prepared report in a scrollable page view. Only the first pages are laid out up
 * front; a zero-interval single-shot timer places the rest in slices of rows while the window is
 * idle. Navigation, printing and PDF export call prepareMore or finishReport first when they need
 * pages not yet placed, so report_, the view and the page controls stay in step. Zoom is either a
 * fixed percentage or is derived from the page area's size. Page setup prepares a fresh report
 * from the kept input and swaps it in.
 */
#include "reports/TfrmReportPreview.h"

#include "ui_TfrmReportPreview.h"

#include "platform/Desktop.h"
#include "platform/Messages.h"
#include "reports/ReportPageView.h"
#include "widgets/Icons.h"
#include "widgets/WindowKeys.h"

#include <QDir>
#include <QKeyEvent>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScrollBar>
#include <QStyle>

namespace {
// The first two entries are fit modes that applyZoom computes from the page area; the others are
// percentages, parsed by stripping the percent sign.
const QStringList& zoomTexts()
{
    static const QStringList z = {QStringLiteral("页宽"), QStringLiteral("整页"), QStringLiteral("50%"),
                                  QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("125%"),
                                  QStringLiteral("150%"), QStringLiteral("200%")};
    return z;
}
}

TfrmReportPreview::TfrmReportPreview(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmReportPreview)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    view_ = new ReportPageView;
    view_->setObjectName(QStringLiteral("pageView"));
    ui->scrPage->setWidget(view_);
    ui->scrPage->setBackgroundRole(QPalette::Dark);
    // Filtered so that resizes of the page area itself re-fit the page-width and whole-page zooms;
    // see eventFilter.
    ui->scrPage->installEventFilter(this);
    ui->cbZoom->addItems(zoomTexts());
    ui->cbZoom->setCurrentText(QStringLiteral("页宽"));

    // The same pictures as every other toolbar of the program.
    const struct { QToolButton* b; const char* icon; } icons[] = {
        {ui->tbPrint, "document-print"}, {ui->tbPdf, "document-save-as"},
        {ui->tbPageSetup, "document-properties"}, {ui->tbZoomOut, "list-remove"},
        {ui->tbZoomIn, "list-add"}, {ui->tbFirst, "go-first"},
        {ui->tbPrior, "go-previous"}, {ui->tbNext, "go-next"},
        {ui->tbLast, "go-last"}, {ui->tbClose, "system-log-out"},
    };
    for (const auto& i : icons) i.b->setIcon(Icons::get(i.icon));

    connect(ui->tbPrint, &QToolButton::clicked, this, &TfrmReportPreview::tbPrintClick);
    connect(ui->tbPdf, &QToolButton::clicked, this, &TfrmReportPreview::tbPdfClick);
    connect(ui->tbPageSetup, &QToolButton::clicked, this, &TfrmReportPreview::tbPageSetupClick);
    connect(ui->tbClose, &QToolButton::clicked, this, &QDialog::reject);
    connect(ui->tbFirst, &QToolButton::clicked, this, [this] { gotoPage(0); });
    connect(ui->tbPrior, &QToolButton::clicked, this, [this] { gotoPage(view_->page() - 1); });
    connect(ui->tbNext, &QToolButton::clicked, this, [this] { gotoPage(view_->page() + 1); });
    connect(ui->tbLast, &QToolButton::clicked, this, [this] { gotoPage(kLastPage); });
    // The spin box shows 1-based numbers and gotoPage takes 0-based ones; updatePageControls
    // blocks its signals while setting it, so this does not re-enter.
    connect(ui->edtPage, &QSpinBox::valueChanged, this, [this](int v) { gotoPage(v - 1); });
    connect(ui->cbZoom, &QComboBox::currentTextChanged, this, [this] { applyZoom(); });
    connect(ui->tbZoomIn, &QToolButton::clicked, this, [this] {
        // Steps to the next multiple of 25 above the current zoom, capped at 500: at 1.10 it is
        // int(110+25)/25*25 = 125, and at exactly 1.00 it is also 125.
        setZoomText(QStringLiteral("%1%").arg(qMin(500, int(view_->zoom() * 100 + 25) / 25 * 25)));
    });
    connect(ui->tbZoomOut, &QToolButton::clicked, this, [this] {
        // Steps to the next multiple of 25 below the current zoom, floored at 25: the -1 makes an
        // exact 100% go to 75 (99/25*25), while 110% goes to 100.
        setZoomText(QStringLiteral("%1%").arg(qMax(25, int(view_->zoom() * 100 - 1) / 25 * 25)));
    });
    connect(view_, &ReportPageView::pageChanged, this, [this] { updatePageControls(); });

    // Page Up / Page Down / Home / End turn the pages.
    auto* keys = new WindowKeys(this);
    keys->bind(Qt::Key_PageUp, [this] { gotoPage(view_->page() - 1); });
    keys->bind(Qt::Key_PageDown, [this] { gotoPage(view_->page() + 1); });
    keys->bind(Qt::Key_Home, [this] { gotoPage(0); });
    keys->bind(Qt::Key_End, [this] { gotoPage(kLastPage); });
    // paging_ runs placeMore as soon as pending events are handled, and placeMore restarts it
    // until the report is complete, so placing is spread over many short slices.
    paging_.setSingleShot(true);
    paging_.setInterval(0);
    connect(&paging_, &QTimer::timeout, this, &TfrmReportPreview::placeMore);
    keys->bind(Qt::Key_Escape, ui->tbClose);
}

TfrmReportPreview::~TfrmReportPreview() { delete ui; }

namespace {
// A progress window with a cancel button for work over many rows or pages;
// it shows only when the work takes a while.
class ProgressWindow {
public:
    ProgressWindow(QWidget* parent, QString text) : parent_(parent), text_(std::move(text)) {}
    PreparedReport::Progress step()
    {
        return [this](int done, int total) {
            // With no dialog yet and a total below 2000, no window is made; once a dialog exists,
            // it keeps being updated even if a later total is smaller.
            if (total < 2000 && !dialog_) return true;  // short work is done before anyone could look
            if (!dialog_) {
                dialog_ = std::make_unique<QProgressDialog>(text_, QStringLiteral("取消"), 0, total, parent_);
                dialog_->setWindowTitle(QStringLiteral("报表"));
                dialog_->setWindowModality(Qt::WindowModal);
                // QProgressDialog waits 300 ms before appearing, so a dialog created for a large
                // total still stays hidden if the work ends quickly.
                dialog_->setMinimumDuration(300);
            }
            dialog_->setMaximum(total);
            dialog_->setValue(done);
            // Returning false tells the caller to stop; the lambda captures this, so the
            // ProgressWindow must outlive every call of the returned function.
            return !dialog_->wasCanceled();
        };
    }

private:
    QWidget* parent_;
    QString text_;
    std::unique_ptr<QProgressDialog> dialog_;
};
}

bool TfrmReportPreview::prepareShowingProgress(PreparedReport& report, const ReportInput& input,
                                               const ReportPageSetup* setup, QWidget* parent)
{
    Q_UNUSED(parent);
    // The first pages only; the preview places the rest while it is shown.
    const PreparedReport::Status s = report.prepareFirst(input, setup, 2);
    if (s == PreparedReport::Failed) {
        ShowMess(report.error(), MessError);
        return false;
    }
    // Any status other than Ok and Failed returns false with no message shown.
    return s == PreparedReport::Ok;
}

bool TfrmReportPreview::finishReport()
{
    if (!report_) return false;
    if (report_->complete()) return true;
    ProgressWindow progress(this, QStringLiteral("正在生成报表，请稍候…"));
    // The view and controls are refreshed whether or not finish completed, because the placed
    // pages may have changed either way.
    const bool done = report_->finish(progress.step()) == PreparedReport::Ok;
    view_->reload();
    updatePageControls();
    return done;
}

void TfrmReportPreview::placeMore()
{
    if (!report_ || report_->complete()) return;
    // A true result ends the loop: the timer is not restarted.
    if (report_->prepareMore(400)) {
        view_->reload();  // the footers now know the page count
        updatePageControls();
        return;
    }
    updatePageControls();
    // Not done yet: the timer fires again after pending events, so the window stays responsive
    // between slices.
    paging_.start();
}

void TfrmReportPreview::setReport(std::unique_ptr<PreparedReport> report, ReportInput input)
{
    report_ = std::move(report);
    input_ = std::move(input);
    setWindowTitle(QStringLiteral("报表预览 - ") + input_.name);
    view_->setReport(report_.get());
    // Zoom needs the report's page size, so it is applied only after report_ is set; applyZoom
    // returns early while report_ is null.
    applyZoom();
    updatePageControls();
    if (!report_->complete()) paging_.start();  // once the window is up
}

void TfrmReportPreview::updatePageControls()
{
    const int pages = report_ ? report_->pageCount() : 0;
    const int page = view_->page();
    // Signals are blocked so that setting the value does not fire valueChanged and call gotoPage
    // again.
    ui->edtPage->blockSignals(true);
    // With no pages yet the maximum stays 1, which keeps the spin box range valid.
    ui->edtPage->setMaximum(qMax(1, pages));
    ui->edtPage->setValue(page + 1);
    ui->edtPage->blockSignals(false);
    const bool known = !report_ || report_->complete();
    // While pages are still being placed the count carries an ellipsis; for example, with 12
    // placed so far it shows 共 12… 页.
    const QString count = known ? QString::number(pages) : QStringLiteral("%1…").arg(pages);
    ui->lblPages->setText(QStringLiteral("共 %1 页").arg(count));
    ui->tbFirst->setEnabled(page > 0);
    ui->tbPrior->setEnabled(page > 0);
    // Next and Last stay enabled while placing is unfinished, because gotoPage can place more
    // pages on demand.
    ui->tbNext->setEnabled(page + 1 < pages || !known);
    ui->tbLast->setEnabled(page + 1 < pages || !known);
    ui->tbPrint->setEnabled(pages > 0);
    ui->tbPdf->setEnabled(pages > 0);
    ui->lblStatus->setText(report_ ? QStringLiteral("第 %1 页，共 %2 页    %3").arg(page + 1).arg(count).arg(input_.name)
                                   : QString());
}

void TfrmReportPreview::gotoPage(int page)
{
    // A page past those placed so far: place rows up to it (all for the last).
    if (report_ && !report_->complete() && page >= report_->pageCount()) {
        // kLastPage (1<<30) stands for the last page. Reaching it needs every row placed, which
        // may show a progress window and can be cancelled; on a cancel the page is left unchanged.
        if (page >= kLastPage) {
            if (!finishReport()) return;
            page = report_->pageCount() - 1;
        } else {
            while (!report_->complete() && page >= report_->pageCount()) report_->prepareMore(200);
            updatePageControls();
        }
    }
    view_->setPage(page);
    // Each page turn starts at the top of the new page.
    ui->scrPage->verticalScrollBar()->setValue(0);
}

void TfrmReportPreview::setZoomText(const QString& text)
{
    // Percentages from the zoom buttons that are not in the list are added so the combo box can
    // select them.
    if (ui->cbZoom->findText(text) < 0) ui->cbZoom->addItem(text);
    ui->cbZoom->setCurrentText(text);
    applyZoom();
}

bool TfrmReportPreview::eventFilter(QObject* watched, QEvent* e)
{
    // Page width and whole page follow the page area itself: the window's own
    // resize comes before its layout has sized the area.
    if (watched == ui->scrPage && e->type() == QEvent::Resize && !ui->cbZoom->currentText().endsWith(QLatin1Char('%')))
        applyZoom();
    return QDialog::eventFilter(watched, e);
}

void TfrmReportPreview::applyZoom()
{
    if (!report_) return;
    const QString z = ui->cbZoom->currentText();
    const QSizeF paper = report_->pageSizePoints();
    // The room inside the frame, beside the scroll bars either way, around the
    // grey desk and the page's shadow, so that the whole width shows.
    const int bar = ui->scrPage->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ui->scrPage);
    const int frame = 2 * ui->scrPage->frameWidth();
    // For example, a 1000×700 area with frame width 2 (4 in total), a 16 px scroll bar and margin
    // M leaves 980−M by 680−M.
    const QSize room = ui->scrPage->size() - QSize(frame + bar + ReportPageView::kMargin, frame + bar + ReportPageView::kMargin);
    double zoom = 1.0;
    // Page width divides the room by the paper width in points; for example, 980 px of room over a
    // 595 pt A4 width gives about 1.65.
    if (z == QStringLiteral("页宽")) zoom = room.width() / paper.width();
    else if (z == QStringLiteral("整页")) zoom = qMin(room.width() / paper.width(), room.height() / paper.height());
    else zoom = QString(z).remove(QLatin1Char('%')).toDouble() / 100.0;
    // A tiny area or an unparsable text gives zero or less, and the zoom falls back to 100%.
    if (zoom <= 0) zoom = 1.0;
    view_->setZoom(zoom);
}

void TfrmReportPreview::tbPrintClick()
{
    if (!report_ || report_->pageCount() == 0) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(input_.name);
    printer.setPageLayout(report_->pageSetup().pageLayout());
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, report_->pageCount());
    dialog.setWindowTitle(QStringLiteral("打印"));
    if (execModal(&dialog) != QDialog::Accepted) return;
    // Every row is placed before printing so that page numbers and counts are final; a cancel
    // stops here.
    if (!finishReport()) return;
    // Both stay 0 when all pages were chosen.
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        // Printer pages are 1-based; the view's page index is 0-based.
        from = to = view_->page() + 1;
    }
    ProgressWindow progress(this, QStringLiteral("正在打印，请稍候…"));
    bool cancelled = false;
    const auto step = progress.step();
    // The wrapper records whether the stop came from the user, so a cancelled print is not
    // reported as a failure.
    const bool printed = report_->print(&printer, from, to, [&](int done, int total) {
        cancelled = !step(done, total);
        return !cancelled;
    });
    if (!printed && !cancelled) ShowMess(QStringLiteral("打印失败，请检查打印机设置！"), MessError);
}

void TfrmReportPreview::tbPdfClick()
{
    if (!report_ || report_->pageCount() == 0) return;
    QString file = Desktop::instance().saveFileName(this, QStringLiteral("导出PDF"), input_.name + QStringLiteral(".pdf"),
                                                    QStringLiteral("PDF 文件 (*.pdf)"));
    if (file.isEmpty()) return;
    // The extension check ignores case, so a name such as a.PDF is kept as it is.
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) file += QStringLiteral(".pdf");
    if (!finishReport()) return;
    ProgressWindow progress(this, QStringLiteral("正在导出PDF，请稍候…"));
    QString error;
    // A failure with an empty error text shows no message.
    if (!report_->writePdf(file, &error, progress.step()) && !error.isEmpty()) ShowMess(error, MessError);
}

void TfrmReportPreview::tbPageSetupClick()
{
    if (!report_) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(report_->pageSetup().pageLayout());
    QPageSetupDialog dialog(&printer, this);
    if (execModal(&dialog) != QDialog::Accepted) return;
    const QPageLayout pl = printer.pageLayout();
    ReportPageSetup s = report_->pageSetup();
    // A custom size from the dialog keeps the previous paper.
    s.paper = pl.pageSize().id() == QPageSize::Custom ? s.paper : pl.pageSize().id();
    s.orientation = pl.orientation();
    s.marginsMm = pl.margins(QPageLayout::Millimeter);
    // The new layout is prepared into a separate report; if that fails or stops, the current
    // report stays shown unchanged.
    auto again = std::make_unique<PreparedReport>();
    if (!prepareShowingProgress(*again, input_, &s, this)) return;
    setup_ = s;
    // The page index is read before the swap and restored afterwards; gotoPage places more rows if
    // the new layout has not yet placed that page.
    const int page = view_->page();
    report_ = std::move(again);
    view_->setReport(report_.get());
    applyZoom();
    gotoPage(page);
    updatePageControls();
    if (!report_->complete()) paging_.start();
}
