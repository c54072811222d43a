/*
 * Builds and reads a result snapshot that stores each column as a byte arena of tagged payloads,
 * one tag byte then either 8 raw bytes or a 7-bit-group length and the bytes, with each stored row
 * pointing at its payload by a 32-bit offset. Cells with equal encodings share one payload, found
 * first by comparing with the previous cell and then, while rows arrive, through an open-addressed
 * hash table per column. order_ maps visible positions to stored rows, so sorting, narrowing and
 * removal only rearrange indices and never move cells. Building goes setFields, optionally
 * reserveRows, one append per column followed by finishRow for each row, then resolveUnknownKinds
 * and squeeze. Edits append a new payload and repoint the cell's offset.
 */
#include "platform/db/Dataset.h"

#include "platform/db/DbError.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>

// Discards every stored row and sizes columns_ to the fields. Appends index columns_ directly, so
// this must come before any append.
void Dataset::setFields(QVector<FieldInfo> fields)
{
    fields_ = std::move(fields);
    columns_.assign(fields_.size(), Column{});
    order_.clear();
    storedRows_ = 0;
    cursor_ = -1;
}

// Only the offset and order vectors are reserved. Arenas grow on demand, because payload sizes are
// unknown in advance.
void Dataset::reserveRows(int rows)
{
    for (Column& c : columns_) c.offsets.reserve(rows);
    order_.reserve(rows);
}

namespace {
// Past this many payloads a column whose cells are mostly distinct is no longer
// looked up by hash: codes and amounts would only pay for the table.
constexpr uint32_t kInternProbe = 1024;
}

// A kNull offset, or a span running past the arena, never matches. This makes the initial last ==
// kNull a safe first probe.
bool Dataset::holds(const Column& c, uint32_t at, const char* head, int headBytes, const char* data, uint32_t bytes)
{
    if (at == kNull || size_t(at) + size_t(headBytes) + bytes > c.arena.size()) return false;
    const char* p = c.arena.data() + at;
    return std::memcmp(p, head, size_t(headBytes)) == 0 && (bytes == 0 || std::memcmp(p + headBytes, data, bytes) == 0);
}

// The table size stays a power of two (1024, then doubled), so `& mask` replaces a modulo. Entries
// are reinserted by the hash in their upper 32 bits with linear probing. 0 marks an empty slot,
// which is why offsets are stored plus one.
void Dataset::growSlots(Column& c)
{
    std::vector<uint64_t> old;
    old.swap(c.byHash);
    c.byHash.assign(old.empty() ? 1024 : old.size() * 2, 0);
    const size_t mask = c.byHash.size() - 1;
    for (const uint64_t s : old) {
        if (!s) continue;
        size_t i = size_t(s >> 32) & mask;
        while (c.byHash[i]) i = (i + 1) & mask;
        c.byHash[i] = s;
    }
}

