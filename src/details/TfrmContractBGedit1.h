#pragma once
#include <QDialog>
#include <functional>

namespace Ui { class TfrmContractBGedit1; }
class ChangeFields;
class ContractBlock;
class DataGrid;

// "合同变更记录" from the change manager: the contract comes from the picker
// or from the record being modified, and may be changed, which moves the
// record to another contract.
class TfrmContractBGedit1 : public QDialog {
    Q_OBJECT
public:
    enum Mode { ModeNew = 0, ModeModify = 1 };

    // `list` is the manager's list (t_BGrec columns plus the contract columns,
    // the signing date as c_date); `refreshList` re-runs its statement.
    TfrmContractBGedit1(DataGrid* list, std::function<void()> refreshList, QWidget* parent = nullptr);
    ~TfrmContractBGedit1() override;

    int ShowEditor(int mode);
    void SetEditMode(bool modify);
    // Fills the inputs: a new record's defaults, or the record the list has
    // current, read afresh by its F_ID. False (after a message) when that
    // record was deleted meanwhile or could not be read.
    bool LoadFields(bool fromRecord);
    bool EditMode() const { return editMode_; }
    qint64 ContractKey() const;
    ContractBlock* contractBlock() const;
    ChangeFields& fields() const { return *fields_; }
    // Whether a save wrote a change into a contract (the contract list is then out of date).
    bool appliedToContract() const { return applied_; }

private:
    // After a navigator move onto a record deleted meanwhile: the list is
    // reopened without it and the editor closes.
    void reloadOrClose();
    void Button1Click();
    bool requireContractForItem();

    Ui::TfrmContractBGedit1* ui;
    DataGrid* list_;
    std::function<void()> refreshList_;
    ChangeFields* fields_;
    bool editMode_ = false;
    qint64 recordId_ = 0;  // F_ID of the record the inputs show; 0 for a new one
    bool applied_ = false;
};
