#pragma once
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QSet>

struct pg_conn;
struct pg_result;

// The shared engine: a PostgreSQL server reached through libpq. Text columns
// compare without regard to case (citext), dates stay in their text form, keys
// are identity columns and the Jet functions are functions of the database
// (made by prepareSchema). Immediate transactions take one advisory lock, so
// writers of max+1 keys and codes queue as they do on the file engine.
class ServerConnection final : public Connection {
public:
    static std::unique_ptr<Connection> open(const QString& conninfo, const QString& password);
    ~ServerConnection() override;

    Engine engine() const override { return Engine::Server; }
    QVariant scalar(const QString& sql, const QVariantList& params = {}) override;
    void execScript(const QString& sql) override;
    void writeBlob(const QString& table, const QString& column, qint64 rowid, QIODevice& source,
                   qint64 size) override;
    void readBlob(const QString& table, const QString& column, qint64 rowid,
                  const std::function<bool(const char*, int)>& sink) override;
    qint64 maxValueBytes() const override;
    qint64 lastInsertId() const override;
    int changes() const override { return changes_; }
    bool inTransaction() const override;
    void setBusyTimeout(int ms) override;
    void backupTo(const QString& target, const std::function<void(int, int)>& progress = {}) const override;
    bool hasTable(const QString& table) override;
    bool hasIndex(const QString& index) override;
    QStringList columnNames(const QString& table) override;
    void prepareSchema() override;
    std::unique_ptr<Connection> reopen() const override;
    void reconnect() override;
    QHash<QString, QStringList> backupTables(const QString& file) const override;
    QString restoreFrom(const QString& backup, const QString& stamp, const QString& keepFolder) override;
    void compact() override;

protected:
    void run(const QString& sql, const QVariantList& params, const QVariantMap& named) override;
    Dataset fetch(const QString& sql, const QVariantList& params, const QVariantMap& named) override;
    std::unique_ptr<Prepared::Statement> prepareStatement(const QString& sql) override;
    void beginTransaction(bool immediate) override;
    void commitTransaction() override;
    void rollbackQuietly() noexcept override;

private:
    friend class ServerStatementRun;
    struct Values;
    ServerConnection() = default;
    Values bindValues(const Dialect::ServerStatement& st, const QVariantList& params, const QVariantMap& named) const;
    // Runs a translated statement; the result belongs to the caller. Throws on failure.
    pg_result* execute(const QString& sql, const QVariantList& params, const QVariantMap& named,
                       Dialect::ServerStatement* translated = nullptr, int resultFormat = 0);
    pg_result* executeRaw(const QByteArray& text, const Values& values, int resultFormat, const QString& sql);
    void ensureConnected();
    void applyLockWait();
    // Sends with `send` (a PQsend… call) and collects the answer, waiting at
    // most the statement bound plus the network bound; past that the
    // connection is given up. Null when nothing came back (the connection
    // then says why).
    pg_result* exchange(const std::function<int(pg_conn*)>& send) const;
    void abandon() const;
    [[noreturn]] void fail(pg_result* res, const QString& sql) const;
    FieldKind kindOf(pg_result* res, int col);
    void loadColumnKinds();
    // A result column's name as the file engine gives it: an alias or expression
    // as the statement writes it, a plain column as its table spells it.
    QString columnName(pg_result* res, int col, const Dialect::ServerStatement& st);
    QString keyColumn(const QString& table);

    pg_conn* conn_ = nullptr;
    int changes_ = 0;
    QHash<quint64, FieldKind> columnKinds_;  // (table oid, column number) of our domain types
    QSet<quint32> knownTables_;
    struct ColumnName {
        QString folded;   // as the server has it
        QString spelled;  // as the program spells it; empty for a table not the program's
    };
    QHash<quint64, ColumnName> columnNames_;  // (table oid, column number)
    quint32 citextOid_ = 0;
    QHash<QString, QString> keyColumns_;
    int statementSerial_ = 0;
    int busyTimeout_ = -1;      // setBusyTimeout's own bound; -1 follows lockWaitMs()
    int appliedLockWait_ = -1;  // the lock_timeout the server has now
    int appliedStatementTimeout_ = -1;  // and its statement_timeout
    bool unbounded_ = false;            // a statement that may run as long as it needs (compaction)
    mutable QString lostWhy_;           // why the connection was given up, when it was
    mutable QDeadlineTimer retryAt_;    // no new connection is tried before this
};
