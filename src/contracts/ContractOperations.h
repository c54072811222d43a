#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

class TdmData;

// Changes the main window's commands make to stored contracts.
namespace ContractOperations {
// Deletes a contract with every record under it in one transaction: the six
// detail tables by link key, then the contract(s) with that key, or the row
// itself when its key is 0. False (and nothing deleted) on any failure.
bool DeleteWithRecords(qint64 id, qint64 cltId, QString* error = nullptr);

// Sets or clears the approver of one contract. False when the contract no
// longer exists (another instance deleted it) or the write failed.
bool SetApprover(qint64 id, const QString& approver, QString* error = nullptr);

// Writes one column ("F_type" or "F_dept") of the given contracts, each in its
// own statement; returns the ids whose write failed, with the reasons.
struct BatchFailure {
    qint64 id;
    QString reason;
};
QList<BatchFailure> SetColumn(const QString& column, const QString& value, const QList<qint64>& ids);

// --- the contract editor's write ---
struct ContractSaved {
    qint64 id = 0;
    qint64 cltId = 0;
    QString code;
};
// A manually entered code that another contract holds.
class DuplicateContractCode : public std::runtime_error {
public:
    DuplicateContractCode() : std::runtime_error("duplicate contract code") {}
};
// The contract other than the given F_ID that holds a code (two values: code, id).
extern const QString kCodeHolderSql;
// Writes one contract in one immediate transaction. For a new contract the
// code (when generated) and the link key are checked again under the write
// lock and taken afresh when another save holds them. `values` are the named
// parameters of the INSERT or UPDATE; `id` is the contract's F_ID when modifying.
// Throws DbError, CodeError or DuplicateContractCode; nothing is written then.
ContractSaved WriteContract(TdmData& dm, QVariantMap values, bool modify, qint64 id, bool autoCode);
// The next generated code of today ("HT-20260309-001"). Throws CodeError.
QString NextContractCode(TdmData& dm);
}
