#pragma once
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

// One sheet as the import reads it: the first row as headings (trimmed), the
// rows below it as texts, each with its row number in the sheet (the heading
// row is 1). Rows are as wide as the widest row; missing cells are empty.
struct SheetTable {
    QStringList headings;
    QVector<QStringList> rows;
    QVector<int> rowNumbers;
    // The column of a heading; the first one when a heading repeats, -1 when absent.
    int column(const QString& heading) const;
};

// Text encodings of a .csv file.
enum class CsvEncoding { Auto, Utf8, Gbk };

// Reads workbooks for import: .xls (Excel 97–2003, through FreeXL), .xlsx
// (Office Open XML) and .csv (one sheet; UTF-8 with or without BOM, or GBK).
// The format is told by the file's first bytes, the extension only for text.
// Cells come back as texts: numbers in plain decimal notation, dates as
// "yyyy-MM-dd" (with " hh:mm:ss" when they carry a time), booleans as 1/0.
class SpreadsheetReader {
public:
    SpreadsheetReader();
    ~SpreadsheetReader();
    SpreadsheetReader(const SpreadsheetReader&) = delete;
    SpreadsheetReader& operator=(const SpreadsheetReader&) = delete;

    // Opens the file read-only. False with the reason, in words, in error():
    // missing, unreadable, damaged, password-protected or of another format.
    bool open(const QString& path, CsvEncoding encoding = CsvEncoding::Auto);
    void close();
    bool isOpen() const;

    QStringList sheetNames() const;
    // Reads one sheet. False with the reason in error().
    bool readSheet(int index, SheetTable* out);

    // For a .csv file: the encoding it was read with (detected when Auto).
    CsvEncoding csvEncoding() const;
    bool isCsv() const;
    const QString& error() const { return error_; }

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
