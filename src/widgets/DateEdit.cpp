/*
 * Builds one date input from three parts laid out side by side: a tick box, a date editor and a
 * disabled blank line edit. updateState decides from the tick box and the read-only flag which of
 * the date editor and the blank is visible, and it runs again after each change to either of them.
 * setStoredText and storedText convert between the stored text and the widget, mapping a missing
 * or too-early date to a cleared tick box and kEmptyDate. Every tick toggle and every date change
 * is passed on as changed().
 */
#include "widgets/DateEdit.h"

#include "data/PubUnit.h"
#include "platform/Clock.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>

DateEdit::DateEdit(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    // Zero margins keep the three parts flush with the widget's own edges.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    check_ = new QCheckBox(this);
    check_->setObjectName(QStringLiteral("tick"));
    edit_ = new QDateEdit(this);
    edit_->setObjectName(QStringLiteral("date"));
    // The editor shows the same "yyyy-MM-dd" form that setStoredText parses and storedText writes.
    edit_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit_->setCalendarPopup(true);
    edit_->setMinimumDate(QDate(1899, 12, 30));
    // Starting at today means a box ticked for the first time offers today's date rather than the
    // minimum date.
    edit_->setDate(Clock::today());
    edit_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The blank takes the editor's place while no date is given; being read-only, disabled and
    // without focus, it can neither take input nor become a tab stop.
    blank_ = new QLineEdit(this);
    blank_->setObjectName(QStringLiteral("blank"));
    blank_->setReadOnly(true);
    blank_->setEnabled(false);
    blank_->setFocusPolicy(Qt::NoFocus);
    blank_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(check_);
    // The editor and the blank get the same stretch, and only one of them is visible at a time, so
    // whichever is shown takes the free width.
    layout->addWidget(edit_, 1);
    layout->addWidget(blank_, 1);
    // Both parts are in the tab chain: Space on the tick box gives or clears the date.
    check_->setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The state is updated before changed() is emitted, so listeners already see the new isChecked
    // and storedText.
    connect(check_, &QCheckBox::toggled, this, [this] {
        updateState();
        emit changed();
    });
    connect(edit_, &QDateEdit::dateChanged, this, &DateEdit::changed);
    // With the defaults (tick box shown and unticked), this first call shows the blank and hides
    // the editor.
    updateState();
}

QDate DateEdit::date() const { return edit_->date(); }

void DateEdit::setDate(const QDate& date) { edit_->setDate(date); }

void DateEdit::setShowCheckBox(bool on)
{
    showCheckBox_ = on;
    check_->setVisible(on);
    // Hiding the tick box makes isChecked true, so the editor has to be shown again.
    updateState();
}

// While the tick box is hidden its checked state is ignored.
bool DateEdit::isChecked() const { return !showCheckBox_ || check_->isChecked(); }

void DateEdit::setChecked(bool on) { check_->setChecked(on); }

void DateEdit::setReadOnly(bool on)
{
    readOnly_ = on;
    updateState();
}

void DateEdit::setStoredText(const QString& text, const QString& threshold)
{
    // Only the first ten characters are read, so a stored text with a time part after the date
    // loads as the date alone.
    const QString t = text.trimmed().left(10);
    const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    // The threshold comparison is done on text; for two "yyyy-MM-dd" texts character order equals
    // date order, so a valid date below the threshold is also loaded as not given.
    if (t.isEmpty() || t < threshold || !d.isValid()) {
        // Today is kept behind the cleared box, so ticking it later offers today.
        edit_->setDate(Clock::today());
        // setChecked emits toggled only when the state really changes, and that runs updateState
        // and emits changed().
        check_->setChecked(false);
    } else {
        edit_->setDate(d);
        check_->setChecked(true);
    }
}

QString DateEdit::storedText() const
{
    // An unticked date is stored as kEmptyDate whatever the hidden editor holds.
    return isChecked() ? edit_->date().toString(QStringLiteral("yyyy-MM-dd")) : kEmptyDate;
}

void DateEdit::updateState()
{
    check_->setEnabled(!readOnly_);
    edit_->setReadOnly(readOnly_);
    // A date not given shows nothing; the date input stays behind it, so that
    // ticking the box again brings back the date it held.
    const bool given = isChecked();
    // The blank is at least as wide as the editor wants, so swapping the two does not change the
    // widget's width.
    blank_->setMinimumWidth(edit_->sizeHint().width());
    edit_->setVisible(given);
    blank_->setVisible(!given);
}
