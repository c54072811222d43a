#include "platform/db/FileConnection.h"

#include "platform/db/Dialect.h"
#include "platform/db/SqlFunctions.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QThread>
#include <atomic>
#include <limits>
#include <optional>
#include <sqlcipher/sqlite3.h>

namespace {

FieldKind kindOfDeclared(const char* decl)
{
    if (!decl) return FieldKind::Unknown;
    const QByteArray d = QByteArray(decl).toUpper();
    if (d == "DATETEXT") return FieldKind::Date;
    if (d == "DATETIMETEXT") return FieldKind::DateTime;
    if (d == "BOOLINT") return FieldKind::Bool;
    if (d == "MEMOTEXT") return FieldKind::Memo;
    if (d.contains("INT")) return FieldKind::Integer;
    if (d.contains("CHAR") || d.contains("TEXT") || d.contains("CLOB")) return FieldKind::Text;
    if (d.contains("REAL") || d.contains("DOUB") || d.contains("FLOA")) return FieldKind::Real;
    if (d.contains("BLOB")) return FieldKind::Blob;
    return FieldKind::Unknown;
}

constexpr int kWaitStepMs = 20;

DbError tooBig(qint64 size, qint64 limit)
{
    return DbError(SQLITE_TOOBIG, QStringLiteral("数据太大（%1 字节），数据库的单个值最多只能保存 %2 字节，未保存任何数据。")
                                      .arg(size).arg(limit));
}

// Chunk of incremental blob I/O, and the page cache allowed while a large
// value streams: without it every page of the value would stay in the cache.
constexpr int kBlobChunk = 1 << 20;
constexpr qint64 kBlobCacheKiB = 16 * 1024;

int busyWait(void*, int attempts)
{
    // Waits up to lockWaitMs() for another instance's lock, in short steps.
    if (attempts * kWaitStepMs >= Connection::lockWaitMs()) return 0;
    QThread::msleep(kWaitStepMs);
    return 1;
}

// A name next to target that no file has yet, for a copy in the making.
QString freshPartialName(const QString& target)
{
    for (int i = 0;; ++i) {
        const QString name = target + QStringLiteral(".part%1").arg(i ? QString::number(i) : QString());
        if (!QFileInfo::exists(name)) return name;
    }
}
}

struct FileConnection::Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt() = default;
    Stmt(Stmt&& o) noexcept : s(o.s) { o.s = nullptr; }
    Stmt& operator=(Stmt&& o) noexcept
    {
        std::swap(s, o.s);
        return *this;
    }
    ~Stmt() { if (s) sqlite3_finalize(s); }
};

namespace {
// One keyed open with one cipher page size. Returns SQLITE_OK and the handle,
// or the engine's code with its text (the handle closed).
int keyedOpenWith(const QString& path, const QByteArray& key, bool create, int pageSize, sqlite3** out,
                  QString* text)
{
    sqlite3* db = nullptr;
    // Each connection is used by one thread at a time: no lock around every
    // call (reading a list calls the engine a few times per value).
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    auto failed = [&](int code) {
        *text = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return code;
    };
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    sqlite3_busy_handler(db, busyWait, nullptr);
    rc = sqlite3_key(db, key.constData(), static_cast<int>(key.size()));
    if (rc != SQLITE_OK) return failed(rc);

    // A plain SQLite library would take the key silently and write clear text.
    sqlite3_stmt* st = nullptr;
    bool cipher = false;
    if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &st, nullptr) == SQLITE_OK) {
        cipher = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0) != nullptr;
        sqlite3_finalize(st);
    }
    if (!cipher) {
        sqlite3_close(db);
        *text = QStringLiteral("数据库引擎不支持加密（缺少 SQLCipher）。");
        return SQLITE_MISUSE;
    }
    // Set after the key and before the first page is read.
    const QByteArray pragma = "PRAGMA cipher_page_size = " + QByteArray::number(pageSize);
    rc = sqlite3_exec(db, pragma.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(rc);

    // Reading the schema proves the key and the page size: a wrong one reads
    // as "not a database".
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    *out = db;
    return SQLITE_OK;
}
}

