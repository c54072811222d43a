/*
 * Edits one contract in a dialog that serves add, copy and modify, reading from and refreshing the
 * list grid it is given. ShowEditor picks the mode. SetEditMode records whether this is a modify,
 * LoadFields fills the inputs from the grid's current row or with defaults, and LockApproved makes
 * an approved record read-only. btnOKClick validates the name and code, writes collectValues
 * through ContractOperations::WriteContract, refreshes the list and selects the saved row.
 * editCltId_ carries the link key from loading to saving.
 */
#include "contracts/TfrmContractEdit.h"
#include "contracts/ContractOperations.h"
#include "ui_TfrmContractEdit.h"

#include "contracts/ContractCommands.h"
#include "data/AppState.h"
#include "data/DataDm.h"
#include "widgets/DataGrid.h"
#include "data/PubUnit.h"
#include "widgets/WindowKeys.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/InputLook.h"
#include "platform/Messages.h"

#include <QEvent>

namespace {
// The end date alone reads as empty only below this day.
const QString kEndDateThreshold = QStringLiteral("1901-08-13");

// Read-only (or disabled where there is no read-only form) in the locked look, or back.
void setLocked(QWidget* w, bool locked)
{
    // Line, plain-text and date editors become read-only; any other widget, such as a button or
    // combo box, is disabled. The look is set either way.
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(locked);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->setReadOnly(locked);
    else if (auto* d = qobject_cast<DateEdit*>(w)) d->setReadOnly(locked);
    else w->setEnabled(!locked);
    InputLook::set(w, locked ? InputLook::Locked : InputLook::Normal);
}

}

TfrmContractEdit::TfrmContractEdit(DataGrid* list, std::function<void()> refreshList, QWidget* parent)
    : QDialog(parent), ui(new Ui::TfrmContractEdit), list_(list), refreshList_(std::move(refreshList))
{
    ui->setupUi(this);
    // The navigator steps through the same grid the editor reads from, and its moved signal
    // reloads the fields.
    ui->DBNavigator1->setGrid(list_);
    ui->rceSZ1->setDisplayFormat(QStringLiteral(",0.########"));
    ui->rceSZ2->setDisplayFormat(QStringLiteral(",0.########"));
    ui->rceSZ3->setDisplayFormat(QStringLiteral(",0.########"));

    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmContractEdit::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TfrmContractEdit::btnCancelClick);
    connect(ui->btnType, &QToolButton::clicked, this, &TfrmContractEdit::btnTypeClick);
    connect(ui->btnClient1, &QToolButton::clicked, this, [this] { btnClientClick(1); });
    connect(ui->btnClient2, &QToolButton::clicked, this, [this] { btnClientClick(2); });
    connect(ui->btnFilePath, &QToolButton::clicked, this, &TfrmContractEdit::btnFilePathClick);
    connect(ui->btnGDpath, &QToolButton::clicked, this, &TfrmContractEdit::btnGDpathClick);
    connect(ui->btnOpenFile, &QPushButton::clicked, this, [this] { btnOpenClick(ui->cbeFilePath->text()); });
    connect(ui->btnOpenGD, &QPushButton::clicked, this, [this] { btnOpenClick(ui->cbeGDpath->text()); });
    connect(ui->cbGDflag, &QCheckBox::clicked, this, &TfrmContractEdit::cbGDflagClick);
    connect(ui->DBNavigator1, &RecordNavigator::moved, this, &TfrmContractEdit::onNavigatorMoved);
    // The status and price-unit lists are filled on focus by eventFilter.
    ui->cbbStatus->installEventFilter(this);
    ui->cbbPriceUnit->installEventFilter(this);
    WindowKeys::forEditor(this, ui->btnOK, ui->btnCancel);
    // Captions are applied here and again in each ShowEditor, so changes made between shows are
    // picked up.
    applyCaptions();
}

TfrmContractEdit::~TfrmContractEdit() { delete ui; }

