/*
 * Shared helpers for number display, date and file-type checks, frame drawing and window-wide
 * control updates. FormatFloat splits a ';'-separated format and picks the section for zero,
 * negative or other values. It parses that section with ParseDisplayFormatSection and renders it
 * with formatSection. The parsed section type is public, so other callers can read the same
 * fields. The widget helpers walk a container's children by type or object name and change only
 * the ones they find.
 */
#include <algorithm>
#include "data/PubUnit.h"

#include "data/AppState.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QAbstractItemView>
#include <QToolButton>
#include <QRegularExpression>
#include <cmath>

// The parse makes one left-to-right pass. Text before the number goes to prefix, and everything
// after the number ends goes to suffix. Example ",0.00##": thousands on, minInt 1, minDec 2,
// maxDec 4, hasPoint and hasDigits set.
DisplayFormatSection ParseDisplayFormatSection(const QString& f)
{
    DisplayFormatSection s;
    bool inNumber = false, afterPoint = false, seenNumber = false;
    // literal is switched from prefix to suffix once the first run of placeholders ends, so a
    // second run of '0' or '#' is still counted as digits.
    QString* literal = &s.prefix;
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        // Quoted text is copied without its quotes. An unterminated quote takes the rest of the
        // format and ends the loop.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            if (inNumber) { seenNumber = true; inNumber = false; literal = &s.suffix; }
            const int end = f.indexOf(c, i + 1);
            const QString text = end < 0 ? f.mid(i + 1) : f.mid(i + 1, end - i - 1);
            *literal += text;
            i = end < 0 ? f.size() : end;
            continue;
        }
        const bool placeholder = c == QLatin1Char('0') || c == QLatin1Char('#');
        // ',' and '.' start the number only while no number has ended. After that they count only
        // inside a run, so in "0.0 kg." the final '.' lands in the suffix.
        if (placeholder || ((c == QLatin1Char(',') || c == QLatin1Char('.')) && !seenNumber) || (inNumber && (c == QLatin1Char(',') || c == QLatin1Char('.')))) {
            inNumber = true;
            if (c == QLatin1Char('.')) afterPoint = s.hasPoint = true;
            else if (c == QLatin1Char(',')) { if (!afterPoint) s.thousands = true; }
            else if (afterPoint) { ++s.maxDec; if (c == QLatin1Char('0')) s.minDec = s.maxDec; s.hasDigits = true; }
            else { if (c == QLatin1Char('0')) ++s.minInt; s.hasDigits = true; }
            continue;
        }
        // Any other character ends the running number and is kept as literal text.
        if (inNumber) { seenNumber = true; inNumber = false; literal = &s.suffix; }
        *literal += c;
    }
    return s;
}

namespace {
using Section = DisplayFormatSection;
Section parseSection(const QString& f) { return ParseDisplayFormatSection(f); }

// This renders a non-negative value: it rounds to maxDec places, trims trailing zeros down to
// minDec, then pads the integer part to minInt. With ",0.00##", 1234.5 becomes "1234.5000", then
// "1234.50", then "1,234.50".
QString formatSection(const Section& s, double v)
{
    if (!s.hasDigits) return s.prefix + s.suffix;
    QString digits = QString::number(v, 'f', s.maxDec);
    QString intPart = digits, decPart;
    if (const int dot = digits.indexOf(QLatin1Char('.')); dot >= 0) {
        intPart = digits.left(dot);
        decPart = digits.mid(dot + 1);
    }
    while (decPart.size() > s.minDec && decPart.endsWith(QLatin1Char('0'))) decPart.chop(1);
    // A lone zero integer part is dropped when no '0' is required before the point. With "#.##",
    // 0.5 gives ".5".
    if (intPart == QLatin1String("0") && s.minInt == 0) intPart.clear();
    while (intPart.size() < s.minInt) intPart.prepend(QLatin1Char('0'));
    if (s.thousands) {
        // Commas are inserted from the right every three digits. For "1234567", i runs 4 and then
        // 1, giving "1,234,567".
        for (int i = intPart.size() - 3; i > 0; i -= 3) intPart.insert(i, QLatin1Char(','));
    }
    QString out = intPart;
    if (!decPart.isEmpty()) out += QLatin1Char('.') + decPart;
    // With "#" and a value of 0, both parts are empty, so a single "0" is shown rather than just
    // the literals.
    if (out.isEmpty()) out = QStringLiteral("0");
    return s.prefix + out + s.suffix;
}
}