sqlite3* openKeyedHandle(const QString& path, const QString& password, bool create, int pageSize,
                         int* openedPageSize)
{
    QList<int> sizes{pageSize};
    if (pageSize == 0) {
        // A file whose length is no whole number of new pages was made with the
        // old ones: try those first and spare a second key derivation.
        const qint64 length = QFileInfo(path).size();
        sizes = length > 0 && length % kCipherPageSize != 0 ? QList<int>{kOldCipherPageSize, kCipherPageSize}
                                                            : QList<int>{kCipherPageSize, kOldCipherPageSize};
    }
    const QByteArray key = password.toUtf8();
    int rc = SQLITE_OK;
    QString text;
    for (const int size : sizes) {
        sqlite3* db = nullptr;
        rc = keyedOpenWith(path, key, create, size, &db, &text);
        if (rc == SQLITE_OK) {
            if (openedPageSize) *openedPageSize = size;
            return db;
        }
        if ((rc & 0xff) != SQLITE_NOTADB) break;  // only a wrong page size is worth another try
    }
    throw DbError(rc, friendlyDbMessage(rc, text));
}

std::unique_ptr<Connection> Connection::open(const QString& path, const QString& password, OpenMode mode)
{
    return FileConnection::open(path, password, mode);
}

std::unique_ptr<Connection> FileConnection::open(const QString& path, const QString& password, OpenMode mode)
{
    if (mode == OpenMode::Existing && !QFileInfo(path).isFile())
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("数据库文件不存在：%1").arg(path));
    std::unique_ptr<FileConnection> c(new FileConnection);
    c->db_ = openKeyedHandle(path, password, mode == OpenMode::Create, 0, &c->pageSize_);
    c->path_ = QFileInfo(path).absoluteFilePath();
    c->password_ = password;
    registerJetFunctions(c->db_);
    c->applySettings();
    return c;
}

void FileConnection::applySettings()
{
    // A negative cache size counts KiB, not pages.
    execScript(QStringLiteral("PRAGMA cache_size = -%1;").arg(kPageCacheKiB));
}


FileConnection::~FileConnection()
{
    if (db_) sqlite3_close_v2(db_);
}

void FileConnection::setBusyTimeout(int ms) { sqlite3_busy_timeout(db_, ms); }

void FileConnection::fail(int rc, const QString& sql) const
{
    const QString engine = QString::fromUtf8(sqlite3_errmsg(db_));
    throw DbError(sqlite3_extended_errcode(db_) ? sqlite3_extended_errcode(db_) : rc,
                  friendlyDbMessage(rc, engine), sql);
}

FileConnection::Stmt FileConnection::prepare(const QString& sql) const
{
    Stmt st;
    const QByteArray text = Dialect::translate(sql).toUtf8();
    const int rc = sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &st.s, nullptr);
    if (rc != SQLITE_OK) fail(rc, sql);
    return st;
}

