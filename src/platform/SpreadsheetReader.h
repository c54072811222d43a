#pragma once
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

// One sheet as the import reads it: the first row holding a value gives the
// headings (trimmed), the rows below it are texts, each with its row number in
// the sheet. A row is as wide as its last value; cells beyond it are empty.
struct SheetTable {
    QStringList headings;
    QVector<QStringList> rows;
    QVector<int> rowNumbers;
    // Values right of the heading row (or past the column limit), left unread.
    int ignoredCells = 0;
    // The column of a heading; the first one when a heading repeats, -1 when absent.
    int column(const QString& heading) const;
    // Cell text, empty beyond the row's last value.
    QString cell(int row, int col) const { return rows.at(row).value(col); }
};

// Text encodings of a .csv file.
enum class CsvEncoding { Auto, Utf8, Gbk };

// Reads workbooks for import: .xls (Excel 97–2003, through FreeXL), .xlsx
// (Office Open XML) and .csv (one sheet; UTF-8 with or without BOM, or GBK).
// The format is told by the file's first bytes, the extension only for text.
// Cells come back as texts: numbers in plain decimal notation, dates as
// "yyyy-MM-dd" (with " hh:mm:ss" when they carry a time), booleans as 1/0.
//
// A workbook is read within fixed bounds whatever it claims: only the columns
// of the heading row, at most kMaxColumns; at most kMaxBytes for the .csv
// or .xls file, for each unpacked part of an .xlsx and for its shared strings;
// and at most kMaxSheetBytes for a sheet's cells as held in memory (a shared
// string counts each time a cell uses it; room for a sheet of 100,000
// contracts). Past a bound the file is refused with one message naming the limit.
class SpreadsheetReader {
public:
    static constexpr int kMaxColumns = 1024;
    static constexpr qint64 kMaxBytes = 64ll * 1024 * 1024;
    static constexpr qint64 kMaxSheetBytes = 192ll * 1024 * 1024;

    SpreadsheetReader();
    ~SpreadsheetReader();
    SpreadsheetReader(const SpreadsheetReader&) = delete;
    SpreadsheetReader& operator=(const SpreadsheetReader&) = delete;

    // Opens the file read-only. False with the reason, in words, in error():
    // missing, unreadable, damaged, password-protected, of another format or
    // over the size limit.
    bool open(const QString& path, CsvEncoding encoding = CsvEncoding::Auto);
    void close();
    bool isOpen() const;

    QStringList sheetNames() const;
    // Reads one sheet. False with the reason in error(), *out left empty.
    bool readSheet(int index, SheetTable* out);

    // For a .csv file: the encoding it was read with (detected when Auto).
    CsvEncoding csvEncoding() const;
    bool isCsv() const;
    const QString& error() const { return error_; }

    // The refusal of a workbook over a bound: what was too large, and the limit.
    static QString limitText(const QString& what, qint64 limit = kMaxBytes);

    // Text of GBK (GB18030) bytes, through iconv. False when the bytes are not GB18030.
    static bool decodeGbk(const QByteArray& bytes, QString* out);
    // Splits CSV text into records (quoted fields may hold commas, quotes and line breaks).
    static QVector<QStringList> parseCsv(const QString& text);
    // Excel's serial day number (1900 system) as "yyyy-MM-dd" or "yyyy-MM-dd hh:mm:ss".
    static QString serialDateText(double serial, bool withTime);
    // A number as a plain decimal text (no exponent for whole numbers, no trailing zeros).
    static QString numberText(double v);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
    QString error_;
};
