#pragma once
#include <QLineEdit>
#include <QString>

// The text of an amount wherever one is shown (lists, footers, read-only boxes,
// summaries): the money format of the settings, so one amount reads the same
// in every window.
QString MoneyText(double value);
// Amount fields: the numbers named "…price" (contract amounts, amounts due,
// received and invoiced, balances).
bool IsAmountField(const QString& fieldName);
// A rate kept as a fraction reads as a percentage: 0.06 is "6%".
QString PercentText(double fraction);
// A number titled as a rate ("税率", "折扣率"): shown as a percentage.
bool IsRateTitle(const QString& title);

// An amount input. Without the focus it shows the value as MoneyText (or in a
// display format of its own); with the focus it shows the plain
// number for editing. Only a number can be typed: a text that is not a number
// is refused and the value stays what it was. Negative and zero amounts are
// numbers like any other.
class MoneyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MoneyEdit(QWidget* parent = nullptr);

    double value() const { return value_; }
    void setValue(double v);

    QString displayFormat() const { return format_; }
    // A format of its own for numbers that are no amounts; empty: MoneyText.
    void setDisplayFormat(const QString& format);
    // A rate: shown as PercentText without the focus, typed as the fraction.
    void setPercent(bool on);

    // At most this many digits after the point may be typed (-1: any number);
    // a longer fraction is refused like any text that is not an amount.
    int maxDecimals() const { return maxDecimals_; }
    void setMaxDecimals(int decimals);

    // Whether a text reads as an amount: digits with an optional sign, point and
    // thousands separators. The empty text and a lone sign read as 0.
    static bool parse(const QString& text, double* out);

signals:
    void valueChanged(double value);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void onTextChanged(const QString& text);
    void showValue();       // the display form, or the edit form while focused
    void setShownText(const QString& text);

    double value_ = 0.0;
    QString format_;        // empty: the money format of the settings
    bool showing_ = false;  // our own text change, not the user's
    int maxDecimals_ = -1;
    bool percent_ = false;
};
