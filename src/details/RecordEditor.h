#pragma once
#include "details/RecordSave.h"

#include <QString>
#include <functional>

class ContractBlock;
class DataGrid;
class Dataset;
class QCheckBox;
class QDialog;
class QPushButton;
class RecordNavigator;

// The frame every detail record editor shares: "确定" and "取消", the record
// navigator over the caller's list (visible in modify mode), "连续新增" (new
// mode), the caption per mode and the editor keys.
namespace RecordEditor {
struct Shape {
    QDialog* dialog = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    RecordNavigator* navigator = nullptr;
    QCheckBox* continuous = nullptr;
    QString newCaption;
    QString modifyCaption;
};

// Connects the buttons and keys; `save` runs on "确定", `reload` after each
// navigator move (the inputs then show the new current record).
void wire(const Shape& s, DataGrid* list, std::function<void()> save, std::function<void()> reload);
void setMode(const Shape& s, bool modify);

// Runs a store's save: refusals and database failures become messages, the
// editor stays as it is. The saved F_ID, or 0 when nothing was saved.
qint64 run(const std::function<RecordSave::SaveResult(qint64*)>& save);

// The save checks of an editor working on the main window's contract: a record
// to modify (id) or a contract with a link key (cltId) for a new one.
bool tabTargetOk(bool modify, qint64 id, qint64 cltId);
// The record to modify in a manager's list must still be there.
bool recordOk(qint64 id);

// F_cltID of the contract list's current row; 0 when there is none.
qint64 currentCltId(const Dataset& contracts);
// Shows the contract of a manager's row: signing date from c_date, the
// salesman from c_empName where the record has its own F_empName.
void loadContract(ContractBlock* block, const Dataset& ds, int row);

// After a successful save: a new record with "连续新增" ticked keeps the window
// open (true; the caller resets its inputs); otherwise it closes with OK.
// Either way the editor is in new mode afterwards.
bool finish(const Shape& s, bool wasModify);
}
