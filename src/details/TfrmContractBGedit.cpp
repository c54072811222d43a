#include "details/TfrmContractBGedit.h"
#include "ui_TfrmContractBGedit.h"

#include "data/DataDm.h"
#include "details/ChangeFields.h"
#include "details/ContractSummary.h"
#include "platform/Messages.h"
#include "widgets/DataGrid.h"
#include "widgets/WindowKeys.h"

TfrmContractBGedit::TfrmContractBGedit(Dataset& contracts, DataGrid* list, std::function<void(qint64)> reopen,
                                       std::function<void()> reopenContracts, QWidget* parent)
    : QDialog(parent), ui(new Ui::TfrmContractBGedit), contracts_(contracts), list_(list), reopen_(std::move(reopen)),
      reopenContracts_(std::move(reopenContracts))
{
    ui->setupUi(this);
    fields_ = new ChangeFields(ChangeFields::Widgets::of(ui), [this] { return currentCltId(); }, {}, this);
    ui->DBNavigator1->setGrid(list_);
    connect(ui->Button1, &QPushButton::clicked, this, &TfrmContractBGedit::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->DBNavigator1, &RecordNavigator::moved, this, [this] { LoadFields(true); });
    // Enter moves on, except in the multi-line boxes.
    WindowKeys::forEditor(this, ui->Button1, ui->Button2);
}

TfrmContractBGedit::~TfrmContractBGedit() { delete ui; }

int TfrmContractBGedit::ShowEditor(int mode)
{
    SetEditMode(mode == ModeModify);
    LoadFields(mode == ModeModify);
    ui->dtpSTdate->setFocus();
    execModal(this);
    return 0;
}

void TfrmContractBGedit::SetEditMode(bool modify)
{
    editMode_ = modify;
    ui->CheckBox1->setVisible(!modify);
    ui->DBNavigator1->setVisible(modify);
    setWindowTitle(modify ? QStringLiteral("合同变更记录 - 修改") : QStringLiteral("合同变更记录 - 新增"));
}

void TfrmContractBGedit::LoadFields(bool fromRecord)
{
    ContractSummary(ui->memList, contracts_);
    const Dataset* records = list_ ? list_->dataset() : nullptr;
    if (fromRecord && records && list_->currentRow() >= 0)
        fields_->load(ChangeRecord::fromRow(*records, list_->currentRow()));
    else fields_->clear();
}

qint64 TfrmContractBGedit::currentCltId() const
{
    if (contracts_.eof()) return 0;
    return contracts_.integer(QStringLiteral("F_cltID"));
}

void TfrmContractBGedit::Button1Click()
{
    const qint64 id = editMode_ ? RecordSave::currentId(list_) : 0;
    if (editMode_ && id <= 0) {
        ShowMess(DetailStore::refusalText(DetailStore::SaveResult::RecordGone), MessWarning);
        return;
    }
    if (!fields_->check()) return;
    ChangeStore::SaveRequest q;
    q.record = fields_->collect();
    q.contract.cltId = currentCltId();
    if (q.contract.cltId <= 0) {
        ShowMess(RecordSave::unlinkedContractText(), MessInfo);
        return;
    }
    q.contract.code = contracts_.text(QStringLiteral("F_code"));
    q.contract.name = contracts_.text(QStringLiteral("F_name"));
    q.id = id;
    q.applyToContract = ui->cbBGflag->isChecked();
    qint64 saved = 0;
    if (!RecordSave::saveWithMessages([&] { return ChangeStore::save(dmData->ADOcnn(), q, &saved); })) return;
    // After the commit, so that the lists never show values a failed commit rolled back.
    if (q.applyToContract && reopenContracts_) reopenContracts_();
    if (reopen_) reopen_(saved);

    const bool stayOpen = !editMode_ && ui->CheckBox1->isChecked();
    SetEditMode(false);
    if (!stayOpen) {
        accept();
        return;
    }
    LoadFields(false);
    ui->dtpSTdate->setFocus();
}
