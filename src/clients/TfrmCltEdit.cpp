/*
 * Edits one client, either adding one (mode 0) or changing one (mode 1), and also serves as the
 * picker's add window. ShowEditor sets the mode, fills the inputs through LoadFields and runs the
 * dialog modally. For a change, the stored row is read fresh; for an addition, the inputs are
 * blank and the code may be generated. Button1Click saves through SaveClient and reports the
 * outcome. It then hands the stored code to the caller's reopen callback and either closes or
 * clears the form for another entry. manualCode_ links loading and saving: once code generation
 * has failed, the code typed by hand is never replaced.
 */
#include "clients/TfrmCltEdit.h"

#include "ui_TfrmCltEdit.h"

#include "clients/ClientStore.h"
#include "codes/CategoryPicker.h"
#include "data/AppState.h"
#include "data/DataDm.h"
#include "widgets/DataGrid.h"
#include "data/PubUnit.h"
#include "widgets/WindowKeys.h"
#include "platform/InputLook.h"
#include "platform/Messages.h"

#include "platform/db/DbCodes.h"

namespace {
// The category picker's client-category mode.
constexpr int kClientCategories = 4;
}

TfrmCltEdit::TfrmCltEdit(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmCltEdit)
{
    ui->setupUi(this);
    WindowKeys::forEditor(this, ui->Button1, ui->Button2);
    connect(ui->Button1, &QPushButton::clicked, this, &TfrmCltEdit::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnType, &QToolButton::clicked, this, &TfrmCltEdit::btnTypeClick);
    connect(ui->DBNavigator1, &RecordNavigator::moved, this, &TfrmCltEdit::navigatorMoved);
    // Mode 0 is set here so the check box and navigator have their visibility before ShowEditor
    // runs.
    SetEditMode(0);
}

TfrmCltEdit::~TfrmCltEdit() { delete ui; }

void TfrmCltEdit::setCallerList(DataGrid* grid, std::function<void(const QString&)> reopen)
{
    grid_ = grid;
    reopen_ = std::move(reopen);
    // The navigator moves the caller's grid, and currentId reads the client key from that same
    // grid.
    ui->DBNavigator1->setGrid(grid);
}

bool TfrmCltEdit::ShowEditor(int mode)
{
    SetEditMode(mode);
    // If the client has been deleted or cannot be read, the editor is not shown and false is
    // returned.
    if (!LoadFields(mode == 1)) return false;
    ApplyImeToControls(this);
    return execModal(this) == QDialog::Accepted;
}

void TfrmCltEdit::SetEditMode(int mode)
{
    mode_ = mode;
    setWindowTitle(mode == 1 ? QStringLiteral("客户档案 - 修改") : QStringLiteral("客户档案 - 新增"));
    // The keep-adding box appears only when adding outside the picker; the navigator appears only
    // when changing outside the picker.
    ui->CheckBox1->setVisible(mode == 0 && !picker_);
    ui->DBNavigator1->setVisible(mode == 1 && !picker_);
}

void TfrmCltEdit::SetPickerMode()
{
    picker_ = true;
    ui->CheckBox1->setVisible(false);
    ui->DBNavigator1->setVisible(false);
    // Cleared here; the code is generated when ShowEditor loads the inputs.
    showRecord(ClientRecord{});
}

void TfrmCltEdit::setCodeLocked(bool locked)
{
    ui->edtCode->setReadOnly(locked);
    InputLook::set(ui->edtCode, locked ? InputLook::Generated : InputLook::Normal);
    // A generated code is skipped by Tab and Enter.
    ui->edtCode->setFocusPolicy(locked ? Qt::ClickFocus : Qt::StrongFocus);
}

bool TfrmCltEdit::LoadFields(bool fromRecord)
{
    const bool autoCode = AppState().AutoClientCode;
    manualCode_ = false;
    if (fromRecord) {
        // With automatic codes on, a stored client's code is read-only as well.
        setCodeLocked(autoCode);
        const qint64 id = currentId();
        // With no current row the inputs keep their contents and the editor still opens.
        if (id < 0) return true;
        // Read as stored now: the list behind may be older than another
        // window's or instance's save.
        ClientRecord stored;
        try {
            if (!ReadClient(*dmData, id, &stored)) {
                ShowMess(QStringLiteral("当前客户已经被其他用户删除！"), MessWarning);
                return false;
            }
        } catch (const DbError& e) {
            ShowMess(QStringLiteral("打开操作失败，请检查数据连接... ") + QLatin1Char('\n') + e.message(), MessError);
            return false;
        }
        showRecord(stored);
        return true;
    }
    showRecord(ClientRecord{});
    setCodeLocked(false);
    // Without automatic codes, the code stays empty and editable.
    if (!autoCode) return true;
    try {
        ui->edtCode->setText(NextClientCode(*dmData));
        // The code field is locked only after a code was actually generated; after a failure it
        // stays open for typing.
        setCodeLocked(true);
    } catch (const CodeError& e) {
        // The editor stays usable: the code is typed by hand this time.
        manualCode_ = true;
        ShowMess(e.message(), MessWarning);
    } catch (const DbError& e) {
        manualCode_ = true;
        ShowMess(QStringLiteral("打开操作失败，请检查数据连接... ") + QLatin1Char('\n') + e.message(), MessError);
    }
    return true;
}

