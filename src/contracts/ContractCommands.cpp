/*
 * Free functions that run contract dialogs. New, modify and copy open TfrmContractEdit in the
 * matching mode on the given grid and pass on the refresh callback. Modify and copy first refuse
 * an empty list with a message. RunContractQuery returns the advanced-query dialog's statement.
 * ContractInputs holds helpers for the editor's fields: a category picker, a client picker, a
 * contact lookup, code-list combos and caption labels.
 */
#include "contracts/ContractCommands.h"

#include "clients/ClientPicker.h"
#include "codes/CategoryPicker.h"
#include "contracts/TDLGcontractCX.h"
#include "contracts/TfrmContractEdit.h"
#include "contracts/TfrmZDYset.h"
#include "data/AppState.h"
#include "data/DataDm.h"
#include "widgets/DataGrid.h"
#include "platform/Messages.h"

#include <QComboBox>
#include <QLineEdit>

namespace {
// True for a null grid, a missing or empty dataset, or a grid with no current row.
bool listIsEmpty(DataGrid* list)
{
    return !list || !list->dataset() || list->dataset()->isEmpty() || list->currentRow() < 0;
}

void runEditor(DataGrid* list, std::function<void()> refresh, QWidget* parent, int mode,
               const QString& categoryPath = QString())
{
    // The editor is a local object, so it lives only for the duration of this call. The category
    // path is passed only by NewContract; modify and copy leave it empty.
    TfrmContractEdit editor(list, std::move(refresh), parent);
    editor.setDefaultType(categoryPath);
    editor.ShowEditor(mode);
}
}

void NewContract(DataGrid* list, std::function<void()> refresh, QWidget* parent, const QString& categoryPath)
{
    runEditor(list, std::move(refresh), parent, TfrmContractEdit::ModeNew, categoryPath);
}

void ModifyContract(DataGrid* list, std::function<void()> refresh, QWidget* parent)
{
    if (listIsEmpty(list)) {
        ShowMess(QStringLiteral("此表为空，没有客户记录需要修改！"), MessError);
        return;
    }
    runEditor(list, std::move(refresh), parent, TfrmContractEdit::ModeModify);
}

void CopyContract(DataGrid* list, std::function<void()> refresh, QWidget* parent)
{
    if (listIsEmpty(list)) {
        ShowMess(QStringLiteral("合同记录是空，不能复制！"), MessInfo);
        return;
    }
    runEditor(list, std::move(refresh), parent, TfrmContractEdit::ModeCopy);
}

void ShowCustomSettings(QWidget* parent)
{
    TfrmZDYset window(parent);
    window.ShowSettings();
}

SqlWithParams RunContractQuery(QWidget* parent)
{
    TDLGcontractCX dialog(parent);
    return dialog.Query();
}

namespace ContractInputs {
void PickType(QLineEdit* typeBox, QWidget* parent)
{
    QString path = typeBox->text();
    // The box keeps its text unless the picker reports a choice.
    if (PickCategory(2, path, parent)) typeBox->setText(path);
}

bool PickParty(QLineEdit* partyBox, QWidget* parent)
{
    const QString chosen = PickClient(partyBox->text(), parent);
    // A blank choice leaves the box unchanged and reports false.
    if (chosen.trimmed().isEmpty()) return false;
    partyBox->setText(chosen);
    return true;
}

QString ClientLinkMan(const QString& clientName)
{
    // Takes the contact of the first Client row whose F_name equals the name.
    return dmData->QueryString(QStringLiteral("select top 1 F_linkMan from Client where F_name = ? "), {clientName});
}

void FillCodeList(QComboBox* combo, const QString& type)
{
    // The current text is saved because FillCombo replaces the items; it is put back afterwards.
    const QString text = combo->currentText();
    // Code types are compared without regard to case ("empName" is "empname").
    dmData->FillCombo(QStringLiteral("select distinct F_name from t_code where (F_name <> '') and lower(F_type) = ? "),
                      combo, {type.toLower()});
    combo->setEditText(text);
}

// Appends a full-width colon to the caption, for use as a field label.
QString CustomLabel(int entry) { return AppState().Captions[entry] + QStringLiteral("："); }
}
