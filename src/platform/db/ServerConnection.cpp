/*
 * Runs the program's connection to a PostgreSQL server through libpq. Each statement is translated
 * by Dialect and its values are bound into libpq's arrays by bindValues. exchange sends it and
 * polls the socket under a deadline, keeping the first failing result or else the last one; fail
 * turns a failed result or a broken connection into a DbError. applyLockWait sets the lock and
 * statement bounds on the session and sends them again only when they change. After a loss,
 * ensureConnected reconnects only outside a transaction, and retryAt_ makes later statements fail
 * at once for one network bound. Column kinds and spellings come from the catalog, cached per
 * table oid.
 */
#include "platform/db/ServerConnection.h"

#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/db/ConnInfo.h"
#include "platform/db/DbCodes.h"

#include <QDeadlineTimer>
#include <QIODevice>
#include <charconv>
#include <cerrno>
#include <climits>
#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace {
// Type numbers of the server's built-in types.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kNumeric = 1700;

// The one advisory lock of immediate transactions (any number the program owns).
constexpr qint64 kWriterLock = 0x4b6f7276;

// Largest value the server holds in one column (bytea and text: 1 GB).
constexpr qint64 kMaxValue = (qint64(1) << 30) - 1;
// This is the slice size for writeBlob's reads and readBlob's fetches: 1 MiB, so a 2.5 MiB value
// takes slices of 1, 1 and 0.5 MiB.
constexpr int kBlobChunk = 1 << 20;

QString engineText(const pg_conn* conn, const pg_result* res)
{
    // A result carries its own error text. Without one (nothing was sent, or the exchange was
    // abandoned), the connection's last error is used.
    const char* m = res ? PQresultErrorMessage(res) : PQerrorMessage(conn);
    return QString::fromUtf8(m).trimmed();
}

// The error's class in the program's codes, from the five-character SQLSTATE.
int codeOf(const QByteArray& state)
{
    // The first matching test wins, and any state not listed becomes DbCode::Error. Example:
    // "23505" gives Constraint, and "55P03" (raised when lock_timeout runs out) gives Busy.
    if (state.startsWith("23") || state == "22001") return DbCode::Constraint;
    if (state == "40001" || state == "40P01" || state == "55P03" || state == "57014") return DbCode::Busy;
    if (state.startsWith("08") || state == "57P01" || state == "57P02" || state == "57P03") return DbCode::NotConnected;
    if (state.startsWith("54")) return DbCode::TooBig;
    if (state == "53100") return DbCode::Full;
    if (state == "25006") return DbCode::ReadOnly;
    if (state.startsWith("28") || state == "42501") return DbCode::Auth;
    return DbCode::Error;
}

QString lostMessage(const QString& engine)
{
    return serverUnreachableText(QStringLiteral("与数据库服务器的连接已断开（%1）。未保存任何数据。").arg(engine));
}

// The server may have committed before the connection broke, or not.
QString lostInCommitMessage(const QString& engine)
{
    return serverUnreachableText(
        QStringLiteral("提交修改时与数据库服务器的连接断开（%1）。无法确认数据是否已保存，请刷新后核对。").arg(engine));
}

// The server's own bound on one statement: the lock wait it may spend first,
// then the network bound. Nothing the program runs interactively comes near it
// (the list of 100,000 contracts takes well under a second); it keeps a
// statement whose client has gone from running on, and tells a slow statement
// from a dead network: the server's cancel arrives, the network's silence does not.
int statementTimeoutMs() { return Connection::lockWaitMs() + Connection::networkWaitMs(); }

DbError tooBig(qint64 size)
{
    // The message names both sizes. bindValues and writeBlob throw it before anything reaches the
    // server.
    return DbError(DbCode::TooBig, QStringLiteral("数据太大（%1 字节），数据库的单个值最多只能保存 %2 字节，未保存任何数据。")
                                       .arg(size).arg(kMaxValue));
}

