#pragma once
#include "details/RecordSave.h"

#include "details/ContractBlock.h"
#include "details/ContractPicker.h"
#include "platform/db/Dataset.h"

#include <QString>
#include <functional>
#include <optional>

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

// Reads the record the caller's list has current afresh, by its F_ID: the
// list may be older than the database (a manager or another program changed
// the record since), and a save writes every input back. *id gets that F_ID;
// a list without a current row gives an empty record and *id 0. nullopt,
// after a message, when the record was deleted meanwhile or cannot be read.
std::optional<Dataset> readCurrent(const DataGrid* list, const QString& table, qint64* id);
// The facts of the contract a record read by readCurrent is filed under, as
// stored now (no contract: F_cltID 0, as a list joined to its contract shows
// it); nullopt after a message when it cannot be read.
std::optional<ContractFacts> readContractOf(const Dataset& record);

// LoadFields of every record editor: the inputs show the list's current
// record read afresh (readCurrent), or are cleared for a new one. With a
// contract block (the manager-side editors), it shows the record's contract as
// stored now, or nothing for a new record. False, after a message, when the
// record or its contract cannot be read.
template <class Record, class Fields>
bool loadRecord(const DataGrid* list, const QString& table, bool fromRecord, qint64* id, Fields& fields,
                ContractBlock* block = nullptr)
{
    *id = 0;
    if (fromRecord) {
        const std::optional<Dataset> record = readCurrent(list, table, id);
        if (!record) return false;
        if (*id > 0) {
            if (block) {
                const std::optional<ContractFacts> contract = readContractOf(*record);
                if (!contract) return false;
                block->setFacts(*contract);
            }
            fields.load(Record::fromRow(*record, 0));
            return true;
        }
    }
    if (block) block->clear();
    fields.clear();
    return true;
}

// F_cltID of the contract list's current row; 0 when there is none.
qint64 currentCltId(const Dataset& contracts);
// After a successful save: a new record with "连续新增" ticked keeps the window
// open (true; the caller resets its inputs); otherwise it closes with OK.
// Either way the editor is in new mode afterwards.
bool finish(const Shape& s, bool wasModify);
}
