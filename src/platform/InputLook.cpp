#include "platform/InputLook.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVariant>

namespace {
const char* const kLook = "korvanInputLook";  // set by InputLook::set
const char* const kAuto = "korvanAutoGrey";    // grey given by the read-only watcher

// A colour's hue and saturation at the lightness of a tint.
QColor tint(const QColor& hue, double lightness)
{
    return QColor::fromHslF(hue.hslHueF(), hue.hslSaturationF(), lightness).toRgb();
}

const char* const kPinned = "korvanPlainIndicator";

bool isButton(const QWidget* w) { return qobject_cast<const QAbstractButton*>(w) != nullptr; }

// A box of check or radio buttons is tinted behind its items. A button itself
// is never tinted: its indicator is painted from the same colours, and a
// filled indicator reads as chosen.
void paint(QWidget* w, const QColor& colour)
{
    QPalette p = QApplication::palette(w);
    const bool box = qobject_cast<QGroupBox*>(w) != nullptr;
    if (!isButton(w)) {
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            if (box) {
                p.setColor(group, QPalette::Window, colour);
            } else {
                p.setColor(group, QPalette::Base, colour);
                p.setColor(group, QPalette::Button, colour);
            }
        }
    }
    // A locked value is disabled in some inputs; it must still read clearly.
    for (auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        p.setColor(QPalette::Disabled, role, p.color(QPalette::Active, role));
    w->setPalette(p);
    if (box) w->setAutoFillBackground(true);
    // Buttons inside (a box's items, a date's tick box) keep plain indicators.
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        QPalette bp = b->palette();
        const QPalette plain = QApplication::palette(b);
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (auto role : {QPalette::Base, QPalette::Button, QPalette::Window})
                bp.setColor(group, role, plain.color(group, role));
        b->setPalette(bp);
        b->setProperty(kPinned, true);
    }
}

void unpaint(QWidget* w)
{
    w->setPalette(QPalette());  // back to the window's own colours
    if (qobject_cast<QGroupBox*>(w)) w->setAutoFillBackground(false);
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->property(kPinned).toBool()) {
            b->setPalette(QPalette());
            b->setProperty(kPinned, QVariant());
        }
}

bool isTextInput(const QObject* o)
{
    return qobject_cast<const QLineEdit*>(o) || qobject_cast<const QPlainTextEdit*>(o)
           || qobject_cast<const QAbstractSpinBox*>(o);
}

bool isReadOnly(const QObject* o)
{
    if (auto* e = qobject_cast<const QLineEdit*>(o)) return e->isReadOnly();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(o)) return m->isReadOnly();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(o)) return s->isReadOnly();
    return false;
}

bool insideALook(const QWidget* w)
{
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (p->property(kLook).isValid()) return true;
        if (p->isWindow()) break;
    }
    return false;
}

// Grey for a read-only input without a look of its own (nor inside one, as a
// spin box's line is), none otherwise.
void follow(QWidget* w)
{
    const bool grey = w->property(kAuto).toBool();
    const bool wanted = isReadOnly(w) && !insideALook(w);
    if (wanted && !grey) {
        paint(w, InputLook::readOnly());
        w->setProperty(kAuto, true);
    } else if (!wanted && grey) {
        unpaint(w);
        w->setProperty(kAuto, QVariant());
    }
}

void followAll(QWidget* w)
{
    if (isTextInput(w)) follow(w);
    for (QWidget* child : w->findChildren<QWidget*>())
        if (isTextInput(child)) follow(child);
}

class ReadOnlyWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type t = event->type();
        if ((t == QEvent::ReadOnlyChange || t == QEvent::Polish) && watched->isWidgetType() && isTextInput(watched))
            follow(static_cast<QWidget*>(watched));
        return false;
    }
};
}

QColor InputLook::locked() { return tint(QColor(0x00, 0xff, 0xff), 0.9); }
QColor InputLook::readOnly() { return QColor(0xf0, 0xf0, 0xf0); }
QColor InputLook::accent() { return tint(QColor(163, 149, 242), 0.92); }

void InputLook::set(QWidget* w, Kind kind)
{
    if (!w) return;
    w->setProperty(kAuto, QVariant());
    if (kind == Normal) {
        w->setProperty(kLook, QVariant());
        unpaint(w);
    } else {
        w->setProperty(kLook, int(kind));
        paint(w, kind == Locked ? locked() : kind == Generated ? accent() : readOnly());
    }
    // Its inner inputs take the new look; editable or not, they follow the
    // read-only rule again once it has none.
    followAll(w);
}

InputLook::Kind InputLook::of(const QWidget* w)
{
    if (!w) return Normal;
    const QVariant v = w->property(kLook);
    if (v.isValid()) return Kind(v.toInt());
    return w->property(kAuto).toBool() ? ReadOnly : Normal;
}

void InputLook::install(QApplication* app)
{
    static QPointer<ReadOnlyWatcher> watcher;
    if (watcher || !app) return;
    watcher = new ReadOnlyWatcher(app);
    app->installEventFilter(watcher);
}
