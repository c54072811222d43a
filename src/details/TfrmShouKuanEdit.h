#pragma once
#include "details/ReceiptFields.h"
#include "details/RecordEditor.h"

#include <QDialog>
#include <functional>

namespace Ui { class TfrmShouKuanEdit; }
class DataGrid;
class Dataset;

// "合同收(付)款记录": enters and changes the receipts and payments of the main
// window's current contract, then reopens the receipts tab on the saved row.
class TfrmShouKuanEdit : public QDialog {
    Q_OBJECT
public:
    enum Mode { ModeNew = 0, ModeModify = 1 };

    // `contracts` is the contract list (its current row is the contract),
    // `list` the receipts tab's grid (its current row is the record to modify,
    // and the navigator moves it); `reopen` reopens that list positioned on a
    // saved F_ID.
    TfrmShouKuanEdit(Dataset& contracts, DataGrid* list, std::function<void(qint64)> reopen,
                     QWidget* parent = nullptr);
    ~TfrmShouKuanEdit() override;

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
    qint64 currentCltId() const;

    Ui::TfrmShouKuanEdit* ui;
    Dataset& contracts_;
    DataGrid* list_;
    std::function<void(qint64)> reopen_;
    ReceiptFields fields_;
    RecordEditor::Shape shape_;
    bool editMode_ = false;
    qint64 recordId_ = 0;  // F_ID of the record the inputs show; 0 for a new one
};
