#pragma once
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

struct sqlite3;
class QIODevice;
struct sqlite3_stmt;

// Page cache of every connection the program and its tools open, in KiB (an
// upper bound: pages are taken only as statements read them). SQLCipher
// decrypts a page each time it enters the cache; a cache smaller than the
// contract list's pages decrypts the whole table again on every refresh.
// 192 MiB holds the contract table of 100,000 contracts with room to spare.
constexpr int kPageCacheKiB = 192 * 1024;

// Cipher page of every new database file. A larger page decrypts a table in
// fewer, cheaper steps and needs fewer cache entries for it. Files made with
// the engine's former default keep their own page size and open as before.
constexpr int kCipherPageSize = 4096;
constexpr int kOldCipherPageSize = 1024;

// The one way to the database file: an encrypted SQLite (SQLCipher) database.
// Statements are written in the Jet forms the windows use and pass through the
// dialect; values are always bound, never pasted into the text. Failures throw
// DbError.
class Connection {
public:
    enum class OpenMode { Existing, Create };

    // Opens (or creates) the file keyed with the password. Throws DbError when
    // the file is missing, is not a database or has another key.
    static std::unique_ptr<Connection> open(const QString& path, const QString& password,
                                            OpenMode mode = OpenMode::Existing);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& path() const { return path_; }
    const QString& password() const { return password_; }
    sqlite3* handle() const { return db_; }
    // The file's cipher page size in bytes (kCipherPageSize or kOldCipherPageSize).
    int pageSize() const { return pageSize_; }

    // Positional values bind to ?, or to :names in the order they first appear.
    void exec(const QString& sql, const QVariantList& params = {});
    void exec(const QString& sql, const QVariantMap& named);
    Dataset query(const QString& sql, const QVariantList& params = {});
    Dataset query(const QString& sql, const QVariantMap& named);
    void requery(Dataset& ds);  // runs the dataset's statement again with its values
    // First column of the first row; a null QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Runs a script of several statements with no values (schema creation).
    void execScript(const QString& sql);

    // A statement prepared once and run many times with new values (bulk
    // inserts). It must not outlive its connection.
    class Prepared {
    public:
        Prepared(Prepared&& other) noexcept;
        Prepared(const Prepared&) = delete;
        Prepared& operator=(const Prepared&) = delete;
        ~Prepared();
        void run(const QVariantList& params);

    private:
        friend class Connection;
        Prepared(Connection* c, sqlite3_stmt* s, QString sql) : c_(c), s_(s), sql_(std::move(sql)) {}
        Connection* c_;
        sqlite3_stmt* s_;
        QString sql_;
    };
    Prepared prepared(const QString& sql);

    // Incremental blob I/O on one value of a row (table and column are our own
    // names, never user text): the value is never held whole in memory.
    // writeBlob makes the value `size` bytes long and fills it from `source`
    // (a short read throws DbError); readBlob hands the stored bytes to `sink`
    // in chunks, in order, until the sink returns false. Sizes the engine
    // cannot hold (over maxValueBytes()) are refused with a DbError.
    void writeBlob(const QString& table, const QString& column, qint64 rowid, QIODevice& source, qint64 size);
    void readBlob(const QString& table, const QString& column, qint64 rowid,
                  const std::function<bool(const char* data, int length)>& sink);
    // The engine's largest value (text or blob) in bytes.
    qint64 maxValueBytes() const;

    qint64 lastInsertId() const;
    int changes() const;
    bool inTransaction() const;

    // How long a statement waits for another program instance's lock.
    void setBusyTimeout(int ms);

    // The one bound on every wait for another program instance's lock (busy
    // statements, backup steps), in milliseconds; 5000 unless set.
    static int lockWaitMs();
    static void setLockWaitMs(int ms);

    // Copies the whole database into a new keyed file at target (with this
    // file's page size: the engine copies only between equal pages), consistently
    // even while other instances write. The file appears only when complete;
    // a lock held by another instance longer than lockWaitMs() ends it with a
    // DbError and nothing under the target name. progress, when given, hears
    // (pages copied, pages in all) after each step.
    void backupTo(const QString& target,
                  const std::function<void(int, int)>& progress = {}) const;

    // Scoped transaction: rolls back unless commit() was called. Immediate takes
    // the write lock at once, for read-max-then-insert sequences.
    class Transaction {
    public:
        Transaction(Connection& c, bool immediate);
        ~Transaction();
        void commit();
        Transaction(Transaction&& other) noexcept;
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        Connection* c_;
        bool done_ = false;
    };
    Transaction transaction(bool immediate = false) { return Transaction(*this, immediate); }

private:
    Connection() = default;
    void applySettings();
    struct Stmt;
    Stmt prepare(const QString& sql) const;
    void bind(Stmt& st, const QVariantList& params, const QVariantMap& named) const;
    void bindTo(sqlite3_stmt* st, const QVariantList& params, const QVariantMap& named) const;
    void run(const QString& sql, const QVariantList& params, const QVariantMap& named);
    Dataset fetch(const QString& sql, const QVariantList& params, const QVariantMap& named);
    [[noreturn]] void fail(int rc, const QString& sql) const;

    sqlite3* db_ = nullptr;
    QString path_;
    QString password_;
    int pageSize_ = kCipherPageSize;
};

// Opens a keyed database handle on a file without the dialect or functions; used
// for backup targets and compaction. With pageSize 0 the file's own cipher page
// is found: kCipherPageSize for a new file, else tried before the old size;
// otherwise the file is keyed with exactly pageSize. openedPageSize, when given,
// hears the size the handle uses. Throws DbError as Connection::open does.
sqlite3* openKeyedHandle(const QString& path, const QString& password, bool create, int pageSize = 0,
                         int* openedPageSize = nullptr);

// Turns an engine error into the text a user reads.
QString friendlyDbMessage(int code, const QString& engineText);
