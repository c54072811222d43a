#include "fulltext/FullTextWorker.h"

#include "platform/db/Connection.h"
#include "platform/db/DbCodes.h"
#include "platform/db/DbError.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QSet>
#include <QThread>
#include <QWaitCondition>
#include <optional>

namespace FullText {
void IndexDocument(Connection& c, const PendingDocument& d, const ReadLimits& limits)
{
    if (d.source == Source::Contract) {
        const ContractDocument doc = ContractTexts(c, d.recordId);
        if (doc.found) StoreText(c, d, doc.hash, doc.pages);
        return;
    }
    QByteArray content;
    const ContentRead read = ReadContent(c, d, limits.maxInputBytes, &content);
    if (read.status == ContentRead::Gone) return;
    PendingDocument as = d;
    as.contentBytes = read.bytes;
    if (read.status == ContentRead::TooLarge) {
        StoreFailure(c, as, QByteArray(), QStringLiteral("文件过大"));
        return;
    }
    const DocumentKind kind = d.source == Source::Scan ? DocumentKind::Scan : DocumentKind::Attachment;
    const ReadOutcome outcome = ReadDocumentIsolated(kind, content, d.name, limits);
    content.clear();
    if (!outcome.ok) {
        StoreFailure(c, as, read.hash, outcome.reason.isEmpty() ? QStringLiteral("无法读取文档") : outcome.reason);
        return;
    }
    QList<QPair<int, QString>> pages;
    for (const DocumentPage& p : outcome.pages) pages << qMakePair(p.page, p.text);
    StoreText(c, as, read.hash, pages);
}
}  // namespace FullText

namespace {
// How many pending documents are looked up at once.
constexpr int kBatch = 20;
// The most a closing program waits for the document being read.
constexpr unsigned long kStopWaitMs = 3000;

// The database is busy elsewhere or out of reach: worth another try later.
bool transient(int code)
{
    return code == DbCode::Busy || code == DbCode::Locked || code == DbCode::NotConnected || code == DbCode::IoErr
           || code == DbCode::CantOpen || code == DbCode::ReadOnly || code == DbCode::Full;
}

QString keyOf(const FullText::PendingDocument& d) { return QStringLiteral("%1/%2").arg(int(d.source)).arg(d.recordId); }

QString firstLine(const QString& text)
{
    const QString line = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    return line.isEmpty() ? QStringLiteral("数据库暂时无法访问") : line;
}
}  // namespace

// Shared by the worker and its thread: a thread still reading when the worker
// is destroyed finishes on its own, and hears nothing more from it.
struct FullTextWorker::Impl {
    QMutex mutex;
    QWaitCondition wake;
    // Held while a signal is sent, so that the worker is not destroyed meanwhile;
    // recursive for a slot connected directly that calls back into the worker.
    QRecursiveMutex sending;
    FullTextWorker* owner = nullptr;  // null once the worker is gone
    std::unique_ptr<Connection> conn;
    QString openError;
    bool stop = false;
    bool paused = false;
    int retryDelayMs = 30000;
    int idleDelayMs = 10000;
    QThread* thread = nullptr;

    // Waits ms, or less when stopped, resumed or woken.
    void sleep(int ms)
    {
        QMutexLocker lock(&mutex);
        if (!stop) wake.wait(&mutex, static_cast<unsigned long>(qMax(1, ms)));
    }
    bool stopping()
    {
        QMutexLocker lock(&mutex);
        return stop;
    }
    template <typename Emit>
    void tell(Emit emitter)
    {
        QMutexLocker lock(&sending);
        if (owner && !stopping()) emitter(owner);
    }
    void run();
};

