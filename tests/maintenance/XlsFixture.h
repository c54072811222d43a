/*
 * Builds a one-sheet .xls file in memory for tests. workbook() turns rows of cell strings into a
 * record stream, and compoundFile() wraps that stream in a compound file made of one FAT sector,
 * one directory sector and the stream's own sectors. write() chains the two and saves the bytes.
 * The text of each cell picks its kind: a leading '#' is a number, '@' is a yyyy-MM-dd date,
 * anything else is shared text, and an empty string leaves the cell out. put16, put32 and record
 * append the little-endian fields and type-length-body records that both builders use.
 */
#pragma once
// A tiny Excel 97–2003 (.xls, BIFF8) workbook written by the tests themselves:
// one compound file holding a "Workbook" stream with one sheet of shared
// strings, numbers and dates. The stream is padded past 4096 bytes so that it
// lives in ordinary sectors (no mini stream).
#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtEndian>
#include <cstring>

namespace XlsFixture {
inline void put16(QByteArray& b, quint16 v) { char s[2]; qToLittleEndian(v, s); b.append(s, 2); }
inline void put32(QByteArray& b, quint32 v) { char s[4]; qToLittleEndian(v, s); b.append(s, 4); }
// Each record is a 16-bit type, then the body's 16-bit length, then the body, so a body must stay
// under 65536 bytes; an empty body gives a bare 4-byte record.
inline void record(QByteArray& b, quint16 type, const QByteArray& body) { put16(b, type); put16(b, body.size()); b += body; }
inline QByteArray utf16(const QString& s)
{
    QByteArray b;
    // Writes UTF-16 code units with no length and no terminator; callers add those where the
    // format needs them.
    for (QChar c : s) put16(b, c.unicode());
    return b;
}
inline QByteArray bof(quint16 kind)
{
    QByteArray b;
    put16(b, 0x0600); put16(b, kind); put16(b, 0x0DBB); put16(b, 0x07CC); put32(b, 0); put32(b, 0x06);
    return b;
}
inline QByteArray xf(quint16 format)
{
    QByteArray b;
    put16(b, 0); put16(b, format); put16(b, 0x0001); put16(b, 0x0020); put16(b, 0); put32(b, 0); put32(b, 0); put16(b, 0x20C0);
    return b;
}

// Cells as in ImportSupport: "#" numbers, "@" dates, others text; "" no cell.
// The sheet claims the area its cells fill, or rows x cols when given.
inline QByteArray workbook(const QString& sheetName, const QVector<QStringList>& rows, quint32 areaRows = 0,
                           quint16 areaCols = 0)
{
    // Collects text values in first-seen order, each only once, because a text cell later stores
    // its index in this list; "a" met in two cells points at the same entry.
    QStringList strings;
    for (const QStringList& r : rows)
        for (const QString& v : r)
            if (!v.isEmpty() && !v.startsWith(QLatin1Char('#')) && !v.startsWith(QLatin1Char('@')) && !strings.contains(v))
                strings << v;
    QByteArray sst;
    put32(sst, strings.size()); put32(sst, strings.size());
    // Each string is its length in characters, a 0x01 flag byte and then the UTF-16 units, the
    // same layout the sheet name uses below.
    for (const QString& s : strings) { put16(sst, s.size()); sst.append('\x01'); sst += utf16(s); }

    QByteArray sheet;
    record(sheet, 0x0809, bof(0x0010));
    int cols = 0;
    for (const QStringList& r : rows) cols = std::max(cols, static_cast<int>(r.size()));
    QByteArray dim;
    // The claimed area defaults to the row count and the widest row, so rows {{"a","#1"},{"b"}}
    // give 2 x 2; a nonzero areaRows or areaCols overrides either value.
    put32(dim, 0); put32(dim, areaRows ? areaRows : rows.size()); put16(dim, 0); put16(dim, areaCols ? areaCols : cols); put16(dim, 0);
    record(sheet, 0x0200, dim);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString v = rows[r][c];
            if (v.isEmpty()) continue;
            QByteArray cell;
            put16(cell, r); put16(cell, c);
            if (v.startsWith(QLatin1Char('#')) || v.startsWith(QLatin1Char('@'))) {
                // Dates become days counted from 1899-12-30, so "@1900-01-01" stores 2.0, while
                // "#12.5" stores 12.5.
                double d = v.startsWith(QLatin1Char('#')) ? v.mid(1).toDouble()
                                                          : QDate(1899, 12, 30).daysTo(QDate::fromString(v.mid(1), QStringLiteral("yyyy-MM-dd")));
                // Date cells point at the second format record (index 1, built from xf(14)) and
                // numbers at the first, so only dates carry the different format.
                put16(cell, v.startsWith(QLatin1Char('@')) ? 1 : 0);
                char s[8]; std::memcpy(s, &d, 8); cell.append(s, 8);
                record(sheet, 0x0203, cell);
            } else {
                // indexOf cannot miss here, since the first loop collected every non-empty text
                // that is neither a number nor a date.
                put16(cell, 0); put32(cell, strings.indexOf(v));
                record(sheet, 0x00FD, cell);
            }
        }
    record(sheet, 0x000A, {});

