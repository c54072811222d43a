#pragma once
#include <QColor>

class QApplication;
class QWidget;

// The colours of inputs, alike in every window. Each is light enough that the
// text on it reads as well as on a white input.
// - Locked: a value the record's state or the operator's scope keeps from
//   changing (an approved contract's inputs, a salesman fixed by the scope):
//   aqua, as a light tint. A locked check or radio button keeps a plain
//   indicator, so an unchosen one never looks chosen.
// - ReadOnly: a value the program fills in itself (entry date, operator,
//   contract summary): one neutral light grey.
// - Generated: a value the program made for the user (an automatic code): the
//   program's one accent colour, blue-violet made light.
namespace InputLook {
enum Kind { Normal, Locked, ReadOnly, Generated };

QColor locked();
QColor readOnly();
QColor accent();

// Gives `w` (and its inner parts) the look of `kind` until set again; Normal
// gives it back the window's own colours.
void set(QWidget* w, Kind kind);
Kind of(const QWidget* w);

// From now on every read-only line, memo or spin input without a look of its
// own shows the read-only grey, and loses it when it becomes editable again.
void install(QApplication* app);
}
