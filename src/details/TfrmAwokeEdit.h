#pragma once
#include "details/RecordEditor.h"
#include "details/RecordFields.h"

#include <QDialog>
#include <functional>

namespace Ui { class TfrmAwokeEdit; }
class DataGrid;
class Dataset;

// "事务提醒记录": dated reminders of the main window's current contract; the
// reminders tab is reopened on the saved row.
class TfrmAwokeEdit : public QDialog {
    Q_OBJECT
public:
    enum Mode { ModeNew = 0, ModeModify = 1 };

    // `contracts` is the contract list (its current row is the contract),
    // `list` the tab's grid (its current row is the record to modify, and the
    // navigator moves it); `reopen` reopens that list positioned on a saved F_ID.
    TfrmAwokeEdit(Dataset& contracts, DataGrid* list, std::function<void(qint64)> reopen, QWidget* parent = nullptr);
    ~TfrmAwokeEdit() override;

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

    Ui::TfrmAwokeEdit* ui;
    Dataset& contracts_;
    DataGrid* list_;
    std::function<void(qint64)> reopen_;
    ReminderFields fields_;
    RecordEditor::Shape shape_;
    bool editMode_ = false;
    qint64 recordId_ = 0;  // F_ID of the record the inputs show; 0 for a new one
};
