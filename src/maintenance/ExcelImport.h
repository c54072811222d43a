#pragma once
#include "platform/SpreadsheetReader.h"
#include "platform/db/Dataset.h"

#include <QString>
#include <QVector>
#include <functional>

class Connection;

// Spreadsheet import into the contract or client table: the stored column
// mapping, the preview rows, the checks against the target columns and the
// all-or-nothing write. The wizard and korvan-admin share these steps.
namespace ExcelImport {

// One stored mapping row of cfg_import: target column, its caption, and the
// sheet heading that supplies it (blank: the column stays empty).
struct Mapping {
    QString field;    // S_Field
    QString caption;  // F_FieldName
    QString heading;  // F_Field
};

// The target table as named by the commands ("contract" or "client") in its
// stored spelling ("Contract", "Client"); empty for any other name.
QString TargetTable(const QString& target);
// "sample1.xlsx" for contracts, "sample2.xlsx" for clients.
QString SampleFileName(const QString& target);

// The cfg_import rows of the target with F_iFlag = 1, in row order.
QVector<Mapping> LoadMapping(Connection& c, const QString& target);

// Writes the sample workbook: the mapped headings and one example row.
// False with the reason when it could not be written.
bool WriteSample(const QString& path, const QVector<Mapping>& mapping, const QString& target, QString* error);

// Columns of a preview dataset besides the mapped target columns.
inline const QString kSheetRowField = QStringLiteral("F_SheetRow");
inline const QString kNoteField = QStringLiteral("F_ImportNote");

// The preview: one text column per mapping row (named by S_Field), then the
// sheet row number and the check note. A sheet row that supplies no mapped
// value gives no preview row. Fails (false, nothing in out) when a mapped
// heading is missing from the sheet or a mapped column is not one the target
// can take; *badField names it.
using Progress = std::function<void(int done, int total)>;
bool BuildPreview(const SheetTable& sheet, const QVector<Mapping>& mapping, const QString& target, Dataset* out,
                  QString* badField, const Progress& progress = {});

// What the check found in one preview row.
struct RowIssue {
    int row = -1;       // preview position
    int sheetRow = 0;   // row number in the sheet
    QString reason;
};

struct CheckResult {
    QVector<RowIssue> rejected;    // values the target columns cannot hold: nothing is written while any remain
    QVector<RowIssue> skipped;     // neither code nor name: left out of the write
    QVector<RowIssue> duplicates;  // code already stored or repeated in the sheet: written, but reported
    int importable = 0;            // rows the write would store
    bool ok() const { return rejected.isEmpty(); }
};

// Checks every preview row against the target columns (dates, numbers, yes/no,
// direction, widths), and writes each row's finding into its note column.
// Throws DbError when the stored codes cannot be read.
CheckResult Check(Connection& c, const QString& target, const QVector<Mapping>& mapping, Dataset& preview);

struct WriteResult {
    bool ok = false;
    int written = 0;
    bool checked = false;  // the check ran (check holds its findings)
    CheckResult check;
    int failedSheetRow = 0;  // the row being written when the database refused it
    QString error;
};

// Checks, then writes every importable row in one IMMEDIATE transaction with one
// prepared insert: all rows or none. A database that cannot be read or written
// ends it with ok false and the reason in error, never an exception. Imported contracts take F_cltID = F_ID,
// or the next free link key when another contract holds that number. Nothing
// is written when a row is rejected.
WriteResult Write(Connection& c, const QString& target, const QVector<Mapping>& mapping, Dataset& preview,
                  const Progress& progress = {});

// What the reader left out of the sheet (values right of the heading row's
// columns), for the user; empty when it read everything.
QString IgnoredNote(const SheetTable& sheet);

// A one-line report of the check for the user: rejected rows with their sheet
// row numbers and reasons (at most `limit` lines, then a count of the rest).
QString DescribeIssues(const QVector<RowIssue>& issues, int limit = 20);
}