int TfrmContractEdit::ShowEditor(int mode)
{
    switch (mode) {
    case ModeModify:
        SetEditMode(true);
        LoadFields(true);
        break;
    case ModeCopy:
        // Copy starts from the current record but as a new contract. It is not a modify, it is
        // unlocked whatever the approver, and it gets a fresh link key and a new or empty code.
        SetEditMode(false);
        LoadFields(true);
        LockApproved(QString());
        // The next link key is one above the largest stored; for example, a largest of 41 gives
        // 42.
        editCltId_ = dmData->QueryInt(QStringLiteral("select max(F_cltID) from Contract")) + 1;
        if (AppState().AutoContractCode) fillGeneratedCode();
        else ui->edtcode->clear();
        break;
    default:
        SetEditMode(false);
        LoadFields(false);
        break;
    }
    // Runs after LoadFields, and keeps the loaded salesman and department texts across the list
    // refill.
    fillScopeLists();
    applyCaptions();
    ApplyImeToControls(this);
    // The result of the dialog is not passed on; the method returns 0 in every case.
    execModal(this);
    return 0;
}

void TfrmContractEdit::SetEditMode(bool modify)
{
    editMode_ = modify;
    // CheckBox1 appears only when adding, and the navigator only when modifying.
    ui->CheckBox1->setVisible(!modify);
    ui->DBNavigator1->setVisible(modify);
    setWindowTitle(modify ? QStringLiteral("合同档案 - 修改") : QStringLiteral("合同档案 - 新增"));
}

void TfrmContractEdit::LoadFields(bool fromRecord)
{
    if (fromRecord) {
        const Dataset* ds = list_ ? list_->dataset() : nullptr;
        const int row = list_ ? list_->currentRow() : -1;
        // With no grid, dataset or current row, the inputs keep what they held, and the archive
        // and scope steps at the end are skipped.
        if (!ds || row < 0) return;
        auto text = [&](const char* field) {
            // A missing column reads as empty text, 0 or today, so loading still works without
            // that field.
            const int col = ds->fieldIndex(QString::fromLatin1(field));
            return col < 0 ? QString() : ds->text(row, col);
        };
        auto number = [&](const char* field) {
            const int col = ds->fieldIndex(QString::fromLatin1(field));
            return col < 0 ? 0.0 : ds->number(row, col);
        };
        auto dateOr = [&](const char* field) {
            // Only the first ten characters are parsed, so a value with a time part still reads as
            // a date. An unparsable value becomes today.
            const QDate d = QDate::fromString(text(field).left(10), QStringLiteral("yyyy-MM-dd"));
            return d.isValid() ? d : Clock::today();
        };
        ui->edtcode->setText(text("F_code"));
        ui->edtName->setText(text("F_name"));
        ui->cbeType->setText(text("F_type"));
        ui->cbbEmpName->setEditText(text("F_empName"));
        ui->dtpDate->setDate(dateOr("F_date"));
        ui->ceTotalPrice->setValue(number("F_totalPrice"));
        ui->dtpBeginDate->setStoredText(text("F_beginDate"));
        // Only the end date is given kEndDateThreshold as a second argument.
        ui->dtpEndDate->setStoredText(text("F_endDate"), kEndDateThreshold);
        ui->cbbStatus->setEditText(text("F_status"));
        ui->Memo1->setPlainText(text("F_memo1"));
        ui->cbeFilePath->setText(text("F_filePath"));
        ui->Memo2->setPlainText(text("F_memo2"));
        ui->cbGDflag->setChecked(number("F_GDflag") != 0);
        ui->cbeGDpath->setText(text("F_GDpath"));
        ui->dtpeditdate->setDate(dateOr("F_editDate"));
        ui->cbeClient1->setText(text("F_client1"));
        ui->cbeClient2->setText(text("F_client2"));
        ui->edtFZR1->setText(text("F_FZR1"));
        ui->edtFZR2->setText(text("F_FZR2"));
        (number("F_SFflag") == -1 ? ui->rbFK : ui->rbSK)->setChecked(true);
        ui->cbbPriceUnit->setEditText(text("F_priceUnit"));
        ui->cbbDept->setEditText(text("F_dept"));
        QLineEdit* zf[] = {ui->edtZF1, ui->edtZF2, ui->edtZF3, ui->edtZF4, ui->edtZF5};
        // Field names F_ZF1 to F_ZF5 are built by number to match the five inputs; the same is
        // done below for SZ and RQ.
        for (int i = 0; i < 5; ++i) zf[i]->setText(text(QStringLiteral("F_ZF%1").arg(i + 1).toLatin1().constData()));
        MoneyEdit* sz[] = {ui->rceSZ1, ui->rceSZ2, ui->rceSZ3};
        DateEdit* rq[] = {ui->dtpRQ1, ui->dtpRQ2, ui->dtpRQ3};
        for (int i = 0; i < 3; ++i) {
            sz[i]->setValue(number(QStringLiteral("F_SZ%1").arg(i + 1).toLatin1().constData()));
            rq[i]->setStoredText(text(QStringLiteral("F_RQ%1").arg(i + 1).toLatin1().constData()));
        }
        // A key below 1 here makes btnOKClick use the record's own F_ID as link key.
        editCltId_ = static_cast<qint64>(number("F_cltID"));  // a null key reads 0
        // Any non-blank F_SHemp locks the inputs.
        LockApproved(text("F_SHemp"));
    } else {
        editCltId_ = dmData->QueryInt(QStringLiteral("select max(F_cltID) from Contract")) + 1;
        if (AppState().AutoContractCode) fillGeneratedCode();
        else ui->edtcode->clear();
        // The default type is applied only when it is set and is not the two-backslash value;
        // otherwise cbeType keeps its text.
        if (!defaultType_.isEmpty() && defaultType_ != QLatin1String("\\\\")) ui->cbeType->setText(defaultType_);
        for (QLineEdit* e : {ui->edtName, ui->cbeFilePath, ui->cbeGDpath, ui->cbeClient1, ui->cbeClient2, ui->edtFZR1,
                             ui->edtFZR2, ui->edtZF1, ui->edtZF2, ui->edtZF3, ui->edtZF4, ui->edtZF5})
            e->clear();
        for (QComboBox* c : {ui->cbbEmpName, ui->cbbPriceUnit, ui->cbbDept}) c->setEditText(QString());
        ui->cbbStatus->setEditText(QStringLiteral("未执行"));
        ui->Memo1->clear();
        ui->Memo2->clear();
        ui->ceTotalPrice->setValue(0);
        for (MoneyEdit* m : {ui->rceSZ1, ui->rceSZ2, ui->rceSZ3}) m->setValue(0);
        ui->dtpDate->setDate(Clock::today());
        ui->dtpeditdate->setDate(Clock::today());
        // These optional dates start at today but unchecked.
        for (DateEdit* d : {ui->dtpBeginDate, ui->dtpEndDate, ui->dtpRQ1, ui->dtpRQ2, ui->dtpRQ3}) {
            d->setDate(Clock::today());
            d->setChecked(false);
        }
        ui->cbGDflag->setChecked(false);
        ui->rbSK->setChecked(true);
    }
    // In every loaded case, an unticked archive flag clears the archive path and hides its inputs.
    if (!ui->cbGDflag->isChecked()) ui->cbeGDpath->clear();
    showArchivePath(ui->cbGDflag->isChecked());
    // Runs last so the scope rule overrides whatever salesman was loaded.
    keepScopeSalesman();
}