    QByteArray head;
    record(head, 0x0809, bof(0x0005));
    QByteArray cp; put16(cp, 1200); record(head, 0x0042, cp);
    // The two formats come first so that indexes 0 and 1, which the cells use, resolve to xf(0)
    // and xf(14); the padding loop below only appends more records after them.
    record(head, 0x00E0, xf(0));
    record(head, 0x00E0, xf(14));
    while (head.size() < 4400) record(head, 0x00E0, xf(0));  // past 4096 bytes: no mini stream
    QByteArray tail;
    record(tail, 0x00FC, sst);
    record(tail, 0x000A, {});
    QByteArray nameRec;
    const int boundLen = 4 + 8 + sheetName.size() * 2;  // record header, then offset, flags, length, encoding, name
    // The offset counts the head, this record itself and the tail, because the stream is laid out
    // as head, name record, tail, then sheet. With the name "Sheet1" this record takes 4 + 8 + 12
    // = 24 bytes.
    put32(nameRec, head.size() + boundLen + tail.size());
    // The name length goes into a single byte, so sheet names must be shorter than 256 characters.
    put16(nameRec, 0); nameRec.append(char(sheetName.size())); nameRec.append('\x01'); nameRec += utf16(sheetName);
    QByteArray stream = head;
    record(stream, 0x0085, nameRec);
    stream += tail + sheet;
    return stream;
}

// Wraps the stream into a compound file: FAT in sector 0, directory in 1, the stream from 2.
inline QByteArray compoundFile(const QByteArray& stream)
{
    // Rounds up to whole 512-byte sectors: a 5000-byte stream takes 10 sectors and is zero-padded
    // to 5120 bytes further down.
    const int streamSectors = (stream.size() + 511) / 512;
    // The header adds up to exactly 512 bytes (8 + 16 + 10 + 6 + 20 + 16 + 4 + 108 * 4), so the
    // FAT that follows it is the file's sector 0.
    QByteArray h;
    h.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    h.append(QByteArray(16, '\0'));
    put16(h, 0x003E); put16(h, 0x0003); put16(h, 0xFFFE); put16(h, 9); put16(h, 6);
    h.append(QByteArray(6, '\0'));
    put32(h, 0); put32(h, 1); put32(h, 1); put32(h, 0); put32(h, 4096);
    put32(h, 0xFFFFFFFE); put32(h, 0); put32(h, 0xFFFFFFFE); put32(h, 0);
    // The first of the 109 sector slots names sector 0, where the FAT goes, and the remaining 108
    // are filled with 0xFFFFFFFF.
    put32(h, 0);
    for (int i = 1; i < 109; ++i) put32(h, 0xFFFFFFFF);
    QByteArray fat;
    put32(fat, 0xFFFFFFFD); put32(fat, 0xFFFFFFFE);
    // Stream sectors start at 2, so the entry for sector 2 + i holds 3 + i, and the last one ends
    // the chain with the same marker as the directory's entry. One 512-byte FAT sector holds 128
    // entries, so the stream must fit in 126 sectors.
    for (int i = 0; i < streamSectors; ++i) put32(fat, i + 1 < streamSectors ? 3 + i : 0xFFFFFFFE);
    while (fat.size() < 512) put32(fat, 0xFFFFFFFF);
    // Each directory entry is 128 bytes: a 64-byte zero-padded UTF-16 name with its terminator,
    // then its byte length counting the terminator ("Workbook" gives 18), then the type, a 0x01
    // byte, three links of which the last is the child, 36 zero bytes, and finally the start
    // sector, size and a zero.
    auto entry = [](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e = utf16(name);
        e.append(QByteArray(2, '\0'));
        e.append(QByteArray(64 - e.size(), '\0'));
        put16(e, (name.size() + 1) * 2);
        e.append(char(type)); e.append('\x01');
        put32(e, 0xFFFFFFFF); put32(e, 0xFFFFFFFF); put32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0'));
        put32(e, start); put32(e, size); put32(e, 0);
        return e;
    };
    // The root's child link 1 is the Workbook entry's index. The Workbook starts at sector 2 with
    // the unpadded stream size, and two empty entries then fill out the 512-byte directory sector.
    QByteArray dir = entry(QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFE, 0)
                   + entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 2, stream.size());
    while (dir.size() < 512) dir += entry(QString(), 0, 0xFFFFFFFF, 0, 0);
    QByteArray body = stream;
    body.append(QByteArray(streamSectors * 512 - stream.size(), '\0'));
    return h + fat + dir + body;
}

inline bool write(const QString& path, const QString& sheetName, const QVector<QStringList>& rows, quint32 areaRows = 0,
                  quint16 areaCols = 0)
{
    const QByteArray bytes = compoundFile(workbook(sheetName, rows, areaRows, areaCols));
    QFile f(path);
    // Returns false if the file cannot be opened for writing or if fewer bytes were written than
    // were built.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
}
