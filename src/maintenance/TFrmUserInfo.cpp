/*
 * The company-particulars window over the SysInfo row. Inputs are capped at their schema column
 * widths and filled from CompanyRecord::load when the window opens and on demand. They can be
 * blanked without touching the database, and are saved back through CompanyRecord::save. After a
 * save, the company name in AppState is read again from SysInfo's f_code. Double-clicking the home
 * page or e-mail input opens it through the desktop service.
 */
#include "maintenance/TFrmUserInfo.h"

#include "ui_TFrmUserInfo.h"

#include "data/AppState.h"
#include "data/DataDm.h"
#include "data/Schema.h"
#include "maintenance/Maintenance.h"
#include "platform/Desktop.h"
#include "platform/Messages.h"
#include "widgets/WindowKeys.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {
// The width of a SysInfo column, so an input stops where the column does.
int widthOf(const char* column)
{
    // Finds the SysInfo table, then matches the column name ignoring case; returns 0 when either
    // is absent, and callers treat 0 as no limit.
    for (const Schema::Table& t : Schema::tables())
        if (QString::fromLatin1(t.name) == QLatin1String("SysInfo"))
            for (const Schema::Column& c : t.columns)
                if (QString::fromLatin1(c.name).compare(QLatin1String(column), Qt::CaseInsensitive) == 0) return c.width;
    return 0;
}
}

void ShowUserInfo(QWidget* parent)
{
    TFrmUserInfo frm(parent);
    DispFormPos(&frm, 1);
    execModal(&frm);
}

TFrmUserInfo::TFrmUserInfo(QWidget* parent) : QDialog(parent), ui(new Ui::TFrmUserInfo)
{
    ui->setupUi(this);
    setFixedSize(size());
    // Pairs each one-line input with its SysInfo column; a width of 0 leaves Qt's default maximum
    // length in place.
    const std::pair<QLineEdit*, const char*> widths[] = {
        {ui->edtCode, "F_Code"},       {ui->edtName, "F_Name"},         {ui->edtManager, "F_Manager"},
        {ui->edtPhone, "F_Phone"},     {ui->edtHandPhone, "F_HandPhone"}, {ui->edtHomePage, "F_Homepage"},
        {ui->edtEmail, "F_Email"},     {ui->edtEnroler, "F_Enroler"}};
    for (const auto& [edit, column] : widths)
        if (const int w = widthOf(column)) edit->setMaxLength(w);
    // The plain-text profile box has no maximum length of its own, so every edit is cut afterwards
    // by limitProfile.
    connect(ui->memMem, &QPlainTextEdit::textChanged, this, &TFrmUserInfo::limitProfile);
    ui->edtHomePage->installEventFilter(this);
    ui->edtEmail->installEventFilter(this);
    connect(ui->btnClear, &QPushButton::clicked, this, &TFrmUserInfo::btnClearClick);
    connect(ui->btnModify, &QPushButton::clicked, this, &TFrmUserInfo::btnModifyClick);
    connect(ui->btnSave, &QPushButton::clicked, this, &TFrmUserInfo::btnSaveClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    WindowKeys::forEditor(this, ui->btnSave, ui->btnClose);
    ui->PageControl1->setCurrentIndex(0);
    // Loads the stored record at once, so the window opens showing the database's values.
    btnModifyClick();
}

TFrmUserInfo::~TFrmUserInfo() { delete ui; }

// The profile stops at its column's width, as the one-line inputs do.
void TFrmUserInfo::limitProfile()
{
    // Static: the width is looked up once, on the first edit, and reused for every later window.
    static const int width = widthOf("F_Mem");
    const QString text = ui->memMem->toPlainText();
    if (width <= 0 || text.size() <= width) return;
    // Blocks textChanged while the text is replaced, so the cut does not re-enter this slot.
    QSignalBlocker block(ui->memMem);
    const int cursor = ui->memMem->textCursor().position();
    ui->memMem->setPlainText(text.left(width));
    QTextCursor c = ui->memMem->textCursor();
    // Puts the cursor back where it was, clamped to the new end: with width 200 and a paste that
    // leaves 250 characters with the cursor at 250, the cursor ends at 200.
    c.setPosition(qMin(cursor, width));
    ui->memMem->setTextCursor(c);
}

CompanyRecord TFrmUserInfo::inputs() const
{
    CompanyRecord r;
    r.code = ui->edtCode->text();
    // edtName is read into the address field here and filled from it in setInputs, so the two stay
    // symmetric.
    r.address = ui->edtName->text();
    r.manager = ui->edtManager->text();
    r.phone = ui->edtPhone->text();
    r.handPhone = ui->edtHandPhone->text();
    r.homePage = ui->edtHomePage->text();
    r.email = ui->edtEmail->text();
    r.enroler = ui->edtEnroler->text();
    r.profile = ui->memMem->toPlainText();
    return r;
}

void TFrmUserInfo::setInputs(const CompanyRecord& r)
{
    ui->edtCode->setText(r.code);
    ui->edtName->setText(r.address);
    ui->edtManager->setText(r.manager);
    ui->edtPhone->setText(r.phone);
    ui->edtHandPhone->setText(r.handPhone);
    ui->edtHomePage->setText(r.homePage);
    ui->edtEmail->setText(r.email);
    ui->edtEnroler->setText(r.enroler);
    ui->memMem->setPlainText(r.profile);
}

// Only blanks the inputs; nothing is written until a save.
void TFrmUserInfo::btnClearClick() { setInputs(CompanyRecord{}); }

void TFrmUserInfo::btnModifyClick()
{
    try {
        setInputs(CompanyRecord::load(dmData->ADOcnn()));
    } catch (const DbError& e) {
        ShowMess(QStringLiteral("打开操作失败，请检查数据连接... ") + QLatin1Char('\n') + e.message(), MessError);
    }
}

void TFrmUserInfo::btnSaveClick()
{
    try {
        inputs().save(dmData->ADOcnn());
    } catch (const DbError& e) {
        ShowMess(e.message(), MessError);
        return;
    }
    // Refreshed only after a successful save, so the program-wide company name follows the stored
    // code.
    AppState().CompanyName = dmData->QueryString(QStringLiteral("select f_code from SysInfo"));
    ShowMess(QStringLiteral("当前更改成功！"), MessInfo);
}

bool TFrmUserInfo::eventFilter(QObject* watched, QEvent* event)
{
    // Only double-clicks act here; every event still goes on to the base filter, so normal editing
    // is unaffected.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == ui->edtHomePage) {
            // When HomePageUrl gives an empty string for the text, nothing is opened.
            const QString url = CompanyInfo::HomePageUrl(ui->edtHomePage->text());
            if (!url.isEmpty()) Desktop::instance().openDocument(url);
        } else if (watched == ui->edtEmail) {
            const QString address = ui->edtEmail->text().trimmed();
            // A mail draft opens only for text that IsEmailAddress accepts.
            if (CompanyInfo::IsEmailAddress(address))
                Desktop::instance().openDocument(QStringLiteral("mailto:") + address + QStringLiteral("?subject"));
        }
    }
    return QDialog::eventFilter(watched, event);
}
