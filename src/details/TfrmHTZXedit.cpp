/*
 * Edits one execution record of the contract that is current in the main window's contract list.
 * ExecutionFields binds the inputs, RecordEditor wires the buttons and navigator through shape_,
 * and ExecutionStore saves the record under that contract's F_cltID. After a save the execution
 * tab is reopened on the saved F_ID, and RecordEditor::finish decides whether the inputs reset for
 * another record.
 */
#include "details/TfrmHTZXedit.h"
#include "ui_TfrmHTZXedit.h"

#include "data/DataDm.h"
#include "details/ContractSummary.h"
#include "platform/Messages.h"
#include "widgets/DataGrid.h"
#include "widgets/DateEdit.h"

#include <QComboBox>

TfrmHTZXedit::TfrmHTZXedit(Dataset& contracts, DataGrid* list, std::function<void(qint64)> reopen, QWidget* parent)
    : QDialog(parent), ui(new Ui::TfrmHTZXedit), contracts_(contracts), list_(list), reopen_(std::move(reopen))
{
    ui->setupUi(this);
    // The braces hand over the widgets in the order ExecutionFields takes them, so reordering them
    // pairs inputs with the wrong fields.
    fields_ = {ui->dtpZXdate, ui->ZXmem, ui->edtGZL, ui->edtJD, ui->cbbEmpName, ui->edtEditDate, ui->Memo1};
    fields_.prepare();
    FillCodeComboWhenEntered(ui->cbbEmpName, "empname");
    shape_ = {this, ui->Button1, ui->Button2, ui->DBNavigator1, ui->CheckBox1, QStringLiteral("合同执行情况 - 新增"),
              QStringLiteral("合同执行情况 - 修改")};
    RecordEditor::wire(shape_, list_, [this] { Button1Click(); }, [this] { reloadOrClose(); });
}

TfrmHTZXedit::~TfrmHTZXedit() { delete ui; }

int TfrmHTZXedit::ShowEditor(int mode)
{
    SetEditMode(mode == ModeModify);
    if (!LoadFields(mode == ModeModify)) {
        // reopen_(0) reopens the tab without a row to position on, so the deleted record drops
        // out.
        if (reopen_) reopen_(0);
        return 0;
    }
    ui->dtpZXdate->setFocus();
    execModal(this);
    return 0;
}

void TfrmHTZXedit::SetEditMode(bool modify)
{
    editMode_ = modify;
    RecordEditor::setMode(shape_, modify);
}

bool TfrmHTZXedit::LoadFields(bool fromRecord)
{
    ContractSummary(ui->Memo2, contracts_);
    return RecordEditor::loadRecord<ExecutionRecord>(list_, QStringLiteral("t_ZXrec"), fromRecord, &recordId_, fields_);
}

void TfrmHTZXedit::reloadOrClose()
{
    if (LoadFields(true)) return;
    if (reopen_) reopen_(0);
    reject();
}

void TfrmHTZXedit::Button1Click()
{
    const qint64 id = editMode_ ? recordId_ : 0;
    const qint64 cltId = RecordEditor::currentCltId(contracts_);
    // tabTargetOk checks the mode and F_ID against the contract read from the list's current row
    // before anything is saved.
    if (!RecordEditor::tabTargetOk(editMode_, id, cltId)) return;
    const qint64 saved = RecordEditor::run([&](qint64* out) {
        return ExecutionStore::save(dmData->ADOcnn(), fields_.collect(), cltId, id, false, out);
    });
    if (saved == 0) return;
    if (reopen_) reopen_(saved);

    const bool wasModify = editMode_;
    editMode_ = false;
    if (!RecordEditor::finish(shape_, wasModify)) return;
    LoadFields(false);
    ui->dtpZXdate->setFocus();
}