void TfrmContractEdit::LockApproved(const QString& approver)
{
    const bool locked = !approver.trimmed().isEmpty();
    QWidget* inputs[] = {ui->edtcode, ui->edtName, ui->cbeType, ui->btnType, ui->cbbEmpName, ui->dtpDate,
                         ui->ceTotalPrice, ui->cbbPriceUnit, ui->cbbDept, ui->dtpBeginDate, ui->dtpEndDate,
                         ui->Memo1, ui->Memo2, ui->cbeClient1, ui->btnClient1, ui->cbeClient2, ui->btnClient2,
                         ui->edtFZR1, ui->edtFZR2, ui->RadioGroup1, ui->dtpeditdate};
    for (QWidget* w : inputs) setLocked(w, locked);
    // setLocked above sets edtcode's read-only state to the lock state, replacing what
    // setCodeGenerated set, and strong focus is restored here.
    ui->edtcode->setFocusPolicy(Qt::StrongFocus);
    // Called again because setLocked(false) would re-enable a salesman combo that scope 1 keeps
    // locked.
    keepScopeSalesman();
}

// --- pieces ---

void TfrmContractEdit::applyCaptions()
{
    QLabel* labels[] = {ui->lblZF1, ui->lblZF2, ui->lblZF3, ui->lblZF4, ui->lblZF5, ui->lblSZ1,
                        ui->lblSZ2, ui->lblSZ3, ui->lblRQ1, ui->lblRQ2, ui->lblRQ3};
    // CustomLabel numbers 1 to 11 go to ZF1–ZF5, SZ1–SZ3 and RQ1–RQ3, in that order.
    for (int i = 0; i < 11; ++i) labels[i]->setText(ContractInputs::CustomLabel(i + 1));
    MoneyEdit* numbers[] = {ui->rceSZ1, ui->rceSZ2, ui->rceSZ3};
    // SZ1 to SZ3 show as percentages when IsRateTitle accepts Captions 6, 7 and 8 respectively.
    for (int i = 0; i < 3; ++i) numbers[i]->setPercent(IsRateTitle(AppState().Captions[6 + i]));
}

