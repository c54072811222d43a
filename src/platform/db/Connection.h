#pragma once
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

struct sqlite3;
class QIODevice;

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

// The one way to the database. Two engines stand behind it: the encrypted
// database file (SQLCipher), the default for one user, and a PostgreSQL server
// for offices that share one database. Statements are written in the Jet forms
// the windows use and pass through the engine's dialect; values are always
// bound, never pasted into the text. Failures throw DbError.
class Connection {
public:
    enum class OpenMode { Existing, Create };
    enum class Engine { File, Server };

    // Opens (or creates) the file keyed with the password. Throws DbError when
    // the file is missing, is not a database or has another key.
    static std::unique_ptr<Connection> open(const QString& path, const QString& password,
                                            OpenMode mode = OpenMode::Existing);
    // Connects to a server with a libpq connection string; the password, when
    // not empty, is handed to the server apart from the string (never stored).
    // Throws DbError naming the reason (server down, authentication, no such database).
    static std::unique_ptr<Connection> openServer(const QString& conninfo, const QString& password = QString());

    virtual ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    virtual Engine engine() const = 0;
    // The file's path, or the server's connection string.
    const QString& path() const { return path_; }
    const QString& password() const { return password_; }
    // The file engine's handle and cipher page size; null and 0 on a server.
    virtual sqlite3* handle() const { return nullptr; }
    virtual int pageSize() const { return 0; }

    // Positional values bind to ?, or to :names in the order they first appear.
    void exec(const QString& sql, const QVariantList& params = {}) { run(sql, params, {}); }
    void exec(const QString& sql, const QVariantMap& named) { run(sql, {}, named); }
    Dataset query(const QString& sql, const QVariantList& params = {}) { return fetch(sql, params, {}); }
    Dataset query(const QString& sql, const QVariantMap& named) { return fetch(sql, {}, named); }
    void requery(Dataset& ds);  // runs the dataset's statement again with its values
    // First column of the first row; a null QVariant when there is no row.
    virtual QVariant scalar(const QString& sql, const QVariantList& params = {}) = 0;
    // Runs a script of several statements with no values (schema creation).
    virtual void execScript(const QString& sql) = 0;

    // Reads a result in parts, for a list shown before all its rows are read.
    // It must not outlive its connection. On the file engine the statement
    // stays open until the last row is read or the reader is dropped, and
    // while it is open other program instances cannot write: read the rest
    // soon. The server hands the whole result at the first read.
    class Reader {
    public:
        virtual ~Reader() = default;
        // Appends up to maxRows rows (0: all that remain) to `into`, whose
        // fields the first read sets; returns whether rows remain. Throws DbError.
        virtual bool read(Dataset& into, int maxRows) = 0;
    };
    std::unique_ptr<Reader> reader(const QString& sql, const QVariantList& params = {})
    {
        return openReader(sql, params);
    }

    // A statement prepared once and run many times with new values (bulk
    // inserts). It must not outlive its connection.
    class Prepared {
    public:
        class Statement {
        public:
            virtual ~Statement() = default;
            virtual void run(const QVariantList& params) = 0;
        };
        explicit Prepared(std::unique_ptr<Statement> s) : s_(std::move(s)) {}
        void run(const QVariantList& params) { s_->run(params); }

    private:
        std::unique_ptr<Statement> s_;
    };
    Prepared prepared(const QString& sql) { return Prepared(prepareStatement(sql)); }

    // Streams one value of a row (table and column are our own names, never
    // user text; the row is named by its key). writeBlob makes the value `size`
    // bytes long and fills it from `source` (a short read throws DbError);
    // readBlob hands the stored bytes to `sink` in chunks, in order, until the
    // sink returns false. Sizes the engine cannot hold (over maxValueBytes())
    // are refused with a DbError.
    virtual void writeBlob(const QString& table, const QString& column, qint64 rowid, QIODevice& source,
                           qint64 size) = 0;
    virtual void readBlob(const QString& table, const QString& column, qint64 rowid,
                          const std::function<bool(const char* data, int length)>& sink) = 0;
    // The engine's largest value (text or blob) in bytes.
    virtual qint64 maxValueBytes() const = 0;

    virtual qint64 lastInsertId() const = 0;
    virtual int changes() const = 0;
    virtual bool inTransaction() const = 0;

    // How long a statement waits for another program instance's lock.
    virtual void setBusyTimeout(int ms) = 0;

    // The one bound on every wait for another program instance's lock (busy
    // statements, backup steps), in milliseconds; 5000 unless set.
    static int lockWaitMs();
    static void setLockWaitMs(int ms);
    // The bound on each run of the server's dump and restore programs, in
    // milliseconds; ten minutes unless set (a real office's data takes a while).
    // A run that takes longer is stopped and reported.
    static int toolWaitMs();
    static void setToolWaitMs(int ms);

    // The one bound on waiting for a server that does not answer (a network
    // that drops without closing, a server that hangs), in milliseconds;
    // 30000 unless set (start-up reads [config] serverwait, in seconds). The
    // TCP keepalives and the time unacknowledged data may stay unsent follow
    // it, so that a dead network breaks the connection within about this long;
    // a statement is given this long on top of the lock wait.
    static int networkWaitMs();
    static void setNetworkWaitMs(int ms);