void TfrmCltEdit::showRecord(const ClientRecord& r)
{
    ui->edtCode->setText(r.code);
    ui->edtName->setText(r.name);
    ui->edtType->setText(r.type);
    ui->edtLinkMan->setText(r.linkMan);
    ui->edtAddress->setText(r.address);
    ui->edtPostcode->setText(r.postcode);
    ui->edtHandPhone->setText(r.handPhone);
    ui->edtFax->setText(r.fax);
    ui->edtPhone->setText(r.phone);
    ui->edtBank->setText(r.bank);
    ui->edtAccount->setText(r.account);
    ui->edtRateCode->setText(r.rateCode);
    ui->edtHomepage->setText(r.homepage);
    ui->edtEmail->setText(r.email);
    ui->edtEnrol->setText(r.enrol);
    ui->memMem->setPlainText(r.mem);
    ui->cbUseFlag->setChecked(r.useFlag);
}

ClientRecord TfrmCltEdit::inputs() const
{
    ClientRecord r;
    r.code = ui->edtCode->text();
    r.name = ui->edtName->text();
    r.type = ui->edtType->text();
    r.linkMan = ui->edtLinkMan->text();
    r.address = ui->edtAddress->text();
    r.postcode = ui->edtPostcode->text();
    r.handPhone = ui->edtHandPhone->text();
    r.fax = ui->edtFax->text();
    r.phone = ui->edtPhone->text();
    r.bank = ui->edtBank->text();
    r.account = ui->edtAccount->text();
    r.rateCode = ui->edtRateCode->text();
    r.homepage = ui->edtHomepage->text();
    r.email = ui->edtEmail->text();
    r.enrol = ui->edtEnrol->text();
    r.mem = ui->memMem->toPlainText();
    r.useFlag = ui->cbUseFlag->isChecked();
    return r;
}

qint64 TfrmCltEdit::currentId() const
{
    const Dataset* ds = grid_ ? grid_->dataset() : nullptr;
    const int row = grid_ ? grid_->currentRow() : -1;
    const int col = ds ? ds->fieldIndex(QStringLiteral("F_ID")) : -1;
    if (!ds || col < 0 || row < 0 || row >= ds->rowCount()) return -1;
    return ds->integer(row, col);
}

void TfrmCltEdit::Button1Click()
{
    // In picker mode the save is always an insert, whatever mode_ says.
    const bool modify = mode_ == 1 && !picker_;
    const qint64 id = modify ? currentId() : -1;
    if (modify && id < 0) return;  // the list behind has no current client any more
    if (ui->edtCode->text().trimmed().isEmpty()) {
        ShowMess(QStringLiteral("当前客户编号不能为空！"), MessInfo);
        ui->edtCode->setFocus();
        return;
    }

    ClientSaveResult saved;
    try {
        // Automatic codes apply only when the setting is on and generation did not fail, so a
        // hand-typed code that collides is refused as Duplicate, not replaced.
        saved = SaveClient(*dmData, inputs(), id, AppState().AutoClientCode && !manualCode_);
    } catch (const CodeError& e) {
        ShowMess(e.message(), MessWarning);
        ui->edtCode->setFocus();
        return;
    } catch (const DbError& e) {
        // An over-long text names its column and limit; anything else is the connection's.
        if ((e.code() & 0xff) == DbCode::Constraint) ShowMess(e.message(), MessError);
        else ShowMess(QStringLiteral("保存失败，请检测数据库连接！") + QLatin1Char('\n') + e.message(), MessError);
        return;
    }
    if (saved.status == ClientSaveStatus::Duplicate) {
        ShowMess(QStringLiteral("客户编号重复，请重新输入！"), MessInfo);
        ui->edtCode->setFocus();
        return;
    }
    // The stored code may differ from the typed one when a generated code replaced a taken one.
    ui->edtCode->setText(saved.code);
    // The caller reopens its list and can place its cursor on this code.
    if (reopen_) reopen_(saved.code);

    // The dialog closes after the save unless a client was added with the keep-adding box checked.
    if (picker_ || mode_ == 1 || !ui->CheckBox1->isChecked()) {
        SetEditMode(0);
        accept();
        return;
    }
    SetEditMode(0);
    // For the next entry the form is cleared and a new code is generated; focus skips to the name
    // when that code is read-only.
    LoadFields(false);
    if (AppState().AutoClientCode && !manualCode_) ui->edtName->setFocus();
    else ui->edtCode->setFocus();
}

void TfrmCltEdit::btnTypeClick()
{
    QString path = ui->edtType->text();
    // PickCategory edits path in place; the field changes only when a category was chosen.
    if (PickCategory(kClientCategories, path, this)) ui->edtType->setText(path);
}

// Each move reloads the new current client from the database; if it was deleted, a warning is
// shown and the editor stays open.
void TfrmCltEdit::navigatorMoved() { LoadFields(true); }
