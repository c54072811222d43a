#pragma once
#include "details/ReceiptFields.h"
#include "details/RecordEditor.h"

#include <QDialog>
#include <functional>

namespace Ui { class TfrmShouKuanEdit1; }
class ContractBlock;
class DataGrid;

// "合同收付款项": enters and changes receipts and payments from the receipts
// manager. The contract comes from the picker or from the record being
// modified, and may be changed, which moves the record to another contract.
class TfrmShouKuanEdit1 : public QDialog {
    Q_OBJECT
public:
    enum Mode { ModeNew = 0, ModeModify = 1 };

    // `list` is the manager's list (receipt columns plus the contract columns,
    // the signing date as c_date); `refreshList` re-runs its statement.
    TfrmShouKuanEdit1(DataGrid* list, std::function<void()> refreshList, QWidget* parent = nullptr);
    ~TfrmShouKuanEdit1() override;

    int ShowEditor(int mode);
    void SetEditMode(bool modify);
    // Fills the inputs: a new record's defaults, or the record the list has
    // current, read afresh by its F_ID. False (after a message) when that
    // record was deleted meanwhile or could not be read.
    bool LoadFields(bool fromRecord);
    bool EditMode() const { return editMode_; }
    qint64 ContractKey() const;
    ContractBlock* contractBlock() const;

private:
    // After a navigator move onto a record deleted meanwhile: the list is
    // reopened without it and the editor closes.
    void reloadOrClose();
    void Button1Click();

    Ui::TfrmShouKuanEdit1* ui;
    DataGrid* list_;
    std::function<void()> refreshList_;
    ReceiptFields fields_;
    RecordEditor::Shape shape_;
    bool editMode_ = false;
    qint64 recordId_ = 0;  // F_ID of the record the inputs show; 0 for a new one
};
