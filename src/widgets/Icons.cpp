#include "widgets/Icons.h"

#include <QApplication>
#include <QStyle>

namespace {
constexpr const char* kTheme = "Tango";

void useOurTheme()
{
    // The desktop's own theme may differ from window to window (or be absent,
    // as on a bare X server): every window takes its pictures from one theme.
    if (QIcon::themeName() != QLatin1String(kTheme)) QIcon::setThemeName(QString::fromLatin1(kTheme));
}
}

QIcon Icons::get(const char* freedesktopName)
{
    useOurTheme();
    const QIcon icon = QIcon::fromTheme(QString::fromLatin1(freedesktopName));
    if (!icon.isNull()) return icon;
    // Without the theme a plain picture still marks the button.
    return qApp ? qApp->style()->standardIcon(QStyle::SP_FileIcon) : QIcon();
}
