#pragma once
#include <QDialog>

namespace Ui { class TDLGeditCurList; }

// The value-entry dialog "批量修改当前列": a prompt, one text box, "确定" and
// "取消". "确定" refuses an empty text and a name that already exists as a file
// in the program folder's "images".
class TDLGeditCurList : public QDialog {
    Q_OBJECT
public:
    explicit TDLGeditCurList(QWidget* parent = nullptr);
    ~TDLGeditCurList() override;

    void setPrompt(const QString& prompt);
    void setText(const QString& text);
    QString text() const;

private slots:
    void btnOKClick();

private:
    Ui::TDLGeditCurList* ui;
};

// Asks for a value: returns the entered text, or an empty text on "取消".
// An empty caption keeps "批量修改当前列"; an empty prompt keeps
// "请输入要填写的字段值：".
QString EditCurList(const QString& prompt, const QString& initial, const QString& caption = QString(),
                    QWidget* parent = nullptr);
