#pragma once
#include "details/RecordEditor.h"
#include "details/RecordFields.h"

#include <QDialog>
#include <functional>

namespace Ui { class TfrmHTZXedit; }
class DataGrid;
class Dataset;

// "合同执行情况": enters and changes the execution records of the main
// window's current contract, then reopens the execution tab on the saved row.
class TfrmHTZXedit : public QDialog {
    Q_OBJECT
public:
    enum Mode { ModeNew = 0, ModeModify = 1 };

    // `contracts` is the contract list (its current row is the contract),
    // `list` the tab's grid (its current row is the record to modify, and the
    // navigator moves it); `reopen` reopens that list positioned on a saved F_ID.
    TfrmHTZXedit(Dataset& contracts, DataGrid* list, std::function<void(qint64)> reopen, QWidget* parent = nullptr);
    ~TfrmHTZXedit() override;

    int ShowEditor(int mode);
    void SetEditMode(bool modify);
    // Fills the inputs: a new record's defaults, or the record the list has
    // current, read afresh by its F_ID. False (after a message) when that
    // record was deleted meanwhile or could not be read.
    bool LoadFields(bool fromRecord);
    bool EditMode() const { return editMode_; }

private:
    // After a navigator move onto a record deleted meanwhile: the list is
    // reopened without it and the editor closes.
    void reloadOrClose();
    void Button1Click();

    Ui::TfrmHTZXedit* ui;
    Dataset& contracts_;
    DataGrid* list_;
    std::function<void(qint64)> reopen_;
    ExecutionFields fields_;
    RecordEditor::Shape shape_;
    bool editMode_ = false;
    qint64 recordId_ = 0;  // F_ID of the record the inputs show; 0 for a new one
};
