#pragma once
#include <QDialog>

namespace Ui { class TDLGeditCurList; }

// The value-entry dialog "批量修改当前列": a prompt, one text box, "确定" and
// "取消". "确定" refuses an empty text and, when it names a picture, a name
// that already exists as a file in the program folder's "images".
class TDLGeditCurList : public QDialog {
    Q_OBJECT
public:
    explicit TDLGeditCurList(QWidget* parent = nullptr);
    ~TDLGeditCurList() override;

    void setPrompt(const QString& prompt);
    void setText(const QString& text);
    QString text() const;
    void setPictureName(bool on) { pictureName_ = on; }

private slots:
    void btnOKClick();

private:
    Ui::TDLGeditCurList* ui;
    bool pictureName_ = true;
};

// Asks for a value: returns the entered text, or an empty text on "取消".
// An empty caption keeps "批量修改当前列"; an empty prompt keeps
// "请输入要填写的字段值：". The picture-name check applies only when pictureName is set.
QString EditCurList(const QString& prompt, const QString& initial, const QString& caption = QString(),
                    QWidget* parent = nullptr, bool pictureName = true);