void FileConnection::bindTo(sqlite3_stmt* s, const QVariantList& params, const QVariantMap& named) const
{
    // The engine takes lengths as int; a longer value would be cut short silently.
    const qint64 limit = maxValueBytes();
    auto length = [&](qsizetype n) {
        if (n > limit) throw tooBig(n, limit);
        return static_cast<int>(n);
    };
    struct { sqlite3_stmt* s; } st{s};
    const int count = sqlite3_bind_parameter_count(st.s);
    for (int i = 1; i <= count; ++i) {
        QVariant v;
        if (!named.isEmpty()) {
            const char* raw = sqlite3_bind_parameter_name(st.s, i);
            const QString name = raw ? QString::fromUtf8(raw + 1) : QString();
            bool found = false;
            for (auto it = named.constBegin(); it != named.constEnd(); ++it) {
                if (it.key().compare(name, Qt::CaseInsensitive) == 0) { v = it.value(); found = true; break; }
            }
            if (!found) throw DbError(SQLITE_RANGE, QStringLiteral("缺少参数值：%1").arg(name));
        } else if (i - 1 < params.size()) {
            v = params[i - 1];
        } else {
            throw DbError(SQLITE_RANGE, QStringLiteral("缺少第 %1 个参数值").arg(i));
        }
        int rc = SQLITE_OK;
        if (v.isNull() || !v.isValid()) {
            rc = sqlite3_bind_null(st.s, i);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool: rc = sqlite3_bind_int(st.s, i, v.toBool() ? 1 : 0); break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong: rc = sqlite3_bind_int64(st.s, i, v.toLongLong()); break;
            case QMetaType::Double:
            case QMetaType::Float: rc = sqlite3_bind_double(st.s, i, v.toDouble()); break;
            case QMetaType::QDate: {
                const QByteArray t = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
                rc = sqlite3_bind_text(st.s, i, t.constData(), length(t.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDateTime: {
                const QByteArray t = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
                rc = sqlite3_bind_text(st.s, i, t.constData(), length(t.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob(st.s, i, b.constData(), length(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text(st.s, i, t.constData(), length(t.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) fail(rc, QString());
    }
}

void FileConnection::run(const QString& sql, const QVariantList& params, const QVariantMap& named)
{
    Stmt st = prepare(sql);
    bindTo(st.s, params, named);
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE) fail(rc, sql);
}

// Steps a statement into a dataset, a part at a time. The statement is
// finished (and its read lock let go) as soon as the last row is read.
class FileReader final : public Connection::Reader {
public:
    FileReader(const FileConnection* c, const QString& sql, const QVariantList& params, const QVariantMap& named)
        : c_(c), sql_(sql), params_(params), named_(named)
    {
        st_ = c->prepare(sql);
        c->bindTo(st_.s, params, named);
    }
    ~FileReader() override = default;

    bool read(Dataset& ds, int maxRows) override
    {
        if (!st_.s) return false;
        const int cols = sqlite3_column_count(st_.s);
        if (first_) {
            first_ = false;
            QVector<FieldInfo> fields(cols);
            for (int c = 0; c < cols; ++c) {
                fields[c].name = QString::fromUtf8(sqlite3_column_name(st_.s, c));
                fields[c].kind = kindOfDeclared(sqlite3_column_decltype(st_.s, c));
            }
            ds.setFields(std::move(fields));
            ds.setSource(sql_, params_, named_);
        }
        int rc = SQLITE_ROW;
        for (int n = 0; maxRows <= 0 || n < maxRows; ++n) {
            if ((rc = sqlite3_step(st_.s)) != SQLITE_ROW) break;
            for (int c = 0; c < cols; ++c) {
                switch (sqlite3_column_type(st_.s, c)) {
                case SQLITE_INTEGER: ds.appendInteger(c, sqlite3_column_int64(st_.s, c)); break;
                case SQLITE_FLOAT: ds.appendReal(c, sqlite3_column_double(st_.s, c)); break;
                case SQLITE_TEXT: {
                    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_.s, c));
                    ds.appendText(c, p, sqlite3_column_bytes(st_.s, c));
                    break;
                }
                case SQLITE_BLOB: {
                    const void* p = sqlite3_column_blob(st_.s, c);
                    ds.appendBlob(c, p, sqlite3_column_bytes(st_.s, c));
                    break;
                }
                default: ds.appendNull(c); break;
                }
            }
            ds.finishRow();
        }
        ds.resolveUnknownKinds();
        if (rc == SQLITE_ROW) return true;
        // Finished once the error is read, also when it throws.
        const FileConnection::Stmt done = std::move(st_);
        if (rc != SQLITE_DONE) c_->fail(rc, sql_);
        ds.squeeze();
        return false;
    }

private:
    const FileConnection* c_;
    QString sql_;
    QVariantList params_;
    QVariantMap named_;
    FileConnection::Stmt st_;
    bool first_ = true;
};

Dataset FileConnection::fetch(const QString& sql, const QVariantList& params, const QVariantMap& named)
{
    Dataset ds;
    FileReader(this, sql, params, named).read(ds, 0);
    return ds;
}

std::unique_ptr<Connection::Reader> FileConnection::openReader(const QString& sql, const QVariantList& params)
{
    return std::make_unique<FileReader>(this, sql, params, QVariantMap());
}

QVariant FileConnection::scalar(const QString& sql, const QVariantList& params)
{
    Stmt st = prepare(sql);
    bindTo(st.s, params, {});
    const int rc = sqlite3_step(st.s);
    if (rc == SQLITE_DONE) return {};
    if (rc != SQLITE_ROW) fail(rc, sql);
    switch (sqlite3_column_type(st.s, 0)) {
    case SQLITE_INTEGER: return QVariant(static_cast<qint64>(sqlite3_column_int64(st.s, 0)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st.s, 0));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0)),
                                          sqlite3_column_bytes(st.s, 0)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st.s, 0)),
                                   sqlite3_column_bytes(st.s, 0)));
    default: return {};
    }
}

qint64 FileConnection::maxValueBytes() const
{
    return qMin<qint64>(sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, -1), std::numeric_limits<int>::max());
}

