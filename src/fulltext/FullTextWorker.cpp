#include "fulltext/FullTextWorker.h"

#include "platform/db/Connection.h"
#include "platform/db/DbCodes.h"
#include "platform/db/DbError.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QSet>
#include <QThread>
#include <QWaitCondition>
#include <optional>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace FullText {
std::optional<ReadResult> ReadDocument(Connection& c, const PendingDocument& d, const ReadLimits& limits)
{
    ReadResult r;
    r.document = d;
    if (d.source == Source::Contract) {
        const ContractDocument doc = ContractTexts(c, d.recordId);
        if (!doc.found) return std::nullopt;
        r.contentHash = doc.hash;
        r.pages = doc.pages;
        return r;
    }
    QByteArray content;
    const ContentRead read = ReadContent(c, d, limits.maxInputBytes, &content);
    if (read.status == ContentRead::Gone) return std::nullopt;
    r.document.contentBytes = read.bytes;
    if (read.status == ContentRead::TooLarge) {
        r.failed = true;
        r.reason = QStringLiteral("文件过大（超过 %1 MB），没有读取").arg(limits.maxInputBytes / (1024 * 1024));
        return r;
    }
    r.contentHash = read.hash;
    const DocumentKind kind = d.source == Source::Scan ? DocumentKind::Scan : DocumentKind::Attachment;
    const ReadOutcome outcome = ReadDocumentIsolated(kind, content, d.name, limits);
    if (!outcome.ok) {
        r.failed = true;
        r.reason = outcome.reason.isEmpty() ? QStringLiteral("无法读取文档") : outcome.reason;
        return r;
    }
    for (const DocumentPage& p : outcome.pages) r.pages << qMakePair(p.page, p.text);
    return r;
}

void IndexDocument(Connection& c, const PendingDocument& d, const ReadLimits& limits)
{
    if (const std::optional<ReadResult> r = ReadDocument(c, d, limits)) StoreResults(c, {*r});
}
}  // namespace FullText

namespace {
// How many pending documents are looked up at once.
constexpr int kBatch = 100;
// What was read is written together, at most this often or this many at a
// time: every write makes the program's windows read the contract table's
// pages anew on their next refresh (an encrypted file drops its page cache
// when another connection wrote).
constexpr int kWriteIntervalMs = 3000;
constexpr int kWriteBatch = 2000;
// The most a closing program waits for the document being read.
constexpr unsigned long kStopWaitMs = 3000;

// The database is busy elsewhere or out of reach: worth another try later.
bool transient(int code)
{
    return code == DbCode::Busy || code == DbCode::Locked || code == DbCode::NotConnected || code == DbCode::IoErr
           || code == DbCode::CantOpen || code == DbCode::ReadOnly || code == DbCode::Full;
}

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
#ifdef Q_OS_LINUX
    // The thread's own share of the processor goes to the windows first.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
    const ReadLimits limits = ReadLimits::fromSettings();
    QList<FullText::PendingDocument> batch;
    std::optional<FullText::PendingDocument> cursor;  // the last document taken in this pass
    QList<FullText::ReadResult> unwritten;
    QElapsedTimer sinceWrite;
    sinceWrite.start();
    int done = 0, total = 0, storedInPass = 0;
    bool reported = false;
    const auto clearProblem = [&] {
        if (!reported) return;
        reported = false;
        tell([](FullTextWorker* w) { emit w->problem(QString()); });
    };
    // One transaction for what was read since the last write. A document the
    // database refuses (a text it cannot hold) is recorded with the reason.
    const auto write = [&] {
        sinceWrite.restart();
        if (unwritten.isEmpty()) return;
        try {
            FullText::StoreResults(*conn, unwritten);
        } catch (const DbError& e) {
            if (transient(e.code())) throw;
            for (const FullText::ReadResult& r : unwritten) {
                try {
                    FullText::StoreResults(*conn, {r});
                } catch (const DbError& one) {
                    if (transient(one.code())) throw;
                    FullText::StoreFailure(*conn, r.document, r.contentHash, firstLine(one.message()));
                }
            }
        }
        const int n = int(unwritten.size());
        unwritten.clear();
        storedInPass += n;
        // Only a write proves the database answers again: reads go on while
        // another instance holds the write lock.
        clearProblem();
        tell([&](FullTextWorker* w) {
            for (int i = 0; i < n; ++i) emit w->documentDone();
        });
    };
    while (!stopping()) {
        try {
            {
                QMutexLocker lock(&mutex);
                if (paused) {
                    lock.unlock();
                    write();
                    lock.relock();
                    if (paused && !stop) wake.wait(&mutex, 1000);
                    continue;
                }
            }
            if (batch.isEmpty()) {
                batch = FullText::Pending(*conn, kBatch, cursor ? &*cursor : nullptr);
                if (batch.isEmpty()) {
                    write();
                    if (cursor) {
                        // Once more from the beginning: what changed while it was
                        // read, or could not be written, waits there; after a pass
                        // that stored nothing, only after a pause.
                        cursor.reset();
                        if (storedInPass == 0) sleep(idleDelayMs);
                        storedInPass = 0;
                        continue;
                    }
                    done = total = 0;
                    clearProblem();
                    tell([](FullTextWorker* w) { emit w->progress(0, 0); });
                    sleep(idleDelayMs);
                    continue;
                }
                if (total == 0 || done >= total) {
                    done = 0;
                    total = FullText::PendingCount(*conn);
                }
                tell([&](FullTextWorker* w) { emit w->progress(done, qMax(done, total)); });
            }
            const FullText::PendingDocument d = batch.takeFirst();
            cursor = d;
            if (std::optional<FullText::ReadResult> r = FullText::ReadDocument(*conn, d, limits)) unwritten << *r;
            ++done;
            if (unwritten.size() >= kWriteBatch || sinceWrite.elapsed() >= kWriteIntervalMs) write();
            tell([&](FullTextWorker* w) { emit w->progress(done, qMax(done, total)); });
        } catch (const DbError& e) {
            // Locked past the program's wait, or the server gone: said once,
            // tried again after a while, from a fresh look at what waits.
            batch.clear();
            // What was read and not yet written is kept; the pass goes on after it.
            if (unwritten.isEmpty()) cursor.reset();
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
    try {
        write();
    } catch (const DbError&) {
        // Read again at the next start.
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
