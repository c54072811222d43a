#pragma once
#include "details/RecordSave.h"

#include <QString>

class Connection;
class Dataset;

// One receipt or payment (t_SKrec) as its editors read and write it. Dates are
// stored texts: "yyyy-MM-dd", or the empty date 1900-08-14 for a due or paid
// date not given.
struct ReceiptRecord {
    QString date;
    QString oldCode;   // trimmed, up to 50 characters
    double ysPrice = 0;
    QString ysDate;
    double skPrice = 0;
    QString skDate;
    double kpPrice = 0;
    QString memo1;     // as typed
    QString operName;  // who first entered the record

    // The row of a list holding the receipt columns (the tab's or a manager's).
    static ReceiptRecord fromRow(const Dataset& ds, int row);
};

namespace ReceiptStore {
// Longest "原始单号" the table holds.
constexpr int kOldCodeLength = 50;

// Inserts the receipt under the contract cltId (id 0), or changes the receipt
// id; with moveContract the change also files it under cltId. Texts are
// trimmed except the memo. See RecordSave::save for results and failures.
RecordSave::SaveResult save(Connection& c, const ReceiptRecord& r, qint64 cltId, qint64 id, bool moveContract,
                            qint64* savedId = nullptr);
}
