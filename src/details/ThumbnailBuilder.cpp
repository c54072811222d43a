#include "details/ThumbnailBuilder.h"

#include "data/PubUnit.h"
#include "details/PictureImages.h"

#include <QThread>
#include <QTimer>

#include <algorithm>
#include <future>
#include <vector>

ThumbnailBuilder::ThumbnailBuilder(Reader reader, QObject* parent) : QObject(parent), reader_(std::move(reader)) {}

void ThumbnailBuilder::start(QVector<Row> rows)
{
    ++generation_;
    rows_ = std::move(rows);
    next_ = 0;
    broken_.clear();
    if (rows_.isEmpty()) return;
    schedule();
}

void ThumbnailBuilder::cancel()
{
    ++generation_;
    rows_.clear();
    next_ = 0;
    broken_.clear();
}

void ThumbnailBuilder::schedule()
{
    const int generation = generation_;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != generation_ || !busy()) return;  // abandoned or already finished
        if (step(kStepBudgetMs)) schedule();
    });
}

namespace {
// What a worker thread makes of one row: the picture at tile size and its full
// size. Painting the tile around it stays with the caller's thread.
struct Decoded {
    bool gif = false;
    QImage picture;
    QSize original;
};

Decoded decodeRow(const ThumbnailBuilder::Row& row, const std::optional<QByteArray>& bytes)
{
    Decoded d;
    d.gif = ImageKind(row.name + row.ext) == 3;
    if (!d.gif && bytes) d.picture = PictureImages::decodeForTile(*bytes, &d.original);
    return d;
}

QImage composeTile(const Decoded& d, bool* broken)
{
    *broken = false;
    if (d.gif) return PictureImages::gifTile();
    if (d.picture.isNull()) {
        *broken = true;
        return PictureImages::brokenTile();
    }
    return PictureImages::makeTile(d.picture, d.original);
}

// Decoding dominates a tile's cost and needs nothing but its bytes: the rows
// of a batch decode side by side, one per core.
int batchSize() { return std::clamp(QThread::idealThreadCount(), 1, 4); }
}

QImage ThumbnailBuilder::tileFor(const Row& row, const std::optional<QByteArray>& bytes, bool* broken)
{
    return composeTile(decodeRow(row, bytes), broken);
}

bool ThumbnailBuilder::step(int budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    const int generation = generation_;
    do {
        if (!busy()) break;
        struct Job {
            int index = 0;
            Row row;
            std::optional<QByteArray> bytes;
            Decoded decoded;
        };
        std::vector<Job> jobs(static_cast<size_t>(std::min<qsizetype>(batchSize(), rows_.size() - next_)));
        // The reader's connection belongs to this thread: the bytes are read here.
        for (Job& job : jobs) {
            job.index = next_++;
            job.row = rows_[job.index];
            if (ImageKind(job.row.name + job.row.ext) != 3) job.bytes = reader_(job.row.id);
        }
        std::vector<std::future<void>> others;
        for (size_t i = 1; i < jobs.size(); ++i)
            others.push_back(std::async(std::launch::async, [&job = jobs[i]] { job.decoded = decodeRow(job.row, job.bytes); }));
        jobs[0].decoded = decodeRow(jobs[0].row, jobs[0].bytes);
        for (auto& f : others) f.get();
        for (const Job& job : jobs) {
            bool broken = false;
            const QImage tile = composeTile(job.decoded, &broken);
            if (broken) broken_ << job.row.name + job.row.ext;
            emit tileReady(job.index, tile, broken);
            // A receiver may have started a new build or cancelled this one.
            if (generation != generation_) return busy();
        }
    } while (clock.elapsed() < budgetMs);
    if (!busy() && !rows_.isEmpty()) {
        const QStringList broken = broken_;
        rows_.clear();
        next_ = 0;
        emit finished(broken);
        return false;
    }
    return busy();
}

void ThumbnailBuilder::finish()
{
    while (busy()) {
        const int generation = generation_;
        step(1 << 30);
        if (generation != generation_) break;
    }
}
