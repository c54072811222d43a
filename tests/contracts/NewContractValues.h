#pragma once
#include <QString>
#include <QVariantMap>

// The named values of a new contract as the editor hands them to
// ContractOperations::WriteContract: the given ones, every other input empty.
inline QVariantMap newContractValues(qint64 cltId, const QString& code, const QString& name)
{
    QVariantMap v{{QStringLiteral("cltID"), cltId},
                  {QStringLiteral("code"), code},
                  {QStringLiteral("name"), name},
                  {QStringLiteral("GDflag"), false}};
    for (const char* k : {"Type", "empName", "date", "totalPrice", "beginDate", "endDate", "status", "memo1", "filePath",
                          "memo2", "GDpath", "editDate", "client1", "client2", "FZR1", "FZR2", "SFflag", "priceUnit",
                          "dept", "ZF1", "ZF2", "ZF3", "ZF4", "ZF5", "SZ1", "SZ2", "SZ3", "RQ1", "RQ2", "RQ3"})
        v[QString::fromLatin1(k)] = QVariant();
    return v;
}
