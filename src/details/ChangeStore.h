#pragma once
#include "details/RecordSave.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class Connection;
class DataGrid;
class Dataset;

// The twelve change items of a change record (t_BGrec). An item's position
// decides the contract column it changes, the input page its values are
// entered on and the pick aid it offers; no other item text is accepted.
namespace ChangeItems {
enum class Page { Text = 0, Date = 1, Number = 2, Selection = 3 };
enum class Aid { None, ContractType, Client };

struct Item {
    const char* text;      // stored in F_BGitem
    const char* column;    // the contract's column
    Page page;
    Aid aid;
    const char* codeType;  // the code list of a selection item
};

constexpr int kCount = 12;
constexpr int kName = 0;    // 合同名称
constexpr int kAmount = 5;  // 合同金额

const Item& at(int index);
// The item's position, or -1 for a text that is not one of the twelve.
int indexOf(const QString& text);
QStringList texts();

// An amount as the before and after texts hold it: plain decimal, at most
// four decimals, "0" for zero.
QString amountText(double value);

// Lists of change records show the before and after texts of an amount change
// as amounts (MoneyText), like every other amount.
void showAmountsInList(DataGrid* grid);
}

// One change record as its editors read and write it. Dates are "yyyy-MM-dd"
// texts; before and after are texts by the item's kind (dates "yyyy-MM-dd",
// the amount as amountText).
struct ChangeRecord {
    QString stDate;
    QString item;
    QString before;
    QString after;
    QString reason;
    QString stEmp;
    QString memo1;
    QString operName;
    QString editDate;
    QString bgDate;
    QString pzEmp;  // read only: approval is set from the main window

    // The row of a list holding the t_BGrec columns (the tab's or a manager's).
    static ChangeRecord fromRow(const Dataset& ds, int row);
};

// The contract a change record is filed under, with the code and name copied into it.
struct ChangeContract {
    qint64 cltId = 0;
    QString code;
    QString name;
};

namespace ChangeStore {
using RecordSave::SaveResult;

// The contract's current value of the item's column (by link key); null when
// no contract has that key or the item is not one of the twelve.
QVariant contractValue(Connection& c, qint64 cltId, int item);

// What a save writes.
struct SaveRequest {
    ChangeRecord record;
    ChangeContract contract;
    qint64 id = 0;                 // F_ID of the record to change; 0 inserts
    bool fromManager = false;      // a change also writes the contract link, code and name
    bool applyToContract = false;  // write the after value into the contract
};

// Inserts or changes the record and, when asked, writes the after value into
// the item's column of that one contract, all in one transaction. A new record
// is not approved; a changed one keeps its approver and loses its approval
// date. Saved with *savedId; ContractGone when the contract no longer exists
// (or the item has no column to apply), RecordGone when the record to change
// was deleted: nothing is stored then. Throws DbError (nothing stored).
SaveResult save(Connection& c, const SaveRequest& request, qint64* savedId = nullptr);

// Approves (approver not empty, with the date) or revokes (empty approver,
// the empty date) one change record. RecordGone when it no longer exists.
SaveResult setApproval(Connection& c, qint64 id, const QString& approver, const QString& date);
}