    // Connects again, on this same object (windows keep references to it),
    // after the server was lost. Nothing on the file engine. Throws DbError
    // (DbCode::NotConnected) while the server cannot be reached.
    virtual void reconnect() {}

    // Copies the whole database into a new file at target, consistently even
    // while other instances write (the file engine: a keyed copy with this
    // file's page size; a server: the dump tool's custom format). The file
    // appears only when complete; a lock held by another instance longer than
    // lockWaitMs() ends it with a DbError and nothing under the target name.
    // progress, when given, hears (steps done, steps in all).
    virtual void backupTo(const QString& target, const std::function<void(int, int)>& progress = {}) const = 0;

    // A new connection to the same database with the same password (to go on
    // after a restore). Throws DbError as open and openServer do.
    virtual std::unique_ptr<Connection> reopen() const = 0;
    // Proves that file is a whole backup this engine can restore (the file
    // engine: a database file keyed with this password that passes its
    // integrity check; a server: a dump the restore tool reads to its end) and
    // returns the column names of every table it holds, by lower-case table
    // name. Throws DbError with one sentence naming the file and the problem
    // (DbCode::Corrupt for a damaged one).
    virtual QHash<QString, QStringList> backupTables(const QString& file) const = 0;
    // Replaces all the database holds with a backup that backupTables proved.
    // Refused with DbCode::Locked while another program instance uses the
    // database (this process's data module must have let go of it first). A
    // failure leaves the database as it was. Returns the name the replaced
    // database is kept under, stamp in its name: the file engine keeps the
    // file beside it; a server writes a dump named "<database>-before-restore-
    // <stamp>.back" into keepFolder (empty: the backup's folder) first, and
    // restores nothing when it cannot. Afterwards the database is reached
    // through reopen(): this connection may still see the old one.
    virtual QString restoreFrom(const QString& backup, const QString& stamp, const QString& keepFolder) = 0;
    // Rewrites the database without its free space and refreshes the
    // planner's figures (file: VACUUM and a quick check; server: VACUUM
    // (ANALYZE)). Throws DbError, the database unchanged, when another
    // instance's lock stays longer than a short wait.
    virtual void compact() = 0;

    // --- what the database holds, for the schema's own checks ---
    virtual bool hasTable(const QString& table) = 0;
    virtual bool hasIndex(const QString& index) = 0;
    // Column names of a table as stored; empty when there is no such table.
    virtual QStringList columnNames(const QString& table) = 0;
    // The statement a table was created with, where the engine keeps it (the
    // file); empty otherwise.
    virtual QString storedTableSql(const QString& table) { Q_UNUSED(table); return {}; }
    // Makes an empty database ready for the schema: what the engine needs
    // before the first table (types, functions). Nothing on the file engine,
    // whose functions come with every connection.
    virtual void prepareSchema() {}

    // Scoped transaction: rolls back unless commit() was called. Immediate takes
    // the write lock at once, for read-max-then-insert sequences: two writers
    // of keys or codes never interleave, on either engine.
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

protected:
    Connection() = default;
    virtual void run(const QString& sql, const QVariantList& params, const QVariantMap& named) = 0;
    virtual Dataset fetch(const QString& sql, const QVariantList& params, const QVariantMap& named) = 0;
    virtual std::unique_ptr<Prepared::Statement> prepareStatement(const QString& sql) = 0;
    // By default the whole result at the first read.
    virtual std::unique_ptr<Reader> openReader(const QString& sql, const QVariantList& params);
    virtual void beginTransaction(bool immediate) = 0;
    virtual void commitTransaction() = 0;
    virtual void rollbackQuietly() noexcept = 0;

    QString path_;
    QString password_;
};

// Opens a keyed database handle on a file without the dialect or functions; used
// for backup targets and compaction. With pageSize 0 the file's own cipher page
// is found: kCipherPageSize for a new file, else tried before the old size;
// otherwise the file is keyed with exactly pageSize. openedPageSize, when given,
// hears the size the handle uses. Throws DbError as Connection::open does.
sqlite3* openKeyedHandle(const QString& path, const QString& password, bool create, int pageSize = 0,
                         int* openedPageSize = nullptr);

// Replaces the database file with a proven copy of backup, without a
// connection to it (the file may be too damaged to open): takes the instance
// lock alone (DbCode::Locked while any instance holds it), copies the backup
// next to the database through the engine, keeps the current file as
// <database>.<stamp>.before-restore and swaps the copy in with one rename, so
// the database is always either the old or the new one. Returns the kept name
// (empty when there was no file). Throws DbError with nothing changed.
QString restoreDatabaseFile(const QString& database, const QString& backup, const QString& stamp,
                            const QString& password);

// Turns an engine error into the text a user reads.
QString friendlyDbMessage(int code, const QString& engineText);

// "The server cannot be reached" with the reason: one wording at start-up and
// when a running program loses its server.
QString serverUnreachableText(const QString& reason);
