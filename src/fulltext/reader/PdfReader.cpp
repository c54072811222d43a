#include "fulltext/reader/ReaderParts.h"

#include <QRectF>

#include <poppler-qt6.h>

#include <cmath>

namespace {

// Pages without words of their own (a scanned contract saved as PDF) are read
// by OCR while the document's time allows; this share of the time is kept
// back for the rest of the document and the answer.
constexpr int kOcrReservePercent = 10;

// A damaged file is answered by its reason; the library's own lines would only clutter the log.
void quiet(const QString&, const QVariant&) {}

// The page as a picture of at most kMaxScanPixels, and the resolution it was drawn at.
QImage pagePicture(const Poppler::Page& page, int* dpi)
{
    const QSizeF points = page.pageSizeF();
    const double squareInches = (points.width() / 72.0) * (points.height() / 72.0);
    double res = kScanDpi;
    if (squareInches > 0 && squareInches * res * res > double(kMaxScanPixels))
        res = std::sqrt(double(kMaxScanPixels) / squareInches);
    *dpi = std::max(1, int(res));
    return page.renderToImage(res, res);
}

}  // namespace

ReadOutcome ReadPdf(const QByteArray& content, ReadBudget& budget)
{
    Poppler::setDebugErrorFunction(quiet, QVariant());
    if (!content.startsWith("%PDF") && !content.left(1024).contains("%PDF"))
        return Refused(QStringLiteral("PDF 文件已损坏或不是 PDF"));
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(content);
    if (!doc) return Refused(QStringLiteral("PDF 文件已损坏或不是 PDF"));
    if (doc->isLocked()) return Refused(QStringLiteral("PDF 文件已加密"));
    const qint64 reserveMs = qint64(budget.limits().timeoutMs) * kOcrReservePercent / 100;
    PageOcr ocr;
    int firstUnread = 0;  // the first page not read whole for want of time
    bool anyWords = false;
    const int count = doc->numPages();
    for (int i = 0; i < count; ++i) {
        if (budget.timeUp()) {
            if (!firstUnread) firstUnread = i + 1;
            break;
        }
        std::unique_ptr<Poppler::Page> page = doc->page(i);
        // An empty text for a page that cannot be read keeps the numbering of the rest.
        QString text = page ? page->text(QRectF()) : QString();
        if (page && text.trimmed().isEmpty() && !firstUnread) {
            const qint64 left = budget.msLeft() - reserveMs;
            int dpi = kScanDpi;
            const QImage picture = left > 0 ? pagePicture(*page, &dpi) : QImage();
            QString words, reason;
            bool late = left <= 0;
            if (!late && !picture.isNull() && ocr.read(picture, dpi, left, &words, &reason, &late)) text = words;
            if (late) firstUnread = i + 1;
        }
        anyWords = anyWords || !text.trimmed().isEmpty();
        if (!budget.addPage(i + 1, text)) break;
    }
    // Out of time before a single word: a failure, to be listed and tried again.
    if (firstUnread && !anyWords) return Refused(budget.timeoutReason());
    ReadOutcome o = budget.done();
    if (firstUnread && !o.truncated) {
        o.truncated = true;
        o.reason = QStringLiteral("读取时间所限，第 %1 页起没有全部读取").arg(firstUnread);
    }
    return o;
}