// Six head bytes hold the tag and at most five length groups for 32 bits. Example: a 300-byte text
// gives the groups 0xAC (44 | 0x80) and 0x02, so its head is tag, 0xAC, 0x02.
void Dataset::appendTagged(int col, Tag tag, const void* data, uint32_t bytes, bool withLength)
{
    Column& c = columns_[col];
    // Lengths are stored in 7-bit groups: most texts need one byte, not four.
    char head[6];
    int headBytes = 0;
    head[headBytes++] = tag;
    if (withLength) {
        uint32_t n = bytes;
        while (n >= 0x80) {
            head[headBytes++] = static_cast<char>((n & 0x7f) | 0x80);
            n >>= 7;
        }
        head[headBytes++] = static_cast<char>(n);
    }
    const char* from = static_cast<const char*>(data);
    // Every cell appended while interning counts toward the distinct-to-cells ratio, including
    // cells that then reuse the previous payload.
    if (c.interning) ++c.cells;
    // The encoding is canonical: equal bytes are an equal value, and a shared
    // payload is never written over (an edit appends a new one).
    if (holds(c, c.last, head, headBytes, from, bytes)) {
        c.offsets.push_back(c.last);
        return;
    }
    uint32_t hash = 0;
    if (c.interning) {
        // Interning stops once at least 1024 distinct payloads are stored and they make up more
        // than half the cells. Example: 1500 distinct among 2000 cells frees the table, while 1500
        // among 4000 keeps it.
        if (c.distinct >= kInternProbe && c.distinct * 2 > c.cells) {
            c.interning = false;
            std::vector<uint64_t>().swap(c.byHash);
        } else {
            // Mixing the tag and length into the seed keeps equal bytes under different tags
            // apart. An empty payload hashes to the seed alone.
            const size_t seed = uint32_t(tag) << 24 ^ bytes;
            hash = static_cast<uint32_t>(bytes ? qHashBits(from, bytes, seed) : seed);
            // Growth keeps the table at most half full, so each probe loop ends at an empty slot.
            if ((c.distinct + 1) * 2 > c.byHash.size()) growSlots(c);
            const size_t mask = c.byHash.size() - 1;
            for (size_t i = hash & mask; c.byHash[i]; i = (i + 1) & mask) {
                const uint64_t s = c.byHash[i];
                // The low half holds the offset plus one.
                const uint32_t at = static_cast<uint32_t>(s) - 1;
                if (uint32_t(s >> 32) == hash && holds(c, at, head, headBytes, from, bytes)) {
                    c.offsets.push_back(at);
                    c.last = at;
                    return;
                }
            }
        }
    }
    const size_t at = c.arena.size();
    // Cells are found by 32-bit offsets: a column past 4 GiB would silently
    // return other cells' bytes, so such a list is refused instead.
    if (at >= kNull) {
        constexpr int kTooBig = 18;  // SQLITE_TOOBIG
        throw DbError(kTooBig, QStringLiteral("查询结果过大：一列的内容超过 4 GB，请缩小查询范围。"));
    }
    c.offsets.push_back(static_cast<uint32_t>(at));
    c.last = static_cast<uint32_t>(at);
    if (c.interning) {
        const size_t mask = c.byHash.size() - 1;
        size_t i = hash & mask;
        while (c.byHash[i]) i = (i + 1) & mask;
        // The hash goes in the upper half and offset plus one in the lower half, so a filled slot
        // is never 0.
        c.byHash[i] = (uint64_t(hash) << 32) | (uint64_t(at) + 1);
        ++c.distinct;
    }
    // This runs for every new value of every column read: at most one growth
    // step, and no zero fill before the copy as a resize would do.
    const size_t need = at + headBytes + bytes;
    // Reserving at least double gives amortised constant appends, unlike growing to the exact
    // need.
    if (need > c.arena.capacity()) c.arena.reserve(std::max(need, c.arena.capacity() * 2));
    c.arena.insert(c.arena.end(), head, head + headBytes);
    if (bytes) c.arena.insert(c.arena.end(), from, from + bytes);
}

// A null has no payload and does not touch the interning counters.
void Dataset::appendNull(int col) { columns_[col].offsets.push_back(kNull); }
void Dataset::appendInteger(int col, qint64 v) { appendTagged(col, TagInt, &v, sizeof v, false); }
void Dataset::appendReal(int col, double v) { appendTagged(col, TagReal, &v, sizeof v, false); }
void Dataset::appendText(int col, const char* utf8, int bytes)
{
    appendTagged(col, TagText, utf8, static_cast<uint32_t>(bytes), true);
}
void Dataset::appendBlob(int col, const void* data, int bytes)
{
    appendTagged(col, TagBlob, data, static_cast<uint32_t>(bytes), true);
}

// After this, later appends (setValue edits) only try sharing with the previous cell's payload.
void Dataset::squeeze()
{
    // Arenas grow by doubling while rows come in; a held snapshot keeps only what it uses.
    for (Column& c : columns_) {
        c.offsets.shrink_to_fit();
        c.arena.shrink_to_fit();
        c.interning = false;
        std::vector<uint64_t>().swap(c.byHash);
    }
    order_.shrink_to_fit();
}

// The precondition is that each column got exactly one append for this row, so all offsets vectors
// stay storedRows_ long. The first row makes the cursor valid.
void Dataset::finishRow()
{
    order_.push_back(static_cast<uint32_t>(storedRows_++));
    if (cursor_ < 0) cursor_ = 0;
}

// A column of Unknown kind takes the kind of its first non-null cell's tag. A column whose cells
// are all null stays Unknown.
void Dataset::resolveUnknownKinds()
{
    for (int col = 0; col < fields_.size(); ++col) {
        if (fields_[col].kind != FieldKind::Unknown) continue;
        for (int r = 0; r < storedRows_; ++r) {
            if (columns_[col].offsets[r] == kNull) continue;
            switch (tagAt(r, col)) {
            case TagInt: fields_[col].kind = FieldKind::Integer; break;
            case TagReal: fields_[col].kind = FieldKind::Real; break;
            case TagText: fields_[col].kind = FieldKind::Text; break;
            case TagBlob: fields_[col].kind = FieldKind::Blob; break;
            }
            break;
        }
    }
}