// Owns one result and clears it when leaving scope, including when fail or another DbError
// unwinds. PQclear on a null result does nothing.
struct Result {
    pg_result* r;
    explicit Result(pg_result* p) : r(p) {}
    ~Result() { PQclear(r); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
};

qint64 toInteger(const char* p, int n)
{
    qint64 v = 0;
    // from_chars leaves v unchanged on failure, so unparsable digits read as 0.
    std::from_chars(p, p + n, v);
    return v;
}

double toReal(const char* p, int n)
{
    double v = 0;
    const auto r = std::from_chars(p, p + n, v);
    if (r.ec != std::errc()) v = QByteArray(p, n).toDouble();  // NaN, Infinity
    return v;
}

// Why a connection could not be made, in the user's words, with the server's own.
QString openFailureText(const QString& engine)
{
    QString reason;
    // The server's English message is searched in order, and the first match picks the reason. Any
    // text containing "authentication" counts as a refused login. Example: "could not connect …
    // Connection refused" gives the not-running reason, with the server's text kept in brackets.
    if (engine.contains(QLatin1String("password authentication failed")) || engine.contains(QLatin1String("no password supplied"))
        || engine.contains(QLatin1String("authentication")))
        reason = QStringLiteral("用户名或密码不正确，服务器拒绝登录");
    else if (engine.contains(QLatin1String("does not exist")) && engine.contains(QLatin1String("database")))
        reason = QStringLiteral("服务器上没有这个数据库");
    else if (engine.contains(QLatin1String("Connection refused")) || engine.contains(QLatin1String("No such file or directory"))
             || engine.contains(QLatin1String("could not connect")) || engine.contains(QLatin1String("timeout")))
        reason = QStringLiteral("数据库服务器没有运行，或网络不通");
    else if (engine.contains(QLatin1String("could not translate host name")))
        reason = QStringLiteral("找不到数据库服务器的主机名");
    else
        reason = QStringLiteral("无法连接数据库服务器");
    return QStringLiteral("%1（%2）。").arg(reason, engine);
}

// What makes an empty database ready for our tables: case-insensitive text,
// the types that tell dates and yes/no apart, and the Jet functions.
const char* const kSchemaPreparation = R"SQL(
CREATE EXTENSION IF NOT EXISTS citext;
CREATE DOMAIN datetext AS text COLLATE "C";
CREATE DOMAIN datetimetext AS text COLLATE "C";
CREATE DOMAIN boolint AS integer;
CREATE DOMAIN memotext AS citext COLLATE "C";
CREATE AGGREGATE total(double precision) (sfunc = float8pl, stype = float8, initcond = '0');
CREATE FUNCTION jet_ts(v text) RETURNS timestamp LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  IF v IS NULL OR v !~ '^\s*\d{4}-\d{1,2}-\d{1,2}' THEN RETURN NULL; END IF;
  BEGIN
    IF v ~ '^\s*\d{4}-\d{1,2}-\d{1,2} \d{1,2}:\d{1,2}:\d{1,2}' THEN
      RETURN substring(v from '\d{4}-\d{1,2}-\d{1,2} \d{1,2}:\d{1,2}:\d{1,2}')::timestamp;
    END IF;
    RETURN substring(v from '\d{4}-\d{1,2}-\d{1,2}')::date::timestamp;
  EXCEPTION WHEN others THEN
    RETURN NULL;
  END;
END $f$;
CREATE FUNCTION datediff(i text, a text, b text) RETURNS bigint LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE x timestamp := jet_ts(a); y timestamp := jet_ts(b); k text := lower(trim(i));
BEGIN
  IF i IS NULL OR x IS NULL OR y IS NULL THEN RETURN NULL; END IF;
  IF k IN ('d', 'y', 'w') THEN RETURN y::date - x::date; END IF;
  IF k = 'ww' THEN RETURN (y::date - x::date) / 7; END IF;
  IF k = 'm' THEN RETURN (extract(year from y) - extract(year from x)) * 12 + extract(month from y) - extract(month from x); END IF;
  IF k = 'yyyy' THEN RETURN extract(year from y) - extract(year from x); END IF;
  IF k = 'h' THEN RETURN trunc(extract(epoch from y - x) / 3600); END IF;
  IF k = 'n' THEN RETURN trunc(extract(epoch from y - x) / 60); END IF;
  IF k = 's' THEN RETURN trunc(extract(epoch from y - x)); END IF;
  RAISE EXCEPTION 'DateDiff: unknown interval';
END $f$;
CREATE FUNCTION len(v text) RETURNS integer LANGUAGE sql IMMUTABLE AS $f$ SELECT char_length(v) $f$;
CREATE FUNCTION instr(a text, b text) RETURNS integer LANGUAGE sql IMMUTABLE AS $f$ SELECT strpos(lower(a), lower(b)) $f$;
CREATE FUNCTION instr(s integer, a text, b text) RETURNS integer LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN strpos(lower(substr(a, greatest(s, 1))), lower(b)) = 0 THEN 0
              ELSE strpos(lower(substr(a, greatest(s, 1))), lower(b)) + greatest(s, 1) - 1 END $f$;
CREATE FUNCTION jet_left(v text, n integer) RETURNS text LANGUAGE sql IMMUTABLE AS $f$ SELECT left(v, greatest(n, 0)) $f$;
CREATE FUNCTION jet_right(v text, n integer) RETURNS text LANGUAGE sql IMMUTABLE AS $f$ SELECT right(v, greatest(n, 0)) $f$;
CREATE FUNCTION mid(v text, f integer) RETURNS text LANGUAGE sql IMMUTABLE AS $f$ SELECT substr(v, greatest(f, 1)) $f$;
CREATE FUNCTION mid(v text, f integer, n integer) RETURNS text LANGUAGE sql IMMUTABLE AS $f$ SELECT substr(v, greatest(f, 1), greatest(n, 0)) $f$;
CREATE FUNCTION year(v text) RETURNS integer LANGUAGE sql IMMUTABLE AS $f$ SELECT extract(year from jet_ts(v))::integer $f$;
CREATE FUNCTION month(v text) RETURNS integer LANGUAGE sql IMMUTABLE AS $f$ SELECT extract(month from jet_ts(v))::integer $f$;
CREATE FUNCTION day(v text) RETURNS integer LANGUAGE sql IMMUTABLE AS $f$ SELECT extract(day from jet_ts(v))::integer $f$;
CREATE FUNCTION nz(v anyelement) RETURNS anyelement LANGUAGE sql IMMUTABLE AS $f$ SELECT v $f$;
CREATE FUNCTION nz(v anyelement, d anyelement) RETURNS anyelement LANGUAGE sql IMMUTABLE AS $f$ SELECT coalesce(v, d) $f$;
CREATE FUNCTION ucase(v text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$ SELECT upper(v) $f$;
CREATE FUNCTION lcase(v text) RETURNS text LANGUAGE sql IMMUTABLE AS $f$ SELECT lower(v) $f$;
)SQL";
}

// The values of one statement, in libpq's arrays.
struct ServerConnection::Values {
    // data owns the bytes, and pointers point into those buffers, so data must not change once
    // bound and Values must outlive the send. A null pointer sends SQL NULL. A format of 0 means
    // text and 1 means binary; a type of 0 lets the server infer the slot's type.
    std::vector<QByteArray> data;
    std::vector<const char*> pointers;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<Oid> types;
};

std::unique_ptr<Connection> Connection::openServer(const QString& conninfo, const QString& password)
{
    // The generic factory for server connections hands its arguments straight to
    // ServerConnection::open.
    return ServerConnection::open(conninfo, password);
}

