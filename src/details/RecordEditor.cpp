/*
 * Helpers that detail editors share around a Shape of their dialog widgets. wire connects the
 * buttons, the navigator and the keys, and setMode switches between new and modify. readCurrent
 * and readContractOf serve loadRecord, run turns a store's save into a saved id, and finish
 * decides whether the window stays open. Database reads use dmData->ADOcnn(), and a DbError
 * becomes a message plus nullopt.
 */
#include "details/RecordEditor.h"

#include "data/DataDm.h"
#include "platform/Messages.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "widgets/RecordNavigator.h"
#include "widgets/WindowKeys.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>

namespace RecordEditor {
namespace {
const QString kReadFailed = QStringLiteral("打开操作失败，请检查数据连接... \n");
}

void wire(const Shape& s, DataGrid* list, std::function<void()> save, std::function<void()> reload)
{
    s.navigator->setGrid(list);
    // The dialog is the context object, so these connections end when the dialog is destroyed.
    QObject::connect(s.ok, &QPushButton::clicked, s.dialog, std::move(save));
    QObject::connect(s.cancel, &QPushButton::clicked, s.dialog, &QDialog::reject);
    QObject::connect(s.navigator, &RecordNavigator::moved, s.dialog, std::move(reload));
    WindowKeys::forEditor(s.dialog, s.ok, s.cancel);
}

void setMode(const Shape& s, bool modify)
{
    s.continuous->setVisible(!modify);
    s.navigator->setVisible(modify);
    s.dialog->setWindowTitle(modify ? s.modifyCaption : s.newCaption);
}

qint64 run(const std::function<RecordSave::SaveResult(qint64*)>& save)
{
    qint64 saved = 0;
    // `saved` stays 0 unless the store writes an id, and a failed save returns 0 whatever it
    // holds.
    return RecordSave::saveWithMessages([&] { return save(&saved); }) ? saved : 0;
}

bool recordOk(qint64 id)
{
    if (id > 0) return true;
    ShowMess(DetailStore::refusalText(DetailStore::SaveResult::RecordGone), MessWarning);
    return false;
}

bool tabTargetOk(bool modify, qint64 id, qint64 cltId)
{
    // Modify needs the record's id; new needs a contract id above 0.
    if (modify) return recordOk(id);
    if (cltId > 0) return true;
    ShowMess(RecordSave::unlinkedContractText(), MessInfo);
    return false;
}

std::optional<Dataset> readCurrent(const DataGrid* list, const QString& table, qint64* id)
{
    *id = RecordSave::currentId(list);
    // No current row gives an empty Dataset, not nullopt, so loadRecord clears the inputs instead
    // of failing.
    if (*id <= 0) return Dataset();
    Dataset ds;
    try {
        ds = RecordSave::readRecord(dmData->ADOcnn(), table, *id);
    } catch (const DbError& e) {
        ShowMess(kReadFailed + e.message(), MessError);
        return std::nullopt;
    }
    if (ds.isEmpty()) {
        ShowMess(QStringLiteral("当前记录已经被其他用户删除！"), MessWarning);
        return std::nullopt;
    }
    return ds;
}

std::optional<ContractFacts> readContractOf(const Dataset& record)
{
    // An empty record gives cltId 0. A contract read returning no row then yields facts with cltId
    // 0 rather than nullopt.
    const qint64 cltId = record.isEmpty() ? 0 : record.integer(0, record.fieldIndex(QStringLiteral("F_cltID")));
    Dataset ds;
    try {
        ds = RecordSave::readContract(dmData->ADOcnn(), cltId);
    } catch (const DbError& e) {
        ShowMess(kReadFailed + e.message(), MessError);
        return std::nullopt;
    }
    if (ds.isEmpty()) {
        ContractFacts none;
        none.cltId = 0;
        return none;
    }
    return ContractFacts::fromRow(ds, 0);
}

qint64 currentCltId(const Dataset& contracts)
{
    // An exhausted contract list has no current row and gives 0.
    if (contracts.eof()) return 0;
    return contracts.integer(QStringLiteral("F_cltID"));
}

bool finish(const Shape& s, bool wasModify)
{
    // "连续新增" counts only in new mode. The mode is reset to new before accept, so the next showing
    // starts in new mode.
    const bool stayOpen = !wasModify && s.continuous->isChecked();
    setMode(s, false);
    if (!stayOpen) s.dialog->accept();
    return stayOpen;
}
}
