/*
 * Rewrites statements written in Jet's forms into the SQL of the file engine or of the server, and
 * builds either engine's CREATE TABLE statements. One scanner, translateUncached, walks the text
 * once. It copies quoted parts untouched and rewrites date literals, TOP, LEFT/RIGHT calls and
 * booleans. Given a ServerStatement, it also rewrites quoting, parameters, clock calls and ORDER
 * BY null placement, filling in the statement's bindings and spellings as it goes. translate and
 * translateForServer put a locked cache in front of it, and selectItemNames reads the file
 * engine's form to name result columns.
 */
#include "platform/db/Dialect.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QMutex>
#include <atomic>
#include <vector>

namespace {
// Letters of any script, digits and underscore make up names, keywords and :parameters.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// A #...# literal: m/d/y forms are Jet's too, but we only write year first.
QString dateLiteral(const QString& inner)
{
    const QString t = inner.trimmed();
    const QStringList dateTime = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The first space-separated word is the date, split on - or /. A time word after it is kept as
    // written, and any later words are dropped.
    const QStringList parts = dateTime.value(0).split(QRegularExpression(QStringLiteral("[-/]")));
    if (parts.size() == 3) {
        // Parts are read as year, month, day. An invalid date, or a form without three parts, is
        // quoted as it stood.
        const QDate d(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
        if (d.isValid()) {
            QString out = d.toString(QStringLiteral("yyyy-MM-dd"));
            if (dateTime.size() > 1) out += QLatin1Char(' ') + dateTime[1];
            return QLatin1Char('\'') + out + QLatin1Char('\'');
        }
    }
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QChar nextNonSpace(const QString& s, int from)
{
    while (from < s.size() && s[from].isSpace()) ++from;
    return from < s.size() ? s[from] : QChar();
}

bool isWord(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// "()" after position j (spaces allowed): the end of the pair, or -1.
int emptyCallEnd(const QString& s, int j)
{
    int k = j;
    while (k < s.size() && s[k].isSpace()) ++k;
    if (k >= s.size() || s[k] != QLatin1Char('(')) return -1;
    ++k;
    while (k < s.size() && s[k].isSpace()) ++k;
    // For "now ( )", with j just after the word, k stops on the ')' and the result is one past it,
    // where scanning resumes.
    return k < s.size() && s[k] == QLatin1Char(')') ? k + 1 : -1;
}

// The file engine's statement when server is null; else the server's, with its
// value bindings and the spellings of the names it uses.
QString translateUncached(const QString& sql, Dialect::ServerStatement* server)
{
    // Maps each lower-case :name to the $ number of its one binding, so a name used twice reuses
    // its first slot.
    QHash<QString, int> namedSlots;
    auto addSlot = [&](Dialect::ServerStatement::Slot slot) {
        server->bindings.push_back(std::move(slot));
        // Numbers count from 1 in push order: the first slot is $1, the third $3.
        return QLatin1Char('$') + QString::number(server->bindings.size());
    };
    // Counts the ? marks seen, giving each Positional slot its place in the caller's value list.
    int positional = 0;
    QString out;
    out.reserve(sql.size() + 16);
    // The server sorts nulls last where the file sorts them first: each item of
    // an ORDER BY says where its nulls go, as the file engine has them.
    int orderDepth = -1;
    // orderItem is set once the current ORDER BY item has content, and orderDesc once DESC follows
    // it. orderDepth is the parenthesis depth of the open ORDER BY, or -1 when there is none.
    bool orderItem = false, orderDesc = false;
    auto finishOrderItem = [&]() {
        if (orderItem) {
            // Trailing spaces and semicolons are lifted off and put back after the clause: "order
            // by [Name] desc;" ends as "order by "name" desc NULLS LAST;".
            QString tail;
            while (!out.isEmpty() && (out.back().isSpace() || out.back() == QLatin1Char(';'))) {
                tail.prepend(out.back());
                out.chop(1);
            }
            out += (orderDesc ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST")) + tail;
        }
        // Cleared even when nothing was written, so a comma or closing parenthesis with no item
        // before it adds no clause.
        orderItem = orderDesc = false;
    };
    // LIMIT clauses waiting for the end of their select, by parenthesis depth.
    std::vector<std::pair<int, QString>> pendingLimits;
    // Counts open parentheses outside quotes. pendingLimits and orderDepth compare against it to
    // find the end of their own select.
    int depth = 0;
    // Holds the previous word and is cleared when quoted text or a parenthesis comes between. TOP
    // counts only after SELECT or DISTINCT, and BY only after ORDER.
    QString lastWord;
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (server && c == QLatin1Char('"')) {
            // Jet's double-quoted text is a text value, as in DateDiff("y", …).
            int j = sql.indexOf(c, i + 1);
            // An unclosed quote runs to the end of the text. A single quote inside is doubled for
            // the server's text literal.
            if (j < 0) j = n;
            QString text = sql.mid(i + 1, j - i - 1);
            text.replace(QLatin1Char('\''), QStringLiteral("''"));
            out += QLatin1Char('\'') + text + QLatin1Char('\'');
            i = j + 1;
            lastWord.clear();
            continue;
        }
        if (server && c == QLatin1Char('[')) {
            // A bracketed name: the server folds unquoted names to lower case, so a
            // quoted one is folded too and both name the same column.
            const QChar close = QLatin1Char(']');
            int j = sql.indexOf(close, i + 1);
            if (j < 0) j = n;
            const QString name = sql.mid(i + 1, j - i - 1);
            // The written spelling is stored under its folded key, always overwriting an earlier
            // one, unlike bare words below.
            server->spellings.insert(name.toLower(), name);
            if (orderDepth >= 0 && depth == orderDepth) orderItem = true;
            QString folded = name.toLower();
            folded.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            out += QLatin1Char('"') + folded + QLatin1Char('"');
            i = j + 1;
            lastWord.clear();
            continue;
        }
        if (server && c == QLatin1Char('?')) {
            // A ? on the server becomes the next $ number and remembers which positional value
            // fills it.
            out += addSlot({Dialect::ServerStatement::Slot::Positional, positional++, {}});
            ++i;
            continue;
        }
        // A colon right after another colon is left alone, so a :: cast in the statement is copied
        // as written.
        if (server && c == QLatin1Char(':') && i + 1 < n && isWordChar(sql[i + 1])
            && (i == 0 || sql[i - 1] != QLatin1Char(':'))) {
            int j = i + 1;
            while (j < n && isWordChar(sql[j])) ++j;
            const QString name = sql.mid(i + 1, j - i - 1).toLower();
            auto it = namedSlots.constFind(name);
            if (it == namedSlots.constEnd()) {
                out += addSlot({Dialect::ServerStatement::Slot::Named, 0, name});
                // Read after the push, bindings.size() is the number just given to this name.
                namedSlots.insert(name, server->bindings.size());
            } else {
                out += QLatin1Char('$') + QString::number(*it);
            }
            i = j;
            continue;
        }
        // Here go quoted text on the file engine, and single-quoted text on either engine. It is
        // copied as is, with a doubled closing quote staying inside and an unclosed quote running
        // to the end.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            int j = i + 1;
            while (j < n) {
                if (sql[j] == close) {
                    if (close != QLatin1Char(']') && j + 1 < n && sql[j + 1] == close) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            out += sql.mid(i, j - i + 1);
            i = j + 1;
            lastWord.clear();
            continue;
        }
        if (c == QLatin1Char('#')) {
            const int j = sql.indexOf(QLatin1Char('#'), i + 1);
            // With no closing #, the mark is copied as an ordinary character.
            if (j > i) {
                out += dateLiteral(sql.mid(i + 1, j - i - 1));
                i = j + 1;
                continue;
            }
        }
        if (c == QLatin1Char('(')) { ++depth; out += c; ++i; lastWord.clear(); continue; }
        // A comma at the ORDER BY's own depth ends one item. Commas inside a call's parentheses
        // are deeper and pass through.
        if (server && orderDepth >= 0 && depth == orderDepth && c == QLatin1Char(',')) {
            finishOrderItem();
            out += c;
            ++i;
            continue;
        }
        if (c == QLatin1Char(')')) {
            // A closing parenthesis at the ORDER BY's depth ends the subquery holding it, and so
            // the ORDER BY too.
            if (server && orderDepth >= 0 && depth == orderDepth) {
                finishOrderItem();
                orderDepth = -1;
            }
            // A TOP read inside this parenthesis closes here: "(select top 1 x from t)" becomes
            // "(select x from t LIMIT 1)".
            if (!pendingLimits.empty() && pendingLimits.back().first == depth) {
                out += QStringLiteral(" LIMIT ") + pendingLimits.back().second;
                pendingLimits.pop_back();
            }
            --depth;
            out += c;
            ++i;
            lastWord.clear();
            continue;
        }
        if (isWordChar(c) && (i == 0 || !isWordChar(sql[i - 1]))) {
            int j = i;
            while (j < n && isWordChar(sql[j])) ++j;
            const QString word = sql.mid(i, j - i);
            // A word right after :, ., @ or $ is a parameter, a qualified column or a variable, so
            // true or false there stay names.
            const bool afterParamOrDot = i > 0 && (sql[i - 1] == QLatin1Char(':') || sql[i - 1] == QLatin1Char('.')
                                                   || sql[i - 1] == QLatin1Char('@') || sql[i - 1] == QLatin1Char('$'));
            // While an ORDER BY is open at this depth, DESC and ASC set the current item's
            // direction. LIMIT, UNION or OFFSET end the list, and any other word marks the item as
            // having content.
            if (server && orderDepth >= 0 && depth == orderDepth) {
                if (isWord(word, "desc")) {
                    orderDesc = true;
                } else if (isWord(word, "asc")) {
                    orderDesc = false;
                } else if (isWord(word, "limit") || isWord(word, "union") || isWord(word, "offset")) {
                    finishOrderItem();
                    orderDepth = -1;
                } else {
                    orderItem = true;
                }
            }
            // BY right after ORDER opens the list at the current depth, so an ORDER BY in a
            // subquery ends with that subquery's closing parenthesis.
            if (server && isWord(word, "by") && isWord(lastWord, "order")) {
                orderDepth = depth;
                orderItem = orderDesc = false;
            }
            if (!afterParamOrDot && word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
                out += QLatin1Char('1');
            } else if (!afterParamOrDot && word.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                out += QLatin1Char('0');
            } else if (word.compare(QLatin1String("top"), Qt::CaseInsensitive) == 0
                       && (lastWord.compare(QLatin1String("select"), Qt::CaseInsensitive) == 0
                           || lastWord.compare(QLatin1String("distinct"), Qt::CaseInsensitive) == 0)) {
                int k = j;
                while (k < n && sql[k].isSpace()) ++k;
                int m = k;
                while (m < n && sql[m].isDigit()) ++m;
                // With no digits after TOP, the word is copied unchanged. With digits, "select top
                // 5 * from t;" ends as "select * from t LIMIT 5;", the LIMIT waiting at this
                // depth.
                if (m > k) {
                    pendingLimits.emplace_back(depth, sql.mid(k, m - k));
                    while (m < n && sql[m].isSpace()) ++m;
                    i = m;
                    lastWord = word;
                    continue;
                }
                out += word;
            } else if ((word.compare(QLatin1String("left"), Qt::CaseInsensitive) == 0
                        || word.compare(QLatin1String("right"), Qt::CaseInsensitive) == 0)
                       && nextNonSpace(sql, j) == QLatin1Char('(')) {
                // LEFT and RIGHT are join keywords to the engine; as functions they get other names.
                out += QStringLiteral("jet_") + word.toLower();
            } else if (server && isWord(word, "collate") && sql.mid(j).trimmed().startsWith(QLatin1String("nocase"), Qt::CaseInsensitive)) {
                // Text columns compare without regard to case on the server by their type.
                int k = j;
                while (k < n && sql[k].isSpace()) ++k;
                // Six characters past the spaces is the end of nocase, so both collate and nocase
                // vanish from the output.
                i = k + 6;
                continue;
            } else if (server && (isWord(word, "now") || isWord(word, "date")) && emptyCallEnd(sql, j) > 0) {
                // The program clock, bound as a value: tests and the program choose "today".
                out += addSlot({isWord(word, "now") ? Dialect::ServerStatement::Slot::Now
                                                    : Dialect::ServerStatement::Slot::Today, 0, {}})
                       + QStringLiteral("::text");
                // Scanning resumes past the closing parenthesis, so the whole empty call is
                // replaced: "now()" becomes "$3::text" when two slots came before.
                i = emptyCallEnd(sql, j);
                lastWord.clear();
                continue;
            } else if (server && isWord(word, "ifnull") && nextNonSpace(sql, j) == QLatin1Char('(')) {
                out += QStringLiteral("coalesce");
            } else {
                // An alias names a result column: its spelling wins over the same word used before.
                if (server && (isWord(lastWord, "as") || !server->spellings.contains(word.toLower())))
                    server->spellings.insert(word.toLower(), word);
                out += word;
            }
            lastWord = word;
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    // An ORDER BY still open at the end of the text closes its last item here.
    if (orderDepth >= 0) finishOrderItem();
    // Close the outermost select; a trailing semicolon stays last.
    while (!pendingLimits.empty()) {
        QString tail;
        while (!out.isEmpty() && (out.back().isSpace() || out.back() == QLatin1Char(';'))) {
            tail.prepend(out.back());
            out.chop(1);
        }
        out += QStringLiteral(" LIMIT ") + pendingLimits.back().second + tail;
        pendingLimits.pop_back();
    }
    return out;
}
}

namespace Dialect {
QString translate(const QString& jetSql)
{
    // The cache is static and shared by every caller, so the mutex is held through the lookup, the
    // translation and the insert.
    static QHash<QString, QString> cache;
    static QMutex lock;
    QMutexLocker guard(&lock);
    auto it = cache.constFind(jetSql);
    if (it != cache.constEnd()) return *it;
    // Past 4096 entries the whole cache is emptied rather than trimmed, which bounds memory at the
    // cost of translating again.
    if (cache.size() > 4096) cache.clear();
    const QString out = translateUncached(jetSql, nullptr);
    cache.insert(jetSql, out);
    return out;
}

ServerStatement translateForServer(const QString& jetSql)
{
    static QHash<QString, ServerStatement> cache;
    static QMutex lock;
    QMutexLocker guard(&lock);
    auto it = cache.constFind(jetSql);
    if (it != cache.constEnd()) return *it;
    if (cache.size() > 4096) cache.clear();
    ServerStatement st;
    st.text = translateUncached(jetSql, &st);
    // Item names come from the file engine's form of the same statement, where bracketed names
    // keep their case.
    st.itemsKnown = selectItemNames(translateUncached(jetSql, nullptr), &st.itemNames);
    cache.insert(jetSql, st);
    return st;
}

namespace {
// Stored and loaded atomically, so setting it needs no lock against readers.
std::atomic<ColumnSpeller> speller{nullptr};

// The end of a quoted name or text starting at i (one past its closing mark).
int skipQuoted(const QString& s, int i)
{
    // A [ closes with ]. A quote or backtick closes with the same mark, and a doubled mark stands
    // for itself.
    const QChar close = s[i] == QLatin1Char('[') ? QLatin1Char(']') : s[i];
    int j = i + 1;
    while (j < s.size()) {
        if (s[j] == close) {
            if (close != QLatin1Char(']') && j + 1 < s.size() && s[j + 1] == close) { j += 2; continue; }
            return j + 1;
        }
        ++j;
    }
    return j;
}

QString unquoted(const QString& name)
{
    // Strips one pair of [], "" or `` around the whole name; a doubled mark inside stays doubled.
    if (name.size() >= 2
        && ((name.front() == QLatin1Char('[') && name.back() == QLatin1Char(']'))
            || (name.front() == QLatin1Char('"') && name.back() == QLatin1Char('"'))
            || (name.front() == QLatin1Char('`') && name.back() == QLatin1Char('`'))))
        return name.mid(1, name.size() - 2);
    return name;
}

// One name: a word or a quoted name.
const QString kName = QStringLiteral("(?:[A-Za-z_\\x{80}-\\x{ffff}][\\w\\x{80}-\\x{ffff}]*|\\[[^\\]]*\\]|\"[^\"]*\"|`[^`]*`)");
}

bool selectItemNames(const QString& sql, QStringList* names)
{
    // Emptied first, so every false return leaves names empty.
    names->clear();
    // The list of the first select outside parentheses (after a WITH's parts).
    const int n = sql.size();
    // listStart is where the first depth-0 SELECT's items begin. listEnd is where they stop: the
    // text's end unless a clause word or ; comes first. commas holds the depth-0 commas between
    // them.
    int depth = 0, listStart = -1, listEnd = n;
    QVector<int> commas;
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        // Quoted text and names are skipped whole, so a comma or keyword inside them splits
        // nothing.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`')) {
            i = skipQuoted(sql, i);
            continue;
        }
        if (c == QLatin1Char('(')) { ++depth; ++i; continue; }
        if (c == QLatin1Char(')')) { --depth; ++i; continue; }
        if (depth == 0 && listStart >= 0 && c == QLatin1Char(',')) { commas << i; ++i; continue; }
        // A ; ends the list once a SELECT was found; before that, it is passed over.
        if (depth == 0 && c == QLatin1Char(';')) { if (listStart >= 0) { listEnd = i; break; } ++i; continue; }
        if (isWordChar(c)) {
            int j = i;
            while (j < n && isWordChar(sql[j])) ++j;
            const QString word = sql.mid(i, j - i);
            if (depth == 0) {
                if (listStart < 0 && isWord(word, "select")) {
                    listStart = j;
                    // DISTINCT or ALL belong to the select, not to its first item.
                    int k = j;
                    while (k < n && sql[k].isSpace()) ++k;
                    int m = k;
                    while (m < n && isWordChar(sql[m])) ++m;
                    if (isWord(sql.mid(k, m - k), "distinct") || isWord(sql.mid(k, m - k), "all")) listStart = j = m;
                } else if (listStart >= 0) {
                    // The first clause word at depth 0 ends the list. A FROM inside a subquery
                    // item is deeper and does not.
                    for (const char* end : {"from", "where", "group", "having", "order", "limit", "union", "except",
                                            "intersect"})
                        if (isWord(word, end)) { listEnd = i; break; }
                    if (listEnd < n) break;
                }
            }
            i = j;
            continue;
        }
        ++i;
    }
    if (listStart < 0) return false;
    // alias takes a trailing AS name, column a bare or qualified name, and star an item ending in
    // * or .*.
    static const QRegularExpression alias(QStringLiteral("\\s+as\\s+(%1)$").arg(kName),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression column(QStringLiteral("^(?:%1\\s*\\.\\s*)?(%1)$").arg(kName));
    static const QRegularExpression star(QStringLiteral("(^|\\.)\\s*\\*$"));
    // listEnd is added as the last boundary, so the final item is cut like the others.
    int from = listStart;
    commas << listEnd;
    for (int end : commas) {
        const QString item = sql.mid(from, end - from).trimmed();
        from = end + 1;
        // An empty item or a * cannot be matched to columns one by one, so nothing is returned.
        if (item.isEmpty() || star.match(item).hasMatch()) {
            names->clear();
            return false;
        }
        const auto a = alias.match(item);
        if (a.hasMatch()) {
            *names << unquoted(a.captured(1));
            continue;
        }
        const auto col = column.match(item);
        // NULL, CURRENT_DATE and CURRENT_TIMESTAMP look like plain columns to the regex, so they
        // keep their text. For "select a, t.b, count(*) as N, x+1 from t", the names are "", "",
        // "N" and "x+1".
        const bool keyword = isWord(item, "null") || isWord(item, "current_date") || isWord(item, "current_timestamp");
        *names << (col.hasMatch() && !keyword ? QString() : item);
    }
    return true;
}

void setColumnSpeller(ColumnSpeller s) { speller.store(s); }

QString columnSpelling(const QString& table, const QString& column)
{
    // Empty until a speller has been set.
    const ColumnSpeller s = speller.load();
    return s ? s(table, column) : QString();
}

QString likeEscape(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        // Each of the three marks gets a backslash in front, so 50%_off becomes 50\%\_off, which
        // LIKE … ESCAPE '\' matches literally.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}
}

namespace Dialect {
namespace {
QString fileColumn(const QString& table, const ColumnDef& c)
{
    // The key becomes the rowid alias, numbered by the engine; AUTOINCREMENT keeps numbers of
    // deleted rows from being used again.
    if (c.key) return c.name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    switch (c.kind) {
    case FieldKind::Integer: return c.name + QStringLiteral(" INTEGER DEFAULT 0");
    case FieldKind::Real: return c.name + QStringLiteral(" REAL DEFAULT 0");
    // DATETEXT, DATETIMETEXT, BOOLINT and MEMOTEXT are declared types that kindOfDeclared maps
    // back to Date, DateTime, Bool and Memo when a result is read.
    case FieldKind::Memo: return c.name + QStringLiteral(" MEMOTEXT COLLATE NOCASE");
    case FieldKind::Date: return c.name + QStringLiteral(" DATETEXT");
    case FieldKind::DateTime: return c.name + QStringLiteral(" DATETIMETEXT");
    case FieldKind::Bool: return c.name + QStringLiteral(" BOOLINT NOT NULL DEFAULT 0");
    case FieldKind::Blob: return c.name + QStringLiteral(" BLOB");
    case FieldKind::Text:
    case FieldKind::Unknown: break;
    }
    // Text and Unknown get a length rule. For column Note of Orders with width 50, this gives
    // "Note TEXT COLLATE NOCASE CONSTRAINT len_Orders__Note__50 CHECK(length(Note) <= 50)".
    return QStringLiteral("%1 TEXT COLLATE NOCASE CONSTRAINT len_%2__%1__%3 CHECK(length(%1) <= %3)")
        .arg(c.name, table)
        .arg(c.width);
}

// Text in byte order ("C"), as the file engine orders it; citext compares the
// lower-case forms, as NOCASE does.
QString serverColumn(const QString& table, const ColumnDef& c)
{
    // As the identity is BY DEFAULT, an insert that supplies its own key keeps it; otherwise a
    // number is generated.
    if (c.key) return c.name + QStringLiteral(" integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    switch (c.kind) {
    case FieldKind::Integer: return c.name + QStringLiteral(" integer DEFAULT 0");
    case FieldKind::Real: return c.name + QStringLiteral(" double precision DEFAULT 0");
    case FieldKind::Memo: return c.name + QStringLiteral(" memotext");
    case FieldKind::Date: return c.name + QStringLiteral(" datetext");
    case FieldKind::DateTime: return c.name + QStringLiteral(" datetimetext");
    case FieldKind::Bool: return c.name + QStringLiteral(" boolint NOT NULL DEFAULT 0");
    case FieldKind::Blob: return c.name + QStringLiteral(" bytea");
    case FieldKind::Text:
    case FieldKind::Unknown: break;
    }
    // The rule's name is quoted so that it keeps the names' spelling for the message.
    return QStringLiteral("%1 citext COLLATE \"C\" CONSTRAINT \"len_%2__%1__%3\" CHECK(char_length(%1) <= %3)")
        .arg(c.name, table)
        .arg(c.width);
}
}

QString createTableSql(Connection::Engine engine, const QString& table, const QVector<ColumnDef>& columns)
{
    QStringList cols;
    for (const ColumnDef& c : columns)
        cols << (engine == Connection::Engine::File ? fileColumn(table, c) : serverColumn(table, c));
    QString sql = QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(table, cols.join(QStringLiteral(",\n  ")));
    // On the server the result is several statements joined by ;, with one ALTER per blob column
    // after the CREATE.
    if (engine == Connection::Engine::Server) {
        // Stored values unpacked: a slice of a large file reads only its own pages.
        for (const ColumnDef& c : columns)
            if (c.kind == FieldKind::Blob)
                sql += QStringLiteral(";\nALTER TABLE %1 ALTER COLUMN %2 SET STORAGE EXTERNAL").arg(table, c.name);
    }
    return sql;
}
}
