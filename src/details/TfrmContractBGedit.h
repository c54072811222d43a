#pragma once
#include <QDialog>
#include <functional>

namespace Ui { class TfrmContractBGedit; }
class ChangeFields;
class DataGrid;
class Dataset;

// "合同变更记录": enters and changes the change records of the main window's
// current contract; on request writes the new value into the contract, then
// reopens the contract list and the changes tab on the saved row.
class TfrmContractBGedit : public QDialog {
    Q_OBJECT
public:
    enum Mode { ModeNew = 0, ModeModify = 1 };

    // `contracts` is the contract list (its current row is the contract),
    // `list` the changes tab's grid (its current row is the record to modify,
    // the navigator moves it); `reopen` reopens that list positioned on a
    // saved F_ID; `reopenContracts` reopens the contract list on the same
    // contract after a change was applied to it.
    TfrmContractBGedit(Dataset& contracts, DataGrid* list, std::function<void(qint64)> reopen,
                       std::function<void()> reopenContracts, QWidget* parent = nullptr);
    ~TfrmContractBGedit() override;

    int ShowEditor(int mode);
    void SetEditMode(bool modify);
    // Fills the inputs: a new record's defaults, or the record the list has
    // current, read afresh by its F_ID. False (after a message) when that
    // record was deleted meanwhile or could not be read.
    bool LoadFields(bool fromRecord);
    bool EditMode() const { return editMode_; }
    ChangeFields& fields() const { return *fields_; }

private:
    // After a navigator move onto a record deleted meanwhile: the list is
    // reopened without it and the editor closes.
    void reloadOrClose();
    void Button1Click();
    // F_cltID of the contract the editor was opened on. A change applied to
    // it may take it out of the filtered contract list, whose current row is
    // then another contract; "连续新增" keeps adding to this one.
    qint64 currentCltId() const;
    void showContractSummary();

    Ui::TfrmContractBGedit* ui;
    Dataset& contracts_;
    DataGrid* list_;
    std::function<void(qint64)> reopen_;
    std::function<void()> reopenContracts_;
    ChangeFields* fields_;
    qint64 cltId_ = 0;
    bool editMode_ = false;
    qint64 recordId_ = 0;  // F_ID of the record the inputs show; 0 for a new one
};