std::unique_ptr<Connection> ServerConnection::open(const QString& conninfo, const QString& password)
{
    // Every wait for the server is bounded: a connection string without its own
    // timeout waits as long as a lock would.
    const QByteArray info = conninfo.toUtf8();
    // connect_timeout is in whole seconds, at least 1. Example: a lockWaitMs of 2500 gives "2".
    const QByteArray timeout = QByteArray::number(qMax(1, Connection::lockWaitMs() / 1000));
    const QByteArray pass = password.toUtf8();
    // With expand_dbname set (the last argument of PQconnectdbParams), a full connection string
    // given as dbname is parsed for its own keywords. client_encoding fixes UTF-8 text in both
    // directions.
    std::vector<const char*> keys{"dbname", "client_encoding", "application_name"};
    std::vector<const char*> values{info.constData(), "UTF8", "korvan"};
    // A plain substring search over the whole connection string decides whether it already chose a
    // timeout.
    if (!conninfo.contains(QLatin1String("connect_timeout"))) {
        keys.push_back("connect_timeout");
        values.push_back(timeout.constData());
    }
    // A network that drops without closing breaks the connection within about
    // the network bound: data the server never acknowledges (tcp_user_timeout),
    // or an idle connection whose probes go unanswered (keepalives). Both are
    // ignored on a local socket, where the kernel sees the server go.
    const int wait = Connection::networkWaitMs();
    const QByteArray userTimeout = QByteArray::number(wait);
    // Example: a networkWaitMs of 30000 gives tcp_user_timeout 30000 ms, keepalives_idle 10 s,
    // keepalives_interval 5 s and 3 probes. An idle link is then found dead after about 10 + 3 × 5
    // = 25 s. Both second values are floored at 1.
    const QByteArray idle = QByteArray::number(qMax(1, wait / 3000));
    const QByteArray interval = QByteArray::number(qMax(1, wait / 6000));
    const std::pair<const char*, const char*> network[] = {{"keepalives", "1"},
                                                           {"keepalives_idle", idle.constData()},
                                                           {"keepalives_interval", interval.constData()},
                                                           {"keepalives_count", "3"},
                                                           {"tcp_user_timeout", userTimeout.constData()}};
    for (const auto& [key, value] : network) {
        if (conninfo.contains(QLatin1String(key))) continue;  // the connection string's own choice stands
        keys.push_back(key);
        values.push_back(value);
    }
    // An empty password adds no key, so libpq falls back on its own sources such as a password
    // file.
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(pass.constData());
    }
    // Both arrays must end in null for PQconnectdbParams. The QByteArrays they point into (info,
    // timeout, pass, idle, interval, userTimeout) live until this call returns.
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // The call blocks until the connection is made or fails. A null result means libpq could not
    // allocate the connection.
    pg_conn* conn = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        // The library may echo what it was given: no password reaches a message.
        const QString engine = ConnInfo::scrubbed(ConnInfo::scrubbed(conn ? engineText(conn, nullptr) : QStringLiteral("out of memory"),
                                                                     password),
                                                  ConnInfo::splitPassword(conninfo).password);
        // Told apart by the library itself where it can: its words may be translated.
        const bool needsPassword = conn && PQconnectionNeedsPassword(conn);
        // A password (from a password file too) was used also when the login
        // was accepted and the database then not found.
        const bool noDatabase = engine.contains(QLatin1String("does not exist")) && engine.contains(QLatin1String("database"));
        // This is a password that was sent and still refused, except when the login succeeded and
        // only the database was missing.
        const bool refused = conn && PQconnectionUsedPassword(conn) && !noDatabase;
        // The connection is freed before throwing; engine already holds its text as a copy.
        PQfinish(conn);
        if (needsPassword)
            throw DbError(DbCode::NeedsPassword, QStringLiteral("数据库服务器要求输入登录密码（%1）。").arg(engine));
        if (refused) throw DbError(DbCode::Auth, QStringLiteral("用户名或密码不正确，服务器拒绝登录（%1）。").arg(engine));
        // Without libpq's own flags, the message words decide between Auth and NotConnected.
        throw DbError(engine.contains(QLatin1String("authentication")) ? DbCode::Auth : DbCode::NotConnected,
                      openFailureText(engine));
    }
    std::unique_ptr<ServerConnection> c(new ServerConnection);
    c->conn_ = conn;
    c->path_ = conninfo;
    c->password_ = password;
    // ISO dates and extra_float_digits 3 make the server's text output match what fetch and scalar
    // parse, with doubles at full precision. reconnect repeats this for each new session.
    c->execScript(QStringLiteral("SET datestyle = ISO; SET extra_float_digits = 3;"));
    // This is 0 when citext is not installed, because scalar returns an invalid QVariant for no
    // row.
    c->citextOid_ = c->scalar(QStringLiteral("select oid from pg_type where typname = 'citext'")).toUInt();
    return c;
}

ServerConnection::~ServerConnection()
{
    if (conn_) PQfinish(conn_);
}

void ServerConnection::ensureConnected()
{
    // A healthy connection costs nothing here; only a broken one goes on to the retry window or to
    // reconnect.
    if (PQstatus(conn_) == CONNECTION_OK) return;
    // A connection lost between statements comes back once the server does;
    // within a transaction nothing may be resumed. After a failed attempt the
    // statements that follow fail at once for a while: a command of many
    // statements on a dead network would otherwise wait for each in turn.
    if (!retryAt_.hasExpired()) {
        // Inside the window, no attempt is made. abandon's reason, when set, names the silence
        // instead of the socket error.
        ConnectionLoss::noteLost();
        throw DbError(DbCode::NotConnected, lostMessage(lostWhy_.isEmpty() ? engineText(conn_, nullptr) : lostWhy_));
    }
    try {
        reconnect();
    } catch (const DbError& e) {
        const QString tail = QStringLiteral("未保存任何数据。");
        // The "nothing saved" tail is appended once; a message already ending in it is kept as it
        // is.
        throw DbError(DbCode::NotConnected, e.message().endsWith(tail) ? e.message() : e.message() + tail);
    }
}

void ServerConnection::reconnect()
{
    // PQreset closes the socket and reconnects with the same parameters, blocking for up to
    // connect_timeout.
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK) {
        // A failed attempt opens a window of networkWaitMs in which ensureConnected throws without
        // trying again.
        retryAt_.setRemainingTime(Connection::networkWaitMs());
        lostWhy_.clear();
        ConnectionLoss::noteLost();
        throw DbError(DbCode::NotConnected, serverUnreachableText(openFailureText(engineText(conn_, nullptr))));
    }
    // A default QDeadlineTimer has already expired, so the next loss may reconnect at once.
    retryAt_ = QDeadlineTimer();
    lostWhy_.clear();
    // The new session has none of the old SET values. -1 forces applyLockWait to send both bounds
    // before the next statement.
    appliedLockWait_ = -1;
    appliedStatementTimeout_ = -1;
    execScript(QStringLiteral("SET datestyle = ISO; SET extra_float_digits = 3;"));
}

