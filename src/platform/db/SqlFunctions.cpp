/*
 * Adds Jet-style SQL scalar functions to an SQLite connection: date arithmetic, clock readings,
 * string slicing and search, case changes and null handling. Each callback reads its arguments
 * through argText or argDateTime and writes its result with resultText or a sqlite3_result call;
 * most return NULL as soon as any argument is NULL. Dates are read as UTC text in "yyyy-MM-dd"
 * form with an optional time. SQLite registers functions per connection, so registerJetFunctions
 * must run on each connection before its queries use these names.
 */
#include "platform/db/SqlFunctions.h"

#include "platform/Clock.h"

#include <QDateTime>
#include <QString>
#include <sqlcipher/sqlite3.h>

namespace {
QString argText(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    // sqlite3_value_text runs before sqlite3_value_bytes, so the byte count is that of the UTF-8
    // form; SQL NULL gives a null QString.
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray u = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because u is destroyed when
    // this returns.
    sqlite3_result_text(ctx, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}

// Digits at p[0..n) as a number, or -1.
int digits(const char* p, int n)
{
    // "12" gives 12; "1x" gives -1, which makes any QDate or QTime built from it invalid.
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// Stored dates are "yyyy-MM-dd" with an optional " hh:mm:ss". Parsed by hand
// and kept in UTC: these functions run once per row, and a local-time
// QDateTime consults the time-zone files on every construction.
QDateTime argDateTime(sqlite3_value* v)
{
    const auto* raw = reinterpret_cast<const char*>(sqlite3_value_text(v));
    if (!raw) return {};
    int n = sqlite3_value_bytes(v);
    // raw and n move together, so the fixed offsets below count from the first non-space
    // character.
    while (n > 0 && *raw == ' ') { ++raw; --n; }
    if (n < 10 || raw[4] != '-' || raw[7] != '-') {
        // Anything else (a single-digit month, a slash) goes through the general parser.
        const QString t = argText(v).trimmed();
        // Tries date plus time on the first 19 characters, then the date alone at midnight; text
        // that fits neither yields an invalid QDateTime.
        QDateTime dt = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        dt.setTimeSpec(Qt::UTC);
        if (!dt.isValid()) dt = QDateTime(QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0), Qt::UTC);
        return dt;
    }
    // A bad digit or an impossible part, such as month 13, makes d invalid, and so the whole
    // result.
    const QDate d(digits(raw, 4), digits(raw + 5, 2), digits(raw + 8, 2));
    QTime t(0, 0);
    // The time is read only when its separators are in place; an out-of-range time such as
    // 25:00:00 keeps midnight instead of voiding the date.
    if (n >= 19 && raw[10] == ' ' && raw[13] == ':' && raw[16] == ':') {
        const QTime parsed(digits(raw + 11, 2), digits(raw + 14, 2), digits(raw + 17, 2));
        if (parsed.isValid()) t = parsed;
    }
    return QDateTime(d, t, Qt::UTC);
}

bool anyNull(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
    return false;
}

void dateDiff(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) { sqlite3_result_null(ctx); return; }
    // The interval code is trimmed and compared in lower case.
    const QString interval = argText(argv[0]).trimmed().toLower();
    const QDateTime a = argDateTime(argv[1]), b = argDateTime(argv[2]);
    if (!a.isValid() || !b.isValid()) { sqlite3_result_null(ctx); return; }
    qint64 r = 0;
    // "d", "y" and "w" all count calendar days. "ww" divides by 7 truncating toward zero: 10 days
    // gives 1, -10 gives -1. "m" counts month boundaries, so the last day of a month to the first
    // of the next gives 1.
    if (interval == QLatin1String("d") || interval == QLatin1String("y") || interval == QLatin1String("w"))
        r = a.date().daysTo(b.date());
    else if (interval == QLatin1String("ww"))
        r = a.date().daysTo(b.date()) / 7;
    else if (interval == QLatin1String("m"))
        r = (b.date().year() - a.date().year()) * 12 + (b.date().month() - a.date().month());
    else if (interval == QLatin1String("yyyy"))
        r = b.date().year() - a.date().year();
    else if (interval == QLatin1String("h"))
        r = a.secsTo(b) / 3600;
    else if (interval == QLatin1String("n"))
        r = a.secsTo(b) / 60;
    else if (interval == QLatin1String("s"))
        r = a.secsTo(b);
    else { sqlite3_result_error(ctx, "DateDiff: unknown interval", -1); return; }
    sqlite3_result_int64(ctx, r);
}

void today(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
}

void now(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

void len(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) { sqlite3_result_null(ctx); return; }
    // The length counts UTF-16 code units of the decoded text.
    sqlite3_result_int(ctx, static_cast<int>(argText(argv[0]).size()));
}

// Jet's InStr([start,] text, sought) compares without regard to case.
void inStr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) { sqlite3_result_null(ctx); return; }
    int start = 1, at = 0;
    // With three arguments the first is the 1-based start position and the texts shift one place
    // right.
    if (argc == 3) { start = sqlite3_value_int(argv[0]); at = 1; }
    const QString text = argText(argv[at]), sought = argText(argv[at + 1]);
    // A start below 1 acts as 1. indexOf gives -1 when not found, so the result is 0;
    // instr('abcabc','C') finds index 2 and returns 3.
    const int pos = text.indexOf(sought, qMax(0, start - 1), Qt::CaseInsensitive);
    sqlite3_result_int(ctx, pos + 1);
}