namespace {
// Narrows the page cache while a large value streams, and restores it.
class BlobCacheScope {
public:
    BlobCacheScope(Connection& c, qint64 size) : c_(size > kBlobCacheKiB * 1024 ? &c : nullptr)
    {
        if (c_) c_->exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kBlobCacheKiB));
    }
    ~BlobCacheScope()
    {
        try {
            if (c_) c_->exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kPageCacheKiB));
        } catch (const DbError&) {
        }
    }
    BlobCacheScope(const BlobCacheScope&) = delete;
    BlobCacheScope& operator=(const BlobCacheScope&) = delete;

private:
    Connection* c_;
};

struct BlobHandle {
    sqlite3_blob* b = nullptr;
    ~BlobHandle()
    {
        if (b) sqlite3_blob_close(b);
    }
};
}

void FileConnection::writeBlob(const QString& table, const QString& column, qint64 rowid, QIODevice& source, qint64 size)
{
    const qint64 limit = maxValueBytes();
    if (size < 0 || size > limit) throw tooBig(size, limit);
    BlobCacheScope cache(*this, size);
    exec(QStringLiteral("update %1 set %2 = zeroblob(?) where rowid = ?").arg(table, column), {size, rowid});
    if (changes() != 1) throw DbError(SQLITE_NOTFOUND, QStringLiteral("记录已经不存在，未保存任何数据。"));
    BlobHandle h;
    int rc = sqlite3_blob_open(db_, "main", table.toUtf8().constData(), column.toUtf8().constData(), rowid, 1, &h.b);
    if (rc != SQLITE_OK) fail(rc, table);
    QByteArray chunk(kBlobChunk, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const qint64 want = qMin<qint64>(kBlobChunk, size - done);
        const qint64 got = source.read(chunk.data(), want);
        if (got <= 0)
            throw DbError(SQLITE_IOERR, QStringLiteral("读取数据失败（已读 %1 字节，共 %2 字节）：%3")
                                            .arg(done).arg(size).arg(source.errorString()));
        rc = sqlite3_blob_write(h.b, chunk.constData(), static_cast<int>(got), static_cast<int>(done));
        if (rc != SQLITE_OK) fail(rc, table);
        done += got;
    }
}

void FileConnection::readBlob(const QString& table, const QString& column, qint64 rowid,
                          const std::function<bool(const char*, int)>& sink)
{
    std::optional<BlobCacheScope> cache;  // outlives the handle: the cache is restored with no value open
    BlobHandle h;
    int rc = sqlite3_blob_open(db_, "main", table.toUtf8().constData(), column.toUtf8().constData(), rowid, 0, &h.b);
    if (rc != SQLITE_OK) fail(rc, table);
    const int size = sqlite3_blob_bytes(h.b);
    cache.emplace(*this, size);
    QByteArray chunk(kBlobChunk, Qt::Uninitialized);
    for (int done = 0; done < size;) {
        const int n = qMin(kBlobChunk, size - done);
        rc = sqlite3_blob_read(h.b, chunk.data(), n, done);
        if (rc != SQLITE_OK) fail(rc, table);
        if (!sink(chunk.constData(), n)) return;
        done += n;
    }
}

