/*
 * Maps t_SKrec rows to ReceiptRecord and back. fromRow reads columns by name, so a list may hold
 * them in any order or lack some. save pairs kColumns with values in the same order and hands them
 * to RecordSave::save.
 */
#include "details/ReceiptStore.h"

#include "platform/db/Dataset.h"

namespace {
// The order here must match the order of w.values in save(); each value is written to the column
// at its index.
const QStringList kColumns{
    QStringLiteral("F_date"),    QStringLiteral("F_OldCode"), QStringLiteral("F_YSprice"),
    QStringLiteral("F_YSdate"),  QStringLiteral("F_SKprice"), QStringLiteral("F_SKdate"),
    QStringLiteral("F_KPprice"), QStringLiteral("F_memo1"),   QStringLiteral("F_operName"),
};
}

ReceiptRecord ReceiptRecord::fromRow(const Dataset& ds, int row)
{
    ReceiptRecord r;
    // An out-of-range row yields a default record with empty texts and zero amounts.
    if (row < 0 || row >= ds.rowCount()) return r;
    auto text = [&](const char* field) {
        const int col = ds.fieldIndex(QLatin1String(field));
        // A column missing from the list reads as empty text or 0, not as an error.
        return col < 0 ? QString() : ds.text(row, col);
    };
    auto number = [&](const char* field) {
        const int col = ds.fieldIndex(QLatin1String(field));
        return col < 0 ? 0.0 : ds.number(row, col);
    };
    // left(10) keeps the yyyy-MM-dd part of a date-time text such as "yyyy-MM-dd hh:mm:ss".
    r.date = text("F_date").left(10);
    r.oldCode = text("F_OldCode");
    r.ysPrice = number("F_YSprice");
    r.ysDate = text("F_YSdate").left(10);
    r.skPrice = number("F_SKprice");
    r.skDate = text("F_SKdate").left(10);
    r.kpPrice = number("F_KPprice");
    r.memo1 = text("F_memo1");
    r.operName = text("F_operName");
    return r;
}

namespace ReceiptStore {
RecordSave::SaveResult save(Connection& c, const ReceiptRecord& r, qint64 cltId, qint64 id, bool moveContract,
                            qint64* savedId)
{
    RecordSave::RecordWrite w;
    w.table = QStringLiteral("t_SKrec");
    w.columns = kColumns;
    // Texts are trimmed here as well, so callers that do not go through ReceiptFields::collect
    // also store trimmed values.
    w.values = {r.date,    r.oldCode.trimmed(), r.ysPrice, r.ysDate,           r.skPrice,
                r.skDate,  r.kpPrice,           r.memo1,   r.operName.trimmed()};
    w.cltId = cltId;
    w.id = id;
    w.moveContract = moveContract;
    return RecordSave::save(c, w, savedId);
}
}
