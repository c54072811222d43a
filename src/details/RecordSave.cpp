/*
 * Builds guarded insert and update statements for detail records and runs them in one immediate
 * transaction. It also reads records and contracts back and turns save outcomes into messages.
 * save binds its parameters in the order insertSql or updateSql lays out the placeholders, and
 * requires exactly one changed row. It then runs the record's afterWrite hook in the same
 * transaction and commits last. The grid helpers convert between a DataGrid's current row and an
 * F_ID, so an editor can find a record before a save and reposition on it afterwards.
 */
#include "details/RecordSave.h"

#include "platform/Messages.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbCodes.h"
#include "platform/db/DbError.h"
#include "widgets/DataGrid.h"

namespace RecordSave {
namespace {
// Both statements share this clause, and its one placeholder is always bound to the contract's
// F_cltID as the last parameter.
const QString kContractExists = QStringLiteral("exists (select 1 from Contract where F_cltID = ?)");

// Gives one placeholder per column, comma-joined: 3 columns give "?,?,?".
QString marks(qsizetype n)
{
    QStringList m;
    for (qsizetype i = 0; i < n; ++i) m << QStringLiteral("?");
    return m.join(QLatin1Char(','));
}
}

QString insertSql(const QString& table, const QStringList& columns)
{
    // For table t_TXrec and columns {a,b} this gives "insert into t_TXrec(F_cltID,a,b) select
    // ?,?,? where exists (...)", so an absent contract makes the select yield no row and nothing
    // is inserted.
    return QStringLiteral("insert into %1(F_cltID,%2) select ?,%3 where %4")
        .arg(table, columns.join(QLatin1Char(',')), marks(columns.size()), kContractExists);
}

QString updateSql(const QString& table, const QStringList& columns, bool moveContract)
{
    QStringList sets;
    if (moveContract) sets << QStringLiteral("F_cltID = ?");
    for (const QString& col : columns) sets << col + QStringLiteral(" = ?");
    QString sql = QStringLiteral("update %1 set %2 where F_ID = ?").arg(table, sets.join(QLatin1Char(',')));
    if (moveContract) sql += QStringLiteral(" and ") + kContractExists;
    return sql;
}

SaveResult save(Connection& c, const RecordWrite& w, qint64* savedId)
{
    // Immediate: the contract checked in the statement cannot vanish before the commit.
    auto tx = c.transaction(true);
    if (w.id == 0) {
        // The parameter order follows insertSql: F_cltID, then the values, then F_cltID again for
        // the exists check.
        QVariantList params{w.cltId};
        params << w.values << w.cltId;
        c.exec(insertSql(w.table, w.columns), params);
        // Zero changed rows means the exists clause found no contract.
        if (c.changes() != 1) return SaveResult::ContractGone;
        const qint64 id = c.lastInsertId();
        if (w.afterWrite) {
            const SaveResult r = w.afterWrite(c, id);
            if (r != SaveResult::Saved) return r;
        }
        if (savedId) *savedId = id;
    } else {
        QVariantList params;
        // The order follows updateSql: the new F_cltID, then the values, then F_ID, then F_cltID
        // for the exists check when moving.
        if (w.moveContract) params << w.cltId;
        params << w.values << w.id;
        if (w.moveContract) params << w.cltId;
        c.exec(updateSql(w.table, w.columns, w.moveContract), params);
        if (c.changes() != 1) {
            // Zero changed rows is ambiguous: if the record is still there, only the contract
            // check can have stopped the update.
            const bool recordThere =
                c.scalar(QStringLiteral("select count(*) from %1 where F_ID = ?").arg(w.table), {w.id}).toLongLong() > 0;
            return recordThere ? SaveResult::ContractGone : SaveResult::RecordGone;
        }
        if (w.afterWrite) {
            const SaveResult r = w.afterWrite(c, w.id);
            if (r != SaveResult::Saved) return r;
        }
        if (savedId) *savedId = w.id;
    }
    // Every early return above skips this commit, so nothing from that save is kept.
    tx.commit();
    return SaveResult::Saved;
}

Dataset readRecord(Connection& c, const QString& table, qint64 id)
{
    // The table name is never user text: one of the five, else nothing is read.
    static const char* const kTables[] = {"t_SKrec", "t_ZXrec", "t_TXrec", "t_BGrec", "t_FJrec"};
    QString known;
    for (const char* t : kTables)
        if (table.compare(QLatin1String(t), Qt::CaseInsensitive) == 0) known = QLatin1String(t);
    if (known.isEmpty()) throw DbError(DbCode::Error, QStringLiteral("不是明细记录表：%1").arg(table));
    // Attachments get an explicit column list so that their stored content is not read into the
    // tab list.
    if (known == QLatin1String("t_FJrec"))
        return c.query(QStringLiteral("select F_ID,F_cltID,F_fileName,F_filePos,F_fileExt,F_memo1,F_empName,F_editDate "
                                      "from t_FJrec where F_ID = ?"),
                       {id});
    return c.query(QStringLiteral("select * from %1 where F_ID = ?").arg(known), {id});
}

Dataset readContract(Connection& c, qint64 cltId)
{
    return c.query(QStringLiteral("select * from Contract where F_cltID = ?"), {cltId});
}

bool saveWithMessages(const std::function<SaveResult()>& save)
{
    SaveResult result;
    try {
        result = save();
    } catch (const DbError& e) {
        ShowMess(failureText(e.message()), MessError);
        return false;
    }
    if (result == SaveResult::Saved) return true;
    ShowMess(DetailStore::refusalText(result), MessWarning);
    return false;
}

QString failureText(const QString& reason)
{
    return QStringLiteral("保存失败，请检测数据库连接！") + QLatin1Char('\n') + reason;
}

QString unlinkedContractText()
{
    return QStringLiteral("当前合同还没有合同关联号，不能增加明细记录。请先打开并保存一次该合同！");
}

qint64 currentId(const DataGrid* grid)
{
    const Dataset* ds = grid ? grid->dataset() : nullptr;
    const int row = grid ? grid->currentRow() : -1;
    // A missing grid, a missing dataset or no current row all give 0, the id that means a new
    // record.
    if (!ds || row < 0) return 0;
    const int col = ds->fieldIndex(QStringLiteral("F_ID"));
    return col < 0 ? 0 : ds->integer(row, col);
}

bool positionOn(DataGrid* grid, qint64 id)
{
    Dataset* ds = grid ? grid->dataset() : nullptr;
    if (!ds || id <= 0) return false;
    const int row = ds->find(ds->fieldIndex(QStringLiteral("F_ID")), id);
    if (row < 0) return false;
    grid->setCurrentRow(row);
    return true;
}
}
