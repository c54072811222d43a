#pragma once
#include "fulltext/DocumentText.h"

#include <QElapsedTimer>

// What the readers of each kind share: the limits of one read, its clock, and
// the pages read so far, cut at the text limit.
class ReadBudget {
public:
    explicit ReadBudget(const ReadLimits& limits) : limits_(limits) { clock_.start(); }
    const ReadLimits& limits() const { return limits_; }
    bool timeUp() const { return clock_.elapsed() > limits_.timeoutMs; }
    qint64 msLeft() const { return std::max<qint64>(1, limits_.timeoutMs - clock_.elapsed()); }
    QString timeoutReason() const;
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

ReadOutcome ReadScan(const QByteArray& content, ReadBudget& budget);
ReadOutcome ReadPdf(const QByteArray& content, ReadBudget& budget);
ReadOutcome ReadDocx(const QByteArray& content, ReadBudget& budget);
ReadOutcome ReadXlsx(const QByteArray& content, ReadBudget& budget);