void ServerConnection::applyLockWait()
{
    // The bounds follow Connection::lockWaitMs() and networkWaitMs() as they
    // change; a lock_timeout of 0 would mean "forever" to the server, so the
    // shortest wait stands for it.
    const int lockWait = qMax(1, busyTimeout_ >= 0 ? busyTimeout_ : Connection::lockWaitMs());
    // Example: busyTimeout_ unset, lockWaitMs 5000 and networkWaitMs 30000 give lock_timeout 5000
    // and statement_timeout max(35000, 35000) = 35000. A busyTimeout_ of 60000 gives 60000 and
    // 90000. unbounded_ sends 0, which the server reads as no limit.
    const int statementWait = unbounded_ ? 0 : qMax(statementTimeoutMs(), lockWait + Connection::networkWaitMs());
    if (lockWait == appliedLockWait_ && statementWait == appliedStatementTimeout_) return;
    const QByteArray set = "SET lock_timeout = " + QByteArray::number(lockWait) + "; SET statement_timeout = "
                           + QByteArray::number(statementWait);
    // This goes through exchange directly, so a failure throws nothing. The applied values stay
    // stale, and the next statement tries again.
    pg_result* res = exchange([&](pg_conn* c) { return PQsendQuery(c, set.constData()); });
    if (res && PQresultStatus(res) == PGRES_COMMAND_OK) {
        appliedLockWait_ = lockWait;
        appliedStatementTimeout_ = statementWait;
    }
    PQclear(res);
}

pg_result* ServerConnection::exchange(const std::function<int(pg_conn*)>& send) const
{
    // send returns 0 when libpq could not send the command. The null result leads callers to fail,
    // which reads the connection's error.
    if (!send(conn_)) return nullptr;  // not sent: the connection says why
    // The server ends a statement itself at its statement_timeout; an answer
    // that still has not come a network bound later will not come.
    QDeadlineTimer deadline(QDeadlineTimer::Forever);
    // Example: a statementTimeoutMs of 35000, an applied bound of 90000 and a network bound of
    // 30000 give a deadline of 120 s. unbounded_ leaves it Forever.
    if (!unbounded_) deadline.setRemainingTime(qMax(statementTimeoutMs(), appliedStatementTimeout_) + Connection::networkWaitMs());
    pg_result* kept = nullptr;
    for (;;) {
        // Once PQisBusy is false, a whole result is buffered and PQgetResult will not block.
        while (PQisBusy(conn_)) {
            const qint64 left = deadline.remainingTime();
            // remainingTime is 0 once the deadline has passed and -1 for Forever.
            if (left == 0) {
                abandon();
                PQclear(kept);
                return nullptr;
            }
            pollfd p{PQsocket(conn_), POLLIN, 0};
            // -1 makes poll wait without limit; otherwise the remaining milliseconds are clipped
            // to int.
            const int ready = ::poll(&p, 1, left < 0 ? -1 : static_cast<int>(qMin<qint64>(left, INT_MAX)));
            // An interrupted poll loops back, recomputing the time left. A poll timeout (0) also
            // loops back, to the deadline check.
            if (ready < 0 && errno == EINTR) continue;
            if (ready != 0 && !PQconsumeInput(conn_)) {
                PQclear(kept);
                return nullptr;  // the connection broke: its error says how
            }
        }
        pg_result* r = PQgetResult(conn_);
        // A null result marks the end of the command. Every result must be drained before the
        // connection takes another command.
        if (!r) break;
        // As PQexec does: the first failure stands, else the last result.
        if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
            PQclear(r);
        } else {
            PQclear(kept);
            kept = r;
        }
    }
    return kept;
}

void ServerConnection::abandon() const
{
    // No cancel request: it would have to cross the same dead network. Closing
    // our end marks the connection broken; the server's own statement bound and
    // keepalives end its side, rolling back whatever was open.
    ::shutdown(PQsocket(conn_), SHUT_RDWR);
    // Consuming input on the shut socket makes libpq mark the connection bad. Later PQstatus
    // checks then see it as lost, and fail reports lostWhy_.
    PQconsumeInput(conn_);
    // The seconds shown are statementTimeoutMs plus the network bound. Example: 35000 + 30000
    // gives "65.0".
    lostWhy_ = QStringLiteral("%1 秒内没有收到服务器的回应，网络可能已断开")
                   .arg((statementTimeoutMs() + Connection::networkWaitMs()) / 1000.0, 0, 'f', 1);
    // The network is known dead: the next statements do not each wait to find out.
    retryAt_.setRemainingTime(Connection::networkWaitMs());
}

void ServerConnection::fail(pg_result* res, const QString& sql) const
{
    // abandon's reason is preferred only while the connection is actually down.
    const QString engine = !lostWhy_.isEmpty() && PQstatus(conn_) != CONNECTION_OK ? lostWhy_ : engineText(conn_, res);
    // No result means nothing came back. It is treated as state 08006, which codeOf maps to
    // NotConnected.
    const QByteArray state = res ? QByteArray(PQresultErrorField(res, PG_DIAG_SQLSTATE)) : QByteArray("08006");
    PQclear(res);
    // A broken connection overrides whatever state the result carried.
    if (PQstatus(conn_) != CONNECTION_OK) {
        ConnectionLoss::noteLost();
        throw DbError(DbCode::NotConnected, lostMessage(engine), sql);
    }
    // 57014 is the server cancelling the statement at its statement_timeout. The message gives the
    // applied bound, e.g. 35000 shows "35.0".
    if (state == "57014")
        throw DbError(DbCode::Busy,
                      QStringLiteral("数据库服务器在 %1 秒内没有完成这一步操作，已取消，未保存任何数据。请稍后再试。")
                          .arg(appliedStatementTimeout_ / 1000.0, 0, 'f', 1),
                      sql);
    const int code = codeOf(state);
    throw DbError(code, friendlyDbMessage(code, engine), sql);
}