void left(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) { sqlite3_result_null(ctx); return; }
    // A negative count is clamped to 0 and gives an empty string.
    resultText(ctx, argText(argv[0]).left(qMax(0, sqlite3_value_int(argv[1]))));
}

void right(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) { sqlite3_result_null(ctx); return; }
    resultText(ctx, argText(argv[0]).right(qMax(0, sqlite3_value_int(argv[1]))));
}

void mid(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) { sqlite3_result_null(ctx); return; }
    // The start is 1-based and values below 1 act as 1: mid('hello',2,3) starts at index 1 and
    // gives "ell".
    const int from = qMax(1, sqlite3_value_int(argv[1])) - 1;
    resultText(ctx, argc == 3 ? argText(argv[0]).mid(from, qMax(0, sqlite3_value_int(argv[2])))
                              : argText(argv[0]).mid(from));
}

template <int Part>
void datePart(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) { sqlite3_result_null(ctx); return; }
    const QDate d = argDateTime(argv[0]).date();
    if (!d.isValid()) { sqlite3_result_null(ctx); return; }
    sqlite3_result_int(ctx, Part == 0 ? d.year() : Part == 1 ? d.month() : d.day());
}

void iif(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // NULL and numeric zero are false; text is converted through sqlite3_value_double, so
    // non-numeric text counts as false.
    const bool cond = sqlite3_value_type(argv[0]) != SQLITE_NULL && sqlite3_value_double(argv[0]) != 0.0;
    sqlite3_result_value(ctx, cond ? argv[1] : argv[2]);
}

void nz(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // With one argument, NULL becomes the integer 0.
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL) sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1) sqlite3_result_value(ctx, argv[1]);
    else sqlite3_result_int(ctx, 0);
}

template <bool Upper>
void changeCase(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv)) { sqlite3_result_null(ctx); return; }
    resultText(ctx, Upper ? argText(argv[0]).toUpper() : argText(argv[0]).toLower());
}

void add(sqlite3* db, const char* name, int args, void (*fn)(sqlite3_context*, int, sqlite3_value**),
         bool deterministic = true)
{
    // SQLITE_DETERMINISTIC lets SQLite reuse a result for equal arguments; no user data or
    // aggregate callbacks are given.
    sqlite3_create_function(db, name, args, SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0), nullptr,
                            fn, nullptr, nullptr);
}
}

void registerJetFunctions(sqlite3* db)
{
    add(db, "datediff", 3, dateDiff);
    // Date and now change between calls, so they are registered as not deterministic.
    add(db, "date", 0, today, false);
    add(db, "now", 0, now, false);
    add(db, "len", 1, len);
    // The same name with another argument count is a separate function; SQLite picks the one whose
    // arity matches.
    add(db, "instr", 2, inStr);
    add(db, "instr", 3, inStr);
    add(db, "jet_left", 2, left);
    add(db, "jet_right", 2, right);
    add(db, "mid", 2, mid);
    add(db, "mid", 3, mid);
    add(db, "year", 1, datePart<0>);
    add(db, "month", 1, datePart<1>);
    add(db, "day", 1, datePart<2>);
    add(db, "iif", 3, iif);
    add(db, "nz", 1, nz);
    add(db, "nz", 2, nz);
    add(db, "ucase", 1, changeCase<true>);
    add(db, "lcase", 1, changeCase<false>);
}