void TfrmContractEdit::fillScopeLists()
{
    // The texts are saved before FillScopeCombos refills the lists and written back afterwards.
    const QString salesman = ui->cbbEmpName->currentText();
    const QString dept = ui->cbbDept->currentText();
    dmData->FillScopeCombos(ui->cbbEmpName, ui->cbbDept);
    ui->cbbEmpName->setEditText(salesman);
    ui->cbbDept->setEditText(dept);
    keepScopeSalesman();
}

// An operator who sees only their own contracts is the salesman of every
// contract they enter, whatever the mode or the record shown.
void TfrmContractEdit::keepScopeSalesman()
{
    if (AppState().ScopeFlag != 1) return;
    ui->cbbEmpName->setEditText(AppState().OperName);
    // setLocked disables the combo, because a combo box has no read-only form here.
    setLocked(ui->cbbEmpName, true);
}

void TfrmContractEdit::fillGeneratedCode()
{
    try {
        // On success the code is read-only with the generated look. Either failure empties the
        // field and makes it typeable, which lets btnOKClick detect the failure by an empty code.
        ui->edtcode->setText(ContractOperations::NextContractCode(*dmData));
        setCodeGenerated(true);
    } catch (const CodeError& e) {
        ui->edtcode->clear();
        setCodeGenerated(false);
        ShowMess(e.message(), MessWarning);
    } catch (const DbError& e) {
        ui->edtcode->clear();
        setCodeGenerated(false);
        ShowMess(QStringLiteral("操作失败，请检查数据连接... ") + QLatin1Char('\n') + e.message(), MessError);
    }
}

void TfrmContractEdit::setCodeGenerated(bool generated)
{
    ui->edtcode->setReadOnly(generated);
    // A generated code can still be clicked into, but Tab skips it.
    ui->edtcode->setFocusPolicy(generated ? Qt::ClickFocus : Qt::StrongFocus);
    InputLook::set(ui->edtcode, generated ? InputLook::Generated : InputLook::Normal);
}

void TfrmContractEdit::showArchivePath(bool visible)
{
    for (QWidget* w : {static_cast<QWidget*>(ui->cbeGDpath), static_cast<QWidget*>(ui->lblGDpath),
                       static_cast<QWidget*>(ui->btnGDpath), static_cast<QWidget*>(ui->btnOpenGD)})
        w->setVisible(visible);
}

qint64 TfrmContractEdit::currentId() const
{
    // Only a modify has a record id. Add and copy use 0, so the duplicate queries exclude id 0.
    if (!editMode_ || !list_ || !list_->dataset() || list_->currentRow() < 0) return 0;
    const Dataset* ds = list_->dataset();
    return ds->integer(list_->currentRow(), ds->fieldIndex(QStringLiteral("F_ID")));
}

