#pragma once
#include "platform/db/Connection.h"

#include <optional>

// Another program instance in the middle of a save: it holds every table
// against writers while readers go on (the file's write lock; on a server, the
// writers' lock and every table in exclusive mode). Released by release() or
// when destroyed, writing nothing; commit() keeps what it wrote meanwhile.
class WriteLockHold {
public:
    explicit WriteLockHold(Connection& other);
    ~WriteLockHold() { release(); }
    void release() { tx_.reset(); }
    // Ends the hold keeping what the other instance wrote meanwhile.
    void commit()
    {
        if (tx_) tx_->commit();
        tx_.reset();
    }
    WriteLockHold(const WriteLockHold&) = delete;
    WriteLockHold& operator=(const WriteLockHold&) = delete;

private:
    std::optional<Connection::Transaction> tx_;
};

// Makes every `event` ("INSERT", "UPDATE" or "DELETE") on a table fail with
// the given text, as a full disk or a broken link would: a failure in the
// middle of a save, for the tests that prove nothing of it stays.
void failEvery(Connection& c, const QString& event, const QString& table, const QString& message);