void FullTextWorker::Impl::run()
{
    const ReadLimits limits = ReadLimits::fromSettings();
    QList<FullText::PendingDocument> batch;
    QSet<QString> tried;
    std::optional<FullText::PendingDocument> current;
    int done = 0, total = 0;
    bool reported = false;
    const auto clearProblem = [&] {
        if (!reported) return;
        reported = false;
        tell([](FullTextWorker* w) { emit w->problem(QString()); });
    };
    while (!stopping()) {
        {
            QMutexLocker lock(&mutex);
            if (paused) {
                wake.wait(&mutex, 1000);
                continue;
            }
        }
        try {
            if (batch.isEmpty()) {
                const QList<FullText::PendingDocument> waiting = FullText::Pending(*conn, kBatch);
                // A document whose content changed while it was read waits
                // again; it is read again after a pause, not in a tight loop.
                for (const FullText::PendingDocument& d : waiting)
                    if (!tried.contains(keyOf(d))) batch << d;
                if (batch.isEmpty() && !waiting.isEmpty()) {
                    tried.clear();
                    sleep(idleDelayMs);
                    continue;
                }
                if (batch.isEmpty()) {
                    tried.clear();
                    done = total = 0;
                    tell([](FullTextWorker* w) { emit w->progress(0, 0); });
                } else if (total == 0 || done >= total) {
                    done = 0;
                    total = FullText::PendingCount(*conn);
                } else {
                    total = qMax(total, done + FullText::PendingCount(*conn));
                }
                if (batch.isEmpty()) {
                    clearProblem();
                    sleep(idleDelayMs);
                    continue;
                }
                tell([&](FullTextWorker* w) { emit w->progress(done, total); });
            }
            const FullText::PendingDocument d = batch.takeFirst();
            tried.insert(keyOf(d));
            current = d;
            FullText::IndexDocument(*conn, d, limits);
            current.reset();
            // Only a document written proves the database answers again: reads
            // go on while another instance holds the write lock.
            clearProblem();
            ++done;
            tell([&](FullTextWorker* w) {
                emit w->documentDone();
                emit w->progress(done, qMax(done, total));
            });
        } catch (const DbError& e) {
            // A document the database refuses (a text it cannot hold) is
            // recorded with the reason, like one the reader cannot read.
            if (current && !transient(e.code())) {
                const FullText::PendingDocument d = *current;
                current.reset();
                try {
                    FullText::StoreFailure(*conn, d, QByteArray(), firstLine(e.message()));
                    continue;
                } catch (const DbError&) {
                }
            }
            current.reset();
            // Locked past the program's wait, or the server gone: said once,
            // tried again after a while, from a fresh look at what waits.
            batch.clear();
            if (!reported) {
                reported = true;
                const QString text = QStringLiteral("文档识别暂停：%1").arg(firstLine(e.message()));
                tell([&](FullTextWorker* w) { emit w->problem(text); });
            }
            sleep(retryDelayMs);
            if (e.code() == DbCode::NotConnected) {
                try {
                    conn->reconnect();
                } catch (const DbError&) {
                    // Still gone: the next round says nothing new and waits again.
                }
            }
        }
    }
    conn.reset();
}

FullTextWorker::FullTextWorker(const Connection& conn, QObject* parent) : QObject(parent), d_(std::make_unique<Impl>())
{
    d_->owner = this;
    try {
        d_->conn = conn.reopen();
    } catch (const DbError& e) {
        d_->openError = QStringLiteral("文档识别暂停：%1").arg(firstLine(e.message()));
    }
}

FullTextWorker::~FullTextWorker()
{
    if (!d_->thread) return;
    {
        QMutexLocker lock(&d_->mutex);
        d_->stop = true;
        d_->wake.wakeAll();
    }
    {
        QMutexLocker lock(&d_->sending);
        d_->owner = nullptr;
    }
    if (!d_->thread->wait(kStopWaitMs)) {
        // The document being read is bounded by its own time limit; the
        // thread ends after it and keeps what it needs until then.
        d_.release();
        return;
    }
    delete d_->thread;
}

void FullTextWorker::start()
{
    if (d_->thread) return;
    if (!d_->conn) {
        emit problem(d_->openError);
        return;
    }
    Impl* impl = d_.get();
    d_->thread = QThread::create([impl] { impl->run(); });
    d_->thread->start(QThread::LowestPriority);
}

void FullTextWorker::setPaused(bool paused)
{
    QMutexLocker lock(&d_->mutex);
    d_->paused = paused;
    d_->wake.wakeAll();
}

bool FullTextWorker::isPaused() const
{
    QMutexLocker lock(&d_->mutex);
    return d_->paused;
}

void FullTextWorker::setRetryDelay(int ms)
{
    QMutexLocker lock(&d_->mutex);
    d_->retryDelayMs = ms;
}

void FullTextWorker::setIdleDelay(int ms)
{
    QMutexLocker lock(&d_->mutex);
    d_->idleDelayMs = ms;
}
