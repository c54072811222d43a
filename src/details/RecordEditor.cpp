#include "details/RecordEditor.h"

#include "details/ContractBlock.h"
#include "details/DetailRecords.h"
#include "platform/Messages.h"
#include "platform/db/Dataset.h"
#include "widgets/RecordNavigator.h"
#include "widgets/WindowKeys.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>

namespace RecordEditor {

void wire(const Shape& s, DataGrid* list, std::function<void()> save, std::function<void()> reload)
{
    s.navigator->setGrid(list);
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
    if (modify) return recordOk(id);
    if (cltId > 0) return true;
    ShowMess(RecordSave::unlinkedContractText(), MessInfo);
    return false;
}

qint64 currentCltId(const Dataset& contracts)
{
    if (contracts.eof()) return 0;
    return contracts.integer(QStringLiteral("F_cltID"));
}

void loadContract(ContractBlock* block, const Dataset& ds, int row)
{
    ContractFacts f = ContractFacts::fromRow(ds, row, QStringLiteral("c_date"));
    if (ds.fieldIndex(QStringLiteral("c_empName")) >= 0) f.empName = rowText(ds, row, "c_empName");
    block->setFacts(f);
}

bool finish(const Shape& s, bool wasModify)
{
    const bool stayOpen = !wasModify && s.continuous->isChecked();
    setMode(s, false);
    if (!stayOpen) s.dialog->accept();
    return stayOpen;
}
}
