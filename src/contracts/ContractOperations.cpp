/*
 * Writes to the Contract table and its six detail tables through the shared connection. Deletion
 * puts the detail rows and the contract rows in one immediate transaction and commits only after
 * every statement has succeeded. Approval and batch column writes run one statement at a time, and
 * a changed-row count of zero means the contract has gone. WriteContract checks the code and link
 * key again inside its own immediate transaction before the INSERT or UPDATE. NextContractCode
 * supplies today's dated code when an automatic code must be replaced. The first three functions
 * turn a DbError into false or a failure entry, while WriteContract lets it propagate.
 */
#include "contracts/ContractOperations.h"

#include "data/DataDm.h"
#include "platform/Clock.h"

namespace ContractOperations {
bool DeleteWithRecords(qint64 id, qint64 cltId, QString* error)
{
    Connection& c = dmData->ADOcnn();
    try {
        // The detail tables are cleared first and the contract rows last. A DbError thrown by any
        // statement jumps past the commit, so no partial delete is ever committed.
        auto tx = c.transaction(true);
        for (const char* table : {"t_SKrec", "t_ZXrec", "t_TXrec", "t_BGrec", "t_TPrec", "t_FJrec"})
            c.exec(QStringLiteral("delete from %1 where F_cltID = ? ").arg(QLatin1String(table)), {cltId});
        // A positive link key removes every contract row that carries it. A key of 0 or less falls
        // back to the single row with this F_ID.
        if (cltId > 0) c.exec(QStringLiteral("delete from contract where F_cltID = ? "), {cltId});
        else c.exec(QStringLiteral("delete from contract where F_ID = ? "), {id});
        tx.commit();
        return true;
    } catch (const DbError& e) {
        // The error pointer may be null, and the caller then only sees false.
        if (error) *error = e.message();
        return false;
    }
}

bool SetApprover(qint64 id, const QString& approver, QString* error)
{
    Connection& c = dmData->ADOcnn();
    try {
        c.exec(QStringLiteral("update Contract set F_SHemp = ? where F_ID = ?"), {approver, id});
        // Zero changed rows is taken to mean that no contract with this F_ID exists any more. It
        // is reported as a failure with a message asking the user to refresh.
        if (c.changes() == 0) {
            if (error) *error = QStringLiteral("当前合同已被其他用户删除，请刷新合同列表。");
            return false;
        }
        return true;
    } catch (const DbError& e) {
        if (error) *error = e.message();
        return false;
    }
}

QList<BatchFailure> SetColumn(const QString& column, const QString& value, const QList<qint64>& ids)
{
    // Only the two columns the batch commands change; never a column name from elsewhere.
    const QString col = column.compare(QLatin1String("F_dept"), Qt::CaseInsensitive) == 0 ? QStringLiteral("F_dept")
                                                                                         : QStringLiteral("F_type");
    // There is no transaction, so an id that fails does not undo the ids already written. Only the
    // failures are returned.
    QList<BatchFailure> failed;
    Connection& c = dmData->ADOcnn();
    for (qint64 id : ids) {
        try {
            c.exec(QStringLiteral("update Contract set %1 = ? where F_ID = ?").arg(col), {value, id});
            // Example: for ids {4, 9} where 9 no longer exists, 4 is updated and failed holds {9,
            // deleted message}.
            if (c.changes() == 0) failed << BatchFailure{id, QStringLiteral("合同已被其他用户删除")};
        } catch (const DbError& e) {
            failed << BatchFailure{id, e.message()};
        }
    }
    return failed;
}
}

