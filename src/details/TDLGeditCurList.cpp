/*
 * Implements the single-value entry dialog. The constructor wires OK to a validating handler and
 * Cancel to reject, and EditCurList configures one modal instance, runs it and returns the entered
 * text.
 */
#include "details/TDLGeditCurList.h"

#include "ui_TDLGeditCurList.h"

#include "platform/Messages.h"
#include "platform/ProgramFolder.h"
#include "widgets/WindowKeys.h"

#include <QDir>
#include <QFileInfo>

TDLGeditCurList::TDLGeditCurList(QWidget* parent) : QDialog(parent), ui(new Ui::TDLGeditCurList)
{
    ui->setupUi(this);
    WindowKeys::forEditor(this, ui->btnOK, ui->btnCancel);
    connect(ui->btnOK, &QPushButton::clicked, this, &TDLGeditCurList::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TDLGeditCurList::~TDLGeditCurList() { delete ui; }

void TDLGeditCurList::setPrompt(const QString& prompt) { ui->Label1->setText(prompt); }

void TDLGeditCurList::setText(const QString& text)
{
    ui->Edit1->setText(text);
    // Selecting all the text lets the first keystroke replace the initial value.
    ui->Edit1->selectAll();
}

QString TDLGeditCurList::text() const { return ui->Edit1->text(); }

void TDLGeditCurList::btnOKClick()
{
    const QString value = ui->Edit1->text();
    // Whitespace-only text is refused as well, so an accepted dialog never returns empty text and
    // an empty result from EditCurList can only mean cancel.
    if (value.trimmed().isEmpty()) {
        ShowMess(QStringLiteral("当前输入不能为空！"), MessInfo);
        ui->Edit1->setFocus();
        return;
    }
    // The name is resolved against the program's images folder, so "a.png" is refused when that
    // file already exists there.
    if (pictureName_ && QFileInfo(QDir(ProgramFolder::file(QStringLiteral("images"))).filePath(value)).isFile()) {
        ShowMess(QStringLiteral("当前文件名已经存在，请更换图片名！"), MessInfo);
        ui->Edit1->setFocus();
        return;
    }
    accept();
}

QString EditCurList(const QString& prompt, const QString& initial, const QString& caption, QWidget* parent,
                    bool pictureName)
{
    TDLGeditCurList dlg(parent);
    dlg.setPictureName(pictureName);
    if (!caption.isEmpty()) dlg.setWindowTitle(caption);
    if (!prompt.isEmpty()) dlg.setPrompt(prompt);
    dlg.setText(initial);
    if (execModal(&dlg) != QDialog::Accepted) return {};
    return dlg.text();
}
