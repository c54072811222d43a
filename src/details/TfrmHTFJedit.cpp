/*
 * Edits one attachment record of the contract that is current in the main window's contract list.
 * AttachmentPanel binds the file inputs, and RecordEditor wires the buttons and navigator through
 * shape_. AttachmentStore saves the record, with the file content when prepareContent asks for it.
 * After a save the tab's list is reopened on the saved F_ID, and RecordEditor::finish decides
 * whether the inputs reset for another entry.
 */
#include "details/TfrmHTFJedit.h"
#include "ui_TfrmHTFJedit.h"

#include "data/DataDm.h"
#include "details/ContractSummary.h"
#include "platform/Messages.h"
#include "widgets/DataGrid.h"
#include "widgets/DateEdit.h"

#include <QComboBox>

TfrmHTFJedit::TfrmHTFJedit(Dataset& contracts, DataGrid* list, std::function<void(qint64)> reopen, QWidget* parent)
    : QDialog(parent), ui(new Ui::TfrmHTFJedit), contracts_(contracts), list_(list), reopen_(std::move(reopen))
{
    ui->setupUi(this);
    fields_.edtFilePos = ui->edtFilePos;
    fields_.edtFileName = ui->edtFileName;
    fields_.edtFileExt = ui->edtFileExt;
    fields_.Memo1 = ui->Memo1;
    fields_.cbbEmpName = ui->cbbEmpName;
    fields_.edtEditDate = ui->edtEditDate;
    fields_.sbFilePos = ui->sbFilePos;
    fields_.sbOpenFilePos = ui->sbOpenFilePos;
    // "打开" reads the record shown; a new record has no content yet.
    fields_.install(this, [this] { return editMode_ ? recordId_ : 0; });
    FillCodeComboWhenEntered(ui->cbbEmpName, "empname");
    shape_ = {this, ui->Button1, ui->Button2, ui->DBNavigator1, ui->CheckBox1, QStringLiteral("合同附件记录 - 新增"),
              QStringLiteral("合同附件记录 - 修改")};
    // Button1 saves, and a navigator move reloads the record or closes the dialog;
    // RecordEditor::setMode switches between the two titles held in shape_.
    RecordEditor::wire(shape_, list_, [this] { Button1Click(); }, [this] { reloadOrClose(); });
}

TfrmHTFJedit::~TfrmHTFJedit() { delete ui; }

int TfrmHTFJedit::ShowEditor(int mode)
{
    SetEditMode(mode == ModeModify);
    if (!LoadFields(mode == ModeModify)) {
        if (reopen_) reopen_(0);
        return 0;
    }
    ui->edtFilePos->setFocus();
    execModal(this);
    return 0;
}

void TfrmHTFJedit::SetEditMode(bool modify)
{
    editMode_ = modify;
    RecordEditor::setMode(shape_, modify);
}

bool TfrmHTFJedit::LoadFields(bool fromRecord)
{
    // The contract summary is refreshed on every load, including each navigator move and each
    // continued entry.
    ContractSummary(ui->Memo2, contracts_);
    return RecordEditor::loadRecord<AttachmentRecord>(list_, QStringLiteral("t_FJrec"), fromRecord, &recordId_, fields_);
}

void TfrmHTFJedit::reloadOrClose()
{
    if (LoadFields(true)) return;
    if (reopen_) reopen_(0);
    reject();
}

void TfrmHTFJedit::Button1Click()
{
    const qint64 id = editMode_ ? recordId_ : 0;
    // The contract is read at save time from the contract list's current row, not from the row
    // current when the dialog opened.
    const qint64 cltId = RecordEditor::currentCltId(contracts_);
    if (!RecordEditor::tabTargetOk(editMode_, id, cltId)) return;
    AttachmentStore::Content content;
    bool store = false;
    if (!fields_.prepareContent(editMode_, content, &store)) return;
    const qint64 saved = RecordEditor::run([&](qint64* out) {
        return AttachmentStore::save(dmData->ADOcnn(), fields_.collect(), store ? &content : nullptr, cltId, id, false,
                                       false, out);
    });
    // RecordEditor::run yields 0 when the save failed; the dialog then stays as it is, with the
    // inputs unchanged.
    if (saved == 0) return;
    if (reopen_) reopen_(saved);

    const bool wasModify = editMode_;
    editMode_ = false;
    if (!RecordEditor::finish(shape_, wasModify)) return;
    LoadFields(false);
    ui->edtFilePos->setFocus();
}