ServerConnection::Values ServerConnection::bindValues(const Dialect::ServerStatement& st, const QVariantList& params,
                                                      const QVariantMap& named) const
{
    Values v;
    // There is one entry per slot in st.bindings. A positional slot picks params by index, so two
    // slots may read the same value.
    const int n = st.bindings.size();
    v.data.resize(n);
    v.pointers.assign(n, nullptr);
    v.lengths.assign(n, 0);
    v.formats.assign(n, 0);
    v.types.assign(n, 0);
    for (int i = 0; i < n; ++i) {
        const auto& slot = st.bindings[i];
        QVariant value;
        switch (slot.kind) {
        case Dialect::ServerStatement::Slot::Positional:
            // A missing value is a Range error before anything is sent.
            if (slot.index >= params.size())
                throw DbError(DbCode::Range, QStringLiteral("缺少第 %1 个参数值").arg(slot.index + 1));
            value = params[slot.index];
            break;
        case Dialect::ServerStatement::Slot::Named: {
            bool found = false;
            for (auto it = named.constBegin(); it != named.constEnd(); ++it) {
                // The named lookup ignores case and scans in key order; the first case-insensitive
                // match wins.
                if (it.key().compare(slot.name, Qt::CaseInsensitive) == 0) { value = it.value(); found = true; break; }
            }
            if (!found) throw DbError(DbCode::Range, QStringLiteral("缺少参数值：%1").arg(slot.name));
            break;
        }
        case Dialect::ServerStatement::Slot::Today:
            // Today and Now are bound as text from Clock when binding, so the statement sees the
            // program's clock rather than the server's.
            value = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
            break;
        case Dialect::ServerStatement::Slot::Now:
            value = Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            break;
        }
        // A null or invalid QVariant keeps a null pointer, which sends SQL NULL.
        if (value.isNull() || !value.isValid()) continue;
        QByteArray& d = v.data[i];
        switch (value.typeId()) {
        // Bool goes as "1" or "0" with type 0, so the server fits it to the slot's own type, such
        // as a boolint column.
        case QMetaType::Bool: d = value.toBool() ? "1" : "0"; break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            d = QByteArray::number(value.toLongLong());
            v.types[i] = kInt8;
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            // Seventeen significant digits let a double come back bit for bit.
            d = QByteArray::number(value.toDouble(), 'g', 17);
            v.types[i] = kFloat8;
            break;
        // Dates go as untyped ISO text, the same form the datetext domain stores.
        case QMetaType::QDate: d = value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8(); break;
        case QMetaType::QDateTime: d = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8(); break;
        case QMetaType::QByteArray:
            d = value.toByteArray();
            // Byte arrays go in binary format as bytea, so the raw bytes need no escaping.
            v.formats[i] = 1;
            v.types[i] = kBytea;
            break;
        default: d = value.toString().toUtf8(); break;
        }
        // Each value is checked after encoding. kMaxValue is below INT_MAX, so the length cast
        // after it cannot overflow.
        if (d.size() > kMaxValue) throw tooBig(d.size());
        // v.data was sized before the loop and never grows, so these pointers stay valid for as
        // long as v lives, including after it is returned by move.
        v.pointers[i] = d.constData();
        v.lengths[i] = static_cast<int>(d.size());
    }
    return v;
}

pg_result* ServerConnection::executeRaw(const QByteArray& text, const Values& values, int resultFormat,
                                        const QString& sql)
{
    // Outside a transaction a broken connection is reopened first. Inside one it is not, so the
    // statement fails and takes the transaction with it.
    if (!inTransaction()) ensureConnected();
    applyLockWait();
    pg_result* res = exchange([&](pg_conn* c) {
        return PQsendQueryParams(c, text.constData(), static_cast<int>(values.pointers.size()), values.types.data(),
                                 values.pointers.data(), values.lengths.data(), values.formats.data(), resultFormat);
    });
    const ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    // fail always throws, so past here res holds a successful result.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(res, sql);
    const char* tuples = PQcmdTuples(res);
    // PQcmdTuples is empty for commands that report no count, such as SET, and then changes_ is 0.
    changes_ = tuples && *tuples ? atoi(tuples) : 0;
    return res;
}

pg_result* ServerConnection::execute(const QString& sql, const QVariantList& params, const QVariantMap& named,
                                     Dialect::ServerStatement* translated, int resultFormat)
{
    // translateForServer rewrites the program's SQL. The untranslated sql is what error messages
    // show.
    Dialect::ServerStatement st = Dialect::translateForServer(sql);
    const Values values = bindValues(st, params, named);
    pg_result* res = executeRaw(st.text.toUtf8(), values, resultFormat, sql);
    // st is handed out only after binding and sending succeed; fetch uses it to name columns.
    if (translated) *translated = std::move(st);
    return res;
}

void ServerConnection::run(const QString& sql, const QVariantList& params, const QVariantMap& named)
{
    PQclear(execute(sql, params, named));
}

