#pragma once
#include "fulltext/DocumentText.h"

#include <QElapsedTimer>
#include <QImage>

#include <memory>

namespace tesseract {
class TessBaseAPI;
}

// What the readers of each kind share: the limits of one read, its clock, and
// the pages read so far, cut at the text limit.
class ReadBudget {
public:
    explicit ReadBudget(const ReadLimits& limits) : limits_(limits) { clock_.start(); }
    const ReadLimits& limits() const { return limits_; }
    bool timeUp() const { return clock_.elapsed() > limits_.timeoutMs; }
    qint64 msLeft() const { return std::max<qint64>(1, limits_.timeoutMs - clock_.elapsed()); }
    QString timeoutReason() const { return limits_.timeoutReason(); }
    // "文件解压后超过 N MB，没有读取"
    QString unpackedReason() const;

    // Adds a page's text; false once the text limit is reached (the rest is cut).
    bool addPage(int page, const QString& text);
    // The pages read, with the cut said.
    ReadOutcome done();

private:
    ReadLimits limits_;
    QElapsedTimer clock_;
    QList<DocumentPage> pages_;
    qint64 chars_ = 0;
    bool cut_ = false;
};

ReadOutcome Refused(const QString& reason);

// OCR of page pictures, its language data loaded once for all the pages of a document.
class PageOcr {
public:
    PageOcr();
    ~PageOcr();
    PageOcr(const PageOcr&) = delete;
    PageOcr& operator=(const PageOcr&) = delete;
    // The words on the picture at that resolution, reading until the deadline.
    // False with the reason: no language data, past the deadline, unreadable.
    bool read(const QImage& image, int dpi, qint64 deadlineMs, QString* text, QString* reason, bool* late);

private:
    std::unique_ptr<tesseract::TessBaseAPI> api_;
    bool ready_ = false;
};

// A page is read at this resolution, or less when it would have more pixels than kMaxScanPixels.
constexpr int kScanDpi = 300;
constexpr qint64 kMaxScanPixels = 24ll * 1000 * 1000;

ReadOutcome ReadScan(const QByteArray& content, ReadBudget& budget);
ReadOutcome ReadPdf(const QByteArray& content, ReadBudget& budget);
ReadOutcome ReadDocx(const QByteArray& content, ReadBudget& budget);
ReadOutcome ReadXlsx(const QByteArray& content, ReadBudget& budget);