void FileConnection::execScript(const QString& sql)
{
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString text = err ? QString::fromUtf8(err) : QString();
        sqlite3_free(err);
        throw DbError(rc, friendlyDbMessage(rc, text), sql);
    }
}

// A statement kept prepared for bulk inserts.
class FileStatement final : public Connection::Prepared::Statement {
public:
    FileStatement(const FileConnection* c, sqlite3_stmt* s, QString sql) : c_(c), s_(s), sql_(std::move(sql)) {}
    ~FileStatement() override { sqlite3_finalize(s_); }
    void run(const QVariantList& params) override
    {
        sqlite3_reset(s_);
        c_->bindTo(s_, params, {});
        int rc;
        while ((rc = sqlite3_step(s_)) == SQLITE_ROW) {}
        if (rc != SQLITE_DONE) c_->fail(rc, sql_);
    }

private:
    const FileConnection* c_;
    sqlite3_stmt* s_;
    QString sql_;
};

std::unique_ptr<Connection::Prepared::Statement> FileConnection::prepareStatement(const QString& sql)
{
    Stmt st = prepare(sql);
    sqlite3_stmt* raw = st.s;
    st.s = nullptr;
    return std::make_unique<FileStatement>(this, raw, sql);
}

qint64 FileConnection::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }
int FileConnection::changes() const { return sqlite3_changes(db_); }
bool FileConnection::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

void FileConnection::backupTo(const QString& target, const std::function<void(int, int)>& progress) const
{
    if (QFileInfo::exists(target))
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("备份文件已存在：%1").arg(target));
    const QString partial = freshPartialName(target);
    sqlite3* dest = nullptr;
    try {
        dest = openKeyedHandle(partial, password_, true, pageSize_);
    } catch (const DbError&) {
        QFile::remove(partial);
        throw;
    }
    // The whole copy is made in one step inside one read transaction on this
    // connection: no other instance can commit meanwhile, so the copy is of one
    // state and never starts over (the stepwise backup restarts after every
    // write by another connection, and under steady writes never ends). Other
    // writers wait for it as for any reader; the read lock itself is waited for
    // lockWaitMs() at most, through the busy handler.
    const bool ownRead = sqlite3_get_autocommit(db_) != 0;
    int rc = SQLITE_OK;
    if (ownRead) {
        rc = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    const QString readProblem = rc == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errmsg(db_));
    sqlite3_backup* b = rc == SQLITE_OK ? sqlite3_backup_init(dest, "main", db_, "main") : nullptr;
    if (rc == SQLITE_OK && !b) rc = sqlite3_errcode(dest);
    int pages = 0;
    if (b) {
        rc = sqlite3_backup_step(b, -1);
        pages = sqlite3_backup_pagecount(b);
        sqlite3_backup_finish(b);
    }
    if (ownRead) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    const QString engine = readProblem.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(dest)) : readProblem;
    sqlite3_close(dest);
    if (rc != SQLITE_DONE || !QFile::rename(partial, target)) {
        QFile::remove(partial);  // only the copy this call made
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            throw DbError(rc, QStringLiteral("备份失败：数据库正被其他程序锁定，等待 %1 秒后仍未释放。")
                                  .arg(Connection::lockWaitMs() / 1000.0, 0, 'f', 1));
        throw DbError(rc == SQLITE_DONE ? SQLITE_CANTOPEN : rc, friendlyDbMessage(rc, engine));
    }
    if (progress) progress(pages, pages);
}

