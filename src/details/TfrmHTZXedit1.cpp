/*
 * Edits one execution record from the execution manager, where the contract is picked in
 * ContractBlock1 or comes with the record being modified. Saving passes ContractKey() to
 * ExecutionStore, re-runs the manager's list and positions it on the saved F_ID.
 * RecordEditor::finish then closes the dialog or resets the inputs for another new record.
 */
#include "details/TfrmHTZXedit1.h"
#include "ui_TfrmHTZXedit1.h"

#include "data/DataDm.h"
#include "details/ContractBlock.h"
#include "platform/Messages.h"
#include "widgets/DataGrid.h"
#include "widgets/DateEdit.h"

#include <QComboBox>

TfrmHTZXedit1::TfrmHTZXedit1(DataGrid* list, std::function<void()> refreshList, QWidget* parent)
    : QDialog(parent), ui(new Ui::TfrmHTZXedit1), list_(list), refreshList_(std::move(refreshList))
{
    ui->setupUi(this);
    fields_ = {ui->dtpZXdate, ui->ZXmem, ui->edtGZL, ui->edtJD, ui->cbbEmpName, ui->edtEditDate, ui->Memo1};
    fields_.prepare();
    // The picker targets execution records, and Tab goes from the contract code straight to the
    // execution date.
    ui->ContractBlock1->setTarget(PickTarget::Execution);
    setTabOrder(ui->ContractBlock1->codeEdit(), ui->dtpZXdate);
    shape_ = {this, ui->Button1, ui->Button2, ui->DBNavigator1, ui->CheckBox1, QStringLiteral("合同执行情况 - 新增"),
              QStringLiteral("合同执行情况 - 修改")};
    RecordEditor::wire(shape_, list_, [this] { Button1Click(); }, [this] { reloadOrClose(); });
}

TfrmHTZXedit1::~TfrmHTZXedit1() { delete ui; }

qint64 TfrmHTZXedit1::ContractKey() const { return ui->ContractBlock1->key(); }

ContractBlock* TfrmHTZXedit1::contractBlock() const { return ui->ContractBlock1; }

int TfrmHTZXedit1::ShowEditor(int mode)
{
    SetEditMode(mode == ModeModify);
    if (!LoadFields(mode == ModeModify)) {
        // A failed load re-runs the list so a deleted record drops out, and the dialog is not
        // shown.
        if (refreshList_) refreshList_();
        return 0;
    }
    ui->dtpZXdate->setFocus();
    execModal(this);
    return 0;
}

void TfrmHTZXedit1::SetEditMode(bool modify)
{
    editMode_ = modify;
    RecordEditor::setMode(shape_, modify);
}

bool TfrmHTZXedit1::LoadFields(bool fromRecord)
{
    return RecordEditor::loadRecord<ExecutionRecord>(list_, QStringLiteral("t_ZXrec"), fromRecord, &recordId_, fields_, ui->ContractBlock1);
}

void TfrmHTZXedit1::reloadOrClose()
{
    if (LoadFields(true)) return;
    if (refreshList_) refreshList_();
    reject();
}

void TfrmHTZXedit1::Button1Click()
{
    const qint64 id = editMode_ ? recordId_ : 0;
    if (editMode_ && !RecordEditor::recordOk(id)) return;
    if (!ui->ContractBlock1->requireContract()) return;
    const qint64 saved = RecordEditor::run([&](qint64* out) {
        return ExecutionStore::save(dmData->ADOcnn(), fields_.collect(), ContractKey(), id, true, out);
    });
    // A 0 from RecordEditor::run means the save failed; the list is left as it was.
    if (saved == 0) return;
    if (refreshList_) refreshList_();
    // By its key: the manager's list is ordered by date, so the new record is seldom its last row.
    RecordSave::positionOn(list_, saved);

    const bool wasModify = editMode_;
    // Cleared first so that a continued entry saves as new; wasModify is what finish needs.
    editMode_ = false;
    if (!RecordEditor::finish(shape_, wasModify)) return;
    LoadFields(false);
    ui->dtpZXdate->setFocus();
}
