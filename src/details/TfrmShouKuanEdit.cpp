/*
 * A modal dialog for entering and changing the receipt records of the contract that is current in
 * the contract list. The constructor gathers the nine inputs into fields_ and builds shape_ from
 * the buttons, navigator, check box and the two captions; RecordEditor then drives the mode, the
 * loading and the navigator. ShowEditor sets the mode and fills the inputs before the dialog runs.
 * Button1Click saves through ReceiptStore under the current contract's F_cltID, then calls reopen_
 * with the saved F_ID so the receipts tab lands on that row.
 */
#include "details/TfrmShouKuanEdit.h"
#include "ui_TfrmShouKuanEdit.h"

#include "data/AppState.h"
#include "data/DataDm.h"
#include "details/ContractSummary.h"
#include "platform/Messages.h"
#include "widgets/DataGrid.h"

TfrmShouKuanEdit::TfrmShouKuanEdit(Dataset& contracts, DataGrid* list, std::function<void(qint64)> reopen,
                                   QWidget* parent)
    : QDialog(parent), ui(new Ui::TfrmShouKuanEdit), contracts_(contracts), list_(list), reopen_(std::move(reopen))
{
    ui->setupUi(this);
    // The same nine inputs, in the same order, that the manager's editor gives its ReceiptFields.
    fields_ = {ui->dtpDate,   ui->edtOldcode, ui->ceYSprice, ui->dtpYSdate,  ui->ceSKprice,
               ui->dtpSKdate, ui->ceKPprice,  ui->memo1,     ui->edtOperName};
    fields_.prepare();
    shape_ = {this, ui->Button1, ui->Button2, ui->DBNavigator1, ui->CheckBox1, QStringLiteral("合同收(付)款记录 - 新增"),
              QStringLiteral("合同收(付)款记录 - 修改")};
    // Button1 runs the save, and a navigator move calls reloadOrClose.
    RecordEditor::wire(shape_, list_, [this] { Button1Click(); }, [this] { reloadOrClose(); });
}

TfrmShouKuanEdit::~TfrmShouKuanEdit() { delete ui; }

int TfrmShouKuanEdit::ShowEditor(int mode)
{
    SetEditMode(mode == ModeModify);
    // When the record cannot be loaded, reopen_(0) refreshes the list without positioning it, and
    // the dialog is never shown.
    if (!LoadFields(mode == ModeModify)) {
        if (reopen_) reopen_(0);
        return 0;
    }
    ui->dtpDate->setFocus();
    execModal(this);
    return 0;
}

void TfrmShouKuanEdit::SetEditMode(bool modify)
{
    editMode_ = modify;
    RecordEditor::setMode(shape_, modify);
}

bool TfrmShouKuanEdit::LoadFields(bool fromRecord)
{
    // The contract summary in Memo2 is rebuilt from contracts_ on every load, for new and existing
    // records alike.
    ContractSummary(ui->Memo2, contracts_);
    return RecordEditor::loadRecord<ReceiptRecord>(list_, QStringLiteral("t_SKrec"), fromRecord, &recordId_, fields_);
}

void TfrmShouKuanEdit::reloadOrClose()
{
    if (LoadFields(true)) return;
    if (reopen_) reopen_(0);
    reject();
}

qint64 TfrmShouKuanEdit::currentCltId() const
{
    // Past the end of the contract list no contract is current, and 0 goes to tabTargetOk.
    if (contracts_.eof()) return 0;
    return contracts_.integer(QStringLiteral("F_cltID"));
}

void TfrmShouKuanEdit::Button1Click()
{
    // A new record is saved with id 0, and a modified one with the F_ID that LoadFields stored.
    const qint64 id = editMode_ ? recordId_ : 0;
    const qint64 cltId = currentCltId();
    if (!RecordEditor::tabTargetOk(editMode_, id, cltId)) return;
    const qint64 saved = RecordEditor::run([&](qint64* out) {
        return ReceiptStore::save(dmData->ADOcnn(), fields_.collect(), cltId, id, false, out);
    });
    // A result of 0 means nothing was saved, so the dialog stays as it is, still in its current
    // mode.
    if (saved == 0) return;
    if (reopen_) reopen_(saved);

    // The mode is cleared before finish, so any later save creates a new record; wasModify still
    // tells finish which kind of save this was.
    const bool wasModify = editMode_;
    editMode_ = false;
    if (!RecordEditor::finish(shape_, wasModify)) return;
    LoadFields(false);
    ui->dtpDate->setFocus();
}
