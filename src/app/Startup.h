#pragma once
#include <QString>
#include <QStringList>

// The program's start: splash, data module, main window, sign-in, event loop.
namespace Startup {
// Reads --home DIR from the arguments; empty when not given.
QString homeArgument(const QStringList& args);
// The text of `korvan --help`.
QString helpText();
// Answers --help and --version on standard output; true when one was given
// (the program then ends without opening a window or needing a display).
bool answerCommandLine(const QStringList& args);
// Chooses and makes the program folder and records it (ProgramFolder::set);
// false with a Chinese reason when there is none to be had.
bool prepareProgramFolder(const QString& homeArgument, QString* error);
// Names the program to the desktop (its menu entry) and in its message boxes.
// Windows keep their own captions: no display name is set for Qt to append.
void nameApplication();
// Runs the program; returns the process exit code.
int run(int argc, char** argv);
}