void Dataset::setSource(QString sql, QVariantList params, QVariantMap named)
{
    sql_ = std::move(sql);
    params_ = std::move(params);
    named_ = std::move(named);
}

int Dataset::fieldIndex(const QString& name) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Callers must rule out null first: an offset of kNull would index far past the arena.
Dataset::Tag Dataset::tagAt(int stored, int col) const
{
    return static_cast<Tag>(columns_[col].arena[columns_[col].offsets[stored]]);
}

// Integers and reals are always 8 bytes. Other tags decode the length low group first, e.g. 0xAC
// 0x02 gives 44 + (2 << 7) = 300.
const char* Dataset::payload(int stored, int col, uint32_t* bytes) const
{
    const Column& c = columns_[col];
    const char* p = c.arena.data() + c.offsets[stored];
    const Tag tag = static_cast<Tag>(*p++);
    if (tag == TagInt || tag == TagReal) {
        *bytes = 8;
        return p;
    }
    uint32_t n = 0;
    for (int shift = 0;; shift += 7) {
        const auto b = static_cast<unsigned char>(*p++);
        n |= static_cast<uint32_t>(b & 0x7f) << shift;
        if (!(b & 0x80)) break;
    }
    *bytes = n;
    return p;
}

// Integer cells of a Bool field become bools, so Bool columns read as true or false rather than 1
// or 0.
QVariant Dataset::storedValue(int stored, int col) const
{
    if (columns_[col].offsets[stored] == kNull) return {};
    uint32_t bytes = 0;
    const char* p = payload(stored, col, &bytes);
    switch (tagAt(stored, col)) {
    case TagInt: {
        qint64 v;
        std::memcpy(&v, p, 8);
        if (fields_[col].kind == FieldKind::Bool) return QVariant(v != 0);
        return QVariant(v);
    }
    case TagReal: {
        double v;
        std::memcpy(&v, p, 8);
        return QVariant(v);
    }
    case TagText: return QVariant(QString::fromUtf8(p, static_cast<int>(bytes)));
    case TagBlob: return QVariant(QByteArray(p, static_cast<int>(bytes)));
    }
    return {};
}

bool Dataset::isNull(int row, int col) const { return columns_[col].offsets[order_[row]] == kNull; }

QVariant Dataset::value(int row, int col) const { return storedValue(static_cast<int>(order_[row]), col); }

// Doubles print with 15 significant digits, so 0.30000000000000004 reads "0.3". Bools read "1" or
// "0", and blobs read as an empty string.
QString Dataset::text(int row, int col) const
{
    const QVariant v = value(row, col);
    switch (v.typeId()) {
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QByteArray: return QString();
    default: return v.toString();
    }
}

// Text is trimmed before conversion, and text that is not a number gives 0.
double Dataset::number(int row, int col) const
{
    const QVariant v = value(row, col);
    if (v.typeId() == QMetaType::QString) return v.toString().trimmed().toDouble();
    return v.toDouble();
}

qint64 Dataset::integer(int row, int col) const
{
    const QVariant v = value(row, col);
    // Doubles truncate toward zero, so 2.9 gives 2 and -2.9 gives -2.
    if (v.typeId() == QMetaType::Double) return static_cast<qint64>(v.toDouble());
    if (v.typeId() == QMetaType::QString) return v.toString().trimmed().toLongLong();
    return v.toLongLong();
}

