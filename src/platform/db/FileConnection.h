/*
 * Declares the Connection backend for one database file. Its private constructor means instances
 * come only from the static open(), which hands them out behind the Connection interface. Every
 * query, blob and transaction method works on the single sqlite3 handle db_. The friend classes
 * FileStatement and FileReader can reach that handle and the private helpers.
 */
#pragma once
#include "platform/db/Connection.h"

struct sqlite3_stmt;

// The embedded engine: one encrypted SQLite (SQLCipher) database file.
class FileConnection final : public Connection {
public:
    static std::unique_ptr<Connection> open(const QString& path, const QString& password, OpenMode mode);
    ~FileConnection() override;

    Engine engine() const override { return Engine::File; }
    sqlite3* handle() const override { return db_; }
    // Reports pageSize_, which starts at kCipherPageSize until code elsewhere sets it.
    int pageSize() const override { return pageSize_; }

    QVariant scalar(const QString& sql, const QVariantList& params = {}) override;
    void execScript(const QString& sql) override;
    void writeBlob(const QString& table, const QString& column, qint64 rowid, QIODevice& source,
                   qint64 size) override;
    void readBlob(const QString& table, const QString& column, qint64 rowid,
                  const std::function<bool(const char*, int)>& sink) override;
    qint64 maxValueBytes() const override;
    qint64 lastInsertId() const override;
    int changes() const override;
    bool inTransaction() const override;
    void setBusyTimeout(int ms) override;
    // The progress callback defaults to an empty function, so callers may leave it out.
    void backupTo(const QString& target, const std::function<void(int, int)>& progress = {}) const override;
    bool hasTable(const QString& table) override;
    bool hasIndex(const QString& index) override;
    QStringList columnNames(const QString& table) override;
    QString storedTableSql(const QString& table) override;
    std::unique_ptr<Connection> reopen() const override;
    QHash<QString, QStringList> backupTables(const QString& file) const override;
    QString restoreFrom(const QString& backup, const QString& stamp, const QString& keepFolder) override;
    void compact() override;

    // Tests only: runs while a restore holds the database alone, after the
    // backup is copied and proven and before the files are swapped.
    static std::function<void()>& beforeRestoreSwap();

protected:
    void run(const QString& sql, const QVariantList& params, const QVariantMap& named) override;
    Dataset fetch(const QString& sql, const QVariantList& params, const QVariantMap& named) override;
    std::unique_ptr<Prepared::Statement> prepareStatement(const QString& sql) override;
    std::unique_ptr<Reader> openReader(const QString& sql, const QVariantList& params) override;
    void beginTransaction(bool immediate) override;
    void commitTransaction() override;
    // Being noexcept, this rollback must not throw, so it can run on paths that are already
    // handling an error.
    void rollbackQuietly() noexcept override;

private:
    friend class FileStatement;
    friend class FileReader;
    // Private, so outside code cannot build a FileConnection directly and must go through open().
    FileConnection() = default;
    void applySettings();
    struct Stmt;
    Stmt prepare(const QString& sql) const;
    void bindTo(sqlite3_stmt* st, const QVariantList& params, const QVariantMap& named) const;
    // Marked noreturn: callers can treat a call here as the end of that path, with no code after
    // it.
    [[noreturn]] void fail(int rc, const QString& sql) const;

    // Stays null until a database is opened.
    sqlite3* db_ = nullptr;
    int pageSize_ = kCipherPageSize;
};
