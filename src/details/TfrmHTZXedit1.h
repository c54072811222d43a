#pragma once
#include "details/RecordEditor.h"
#include "details/RecordFields.h"

#include <QDialog>
#include <functional>

namespace Ui { class TfrmHTZXedit1; }
class ContractBlock;
class DataGrid;

// "合同执行情况" from the execution manager: the contract comes from the
// picker or from the record being modified, and may be changed.
class TfrmHTZXedit1 : public QDialog {
    Q_OBJECT
public:
    enum Mode { ModeNew = 0, ModeModify = 1 };

    // `list` is the manager's list (record columns plus the contract columns,
    // the signing date as c_date, the salesman as c_empName); `refreshList`
    // re-runs its statement.
    TfrmHTZXedit1(DataGrid* list, std::function<void()> refreshList, QWidget* parent = nullptr);
    ~TfrmHTZXedit1() override;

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

    Ui::TfrmHTZXedit1* ui;
    DataGrid* list_;
    std::function<void()> refreshList_;
    ExecutionFields fields_;
    RecordEditor::Shape shape_;
    bool editMode_ = false;
    qint64 recordId_ = 0;  // F_ID of the record the inputs show; 0 for a new one
};