QByteArray Dataset::blob(int row, int col) const
{
    const QVariant v = value(row, col);
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

// Only the first ten characters are parsed, so any time after the date is ignored.
QDate Dataset::date(int row, int col) const
{
    const QString t = text(row, col);
    return QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
}

// The row is clamped into range, so -5 selects the first row and any value past the end selects
// the last.
void Dataset::setRecNo(int row)
{
    if (order_.empty()) { cursor_ = -1; return; }
    cursor_ = std::clamp(row, 0, rowCount() - 1);
}

// This can step one past the last row, which makes eof() true; it stops there.
void Dataset::next()
{
    if (cursor_ >= 0 && cursor_ < rowCount()) ++cursor_;
}

void Dataset::prior()
{
    if (cursor_ > 0) --cursor_;
}

QVariant Dataset::value(const QString& fieldName) const
{
    const int col = fieldIndex(fieldName);
    if (col < 0 || eof()) return {};
    return value(cursor_, col);
}

QString Dataset::text(const QString& fieldName) const
{
    const int col = fieldIndex(fieldName);
    if (col < 0 || eof()) return {};
    return text(cursor_, col);
}

double Dataset::number(const QString& fieldName) const
{
    const int col = fieldIndex(fieldName);
    if (col < 0 || eof()) return 0;
    return number(cursor_, col);
}

qint64 Dataset::integer(const QString& fieldName) const
{
    const int col = fieldIndex(fieldName);
    if (col < 0 || eof()) return 0;
    return integer(cursor_, col);
}

// The typed append pushes a new offset onto the column's end (possibly a shared payload). That
// offset is moved onto the edited stored row, and the vector is trimmed back so offsets stay one
// per stored row.
void Dataset::setValue(int row, int col, const QVariant& v)
{
    // The old payload stays in the arena unused; edits are few.
    Column& c = columns_[col];
    const uint32_t stored = order_[row];
    const size_t before = c.offsets.size();
    if (v.isNull()) {
        c.offsets[stored] = kNull;
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: appendInteger(col, v.toLongLong()); break;
    case QMetaType::Double:
    case QMetaType::Float: appendReal(col, v.toDouble()); break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        appendBlob(col, b.constData(), static_cast<int>(b.size()));
        break;
    }
    default: {
        const QByteArray u = v.toString().toUtf8();
        appendText(col, u.constData(), static_cast<int>(u.size()));
        break;
    }
    }
    c.offsets[stored] = c.offsets.back();
    c.offsets.resize(before);
}

// Every column gets a null before finishRow, which keeps the offset counts equal. The cursor moves
// to the new row.
int Dataset::appendRow()
{
    for (int col = 0; col < fields_.size(); ++col) appendNull(col);
    finishRow();
    cursor_ = rowCount() - 1;
    return cursor_;
}

// Only the position disappears; the stored cells stay, so narrow() can show the row again.
void Dataset::removeRow(int row)
{
    if (row < 0 || row >= rowCount()) return;
    order_.erase(order_.begin() + row);
    if (cursor_ >= rowCount()) cursor_ = rowCount() - 1;
}

// a and b are stored rows. Nulls sort first, then numbers, then text and blobs. Integers and reals
// compare as doubles, so 2 equals 2.0. Bytes compare with the shorter prefix first, so "ab" comes
// before "abc".
int Dataset::compareCells(int a, int b, int col) const
{
    const Column& c = columns_[col];
    const bool na = c.offsets[a] == kNull, nb = c.offsets[b] == kNull;
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    const Tag ta = tagAt(a, col), tb = tagAt(b, col);
    const bool numA = ta == TagInt || ta == TagReal, numB = tb == TagInt || tb == TagReal;
    if (numA && numB) {
        uint32_t len;
        double x, y;
        if (ta == TagInt) { qint64 i; std::memcpy(&i, payload(a, col, &len), 8); x = double(i); }
        else std::memcpy(&x, payload(a, col, &len), 8);
        if (tb == TagInt) { qint64 i; std::memcpy(&i, payload(b, col, &len), 8); y = double(i); }
        else std::memcpy(&y, payload(b, col, &len), 8);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (numA != numB) return numA ? -1 : 1;
    uint32_t la, lb;
    const char* pa = payload(a, col, &la);
    const char* pb = payload(b, col, &lb);
    const int r = std::memcmp(pa, pb, std::min(la, lb));
    if (r != 0) return r;
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

// Each comma part gives a field and an optional DESC; any other second word means ascending. The
// stable sort keeps the current order among tied rows. With no usable key, sorting by stored index
// brings the statement's order back for the rows shown.
void Dataset::sort(const QString& spec)
{
    struct Key { int col; bool desc; };
    std::vector<Key> keys;
    for (const QString& part : spec.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = part.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) continue;
        const int col = fieldIndex(words[0]);
        if (col < 0) continue;
        const bool desc = words.size() > 1 && words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        keys.push_back({col, desc});
    }
    // The cursor follows its stored row, not its position, across the reorder.
    const int currentStored = eof() ? -1 : static_cast<int>(order_[cursor_]);
    sortSpec_ = spec.trimmed();
    if (keys.empty()) {
        sortSpec_.clear();
        std::sort(order_.begin(), order_.end());
    } else {
        std::stable_sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
            for (const Key& k : keys) {
                const int r = compareCells(int(a), int(b), k.col);
                if (r != 0) return k.desc ? r > 0 : r < 0;
            }
            return false;
        });
    }
    if (currentStored >= 0)
        cursor_ = static_cast<int>(std::find(order_.begin(), order_.end(), uint32_t(currentStored)) - order_.begin());
}

