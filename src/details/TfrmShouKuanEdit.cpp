#include "details/TfrmShouKuanEdit.h"
#include "ui_TfrmShouKuanEdit.h"

#include "data/AppState.h"
#include "data/DataDm.h"
#include "details/ContractSummary.h"
#include "platform/Messages.h"
#include "widgets/DataGrid.h"
#include "widgets/WindowKeys.h"

TfrmShouKuanEdit::TfrmShouKuanEdit(Dataset& contracts, DataGrid* list, std::function<void(qint64)> reopen,
                                   QWidget* parent)
    : QDialog(parent), ui(new Ui::TfrmShouKuanEdit), contracts_(contracts), list_(list), reopen_(std::move(reopen))
{
    ui->setupUi(this);
    fields_ = {ui->dtpDate,   ui->edtOldcode, ui->ceYSprice, ui->dtpYSdate,  ui->ceSKprice,
               ui->dtpSKdate, ui->ceKPprice,  ui->memo1,     ui->edtOperName};
    fields_.prepare(QStringLiteral(",0.00##;-,0.00##"));
    ui->DBNavigator1->setGrid(list_);
    connect(ui->Button1, &QPushButton::clicked, this, &TfrmShouKuanEdit::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->DBNavigator1, &RecordNavigator::moved, this, [this] { LoadFields(true); });
    WindowKeys::forEditor(this, ui->Button1, ui->Button2);
}

TfrmShouKuanEdit::~TfrmShouKuanEdit() { delete ui; }

int TfrmShouKuanEdit::ShowEditor(int mode)
{
    SetEditMode(mode == ModeModify);
    LoadFields(mode == ModeModify);
    // The amounts follow the configured decimals of totals.
    for (MoneyEdit* m : {ui->ceYSprice, ui->ceSKprice, ui->ceKPprice}) m->setDisplayFormat(AppState().MoneyFormat);
    ui->dtpDate->setFocus();
    execModal(this);
    return 0;
}

void TfrmShouKuanEdit::SetEditMode(bool modify)
{
    editMode_ = modify;
    ui->CheckBox1->setVisible(!modify);
    ui->DBNavigator1->setVisible(modify);
    setWindowTitle(modify ? QStringLiteral("合同收(付)款记录 - 修改") : QStringLiteral("合同收(付)款记录 - 新增"));
}

void TfrmShouKuanEdit::LoadFields(bool fromRecord)
{
    ContractSummary(ui->Memo2, contracts_);
    const Dataset* records = list_ ? list_->dataset() : nullptr;
    if (fromRecord && records && list_->currentRow() >= 0)
        fields_.load(ReceiptRecord::fromRow(*records, list_->currentRow()));
    else fields_.clear();
}

qint64 TfrmShouKuanEdit::currentCltId() const
{
    if (contracts_.eof()) return 0;
    return contracts_.integer(QStringLiteral("F_cltID"));
}

void TfrmShouKuanEdit::Button1Click()
{
    const qint64 id = editMode_ ? RecordSave::currentId(list_) : 0;
    const qint64 cltId = currentCltId();
    if (editMode_ && id <= 0) {
        ShowMess(DetailStore::refusalText(DetailStore::SaveResult::RecordGone), MessWarning);
        return;
    }
    if (!editMode_ && cltId <= 0) {
        ShowMess(RecordSave::unlinkedContractText(), MessInfo);
        return;
    }
    qint64 saved = 0;
    if (!RecordSave::saveWithMessages([&] { return ReceiptStore::save(dmData->ADOcnn(), fields_.collect(), cltId, id, false, &saved); })) return;
    if (reopen_) reopen_(saved);

    const bool stayOpen = !editMode_ && ui->CheckBox1->isChecked();
    SetEditMode(false);
    if (!stayOpen) {
        accept();
        return;
    }
    LoadFields(false);
    ui->dtpDate->setFocus();
}