QVariantMap TfrmContractEdit::collectValues() const
{
    // Text fields are trimmed, except the five ZF texts, which are stored as typed. Dates are
    // written as yyyy-MM-dd, and SFflag is -1 for rbFK, otherwise 1.
    auto t = [](const QString& s) { return QVariant(s.trimmed()); };
    QVariantMap v{
        {QStringLiteral("cltID"), editCltId_},
        {QStringLiteral("code"), t(ui->edtcode->text())},
        {QStringLiteral("name"), t(ui->edtName->text())},
        {QStringLiteral("Type"), t(ui->cbeType->text())},
        {QStringLiteral("empName"), t(ui->cbbEmpName->currentText())},
        {QStringLiteral("date"), ui->dtpDate->date().toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("totalPrice"), ui->ceTotalPrice->value()},
        {QStringLiteral("beginDate"), ui->dtpBeginDate->storedText()},
        {QStringLiteral("endDate"), ui->dtpEndDate->storedText()},
        {QStringLiteral("status"), t(ui->cbbStatus->currentText())},
        {QStringLiteral("memo1"), t(ui->Memo1->toPlainText())},
        {QStringLiteral("filePath"), t(ui->cbeFilePath->text())},
        {QStringLiteral("memo2"), t(ui->Memo2->toPlainText())},
        {QStringLiteral("GDflag"), ui->cbGDflag->isChecked()},
        {QStringLiteral("GDpath"), t(ui->cbeGDpath->text())},
        {QStringLiteral("editDate"), ui->dtpeditdate->date().toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("client1"), t(ui->cbeClient1->text())},
        {QStringLiteral("client2"), t(ui->cbeClient2->text())},
        {QStringLiteral("FZR1"), t(ui->edtFZR1->text())},
        {QStringLiteral("FZR2"), t(ui->edtFZR2->text())},
        {QStringLiteral("SFflag"), ui->rbFK->isChecked() ? -1 : 1},
        {QStringLiteral("priceUnit"), t(ui->cbbPriceUnit->currentText())},
        {QStringLiteral("dept"), t(ui->cbbDept->currentText())},
        {QStringLiteral("ZF1"), ui->edtZF1->text()},
        {QStringLiteral("ZF2"), ui->edtZF2->text()},
        {QStringLiteral("ZF3"), ui->edtZF3->text()},
        {QStringLiteral("ZF4"), ui->edtZF4->text()},
        {QStringLiteral("ZF5"), ui->edtZF5->text()},
        {QStringLiteral("SZ1"), ui->rceSZ1->value()},
        {QStringLiteral("SZ2"), ui->rceSZ2->value()},
        {QStringLiteral("SZ3"), ui->rceSZ3->value()},
        {QStringLiteral("RQ1"), ui->dtpRQ1->storedText()},
        {QStringLiteral("RQ2"), ui->dtpRQ2->storedText()},
        {QStringLiteral("RQ3"), ui->dtpRQ3->storedText()},
    };
    return v;
}

void TfrmContractEdit::positionList(qint64 id)
{
    if (!list_ || !list_->dataset()) return;
    Dataset* ds = list_->dataset();
    // The saved row is found by F_ID. If it is absent, the last row is selected, and an empty list
    // is left alone.
    const int row = ds->find(ds->fieldIndex(QStringLiteral("F_ID")), id);
    if (row >= 0) list_->setCurrentRow(row);
    else if (!ds->isEmpty()) list_->setCurrentRow(ds->rowCount() - 1);
}

// --- handlers ---