// Rebuilds three caches from the catalog, for every table, view, materialized view and partitioned
// table of the current schema. Each is keyed by (table oid << 16) | attnum; example: oid 16400,
// column 3 gives 16400 × 65536 + 3. After a failed query the caches stay empty.
void ServerConnection::loadColumnKinds()
{
    columnKinds_.clear();
    columnNames_.clear();
    knownTables_.clear();
    // This goes through exchange directly, without ensureConnected or applyLockWait.
    Result res(exchange([](pg_conn* c) {
        return PQsendQuery(c, "select a.attrelid::bigint, a.attnum, t.typname, c.relname, a.attname from pg_attribute a "
                              "join pg_class c on c.oid = a.attrelid join pg_type t on t.oid = a.atttypid "
                              "where c.relnamespace = current_schema()::regnamespace and a.attnum > 0 "
                              "and c.relkind in ('r', 'v', 'm', 'p')");
    }));
    // PQresultStatus of a null result is PGRES_FATAL_ERROR, so an unsent query also returns here.
    if (PQresultStatus(res.r) != PGRES_TUPLES_OK) return;
    for (int r = 0; r < PQntuples(res.r); ++r) {
        const auto table = static_cast<quint32>(QByteArray(PQgetvalue(res.r, r, 0)).toULongLong());
        const int col = atoi(PQgetvalue(res.r, r, 1));
        const QByteArray type(PQgetvalue(res.r, r, 2));
        knownTables_.insert(table);
        FieldKind kind = FieldKind::Unknown;
        if (type == "datetext") kind = FieldKind::Date;
        else if (type == "datetimetext") kind = FieldKind::DateTime;
        else if (type == "boolint") kind = FieldKind::Bool;
        else if (type == "memotext") kind = FieldKind::Memo;
        // Only the four domain types get a kind here; every other column falls back on its type
        // oid in kindOf.
        if (kind != FieldKind::Unknown) columnKinds_.insert((quint64(table) << 16) | quint64(col), kind);
        const QString relName = QString::fromUtf8(PQgetvalue(res.r, r, 3));
        const QString attName = QString::fromUtf8(PQgetvalue(res.r, r, 4));
        const QString spelled = Dialect::columnSpelling(relName, attName);
        columnNames_.insert((quint64(table) << 16) | quint64(col), {attName, spelled});
    }
}

QString ServerConnection::columnName(pg_result* res, int col, const Dialect::ServerStatement& st)
{
    // The translator's own item names win when there is one for every result field.
    if (st.itemsKnown && st.itemNames.size() == PQnfields(res) && !st.itemNames[col].isEmpty())
        return st.itemNames[col];
    const QString name = QString::fromUtf8(PQfname(res, col));
    const Oid table = PQftable(res, col);
    if (table != InvalidOid) {
        // A table not yet in the cache triggers a full reload, which picks up tables created since
        // the last load.
        if (!knownTables_.contains(table)) loadColumnKinds();
        const auto it = columnNames_.constFind((quint64(table) << 16) | quint64(PQftablecol(res, col)));
        // A plain column: its table's own spelling, whatever the statement wrote.
        if (it != columnNames_.constEnd() && it->folded == name && !it->spelled.isEmpty()) return it->spelled;
    }
    // Otherwise the statement's spelling map is used, or else the name as the server sent it.
    return st.spellings.value(name, name);
}

FieldKind ServerConnection::kindOf(pg_result* res, int col)
{
    const Oid table = PQftable(res, col);
    if (table != InvalidOid) {
        if (!knownTables_.contains(table)) loadColumnKinds();
        const auto it = columnKinds_.constFind((quint64(table) << 16) | quint64(PQftablecol(res, col)));
        if (it != columnKinds_.constEnd()) return *it;
    }
    // With no domain kind (an expression, or a plain column), the type oid decides, and citext and
    // every other type read as Text.
    switch (PQftype(res, col)) {
    case kBool:
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid: return FieldKind::Integer;
    case kFloat4:
    case kFloat8:
    case kNumeric: return FieldKind::Real;
    case kBytea: return FieldKind::Blob;
    default: return FieldKind::Text;
    }
}

Dataset ServerConnection::fetch(const QString& sql, const QVariantList& params, const QVariantMap& named)
{
    Dialect::ServerStatement st;
    Result res(execute(sql, params, named, &st));
    Dataset ds;
    const int cols = PQnfields(res.r);
    const int rows = PQntuples(res.r);
    // Name, kind and type are resolved once per column, before any row is read.
    QVector<FieldInfo> fields(cols);
    std::vector<Oid> types(cols);
    for (int c = 0; c < cols; ++c) {
        fields[c].name = columnName(res.r, c, st);
        fields[c].kind = kindOf(res.r, c);
        types[c] = PQftype(res.r, c);
    }
    ds.setFields(std::move(fields));
    ds.reserveRows(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (PQgetisnull(res.r, r, c)) { ds.appendNull(c); continue; }
            const char* p = PQgetvalue(res.r, r, c);
            const int n = PQgetlength(res.r, r, c);
            switch (types[c]) {
            // In text format a bool arrives as "t" or "f".
            case kBool: ds.appendInteger(c, *p == 't' ? 1 : 0); break;
            case kInt2:
            case kInt4:
            case kInt8:
            case kOid: ds.appendInteger(c, toInteger(p, n)); break;
            case kFloat4:
            case kFloat8:
            case kNumeric: ds.appendReal(c, toReal(p, n)); break;
            case kBytea: {
                size_t length = 0;
                // Text-format bytea arrives escaped and is unescaped here. raw is freed right
                // after, so appendBlob must not keep the pointer.
                unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(p), &length);
                ds.appendBlob(c, raw, static_cast<int>(length));
                PQfreemem(raw);
                break;
            }
            default: ds.appendText(c, p, n); break;
            }
        }
        ds.finishRow();
    }
    ds.squeeze();
    ds.setSource(sql, params, named);
    return ds;
}

QVariant ServerConnection::scalar(const QString& sql, const QVariantList& params)
{
    Result res(execute(sql, params, {}));
    // No row, no column, or a NULL first value gives an invalid QVariant. readBlob relies on this,
    // and so does open's citext lookup.
    if (PQntuples(res.r) == 0 || PQnfields(res.r) == 0 || PQgetisnull(res.r, 0, 0)) return {};
    const char* p = PQgetvalue(res.r, 0, 0);
    const int n = PQgetlength(res.r, 0, 0);
    switch (PQftype(res.r, 0)) {
    // Bool becomes qint64 1 or 0, matching fetch.
    case kBool: return QVariant(qint64(*p == 't' ? 1 : 0));
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid: return QVariant(toInteger(p, n));
    case kFloat4:
    case kFloat8:
    case kNumeric: return QVariant(toReal(p, n));
    case kBytea: {
        size_t length = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(p), &length);
        QByteArray b(reinterpret_cast<const char*>(raw), static_cast<qsizetype>(length));
        PQfreemem(raw);
        return b;
    }
    default: return QString::fromUtf8(p, n);
    }
}

