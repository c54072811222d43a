#pragma once
#include <QString>

// The title of the message boxes: the program's name ("Korvan" until set).
// Kept here rather than as Qt's application display name, which window
// managers would append to every window's own title.
void setMessageTitle(const QString& title);
QString messageTitle();
