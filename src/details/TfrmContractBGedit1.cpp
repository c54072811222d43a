/*
 * Edits one change record from the change manager: the contract comes from the embedded contract
 * block, the inputs from ChangeFields, and saving goes through ChangeStore with the picked
 * contract's key, code and name. ShowEditor sets the mode, loads the inputs and runs the dialog
 * modally. A navigator move reloads the inputs for the list's new current row, and closes the
 * dialog if that record is gone. After a save the manager's list is re-run and positioned on the
 * saved F_ID, and the dialog either closes or resets to a new record.
 */
#include "details/TfrmContractBGedit1.h"
#include "ui_TfrmContractBGedit1.h"

#include "data/DataDm.h"
#include "details/ChangeFields.h"
#include "details/RecordEditor.h"
#include "details/ContractBlock.h"
#include "platform/Messages.h"
#include "widgets/DataGrid.h"
#include "widgets/WindowKeys.h"

#include <QLineEdit>

TfrmContractBGedit1::TfrmContractBGedit1(DataGrid* list, std::function<void()> refreshList, QWidget* parent)
    : QDialog(parent), ui(new Ui::TfrmContractBGedit1), list_(list), refreshList_(std::move(refreshList))
{
    ui->setupUi(this);
    // ChangeFields gets the contract key and the contract check as callbacks; both read
    // ContractBlock1, so they are built only after setupUi.
    fields_ = new ChangeFields(
        ChangeFields::Widgets::of(ui), [this] { return ContractKey(); }, [this] { return requireContractForItem(); },
        this);
    ui->ContractBlock1->setTarget(PickTarget::Changes);
    setTabOrder(ui->ContractBlock1->codeEdit(), ui->dtpSTdate);
    ui->DBNavigator1->setGrid(list_);
    connect(ui->Button1, &QPushButton::clicked, this, &TfrmContractBGedit1::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->DBNavigator1, &RecordNavigator::moved, this, [this] { reloadOrClose(); });
    WindowKeys::forEditor(this, ui->Button1, ui->Button2);
}

TfrmContractBGedit1::~TfrmContractBGedit1() { delete ui; }

qint64 TfrmContractBGedit1::ContractKey() const { return ui->ContractBlock1->key(); }

ContractBlock* TfrmContractBGedit1::contractBlock() const { return ui->ContractBlock1; }

int TfrmContractBGedit1::ShowEditor(int mode)
{
    SetEditMode(mode == ModeModify);
    // A record deleted since the list was read makes LoadFields fail; the list is re-run so that
    // row drops out, and the dialog is never shown.
    if (!LoadFields(mode == ModeModify)) {
        if (refreshList_) refreshList_();
        return 0;
    }
    ui->dtpSTdate->setFocus();
    execModal(this);
    return 0;
}

void TfrmContractBGedit1::SetEditMode(bool modify)
{
    editMode_ = modify;
    ui->CheckBox1->setVisible(!modify);
    ui->DBNavigator1->setVisible(modify);
    setWindowTitle(modify ? QStringLiteral("合同变更记录 - 修改") : QStringLiteral("合同变更记录 - 新增"));
}

bool TfrmContractBGedit1::LoadFields(bool fromRecord)
{
    return RecordEditor::loadRecord<ChangeRecord>(list_, QStringLiteral("t_BGrec"), fromRecord, &recordId_, *fields_, ui->ContractBlock1);
}

void TfrmContractBGedit1::reloadOrClose()
{
    if (LoadFields(true)) return;
    if (refreshList_) refreshList_();
    reject();
}

bool TfrmContractBGedit1::requireContractForItem()
{
    // By the contract key: a picked contract may have an empty code.
    if (ContractKey() >= 0) return true;
    // Reached only for a negative key; a key of 0 counts as a contract.
    ShowMess(QStringLiteral("当前合同不能为空！"), MessInfo);
    ui->ContractBlock1->codeEdit()->setFocus();
    return false;
}

void TfrmContractBGedit1::Button1Click()
{
    const qint64 id = editMode_ ? recordId_ : 0;
    // A modify whose F_ID was never loaded (recordId_ still 0) is refused before any input check,
    // so it cannot go on to save with id 0 as a new record.
    if (editMode_ && id <= 0) {
        ShowMess(DetailStore::refusalText(DetailStore::SaveResult::RecordGone), MessWarning);
        return;
    }
    if (!ui->ContractBlock1->requireContract()) return;
    if (!fields_->check(ui->cbBGflag->isChecked())) return;
    ChangeStore::SaveRequest q;
    q.record = fields_->collect();
    q.contract.cltId = ContractKey();
    q.contract.code = ui->ContractBlock1->codeEdit()->text();
    q.contract.name = ui->ContractBlock1->nameEdit()->text();
    q.id = id;
    q.fromManager = true;
    q.applyToContract = ui->cbBGflag->isChecked();
    qint64 saved = 0;
    if (!RecordSave::saveWithMessages([&] { return ChangeStore::save(dmData->ADOcnn(), q, &saved); })) return;
    // Sticky: once any save has applied a change to a contract, a later save without the flag
    // leaves it true.
    applied_ = applied_ || q.applyToContract;
    if (refreshList_) refreshList_();
    // By its key: the manager's list is ordered by date, so the new record is seldom its last row.
    RecordSave::positionOn(list_, saved);

    // Only a new record with CheckBox1 checked keeps the dialog open; a saved modify always closes
    // it.
    const bool stayOpen = !editMode_ && ui->CheckBox1->isChecked();
    SetEditMode(false);
    if (!stayOpen) {
        accept();
        return;
    }
    LoadFields(false);
    ui->dtpSTdate->setFocus();
}