void ServerConnection::execScript(const QString& sql)
{
    // Unlike executeRaw, this uses the simple query protocol: several statements separated by
    // semicolons and no parameters. An empty script counts as success.
    if (!inTransaction()) ensureConnected();
    applyLockWait();
    const QByteArray text = sql.toUtf8();
    pg_result* res = exchange([&](pg_conn* c) { return PQsendQuery(c, text.constData()); });
    const ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY) fail(res, sql);
    PQclear(res);
}

// A statement kept prepared on the server for bulk inserts.
class ServerStatementRun final : public Connection::Prepared::Statement {
public:
    // Prepares once under a name numbered from statementSerial_, unique within the connection. The
    // parameter types are left for the server to infer and stay fixed from then on. The prepare
    // goes through exchange without ensureConnected or applyLockWait.
    ServerStatementRun(ServerConnection* c, QString sql) : c_(c), sql_(std::move(sql))
    {
        st_ = Dialect::translateForServer(sql_);
        name_ = "korvan_" + QByteArray::number(++c_->statementSerial_);
        const QByteArray text = st_.text.toUtf8();
        pg_result* res = c_->exchange(
            [&](pg_conn* c) { return PQsendPrepare(c, name_.constData(), text.constData(), 0, nullptr); });
        if (!res || PQresultStatus(res) != PGRES_COMMAND_OK) c_->fail(res, sql_);
        PQclear(res);
    }
    ~ServerStatementRun() override
    {
        // A prepared statement lives only in its session; after a loss there is nothing to free.
        if (PQstatus(c_->conn_) != CONNECTION_OK) return;  // went with its session
        const QByteArray text = "DEALLOCATE " + name_;
        PQclear(c_->exchange([&](pg_conn* c) { return PQsendQuery(c, text.constData()); }));
    }
    void run(const QVariantList& params) override
    {
        // The types bindValues chose are not sent here (PQsendQueryPrepared takes none), so those
        // fixed at preparation hold. values must outlive the send.
        const auto values = c_->bindValues(st_, params, {});
        pg_result* res = c_->exchange([&](pg_conn* c) {
            return PQsendQueryPrepared(c, name_.constData(), static_cast<int>(values.pointers.size()),
                                       values.pointers.data(), values.lengths.data(), values.formats.data(), 0);
        });
        const ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) c_->fail(res, sql_);
        const char* tuples = PQcmdTuples(res);
        c_->changes_ = tuples && *tuples ? atoi(tuples) : 0;
        PQclear(res);
    }

private:
    // c_ is not owned and must outlive this statement, since the destructor uses it.
    ServerConnection* c_;
    QString sql_;
    Dialect::ServerStatement st_;
    QByteArray name_;
};

std::unique_ptr<Connection::Prepared::Statement> ServerConnection::prepareStatement(const QString& sql)
{
    return std::make_unique<ServerStatementRun>(this, sql);
}

QString ServerConnection::keyColumn(const QString& table)
{
    // The cache is keyed by the lowercased name, as the server folds unquoted names. For an
    // unknown table, to_regclass gives NULL and the scalar comes back empty.
    auto it = keyColumns_.constFind(table.toLower());
    if (it != keyColumns_.constEnd()) return *it;
    const QString key = scalar(QStringLiteral("select a.attname::text from pg_index i join pg_attribute a "
                                              "on a.attrelid = i.indrelid and a.attnum = any(i.indkey) "
                                              "where i.indrelid = to_regclass(?) and i.indisprimary"),
                               {table.toLower()})
                            .toString();
    // A table without a key is not cached, so the catalog is asked again on the next call.
    if (key.isEmpty()) throw DbError(DbCode::Error, QStringLiteral("表 %1 没有主键。").arg(table));
    keyColumns_.insert(table.toLower(), key);
    return key;
}

void ServerConnection::writeBlob(const QString& table, const QString& column, qint64 rowid, QIODevice& source,
                                 qint64 size)
{
    // The size is checked before allocating, so a negative size or one over kMaxValue allocates
    // nothing.
    if (size < 0 || size > kMaxValue) throw tooBig(size);
    QByteArray content(size, Qt::Uninitialized);
    for (qint64 done = 0; done < size;) {
        const qint64 got = source.read(content.data() + done, qMin<qint64>(kBlobChunk, size - done));
        // A read of 0 or -1 before size is reached throws with both counts. Example: a 3 MiB size
        // whose source ends at 2 MiB reports 2097152 of 3145728.
        if (got <= 0)
            throw DbError(DbCode::IoErr, QStringLiteral("读取数据失败（已读 %1 字节，共 %2 字节）：%3")
                                             .arg(done).arg(size).arg(source.errorString()));
        done += got;
    }
    // Table, column and key names are spliced into the text; only the values are bound. content
    // binds as a QByteArray, so it goes in binary format as bytea.
    exec(QStringLiteral("update %1 set %2 = ? where %3 = ?").arg(table, column, keyColumn(table)), {content, rowid});
    // Exactly one row must change; 0 means the record has gone.
    if (changes() != 1) throw DbError(DbCode::NotFound, QStringLiteral("记录已经不存在，未保存任何数据。"));
}

void ServerConnection::readBlob(const QString& table, const QString& column, qint64 rowid,
                                const std::function<bool(const char*, int)>& sink)
{
    const QString key = keyColumn(table);
    const QVariant size = scalar(QStringLiteral("select octet_length(%1) from %2 where %3 = ?").arg(column, table, key), {rowid});
    // An invalid size covers both a missing row and a NULL value.
    if (!size.isValid()) throw DbError(DbCode::NotFound, QStringLiteral("记录已经不存在。"));
    const qint64 total = size.toLongLong();
    // Slices in binary: the value is stored unpacked, so a slice reads only its pages.
    const QString slice = QStringLiteral("select substring(%1 from cast(? as integer) for cast(? as integer)) from %2 where %3 = ?").arg(column, table, key);
    for (qint64 done = 0; done < total;) {
        const qint64 n = qMin<qint64>(kBlobChunk, total - done);
        // Result format 1 returns the slice as raw bytes, with no unescaping.
        Result res(execute(slice, {done + 1, n, rowid}, {}, nullptr, 1));
        if (PQntuples(res.r) == 0) throw DbError(DbCode::NotFound, QStringLiteral("记录已经不存在。"));
        const int got = PQgetlength(res.r, 0, 0);
        // An empty slice (the value shrank meanwhile) ends the loop; a sink returning false stops
        // it early. Example: 2.5 MiB reads from 1, 1048577 and 2097153, the last slice 524288
        // bytes.
        if (got <= 0) break;
        if (!sink(PQgetvalue(res.r, 0, 0), got)) return;
        done += got;
    }
}

