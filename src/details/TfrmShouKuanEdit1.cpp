/*
 * A modal dialog that the receipts manager uses to enter and change receipt records of any
 * contract. The contract comes from the ContractBlock, whose picker is set to the receipts target.
 * The block goes to loadRecord together with the inputs, and its key is read again at save time.
 * The save goes through ReceiptStore. Afterwards refreshList_ re-runs the manager's statement and
 * the list is positioned on the saved F_ID. The mode and navigator handling are shared with the
 * contract tab's editor through RecordEditor.
 */
#include "details/TfrmShouKuanEdit1.h"
#include "ui_TfrmShouKuanEdit1.h"

#include "data/DataDm.h"
#include "details/ContractBlock.h"
#include "platform/Messages.h"
#include "widgets/DataGrid.h"

TfrmShouKuanEdit1::TfrmShouKuanEdit1(DataGrid* list, std::function<void()> refreshList, QWidget* parent)
    : QDialog(parent), ui(new Ui::TfrmShouKuanEdit1), list_(list), refreshList_(std::move(refreshList))
{
    ui->setupUi(this);
    fields_ = {ui->dtpDate,   ui->edtOldcode, ui->ceYSprice, ui->dtpYSdate,  ui->ceSKprice,
               ui->dtpSKdate, ui->ceKPprice,  ui->memo1,     ui->edtOperName};
    fields_.prepare();
    // The picker in the block is set to offer contracts for receipts.
    ui->ContractBlock1->setTarget(PickTarget::Receipts);
    // Tab moves from the block's contract code straight to the first input.
    setTabOrder(ui->ContractBlock1->codeEdit(), ui->dtpDate);
    shape_ = {this, ui->Button1, ui->Button2, ui->DBNavigator1, ui->CheckBox1, QStringLiteral("合同收付款项 - 新增"),
              QStringLiteral("合同收付款项 - 修改")};
    RecordEditor::wire(shape_, list_, [this] { Button1Click(); }, [this] { reloadOrClose(); });
}

TfrmShouKuanEdit1::~TfrmShouKuanEdit1() { delete ui; }

qint64 TfrmShouKuanEdit1::ContractKey() const { return ui->ContractBlock1->key(); }

ContractBlock* TfrmShouKuanEdit1::contractBlock() const { return ui->ContractBlock1; }

int TfrmShouKuanEdit1::ShowEditor(int mode)
{
    SetEditMode(mode == ModeModify);
    // When the record is gone, the list is refreshed so the row disappears, and the dialog is not
    // shown.
    if (!LoadFields(mode == ModeModify)) {
        if (refreshList_) refreshList_();
        return 0;
    }
    ui->dtpDate->setFocus();
    execModal(this);
    return 0;
}

void TfrmShouKuanEdit1::SetEditMode(bool modify)
{
    editMode_ = modify;
    RecordEditor::setMode(shape_, modify);
}

bool TfrmShouKuanEdit1::LoadFields(bool fromRecord)
{
    // The contract block goes along with the inputs, so loading fills it as well as the record's
    // fields.
    return RecordEditor::loadRecord<ReceiptRecord>(list_, QStringLiteral("t_SKrec"), fromRecord, &recordId_, fields_, ui->ContractBlock1);
}

void TfrmShouKuanEdit1::reloadOrClose()
{
    if (LoadFields(true)) return;
    if (refreshList_) refreshList_();
    reject();
}

void TfrmShouKuanEdit1::Button1Click()
{
    const qint64 id = editMode_ ? recordId_ : 0;
    // Only a modified record's id is checked; a new record has id 0.
    if (editMode_ && !RecordEditor::recordOk(id)) return;
    // No save happens until a contract has been chosen in the block.
    if (!ui->ContractBlock1->requireContract()) return;
    const qint64 saved = RecordEditor::run([&](qint64* out) {
        // The key is read at save time, so a contract that was changed in the block moves the
        // record to that contract.
        return ReceiptStore::save(dmData->ADOcnn(), fields_.collect(), ContractKey(), id, true, out);
    });
    if (saved == 0) return;
    // The statement is re-run first, so that the saved row, whether new or moved, is in the list
    // when positionOn looks for it.
    if (refreshList_) refreshList_();
    // By its key: the manager's list is ordered by date, so the new record is seldom its last row.
    RecordSave::positionOn(list_, saved);

    // The mode is cleared before finish, so the next save is a new record; wasModify tells finish
    // what was just saved.
    const bool wasModify = editMode_;
    editMode_ = false;
    if (!RecordEditor::finish(shape_, wasModify)) return;
    LoadFields(false);
    ui->dtpDate->setFocus();
}
