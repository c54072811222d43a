#pragma once
#include <QIcon>

// The program's one set of pictures for toolbars, buttons and trees: icons of
// the Tango theme (installed with the program's packages) by their freedesktop
// names, so every window draws the same style and a disabled button greys out.
namespace Icons {
QIcon get(const char* freedesktopName);
}