qint64 ServerConnection::maxValueBytes() const { return kMaxValue; }

qint64 ServerConnection::lastInsertId() const
{
    // A key that cannot be read is a failure, never 0: a caller would file
    // the rows that belong to the new record under no record at all.
    pg_result* res = exchange([](pg_conn* c) { return PQsendQuery(c, "select lastval()"); });
    // lastval fails when no sequence has been used in this session. That failure throws rather
    // than returning 0.
    if (!res || PQresultStatus(res) != PGRES_TUPLES_OK || PQntuples(res) == 0) fail(res, QStringLiteral("select lastval()"));
    Result kept(res);
    // kept clears the result when this returns, after the value has been parsed from it.
    return toInteger(PQgetvalue(res, 0, 0), PQgetlength(res, 0, 0));
}

bool ServerConnection::inTransaction() const
{
    const PGTransactionStatusType s = PQtransactionStatus(conn_);
    // PQTRANS_ACTIVE is a command in progress, and PQTRANS_INERROR a failed transaction awaiting
    // ROLLBACK. Both count, so ensureConnected is skipped while either holds.
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

// A negative value becomes 0, which applyLockWait then floors to a 1 ms lock_timeout. The new
// value takes effect at the next statement.
void ServerConnection::setBusyTimeout(int ms) { busyTimeout_ = qMax(0, ms); }

void ServerConnection::beginTransaction(bool immediate)
{
    // BEGIN goes through execScript, so a lost connection is reopened before the transaction,
    // never inside it.
    execScript(QStringLiteral("BEGIN"));
    if (!immediate) return;
    try {
        // The wait for the advisory lock is bounded by lock_timeout, and the server releases the
        // lock at COMMIT or ROLLBACK. A timeout arrives as Busy.
        exec(QStringLiteral("select pg_advisory_xact_lock(?)"), {kWriterLock});
    } catch (const DbError& e) {
        // The begun transaction is rolled back before the error goes on.
        rollbackQuietly();
        if (e.isBusy())
            throw DbError(DbCode::Busy, QStringLiteral("数据库正被其他用户占用，等待 %1 秒后仍未释放，请稍后再试。")
                                            .arg(Connection::lockWaitMs() / 1000.0, 0, 'f', 1));
        throw;
    }
}

void ServerConnection::commitTransaction()
{
    const QString sql = QStringLiteral("COMMIT");
    // COMMIT is sent without ensureConnected, because a lost connection must not be quietly
    // reopened here.
    pg_result* res = exchange([](pg_conn* c) { return PQsendQuery(c, "COMMIT"); });
    if (PQstatus(conn_) != CONNECTION_OK) {
        // Whether the server committed before the connection broke cannot be known.
        const QString engine = lostWhy_.isEmpty() ? engineText(conn_, res) : lostWhy_;
        PQclear(res);
        ConnectionLoss::noteLost();
        throw DbError(DbCode::NotConnected, lostInCommitMessage(engine), sql);
    }
    if (!res || PQresultStatus(res) != PGRES_COMMAND_OK) fail(res, sql);
    // A transaction in which a statement failed answers COMMIT with ROLLBACK.
    const bool rolledBack = qstrcmp(PQcmdStatus(res), "ROLLBACK") == 0;
    PQclear(res);
    if (rolledBack)
        throw DbError(DbCode::Error, QStringLiteral("保存失败：这次修改中有一步已经出错，数据库服务器撤销了整个修改，未保存任何数据。"),
                      sql);
}

void ServerConnection::rollbackQuietly() noexcept
{
    // ROLLBACK is sent only on a live connection with a transaction open; nothing here throws.
    if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE)
        PQclear(exchange([](pg_conn* c) { return PQsendQuery(c, "ROLLBACK"); }));
    // -1 makes applyLockWait send both bounds again before the next statement.
    appliedLockWait_ = -1;  // a setting made within the transaction went with it
}

bool ServerConnection::hasTable(const QString& table)
{
    // The name is lowercased, as the server folds unquoted names; any count above 0 means the
    // table exists.
    return scalar(QStringLiteral("select count(*) from pg_tables where schemaname = current_schema() and tablename = ?"),
                  {table.toLower()})
               .toInt() > 0;
}

bool ServerConnection::hasIndex(const QString& index)
{
    return scalar(QStringLiteral("select count(*) from pg_indexes where schemaname = current_schema() and indexname = ?"),
                  {index.toLower()})
               .toInt() > 0;
}

QStringList ServerConnection::columnNames(const QString& table)
{
    // Names come in the table's ordinal order.
    const Dataset ds = query(QStringLiteral("select column_name::text from information_schema.columns "
                                            "where table_schema = current_schema() and table_name = ? "
                                            "order by ordinal_position"),
                             {table.toLower()});
    QStringList names;
    for (int r = 0; r < ds.rowCount(); ++r) names << ds.text(r, 0);
    return names;
}

// Meant for a database not yet prepared: only the extension uses IF NOT EXISTS, so a second run
// fails at the first CREATE DOMAIN.
void ServerConnection::prepareSchema() { execScript(QString::fromUtf8(kSchemaPreparation)); }

// A fresh connection opens with the same string and password. No cache or session setting of this
// one carries over.
std::unique_ptr<Connection> ServerConnection::reopen() const { return open(path_, password_); }
