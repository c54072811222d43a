#pragma once
#include "details/RecordEditor.h"
#include "details/RecordFields.h"

#include <QDialog>
#include <functional>

namespace Ui { class TfrmHTFJedit; }
class DataGrid;
class Dataset;

// "合同附件记录": files attached to the main window's current contract,
// stored whole in the record; "打开" shows the file or a private copy of it.
class TfrmHTFJedit : public QDialog {
    Q_OBJECT
public:
    enum Mode { ModeNew = 0, ModeModify = 1 };

    // `contracts` is the contract list (its current row is the contract),
    // `list` the tab's grid (its current row is the record to modify, and the
    // navigator moves it); `reopen` reopens that list positioned on a saved F_ID.
    TfrmHTFJedit(Dataset& contracts, DataGrid* list, std::function<void(qint64)> reopen, QWidget* parent = nullptr);
    ~TfrmHTFJedit() override;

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

    Ui::TfrmHTFJedit* ui;
    Dataset& contracts_;
    DataGrid* list_;
    std::function<void(qint64)> reopen_;
    AttachmentPanel fields_;
    RecordEditor::Shape shape_;
    bool editMode_ = false;
    qint64 recordId_ = 0;  // F_ID of the record the inputs show; 0 for a new one
};
