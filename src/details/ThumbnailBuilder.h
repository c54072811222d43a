#pragma once
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

// Builds the tiles of the scanned-images tab a few rows at a time from the
// event loop, so that the window stays responsive and the first screenful
// appears at once. Each row's picture is read by its F_ID only when its turn
// comes and decoded at tile size; a new start() abandons the build in progress.
class ThumbnailBuilder : public QObject {
    Q_OBJECT
public:
    struct Row {
        qint64 id = 0;
        QString name;  // F_fileName
        QString ext;   // F_fileExt
    };
    // Reads one picture's bytes; nullopt when the row is gone.
    using Reader = std::function<std::optional<QByteArray>(qint64 id)>;

    explicit ThumbnailBuilder(Reader reader, QObject* parent = nullptr);

    void start(QVector<Row> rows);
    void cancel();
    bool busy() const { return next_ < rows_.size(); }
    // Builds tiles until about `budgetMs` have passed (at least one tile);
    // returns true while rows remain.
    bool step(int budgetMs);
    // Builds every remaining tile now.
    void finish();
    // Milliseconds the event loop gets between two steps' worth of tiles.
    static constexpr int kStepBudgetMs = 40;

    // The tile of one row: the GIF placeholder, the picture, or the broken tile
    // (broken is set then).
    static QImage tileFor(const Row& row, const std::optional<QByteArray>& bytes, bool* broken);

signals:
    void tileReady(int index, const QImage& tile, bool broken);
    // All rows are done; names of the rows that could not be read, in list order.
    void finished(const QStringList& brokenNames);

private:
    void schedule();

    Reader reader_;
    QVector<Row> rows_;
    int next_ = 0;
    int generation_ = 0;
    QStringList broken_;
};
