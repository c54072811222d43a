/*
 * Edits one reminder record of the current contract. The constructor binds the reminder inputs
 * into fields_ and the buttons, navigator and titles into shape_, and RecordEditor wires saving
 * and navigation to Button1Click and reloadOrClose. ShowEditor sets the mode, loads the inputs and
 * runs the dialog modally. A save writes through ReminderStore, reopens the tab list on the saved
 * F_ID, and then either closes or resets the inputs for another new record.
 */
#include "details/TfrmAwokeEdit.h"
#include "ui_TfrmAwokeEdit.h"

#include "data/DataDm.h"
#include "details/ContractSummary.h"
#include "platform/Messages.h"
#include "widgets/DataGrid.h"
#include "widgets/DateEdit.h"

#include <QComboBox>

TfrmAwokeEdit::TfrmAwokeEdit(Dataset& contracts, DataGrid* list, std::function<void(qint64)> reopen, QWidget* parent)
    : QDialog(parent), ui(new Ui::TfrmAwokeEdit), contracts_(contracts), list_(list), reopen_(std::move(reopen))
{
    ui->setupUi(this);
    ui->dtpAwokeDate->setShowCheckBox(false);
    ui->edtOperName->setReadOnly(true);
    ui->edtEditDate->setReadOnly(true);
    FillCodeComboWhenEntered(ui->cbbAwokeTime, "awoketime");
    FillCodeComboWhenEntered(ui->cbbCaption, "txcaption");
    fields_ = {ui->dtpAwokeDate, ui->cbbAwokeTime, ui->cbbCaption, ui->Mem1, ui->edtOperName, ui->edtEditDate};
    shape_ = {this, ui->Button1, ui->Button2, ui->DBNavigator1, ui->CheckBox1, QStringLiteral("事务提醒记录 - 新增"),
              QStringLiteral("事务提醒记录 - 修改")};
    RecordEditor::wire(shape_, list_, [this] { Button1Click(); }, [this] { reloadOrClose(); });
}

TfrmAwokeEdit::~TfrmAwokeEdit() { delete ui; }

int TfrmAwokeEdit::ShowEditor(int mode)
{
    SetEditMode(mode == ModeModify);
    // When the record has vanished, the tab list is reopened without it and the dialog is never
    // shown.
    if (!LoadFields(mode == ModeModify)) {
        if (reopen_) reopen_(0);
        return 0;
    }
    ui->dtpAwokeDate->setFocus();
    execModal(this);
    return 0;
}

void TfrmAwokeEdit::SetEditMode(bool modify)
{
    editMode_ = modify;
    RecordEditor::setMode(shape_, modify);
}

bool TfrmAwokeEdit::LoadFields(bool fromRecord)
{
    ContractSummary(ui->Memo2, contracts_);
    return RecordEditor::loadRecord<ReminderRecord>(list_, QStringLiteral("t_TXrec"), fromRecord, &recordId_, fields_);
}

void TfrmAwokeEdit::reloadOrClose()
{
    if (LoadFields(true)) return;
    if (reopen_) reopen_(0);
    reject();
}

void TfrmAwokeEdit::Button1Click()
{
    // In new mode the id is 0, which makes the save insert a row.
    const qint64 id = editMode_ ? recordId_ : 0;
    const qint64 cltId = RecordEditor::currentCltId(contracts_);
    if (ui->cbbCaption->currentText().trimmed().isEmpty()) {
        ShowMess(QStringLiteral("事务主题不能为空！"), MessInfo);
        ui->cbbCaption->setFocus();
        return;
    }
    if (!RecordEditor::tabTargetOk(editMode_, id, cltId)) return;
    const qint64 saved = RecordEditor::run([&](qint64* out) {
        return ReminderStore::save(dmData->ADOcnn(), fields_.collect(), cltId, id, out);
    });
    // A result of 0 means nothing was saved, and the inputs keep what was typed so the user can
    // try again.
    if (saved == 0) return;
    if (reopen_) reopen_(saved);

    const bool wasModify = editMode_;
    // After any save the editor continues in new mode, so staying open means entering a further
    // record.
    editMode_ = false;
    if (!RecordEditor::finish(shape_, wasModify)) return;
    // The inputs go back to new-record defaults for the next entry.
    LoadFields(false);
    ui->dtpAwokeDate->setFocus();
}
