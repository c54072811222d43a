#include "details/ThumbnailBuilder.h"

#include "data/PubUnit.h"
#include "details/PictureImages.h"

#include <QTimer>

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

QImage ThumbnailBuilder::tileFor(const Row& row, const std::optional<QByteArray>& bytes, bool* broken)
{
    *broken = false;
    if (ImageKind(row.name + row.ext) == 3) return PictureImages::gifTile();
    QSize original;
    const QImage picture = bytes ? PictureImages::decodeForTile(*bytes, &original) : QImage();
    if (picture.isNull()) {
        *broken = true;
        return PictureImages::brokenTile();
    }
    return PictureImages::makeTile(picture, original);
}

bool ThumbnailBuilder::step(int budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    const int generation = generation_;
    do {
        if (!busy()) break;
        const int index = next_++;
        const Row& row = rows_[index];
        std::optional<QByteArray> bytes;
        if (ImageKind(row.name + row.ext) != 3) bytes = reader_(row.id);
        bool broken = false;
        const QImage tile = tileFor(row, bytes, &broken);
        if (broken) broken_ << row.name + row.ext;
        emit tileReady(index, tile, broken);
        // A receiver may have started a new build or cancelled this one.
        if (generation != generation_) return busy();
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