void FileConnection::beginTransaction(bool immediate)
{
    exec(immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
}

void FileConnection::commitTransaction() { exec(QStringLiteral("COMMIT")); }

void FileConnection::rollbackQuietly() noexcept { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

bool FileConnection::hasTable(const QString& table)
{
    return scalar(QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = ? collate nocase"),
                  {table}).toInt() > 0;
}

bool FileConnection::hasIndex(const QString& index)
{
    return scalar(QStringLiteral("select count(*) from sqlite_master where type = 'index' and name = ? collate nocase"),
                  {index}).toInt() > 0;
}

QStringList FileConnection::columnNames(const QString& table)
{
    QString quoted = table;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    const Dataset info = query(QStringLiteral("PRAGMA table_info(\"%1\")").arg(quoted));
    QStringList names;
    const int col = info.fieldIndex(QStringLiteral("name"));
    for (int r = 0; r < info.rowCount(); ++r) names << info.text(r, col);
    return names;
}

QString FileConnection::storedTableSql(const QString& table)
{
    return scalar(QStringLiteral("select sql from sqlite_master where type = 'table' and name = ?"), {table}).toString();
}

// ---- restore and compaction ----

#include "platform/db/DbCodes.h"
#include "platform/db/InstanceLock.h"
#include "platform/db/OpenFailure.h"

#include <cstdio>
#include <unistd.h>

namespace {
// A database file of ours, proven: it opens with the password and passes the
// integrity check. Returns its tables' column names by lower-case name.
QHash<QString, QStringList> provenFileTables(const QString& file, const QString& password)
{
    std::unique_ptr<Connection> c;
    try {
        c = FileConnection::open(file, password, Connection::OpenMode::Existing);
    } catch (const DbError& e) {
        throw DbError(e.code(), DiagnoseOpenFailure(file, e).text);
    }
    const QString name = QFileInfo(file).fileName();
    OpenDiagnosis opened;
    QString problem;
    QHash<QString, QStringList> tables;
    try {
        opened = DiagnoseOpenedFile(file, *c);
        if (opened.text.isEmpty()) {
            const Dataset check = c->query(QStringLiteral("PRAGMA integrity_check"));
            QStringList lines;
            for (int i = 0; i < check.rowCount(); ++i) lines << check.text(i, 0);
            // The engine reports many problems in one text: the first names the damage.
            if (lines != QStringList{QStringLiteral("ok")}) problem = lines.value(0).section(QLatin1Char('\n'), 0, 0);
            const Dataset names = c->query(QStringLiteral("select name from sqlite_master where type = 'table'"));
            for (int i = 0; i < names.rowCount(); ++i)
                tables.insert(names.text(i, 0).toLower(), c->columnNames(names.text(i, 0)));
        }
    } catch (const DbError& e) {
        // A file cut short often fails while being read rather than in the check.
        problem = e.message();
    }
    if (!opened.text.isEmpty())
        throw DbError(opened.problem == OpenProblem::Damaged ? DbCode::Corrupt : DbCode::NotADb, opened.text);
    if (!problem.isEmpty()) throw DbError(DbCode::Corrupt, QStringLiteral("文件“%1”已损坏（%2）。").arg(name, problem));
    return tables;
}

// rename(2) replaces an existing target in one step; QFile::rename refuses to.
bool replaceFile(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A second name for the current file (a hard link), or else a whole copy.
bool keepCopy(const QString& file, const QString& kept)
{
    if (::link(QFile::encodeName(file).constData(), QFile::encodeName(kept).constData()) == 0) return true;
    const QString part = kept + QStringLiteral(".part");
    if (QFileInfo::exists(part) || !QFile::copy(file, part)) return false;
    if (QFile::rename(part, kept)) return true;
    QFile::remove(part);
    return false;
}
}

QString restoreDatabaseFile(const QString& database, const QString& backup, const QString& stamp,
                            const QString& password)
{
    InstanceLock::Result taken = InstanceLock::Result::Failed;
    const auto lock = InstanceLock::exclusive(database, &taken);
    if (!lock) {
        if (taken == InstanceLock::Result::Held)
            throw DbError(DbCode::Locked, QStringLiteral("数据库正在被使用！请确定已关闭其它使用该数据库程序！"));
        throw DbError(DbCode::CantOpen, QStringLiteral("无法锁定数据库文件：%1").arg(InstanceLock::sideFile(database)));
    }

    const QString fresh = database + QStringLiteral(".restoring-") + stamp;
    if (QFileInfo::exists(fresh)) throw DbError(DbCode::CantOpen, QStringLiteral("临时文件已存在：%1").arg(fresh));
    // A copy made by the engine, next to the database, so that the swap is one rename.
    FileConnection::open(backup, password, Connection::OpenMode::Existing)->backupTo(fresh);
    try {
        provenFileTables(fresh, password);
        if (FileConnection::beforeRestoreSwap()) FileConnection::beforeRestoreSwap()();
    } catch (const DbError&) {
        QFile::remove(fresh);
        throw;
    }

    QString kept;
    QString keptJournal;
    const QString journal = database + QStringLiteral("-journal");
    auto failed = [&](const QString& detail) {
        QFile::remove(fresh);
        return DbError(DbCode::CantOpen, detail);
    };
    if (QFileInfo::exists(database)) {
        // Opening the current file rolls back a transaction an ended program left
        // unfinished, so its journal cannot later be played into the new file.
        try {
            FileConnection::open(database, password, Connection::OpenMode::Existing);
        } catch (const DbError&) {
            // A damaged database is a reason to restore; its journal goes with it below.
        }
        kept = database + QLatin1Char('.') + stamp + QStringLiteral(".before-restore");
        if (QFileInfo::exists(kept) || !keepCopy(database, kept))
            throw failed(QStringLiteral("无法保留当前数据库：%1").arg(kept));
        if (QFileInfo::exists(journal)) {
            keptJournal = kept + QStringLiteral("-journal");
            if (!QFile::rename(journal, keptJournal)) {
                QFile::remove(kept);
                throw failed(QStringLiteral("无法移开数据库日志文件：%1").arg(journal));
            }
        }
    }
    if (!replaceFile(fresh, database)) {
        if (!keptJournal.isEmpty()) QFile::rename(keptJournal, journal);
        if (!kept.isEmpty()) QFile::remove(kept);
        throw failed(QStringLiteral("无法替换数据库文件：%1").arg(database));
    }
    return kept;
}

std::function<void()>& FileConnection::beforeRestoreSwap()
{
    static std::function<void()> hook;
    return hook;
}

std::unique_ptr<Connection> FileConnection::reopen() const { return open(path_, password_, OpenMode::Existing); }

QHash<QString, QStringList> FileConnection::backupTables(const QString& file) const
{
    return provenFileTables(file, password_);
}

QString FileConnection::restoreFrom(const QString& backup, const QString& stamp, const QString& keepFolder)
{
    Q_UNUSED(keepFolder);  // the replaced file is kept beside the database
    return restoreDatabaseFile(path_, backup, stamp, password_);
}

void FileConnection::compact()
{
    // A handle of its own: this connection stays as it is, and VACUUM, which
    // needs the file alone, waits only a short time for another instance.
    sqlite3* db = openKeyedHandle(path_, password_, false, pageSize_);
    sqlite3_busy_timeout(db, 1000);
    // VACUUM runs in its own transaction: it either rewrites the whole file or changes nothing.
    int rc = sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr);
    QString problem = rc == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    if (rc == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            if (sqlite3_step(st) != SQLITE_ROW) {
                rc = SQLITE_CORRUPT;
                problem = QString::fromUtf8(sqlite3_errmsg(db));
            } else if (const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                       QString::fromUtf8(text) != QLatin1String("ok")) {
                rc = SQLITE_CORRUPT;
                problem = QString::fromUtf8(text);
            }
            sqlite3_finalize(st);
        } else {
            problem = QString::fromUtf8(sqlite3_errmsg(db));
        }
    }
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw DbError(rc, friendlyDbMessage(rc, problem));
}
