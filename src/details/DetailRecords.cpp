/*
 * Reads execution and reminder records from list rows and saves them through RecordSave. Each
 * store fills a RecordWrite with table, columns and values in matching order, adds the entry-time
 * columns only on insert, and leaves the writing and its results to RecordSave::save.
 */
#include "details/DetailRecords.h"

#include "platform/Clock.h"
#include "platform/db/Dataset.h"

QString rowText(const Dataset& ds, int row, const char* field)
{
    // Out-of-range rows and missing columns both give an empty text, so fromRow accepts lists
    // lacking some columns.
    if (row < 0 || row >= ds.rowCount()) return {};
    const int col = ds.fieldIndex(QLatin1String(field));
    return col < 0 ? QString() : ds.text(row, col);
}

QString entryTime() { return Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

ExecutionRecord ExecutionRecord::fromRow(const Dataset& ds, int row)
{
    ExecutionRecord r;
    // Keeps the first ten characters, the yyyy-MM-dd part of a stored date-time.
    r.zxDate = rowText(ds, row, "F_ZXdate").left(10);
    r.zxMem = rowText(ds, row, "F_ZXmem");
    r.gzl = rowText(ds, row, "F_GZL");
    r.jd = rowText(ds, row, "F_JD");
    r.empName = rowText(ds, row, "F_empName");
    r.editDate = rowText(ds, row, "F_editDate");
    r.memo1 = rowText(ds, row, "F_Memo1");
    return r;
}

ReminderRecord ReminderRecord::fromRow(const Dataset& ds, int row)
{
    ReminderRecord r;
    r.awokeDate = rowText(ds, row, "F_awokeDate").left(10);
    r.awokeTime = rowText(ds, row, "F_awokeTime");
    r.caption = rowText(ds, row, "F_caption");
    r.memo1 = rowText(ds, row, "F_memo1");
    r.operName = rowText(ds, row, "F_operName");
    r.editDate = rowText(ds, row, "F_editDate");
    return r;
}

namespace ExecutionStore {
RecordSave::SaveResult save(Connection& c, const ExecutionRecord& r, qint64 cltId, qint64 id, bool moveContract,
                            qint64* savedId)
{
    RecordSave::RecordWrite w;
    w.table = QStringLiteral("t_ZXrec");
    w.columns = QStringList{QStringLiteral("F_ZXdate"), QStringLiteral("F_ZXmem"), QStringLiteral("F_GZL"),
                            QStringLiteral("F_JD"), QStringLiteral("F_empName"), QStringLiteral("F_memo1")};
    // Values must stay in the order of columns; the date and memo1 go in as they are, the other
    // texts trimmed.
    w.values = {r.zxDate, r.zxMem.trimmed(), r.gzl.trimmed(), r.jd.trimmed(), r.empName.trimmed(), r.memo1};
    if (id == 0) {
        // The time of the save, not the one shown when the editor opened.
        w.columns << QStringLiteral("F_editDate");
        w.values << entryTime();
    }
    w.cltId = cltId;
    w.id = id;
    // Passed on to RecordSave, which on a change also files the record under cltId.
    w.moveContract = moveContract;
    return RecordSave::save(c, w, savedId);
}
}

namespace ReminderStore {
RecordSave::SaveResult save(Connection& c, const ReminderRecord& r, qint64 cltId, qint64 id, qint64* savedId)
{
    RecordSave::RecordWrite w;
    w.table = QStringLiteral("t_TXrec");
    w.columns = QStringList{QStringLiteral("F_awokeDate"), QStringLiteral("F_awokeTime"), QStringLiteral("F_caption"),
                            QStringLiteral("F_memo1")};
    w.values = {r.awokeDate, r.awokeTime.trimmed(), r.caption.trimmed(), r.memo1};
    // Operator and entry time are written only on insert, so a change keeps who entered the
    // reminder and when.
    if (id == 0) {
        w.columns << QStringLiteral("F_operName") << QStringLiteral("F_editDate");
        w.values << r.operName.trimmed() << entryTime();
    }
    w.cltId = cltId;
    w.id = id;
    return RecordSave::save(c, w, savedId);
}
}
