#pragma once
#include "details/RecordSave.h"

#include <QString>

class Connection;
class Dataset;

// The execution records (t_ZXrec) and reminder entries (t_TXrec) as their
// editors read and write them. Dates are stored texts "yyyy-MM-dd"; entry
// times "yyyy-MM-dd hh:mm:ss".

struct ExecutionRecord {
    QString zxDate;
    QString zxMem;    // trimmed
    QString gzl;      // trimmed
    QString jd;       // trimmed
    QString empName;  // trimmed
    QString editDate; // when the record was entered; written at insert only
    QString memo1;    // as typed

    static ExecutionRecord fromRow(const Dataset& ds, int row);
};

struct ReminderRecord {
    QString awokeDate;
    QString awokeTime;  // free text, trimmed
    QString caption;    // the subject, trimmed, required
    QString memo1;      // as typed
    QString operName;   // who entered it; written at insert only
    QString editDate;   // written at insert only

    static ReminderRecord fromRow(const Dataset& ds, int row);
};

namespace ExecutionStore {
// Inserts under cltId (id 0), with F_editDate the program clock's time of the
// save, or changes record id (F_editDate kept; with moveContract it is filed
// under cltId). See RecordSave::save for results and failures.
RecordSave::SaveResult save(Connection& c, const ExecutionRecord& r, qint64 cltId, qint64 id, bool moveContract,
                            qint64* savedId = nullptr);
}

namespace ReminderStore {
// Inserts under cltId with the operator and the time of the save, or changes
// date, time, subject and description of record id.
RecordSave::SaveResult save(Connection& c, const ReminderRecord& r, qint64 cltId, qint64 id,
                            qint64* savedId = nullptr);
}

// Text of a list column, empty when the list lacks it.
QString rowText(const Dataset& ds, int row, const char* field);
// The program clock's now as the entry times are stored.
QString entryTime();
