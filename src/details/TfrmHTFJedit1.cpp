/*
 * Edits one attachment record from the attachment manager, where the contract is picked in
 * ContractBlock1 or comes with the record being modified. Fields, buttons and navigator are wired
 * as in the tab editor. Saving passes ContractKey() to AttachmentStore, then re-runs the manager's
 * list and positions it on the saved F_ID by key. RecordEditor::finish decides whether the dialog
 * stays open for another new record.
 */
#include "details/TfrmHTFJedit1.h"
#include "ui_TfrmHTFJedit1.h"

#include "data/DataDm.h"
#include "details/ContractBlock.h"
#include "platform/Messages.h"
#include "widgets/DataGrid.h"
#include "widgets/DateEdit.h"

#include <QComboBox>

TfrmHTFJedit1::TfrmHTFJedit1(DataGrid* list, std::function<void()> refreshList, QWidget* parent)
    : QDialog(parent), ui(new Ui::TfrmHTFJedit1), list_(list), refreshList_(std::move(refreshList))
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
    // The block's picker targets attachments, and Tab moves from the contract code straight to the
    // file position.
    ui->ContractBlock1->setTarget(PickTarget::Attachments);
    setTabOrder(ui->ContractBlock1->codeEdit(), ui->edtFilePos);
    shape_ = {this, ui->Button1, ui->Button2, ui->DBNavigator1, ui->CheckBox1, QStringLiteral("合同附件 - 新增"),
              QStringLiteral("合同附件 - 修改")};
    RecordEditor::wire(shape_, list_, [this] { Button1Click(); }, [this] { reloadOrClose(); });
}

TfrmHTFJedit1::~TfrmHTFJedit1() { delete ui; }

qint64 TfrmHTFJedit1::ContractKey() const { return ui->ContractBlock1->key(); }

ContractBlock* TfrmHTFJedit1::contractBlock() const { return ui->ContractBlock1; }

int TfrmHTFJedit1::ShowEditor(int mode)
{
    SetEditMode(mode == ModeModify);
    if (!LoadFields(mode == ModeModify)) {
        if (refreshList_) refreshList_();
        return 0;
    }
    ui->edtFilePos->setFocus();
    execModal(this);
    return 0;
}

void TfrmHTFJedit1::SetEditMode(bool modify)
{
    editMode_ = modify;
    RecordEditor::setMode(shape_, modify);
}

bool TfrmHTFJedit1::LoadFields(bool fromRecord)
{
    return RecordEditor::loadRecord<AttachmentRecord>(list_, QStringLiteral("t_FJrec"), fromRecord, &recordId_, fields_, ui->ContractBlock1);
}

void TfrmHTFJedit1::reloadOrClose()
{
    if (LoadFields(true)) return;
    if (refreshList_) refreshList_();
    reject();
}

void TfrmHTFJedit1::Button1Click()
{
    const qint64 id = editMode_ ? recordId_ : 0;
    // A modify is first checked for a valid F_ID, then any save needs a contract in the block;
    // either failure returns without saving.
    if (editMode_ && !RecordEditor::recordOk(id)) return;
    if (!ui->ContractBlock1->requireContract()) return;
    AttachmentStore::Content content;
    bool store = false;
    // prepareContent may refuse the save; store says whether file content goes with it, and
    // otherwise nullptr is passed.
    if (!fields_.prepareContent(editMode_, content, &store)) return;
    const qint64 saved = RecordEditor::run([&](qint64* out) {
        return AttachmentStore::save(dmData->ADOcnn(), fields_.collect(), store ? &content : nullptr, ContractKey(), id,
                                       true, true, out);
    });
    if (saved == 0) return;
    if (refreshList_) refreshList_();
    // By its key: the manager's list is ordered by date, so the new record is seldom its last row.
    RecordSave::positionOn(list_, saved);

    const bool wasModify = editMode_;
    // editMode_ is cleared before finish so that a continued entry is saved as a new record;
    // wasModify keeps what this save was.
    editMode_ = false;
    if (!RecordEditor::finish(shape_, wasModify)) return;
    LoadFields(false);
    ui->edtFilePos->setFocus();
}
