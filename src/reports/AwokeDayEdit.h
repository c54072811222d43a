#pragma once
#include <QSpinBox>

// The day window of a dashboard page: a spin input of 1..31 that lets any text
// be typed and brings it into range when the input is left (45 becomes 31,
// letters become 1), instead of refusing the keys.
class AwokeDayEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit AwokeDayEdit(QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
    int valueFromText(const QString& text) const override;
};
