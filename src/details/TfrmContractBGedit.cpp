/*
 * Edits one change record of a contract and can also apply the change to the contract itself. The
 * contract's F_cltID is taken once at construction and used for every read and save. Reopening the
 * contract list after an applied change therefore does not move the editor to another contract. A
 * save builds a ChangeStore request from the inputs and copies the contract's current code and
 * name for a new record. It then reopens the contract list when the change was applied, and the
 * change list on the saved F_ID.
 */
#include "details/TfrmContractBGedit.h"
#include "ui_TfrmContractBGedit.h"

#include "data/DataDm.h"
#include "details/ChangeFields.h"
#include "details/RecordEditor.h"
#include "details/ContractSummary.h"
#include "platform/Messages.h"
#include "platform/db/DbError.h"
#include "widgets/DataGrid.h"
#include "widgets/WindowKeys.h"

TfrmContractBGedit::TfrmContractBGedit(Dataset& contracts, DataGrid* list, std::function<void(qint64)> reopen,
                                       std::function<void()> reopenContracts, QWidget* parent)
    : QDialog(parent), ui(new Ui::TfrmContractBGedit), contracts_(contracts), list_(list), reopen_(std::move(reopen)),
      reopenContracts_(std::move(reopenContracts)), cltId_(RecordEditor::currentCltId(contracts))
{
    ui->setupUi(this);
    // ChangeFields reads the contract through currentCltId, which returns the fixed id captured
    // above.
    fields_ = new ChangeFields(ChangeFields::Widgets::of(ui), [this] { return currentCltId(); }, {}, this);
    ui->DBNavigator1->setGrid(list_);
    connect(ui->Button1, &QPushButton::clicked, this, &TfrmContractBGedit::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Each navigator move reloads the newly current record, and closes the editor when that record
    // has been deleted.
    connect(ui->DBNavigator1, &RecordNavigator::moved, this, [this] { reloadOrClose(); });
    // Enter moves on, except in the multi-line boxes.
    WindowKeys::forEditor(this, ui->Button1, ui->Button2);
}

TfrmContractBGedit::~TfrmContractBGedit() { delete ui; }

int TfrmContractBGedit::ShowEditor(int mode)
{
    SetEditMode(mode == ModeModify);
    if (!LoadFields(mode == ModeModify)) {
        if (reopen_) reopen_(0);
        return 0;
    }
    ui->dtpSTdate->setFocus();
    execModal(this);
    return 0;
}

void TfrmContractBGedit::SetEditMode(bool modify)
{
    editMode_ = modify;
    // The keep-open box applies only to new records, and the navigator only to modify mode.
    ui->CheckBox1->setVisible(!modify);
    ui->DBNavigator1->setVisible(modify);
    setWindowTitle(modify ? QStringLiteral("合同变更记录 - 修改") : QStringLiteral("合同变更记录 - 新增"));
}

bool TfrmContractBGedit::LoadFields(bool fromRecord)
{
    showContractSummary();
    return RecordEditor::loadRecord<ChangeRecord>(list_, QStringLiteral("t_BGrec"), fromRecord, &recordId_, *fields_);
}

void TfrmContractBGedit::reloadOrClose()
{
    if (LoadFields(true)) return;
    if (reopen_) reopen_(0);
    reject();
}

qint64 TfrmContractBGedit::currentCltId() const { return cltId_; }

void TfrmContractBGedit::showContractSummary()
{
    // As stored now: a change applied to the contract shows at once.
    Dataset contract;
    try {
        contract = RecordSave::readContract(dmData->ADOcnn(), cltId_);
    } catch (const DbError&) {
        // The summary is for reading only; a save reports the connection itself.
    }
    ui->memList->setReadOnly(true);
    // On a read failure or a missing contract the dataset is empty, and row -1 is passed instead
    // of 0.
    ui->memList->setPlainText(ContractSummaryText(contract, contract.isEmpty() ? -1 : 0));
}

void TfrmContractBGedit::Button1Click()
{
    const qint64 id = editMode_ ? recordId_ : 0;
    // A modify without a record id is treated as the record being gone.
    if (editMode_ && id <= 0) {
        ShowMess(DetailStore::refusalText(DetailStore::SaveResult::RecordGone), MessWarning);
        return;
    }
    if (!fields_->check(ui->cbBGflag->isChecked())) return;
    ChangeStore::SaveRequest q;
    q.record = fields_->collect();
    q.contract.cltId = currentCltId();
    // A contract whose link key is 0 cannot own detail records.
    if (q.contract.cltId <= 0) {
        ShowMess(RecordSave::unlinkedContractText(), MessInfo);
        return;
    }
    // A new record copies the contract's code and name as stored now (a
    // change applied a moment ago may have renamed it).
    if (id == 0) {
        Dataset contract;
        try {
            contract = RecordSave::readContract(dmData->ADOcnn(), q.contract.cltId);
        } catch (const DbError& e) {
            ShowMess(RecordSave::failureText(e.message()), MessError);
            return;
        }
        // The contract was deleted after the editor opened, so nothing is saved.
        if (contract.isEmpty()) {
            ShowMess(DetailStore::refusalText(DetailStore::SaveResult::ContractGone), MessWarning);
            return;
        }
        q.contract.code = contract.text(0, contract.fieldIndex(QStringLiteral("F_code")));
        q.contract.name = contract.text(0, contract.fieldIndex(QStringLiteral("F_name")));
    }
    q.id = id;
    q.applyToContract = ui->cbBGflag->isChecked();
    qint64 saved = 0;
    if (!RecordSave::saveWithMessages([&] { return ChangeStore::save(dmData->ADOcnn(), q, &saved); })) return;
    // After the commit, so that the lists never show values a failed commit rolled back.
    if (q.applyToContract && reopenContracts_) reopenContracts_();
    if (reopen_) reopen_(saved);

    // This is computed before SetEditMode(false) clears editMode_, so a modify always closes after
    // saving.
    const bool stayOpen = !editMode_ && ui->CheckBox1->isChecked();
    SetEditMode(false);
    if (!stayOpen) {
        accept();
        return;
    }
    // The inputs reset to new-record defaults while the contract stays fixed.
    LoadFields(false);
    ui->dtpSTdate->setFocus();
}