void TfrmContractEdit::btnOKClick()
{
    const qint64 id = currentId();
    if (editCltId_ < 1) editCltId_ = id;  // a contract stored without a link key takes its own F_ID
    const QString name = ui->edtName->text().trimmed();
    // A blank name stops the save before any query runs.
    if (name.isEmpty()) {
        ShowMess(QStringLiteral("当前合同名称不能为空！"), MessInfo);
        ui->edtName->setFocus();
        return;
    }
    const bool autoCode = AppState().AutoContractCode;
    const QString code = ui->edtcode->text().trimmed();
    // A count above 0 means another record holds this code. With manual codes this stops the save.
    // With auto codes a fresh code is generated instead, and saving stops only if generation
    // failed and left the field empty.
    if (!code.isEmpty() && dmData->QueryInt(ContractOperations::kCodeHolderSql, {code, id}) > 0) {
        if (!autoCode) {
            ShowMess(QStringLiteral("合同编号重复，请重新输入！"), MessInfo);
            ui->edtcode->setFocus();
            return;
        }
        fillGeneratedCode();
        if (ui->edtcode->text().isEmpty()) {
            ui->edtcode->setFocus();
            return;
        }
    }
    // A duplicate name is only a warning: an answer of 1 returns to the name, and any other answer
    // goes on saving.
    if (dmData->QueryInt(QStringLiteral("Select F_ID From contract Where F_name = ? and F_ID <> ? "), {name, id}) > 0
        && ShowMess(QStringLiteral("合同名称“") + ui->edtName->text() + QStringLiteral("”重复，重新输入吗？"),
                    MessQuestion)
               == 1) {
        ui->edtName->setFocus();
        return;
    }

    ContractOperations::ContractSaved saved;
    try {
        // A duplicate code reported by the write is handled like the manual duplicate above.
        saved = ContractOperations::WriteContract(*dmData, collectValues(), editMode_, id, autoCode);
    } catch (const ContractOperations::DuplicateContractCode&) {
        ShowMess(QStringLiteral("合同编号重复，请重新输入！"), MessInfo);
        ui->edtcode->setFocus();
        return;
    } catch (const CodeError& e) {
        // The code of the day cannot be counted on: let the operator type one.
        setCodeGenerated(false);
        ShowMess(e.message(), MessWarning);
        ui->edtcode->setFocus();
        return;
    } catch (const DbError& e) {
        ShowMess(QStringLiteral("保存失败，请检测数据库连接！") + QLatin1Char('\n') + e.message(), MessError);
        return;
    }
    // The code and link key shown afterwards are taken from the result of the write.
    ui->edtcode->setText(saved.code);
    editCltId_ = saved.cltId;

    // The refresh comes first because positionList searches the reloaded dataset for the saved
    // F_ID.
    if (refreshList_) refreshList_();
    positionList(saved.id);

    // Only an add with CheckBox1 ticked stays open. editMode_ is then cleared, so the next save is
    // an add, and LoadFields(false) starts a blank record with a new link key.
    const bool stayOpen = !editMode_ && ui->CheckBox1->isChecked();
    editMode_ = false;
    if (!stayOpen) {
        accept();
        return;
    }
    LoadFields(false);
    (autoCode ? ui->edtName : ui->edtcode)->setFocus();
}

void TfrmContractEdit::btnCancelClick() { reject(); }

void TfrmContractEdit::btnTypeClick() { ContractInputs::PickType(ui->cbeType, this); }

void TfrmContractEdit::btnClientClick(int party)
{
    QLineEdit* box = party == 1 ? ui->cbeClient1 : ui->cbeClient2;
    QLineEdit* person = party == 1 ? ui->edtFZR1 : ui->edtFZR2;
    // The contact person is filled only when PickParty reports a pick.
    if (ContractInputs::PickParty(box, this)) person->setText(ContractInputs::ClientLinkMan(box->text()));
}

void TfrmContractEdit::btnFilePathClick()
{
    const QString file = Desktop::instance().openFileName(this, QStringLiteral("请选择文件"),
                                                          ui->cbeFilePath->text().trimmed(),
                                                          QStringLiteral("所有文件 (*.*)"));
    if (!file.isEmpty()) ui->cbeFilePath->setText(file);
}

void TfrmContractEdit::btnGDpathClick()
{
    const QString current = ui->cbeGDpath->text().trimmed();
    const QString dir = Desktop::instance().existingDirectory(this, QStringLiteral("选择文件路径"), current);
    // A cancelled or unchanged choice leaves the text as it was.
    if (!dir.isEmpty() && dir != current) ui->cbeGDpath->setText(dir);
}

void TfrmContractEdit::btnOpenClick(const QString& path)
{
    const QString p = path.trimmed();
    // A blank path does nothing; a path that openDocument cannot open produces a warning naming
    // it.
    if (p.isEmpty()) return;
    if (!Desktop::instance().openDocument(p)) ShowMess(QStringLiteral("无法打开“") + p + QStringLiteral("”！"), MessWarning);
}

void TfrmContractEdit::cbGDflagClick() { showArchivePath(ui->cbGDflag->isChecked()); }

// Moving the navigator reloads from the new current row, including the approval lock.
void TfrmContractEdit::onNavigatorMoved() { LoadFields(true); }

bool TfrmContractEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // The lists are refilled each time the combo gains focus; the event is always passed on.
        if (watched == ui->cbbStatus) ContractInputs::FillCodeList(ui->cbbStatus, QStringLiteral("status"));
        else if (watched == ui->cbbPriceUnit) ContractInputs::FillCodeList(ui->cbbPriceUnit, QStringLiteral("priceunit"));
    }
    return QDialog::eventFilter(watched, event);
}
