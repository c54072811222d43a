/*
 * Formats amounts and rates for display and implements MoneyEdit, a right-aligned line edit that
 * holds a double in value_. The user's typing is parsed in onTextChanged. showValue rebuilds the
 * shown text whenever the focus, the format or the value changes, and setShownText raises showing_
 * so that these changes are not read back as user edits. With the focus the plain number is shown
 * for editing; without it, the value appears as a percentage, in the edit's own display format, or
 * as MoneyText.
 */
#include "widgets/MoneyEdit.h"

#include "data/AppState.h"
#include "data/PubUnit.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <cmath>

namespace {
const QRegularExpression& amountPattern()
{
    // The pattern allows an optional sign, digits and commas, an optional point with any number of
    // digits, and surrounding spaces. It also accepts partial input such as "", "-" or "1,2.", so
    // typing can pass through these states.
    static const QRegularExpression re(QStringLiteral("^\\s*[-+]?[0-9,]*(\\.[0-9]*)?\\s*$"));
    return re;
}

QRegularExpression amountPattern(int maxDecimals)
{
    if (maxDecimals < 0) return amountPattern();
    // This is the same pattern with a cap on decimals: with 2, "12.34" matches but "12.345" does
    // not.
    return QRegularExpression(QStringLiteral("^\\s*[-+]?[0-9,]*(\\.[0-9]{0,%1})?\\s*$").arg(maxDecimals));
}

// The edit form: enough digits to round-trip the value, no exponent.
QString plainText(double v)
{
    // The value is formatted with 8 fixed decimals and trailing zeros are then cut: 1.5 gives
    // "1.50000000" and then "1.5", and 3 gives "3". A tiny negative that rounds to "-0" is shown
    // as "0".
    QString t = QString::number(v, 'f', 8);
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}
}

QString MoneyText(double value) { return FormatFloat(AppState().MoneyFormat, value); }

// Amount fields are recognised only by the name suffix "price", compared without regard to case.
bool IsAmountField(const QString& fieldName) { return fieldName.trimmed().endsWith(QLatin1String("price"), Qt::CaseInsensitive); }

// 0.125 becomes 12.5 and is shown as "12.5%".
QString PercentText(double fraction) { return FormatFloat(QStringLiteral("0.##"), fraction * 100.0) + QLatin1Char('%'); }

bool IsRateTitle(const QString& title) { return title.trimmed().endsWith(QChar(0x7387)); }  // 率

MoneyEdit::MoneyEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Until setMaxDecimals is called the validator allows any number of decimals.
    setValidator(new QRegularExpressionValidator(amountPattern(), this));
    connect(this, &QLineEdit::textChanged, this, &MoneyEdit::onTextChanged);
    // The constructor shows 0 in display form.
    showValue();
}

bool MoneyEdit::parse(const QString& text, double* out)
{
    // The static parse checks the pattern itself, because it can be called without a validator.
    if (!amountPattern().match(text).hasMatch()) return false;
    QString t = text.trimmed();
    // Commas are removed wherever they are, so their positions are not checked: "1,2,3" reads as
    // 123.
    t.remove(QLatin1Char(','));
    // A lone sign or point reads as 0, so partial typing is never refused.
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("+") || t == QLatin1String(".")
        || t == QLatin1String("-.") || t == QLatin1String("+.")) {
        *out = 0.0;
        return true;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Texts whose number overflows to infinity are refused.
    if (!ok || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

void MoneyEdit::setValue(double v)
{
    // The text is refreshed even when the value is the same, but valueChanged is emitted only when
    // the value differs.
    const bool differs = v != value_;
    value_ = v;
    showValue();
    if (differs) emit valueChanged(v);
}

void MoneyEdit::setDisplayFormat(const QString& format)
{
    format_ = format;
    showValue();
}

void MoneyEdit::setMaxDecimals(int decimals)
{
    maxDecimals_ = decimals;
    const QValidator* old = validator();
    // The new validator is installed before the old one is deleted; both are parented to this
    // edit.
    setValidator(new QRegularExpressionValidator(amountPattern(decimals), this));
    delete old;
}

void MoneyEdit::setPercent(bool on)
{
    percent_ = on;
    showValue();
}

void MoneyEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    // A read-only edit keeps its display form when focused.
    if (!isReadOnly()) {
        setShownText(plainText(value_));
        selectAll();
    }
}

void MoneyEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    showValue();
}

void MoneyEdit::onTextChanged(const QString& text)
{
    // Changes made through setShownText are ignored here.
    if (showing_) return;
    double v = 0.0;
    // Both the decimal cap and parse must accept the text.
    if (amountPattern(maxDecimals_).match(text).hasMatch() && parse(text, &v)) {
        const bool differs = v != value_;
        value_ = v;
        if (differs) emit valueChanged(v);
        // A text set from code while the edit is unfocused is shown in display form at once.
        if (!hasFocus()) showValue();
    } else {
        // Only a text put in from outside the keyboard gets here: refuse it.
        showValue();
    }
}

void MoneyEdit::showValue()
{
    // The edit form takes priority over the percent and format choices only while the edit is
    // focused and editable.
    if (hasFocus() && !isReadOnly()) setShownText(plainText(value_));
    else if (percent_) setShownText(PercentText(value_));
    else setShownText(format_.trimmed().isEmpty() ? MoneyText(value_) : FormatFloat(format_, value_));
}

void MoneyEdit::setShownText(const QString& text)
{
    showing_ = true;
    setText(text);
    showing_ = false;
}
