#include "widgets/Icons.h"

#include <QApplication>
#include <QStringList>
#include <QStyle>

namespace {
constexpr const char* kTheme = "Tango";

void useOurTheme()
{
    // The desktop's own theme may differ from window to window (or be absent,
    // as on a bare X server): every window takes its pictures from one theme.
    if (QIcon::themeName() == QLatin1String(kTheme)) return;
    // Platforms without a desktop theme (offscreen, minimal) know no icon
    // folders at all: add the XDG ones.
    QStringList paths = QIcon::themeSearchPaths();
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty()) dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString icons = dir + QStringLiteral("/icons");
        if (!paths.contains(icons)) paths << icons;
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QString::fromLatin1(kTheme));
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
