#pragma once
#include "details/DetailStore.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class Connection;
class Dataset;
class DataGrid;

// The save of one detail record (t_SKrec, t_ZXrec, t_BGrec, t_FJrec, t_TXrec)
// shared by every record editor: one statement in one immediate transaction,
// inserting only while the contract exists and updating exactly one row.
// Database failures throw DbError (nothing is stored then); the refusals below
// are results.
namespace RecordSave {
using DetailStore::SaveResult;

// One record to write. `columns` are the table's columns other than F_ID and
// F_cltID, `values` bound in the same order.
struct RecordWrite {
    QString table;
    QStringList columns;
    QVariantList values;
    qint64 cltId = 0;           // the contract (new records, or a record being moved)
    qint64 id = 0;              // F_ID of the record to change; 0 inserts
    bool moveContract = false;  // an update also writes F_cltID (the manager-side editors)
    // Runs inside the same transaction once the row is written, with its F_ID
    // (an attachment's content streams in here, a change writes into its
    // contract); a result other than Saved, or a throw, rolls everything back.
    std::function<SaveResult(Connection&, qint64 id)> afterWrite;
};

// "insert into T(F_cltID,c1,…) select ?,?,… where exists (select 1 from Contract where F_cltID = ?)"
QString insertSql(const QString& table, const QStringList& columns);
// "update T set [F_cltID = ?,]c1 = ?,… where F_ID = ? [and exists (… F_cltID = ?)]"
QString updateSql(const QString& table, const QStringList& columns, bool moveContract);

// Writes the record. Saved with its F_ID in *savedId; ContractGone when the
// contract no longer exists (nothing stored); RecordGone when the record to
// change was deleted meanwhile. Throws DbError.
SaveResult save(Connection& c, const RecordWrite& w, qint64* savedId = nullptr);

// The stored record with this F_ID, with the columns the tab lists hold (an
// attachment's content left out); no row when it was deleted meanwhile. Only
// the five detail tables are read. Throws DbError.
Dataset readRecord(Connection& c, const QString& table, qint64 id);
// The contract with this link key as stored now; no row when there is none.
Dataset readContract(Connection& c, qint64 cltId);

// Runs an editor's save and shows what stopped it: a database failure (kind 3,
// failureText) or a refusal (kind 2, refusalText). True when saved.
bool saveWithMessages(const std::function<SaveResult()>& save);

// The text an editor shows for a failed save: the fixed sentence, then the reason.
QString failureText(const QString& reason);
// A contract stored without a link key cannot carry detail records.
QString unlinkedContractText();

// F_ID of the grid's current row; 0 when the list is empty or lacks the column.
qint64 currentId(const DataGrid* grid);
// Makes the row with this F_ID current; false (position kept) when absent.
bool positionOn(DataGrid* grid, qint64 id);
}