// Rebuilds the view from every stored row, so rows removed earlier return if kept, and reapplies
// the saved sort. The cursor stays on its previous stored row when that row is still shown, and
// otherwise goes to the first row.
void Dataset::narrow(const std::function<bool(int stored)>& keep)
{
    const int currentStored = eof() ? -1 : static_cast<int>(order_[cursor_]);
    order_.clear();
    for (int r = 0; r < storedRows_; ++r)
        if (keep(r)) order_.push_back(static_cast<uint32_t>(r));
    cursor_ = order_.empty() ? -1 : 0;
    if (!sortSpec_.isEmpty()) sort(sortSpec_);
    if (currentStored >= 0) {
        const auto at = std::find(order_.begin(), order_.end(), uint32_t(currentStored));
        if (at != order_.end()) cursor_ = static_cast<int>(at - order_.begin());
    }
}

// Non-text cells are matched on their text form, case included, so the integer 1234 contains "23".
// In text cells only ASCII letters fold; other bytes must match exactly.
bool Dataset::storedContains(int stored, int col, const QByteArray& needle) const
{
    if (col < 0 || col >= fields_.size() || columns_[col].offsets[stored] == kNull) return false;
    if (needle.isEmpty()) return true;
    if (tagAt(stored, col) != TagText) return storedValue(stored, col).toString().toUtf8().contains(needle);
    uint32_t length = 0;
    const char* hay = payload(stored, col, &length);
    const auto fold = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
    const int n = static_cast<int>(needle.size());
    for (int at = 0; at + n <= static_cast<int>(length); ++at) {
        int i = 0;
        while (i < n && fold(hay[at + i]) == fold(needle[i])) ++i;
        if (i == n) return true;
    }
    return false;
}

// For a numeric v, number cells compare in place as doubles, and text cells go through number(),
// so " 42 " matches 42. Any other v compares text(), so a null v matches a null cell and also an
// empty text.
int Dataset::find(int col, const QVariant& v) const
{
    if (col < 0 || col >= fields_.size()) return -1;
    const bool numeric = v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong
                         || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::UInt;
    const QString wanted = v.toString();
    const double wantedNumber = v.toDouble();
    const Column& c = columns_[col];
    for (int row = 0; row < rowCount(); ++row) {
        const uint32_t stored = order_[row];
        if (c.offsets[stored] == kNull) {
            if (v.isNull()) return row;
            continue;
        }
        if (numeric) {
            // Stored numbers are compared in place: a whole list is searched for
            // the current contract after every refresh.
            const Tag tag = tagAt(static_cast<int>(stored), col);
            if (tag == TagInt || tag == TagReal) {
                uint32_t len;
                const char* p = payload(static_cast<int>(stored), col, &len);
                double x;
                if (tag == TagInt) { qint64 i; std::memcpy(&i, p, 8); x = double(i); }
                else std::memcpy(&x, p, 8);
                if (x == wantedNumber) return row;
                continue;
            }
            if (number(row, col) == wantedNumber) return row;
        } else if (text(row, col) == wanted) {
            return row;
        }
    }
    return -1;
}

// An unknown field gives column -1, so find() returns -1 and the cursor stays where it was.
bool Dataset::locate(const QString& fieldName, const QVariant& v)
{
    const int row = find(fieldIndex(fieldName), v);
    if (row < 0) return false;
    cursor_ = row;
    return true;
}

// Counts capacities rather than sizes, so spare room that squeeze() would free is included. Field
// names and the source statement are not counted.
size_t Dataset::memoryBytes() const
{
    size_t total = order_.capacity() * sizeof(uint32_t);
    for (const Column& c : columns_)
        total += c.offsets.capacity() * sizeof(uint32_t) + c.arena.capacity() + c.byHash.capacity() * sizeof(uint64_t);
    return total;
}
