#pragma once
#include "fulltext/DocumentText.h"
#include "fulltext/FullTextStore.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

class Connection;
class QThread;

// Reads the pending documents in the background: one thread with its own
// connection, one document at a time, at low priority. Its state lives in the
// database, so after a restart it goes on where it stopped. A locked database
// or a lost server is waited for within the program's bounds, reported once
// and tried again later.
class FullTextWorker : public QObject {
    Q_OBJECT
public:
    // conn is copied (reopen()) for the thread; the caller's stays its own.
    explicit FullTextWorker(const Connection& conn, QObject* parent = nullptr);
    ~FullTextWorker() override;  // stops the thread within a bounded wait

    void start();
    void setPaused(bool paused);
    bool isPaused() const;
    // How long the worker waits after the database could not be reached, and
    // between looks for new documents when none waits (milliseconds).
    void setRetryDelay(int ms);
    void setIdleDelay(int ms);

signals:
    // done of total documents of this pass; total 0 when nothing waits.
    void progress(int done, int total);
    // One line for the status bar when the database cannot be reached; empty when it can again.
    void problem(const QString& text);
    // A document was stored or recorded as failed.
    void documentDone();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

namespace FullText {
// Reads one pending document (the contract's own texts, or a scan or an
// attachment through the isolated reader, its size checked first) into its
// text or the reason it could not be read; nothing when the record is gone.
// Throws DbError when the database cannot be reached.
std::optional<ReadResult> ReadDocument(Connection& c, const PendingDocument& d, const ReadLimits& limits);
// Reads one pending document (the contract's own texts, or a scan or an
// attachment through the isolated reader, its size checked first) and stores
// its text or the reason it could not be read. Throws DbError when the
// database cannot be reached; nothing is then stored for it.
void IndexDocument(Connection& c, const PendingDocument& d, const ReadLimits& limits);
}