QString FormatFloat(const QString& format, double value)
{
    // An empty or blank format falls back to up to 15 significant digits.
    if (format.trimmed().isEmpty()) return QString::number(value, 'g', 15);
    const QStringList sections = format.split(QLatin1Char(';'));
    // The zero and negative sections apply only when present and non-empty. A negative section
    // gets the absolute value, so its own literals supply any sign.
    if (value == 0.0 && sections.size() > 2 && !sections[2].isEmpty())
        return formatSection(parseSection(sections[2]), 0.0);
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty())
        return formatSection(parseSection(sections[1]), -value);
    const Section s = parseSection(sections[0]);
    // A first section with no placeholders and no point yields only its literal text, whatever the
    // value.
    if (!s.hasDigits && !format.contains(QLatin1Char('.'))) return s.prefix + s.suffix;
    const QString body = formatSection(s, std::fabs(value));
    // A value that rounds to zero loses its sign, as in Delphi.
    const bool showsNonZero = std::any_of(body.begin(), body.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    return (value < 0 && showsNonZero) ? QLatin1Char('-') + body : body;
}

bool IsEmptyDate(const QString& dateText)
{
    const QString t = dateText.trimmed();
    // The comparison is on text, so the date must start with a yyyy-MM-dd prefix. kEmptyDate
    // "1900-08-14" sorts before "1901-08-14", so it counts as empty.
    return t.isEmpty() || t.left(10) < QLatin1String("1901-08-14");
}

bool IsJpegFile(const QString& fileName)
{
    const QString ext = fileName.mid(fileName.lastIndexOf(QLatin1Char('.'))).toLower();
    return fileName.contains(QLatin1Char('.')) && (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg"));
}

int ImageKind(const QString& fileName)
{
    // Without a dot, lastIndexOf gives -1 and mid(-1) returns the whole name, so this check stops
    // a bare "bmp" from matching.
    if (!fileName.contains(QLatin1Char('.'))) return 0;
    const QString ext = fileName.mid(fileName.lastIndexOf(QLatin1Char('.'))).toLower();
    if (ext == QLatin1String(".bmp")) return 1;
    if (ext == QLatin1String(".gif")) return 3;
    if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg")) return 2;
    return 0;
}

void DrawBevelFrame(QPainter& p, int left, int top, int style, int height, int width)
{
    const QColor grey(128, 128, 128);
    const QColor first = style == 1 ? QColor(Qt::white) : grey;
    const QColor second = style == 1 ? grey : QColor(Qt::white);
    // The frame covers exactly width by height pixels. The top and left edges take the first
    // colour, and the bottom and right edges take the second.
    const int right = left + width - 1, bottom = top + height - 1;
    p.setPen(first);
    p.drawLine(left, top, right, top);
    p.drawLine(left, top, left, bottom);
    p.setPen(second);
    p.drawLine(left, bottom, right, bottom);
    p.drawLine(right, top, right, bottom);
}

void ApplyImeToControls(QWidget* container)
{
    if (!container) return;
    // The name is read once and stored as the same trimmed string on every matching descendant.
    // Other widget types are left untouched.
    const QString ime = AppState().ImeName.trimmed();
    const auto widgets = container->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)
            || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w))
            w->setProperty("korvanIme", ime);
    }
}

void SetNavButtonsEnabled(QWidget* window, bool enabled)
{
    if (!window) return;
    // Each name is looked up both as a widget and as an action. A window that has neither for a
    // name is simply skipped.
    static const char* names[] = {"tbFirst", "tbPrior", "tbNext", "tbLast", "tbPrint", "tbSet", "tbExpert"};
    for (const char* name : names) {
        const QString n = QString::fromLatin1(name);
        if (auto* w = window->findChild<QWidget*>(n)) w->setEnabled(enabled);
        if (auto* a = window->findChild<QAction*>(n)) a->setEnabled(enabled);
    }
}

namespace Colors {
// Both colours come from the application palette at call time, so they follow the active style
// rather than fixed values.
QColor buttonFace() { return QApplication::palette().color(QPalette::Button); }
QColor tooltipBackground() { return QApplication::palette().color(QPalette::ToolTipBase); }
}
