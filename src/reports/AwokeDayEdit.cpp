/*
 * A spin box that never refuses keys: validate only sorts text into acceptable or intermediate,
 * and fixup and valueFromText both use AwokeStore::daysFromText, so the corrected text and the
 * value follow the same clamping.
 */
#include "reports/AwokeDayEdit.h"

#include "reports/AwokeStore.h"

AwokeDayEdit::AwokeDayEdit(QWidget* parent) : QSpinBox(parent)
{
    setRange(AwokeStore::kMinDays, AwokeStore::kMaxDays);
    setValue(AwokeStore::kMinDays);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

QValidator::State AwokeDayEdit::validate(QString& text, int&) const
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // "12" is acceptable; "45" or "ab" stays intermediate until fixup turns it into 31 or 1.
    if (ok && v >= minimum() && v <= maximum()) return QValidator::Acceptable;
    // Anything else may be typed; leaving the input brings it into range.
    return QValidator::Intermediate;
}

void AwokeDayEdit::fixup(QString& text) const { text = QString::number(AwokeStore::daysFromText(text)); }

int AwokeDayEdit::valueFromText(const QString& text) const { return AwokeStore::daysFromText(text); }