namespace ContractOperations {
// Excluding the given F_ID lets a contract keep its own code when it is saved again.
const QString kCodeHolderSql = QStringLiteral("Select F_ID From contract Where F_Code = ? and F_ID <> ? ");

QString NextContractCode(TdmData& dm)
{
    // The LIKE pattern (prefix plus %) limits the max-code lookup to codes issued today. The next
    // number itself is formed by NextDatedCode from the HT- stem and 3.
    const QString prefix = QStringLiteral("HT-") + Clock::today().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-');
    return dm.NextDatedCode(QStringLiteral("select max(F_code) from Contract where F_code Like ? "),
                            QStringLiteral("HT-"), 3, {prefix + QLatin1Char('%')});
}

ContractSaved WriteContract(TdmData& dm, QVariantMap values, bool modify, qint64 id, bool autoCode)
{
    Connection& c = dm.ADOcnn();
    // Immediate: from the checks below to the commit no other instance can
    // take the same code or link key.
    auto tx = c.transaction(true);
    ContractSaved saved;
    saved.code = values.value(QStringLiteral("code")).toString();
    // Only a nonempty code is checked. A manual code held by another contract throws
    // DuplicateContractCode. An automatic code is replaced by a fresh one and checked once more,
    // and a second clash throws CodeError instead of looping.
    if (!saved.code.isEmpty() && c.scalar(kCodeHolderSql, {saved.code, id}).toLongLong() > 0) {
        if (!autoCode) throw DuplicateContractCode();
        saved.code = NextContractCode(dm);
        if (c.scalar(kCodeHolderSql, {saved.code, id}).toLongLong() > 0)
            throw CodeError(QStringLiteral("自动生成的合同编号“%1”已被使用，请手工输入合同编号。").arg(saved.code));
        // The replacement is written into values, so the stored row and the returned code agree.
        values[QStringLiteral("code")] = saved.code;
    }
    saved.cltId = values.value(QStringLiteral("cltID")).toLongLong();
    // Only a new contract can have its link key replaced. If the key already exists, the table's
    // highest key plus one is taken, so a max of 41 gives 42. A modified contract keeps its key,
    // and with it the detail rows keyed to it.
    if (!modify
        && c.scalar(QStringLiteral("Select F_ID From contract Where F_cltID = ? "), {saved.cltId}).toLongLong() > 0) {
        saved.cltId = c.scalar(QStringLiteral("select max(F_cltID) from contract")).toLongLong() + 1;
        values[QStringLiteral("cltID")] = saved.cltId;
    }
    if (modify) {
        // The UPDATE's WHERE binds :ID, which the caller's values do not carry.
        values[QStringLiteral("ID")] = id;
        c.exec(QStringLiteral(
                   "Update Contract Set F_cltID = :cltID,F_code = :code,F_name = :name, F_Type = :Type,"
                   "F_empName = :empName,F_date = :date,F_totalPrice = :totalPrice, F_beginDate = :beginDate,"
                   "F_endDate = :endDate,F_status = :status, F_memo1 = :memo1,F_filePath = :filePath,"
                   "F_memo2 = :memo2,F_GDflag = :GDflag, F_GDpath = :GDpath,F_editDate = :editDate,"
                   "F_client1 = :Client1, F_client2 = :client2,F_FZR1 = :FZR1,F_FZR2 = :FZR2,F_SFflag = :SFflag, "
                   "F_priceUnit = :priceUnit,F_dept = :dept,F_ZF1 = :ZF1,F_ZF2 = :ZF2, F_ZF3 = :ZF3,F_ZF4 = :ZF4,"
                   "F_ZF5 = :ZF5,F_SZ1 = :SZ1,F_SZ2 = :SZ2, F_SZ3 = :SZ3,F_RQ1 = :RQ1,F_RQ2 = :RQ2,F_RQ3 = :RQ3 "
                   "Where F_ID = :ID"),
               values);
        saved.id = id;
    } else {
        c.exec(QStringLiteral(
                   "Insert into Contract(F_cltID,F_Code,F_Name,F_Type,F_empName, F_date,F_totalPrice,F_beginDate,"
                   "F_endDate,F_status,F_memo1,F_filePath, F_memo2,F_GDflag,F_GDpath,F_editDate,F_client1,"
                   "F_client2,F_FZR1, F_FZR2,F_SFflag,F_priceUnit,F_dept,F_ZF1,F_ZF2,F_ZF3,F_ZF4,F_ZF5, "
                   "F_SZ1,F_SZ2,F_SZ3,F_RQ1,F_RQ2,F_RQ3) "
                   "Values(:cltID,:Code,:Name,:Type,:empName,:date,:totalPrice,:beginDate, :endDate,:status,"
                   ":memo1,:filePath,:memo2,:GDflag,:GDpath,:editDate, :client1,:client2,:FZR1,:FZR2,:SFflag,"
                   ":priceUnit,:dept, :ZF1,:ZF2,:ZF3,:ZF4,:ZF5,:SZ1,:SZ2,:SZ3,:RQ1,:RQ2,:RQ3) "),
               values);
        // The new row's F_ID is read on the same connection before the commit.
        saved.id = c.lastInsertId();
    }
    // A throw anywhere above leaves this commit unreached.
    tx.commit();
    return saved;
}
}
