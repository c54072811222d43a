#include "fulltext/reader/ReaderParts.h"

#include <QRectF>

#include <poppler-qt6.h>

// A damaged file is answered by its reason; the library's own lines would only clutter the log.
static void quiet(const QString&, const QVariant&) {}

ReadOutcome ReadPdf(const QByteArray& content, ReadBudget& budget)
{
    Poppler::setDebugErrorFunction(quiet, QVariant());
    if (!content.startsWith("%PDF") && !content.left(1024).contains("%PDF"))
        return Refused(QStringLiteral("PDF 文件已损坏或不是 PDF"));
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(content);
    if (!doc) return Refused(QStringLiteral("PDF 文件已损坏或不是 PDF"));
    if (doc->isLocked()) return Refused(QStringLiteral("PDF 文件已加密"));
    const int count = doc->numPages();
    for (int i = 0; i < count; ++i) {
        if (budget.timeUp()) return Refused(budget.timeoutReason());
        std::unique_ptr<Poppler::Page> page = doc->page(i);
        // An empty text for a page that cannot be read keeps the numbering of the rest.
        if (!budget.addPage(i + 1, page ? page->text(QRectF()) : QString())) break;
    }
    return budget.done();
}
