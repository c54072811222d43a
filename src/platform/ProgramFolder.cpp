/*
 * Finds, creates and records the program folder. choose() only decides from its Inputs, so a test
 * can supply them; chooseForProcess fills them from this process. set() stores the result, and
 * path(), file() and defaultDataFolder() build on it; before set() they use the executable's
 * folder.
 */
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <pwd.h>
#include <unistd.h>

namespace {
QString g_folder;

QString executableFolder()
{
    // applicationDirPath() needs an application object; /proc does not.
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

bool writableFolder(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}
}

namespace ProgramFolder {
QString path()
{
    if (g_folder.isEmpty()) return QDir(executableFolder()).absolutePath();
    return g_folder;
}

void set(const QString& folder) { g_folder = QDir(folder).absolutePath(); }

QString file(const QString& relative) { return QDir(path()).filePath(relative); }

QString defaultDataFolder() { return QDir(path()).filePath(QStringLiteral("data")) + QLatin1Char('/'); }

// Example: no --home, and an executable folder /opt/k that holds config.ini but is not writable,
// with a user folder present. The per-user folder is chosen, and the note says why config.ini is
// not used.
Choice choose(const Inputs& in)
{
    Choice c;
    if (!in.homeArgument.isEmpty()) {
        c.folder = QDir(in.homeArgument).absolutePath();
        c.source = Source::HomeArgument;
        return c;
    }
    const auto writable = in.writable ? in.writable : writableFolder;
    const bool portable = !in.executableFolder.isEmpty() &&
                          QFileInfo(QDir(in.executableFolder).filePath(QStringLiteral("config.ini"))).isFile();
    if (portable && writable(in.executableFolder)) {
        c.folder = QDir(in.executableFolder).absolutePath();
        c.source = Source::Portable;
        return c;
    }
    // With no per-user folder the choice stays Source::None with an empty folder, and only the
    // note tells why.
    if (in.userFolder.isEmpty()) {
        c.note = QStringLiteral("korvan: 找不到用户的数据文件夹（未设置 HOME），请用 --home 指定程序文件夹");
        return c;
    }
    c.folder = QDir(in.userFolder).absolutePath();
    c.source = Source::PerUser;
    if (portable)
        c.note = QStringLiteral("korvan: 程序所在文件夹“%1”不可写，其中的 config.ini 不使用；程序文件夹为“%2”")
                     .arg(QDir::toNativeSeparators(in.executableFolder), QDir::toNativeSeparators(c.folder));
    return c;
}

Choice chooseForProcess(const QString& homeArgument)
{
    return choose({homeArgument, executableFolder(), userFolder(), {}});
}

// Example: XDG_DATA_HOME "data" is relative and ignored, and HOME /home/u gives
// /home/u/.local/share/korvan. When both are unusable, the account home is tried.
QString userFolderFrom(const QString& xdgDataHome, const QString& home, const QString& accountHome)
{
    // Relative values are ignored, as the XDG rules say.
    if (QDir::isAbsolutePath(xdgDataHome)) return QDir(xdgDataHome).filePath(QStringLiteral("korvan"));
    for (const QString& h : {home, accountHome})
        if (QDir::isAbsolutePath(h)) return QDir(h).filePath(QStringLiteral(".local/share/korvan"));
    return {};
}

QString userFolder()
{
    QString account;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) account = QFile::decodeName(pw->pw_dir);
    return userFolderFrom(qEnvironmentVariable("XDG_DATA_HOME"), qEnvironmentVariable("HOME"), account);
}

bool create(const QString& folder, QString* error)
{
    const QString target = QDir(folder).absolutePath();
    if (QFileInfo(target).isDir()) {
        if (writableFolder(target)) return true;
        if (error) *error = QStringLiteral("程序文件夹“%1”没有写入权限。").arg(QDir::toNativeSeparators(target));
        return false;
    }
    QStringList made;  // the missing folders, outermost first
    // Walks up to the first folder that exists: for /a/b/c with only /a present it yields [/a/b,
    // /a/b/c]. The root check stops where a folder is its own parent.
    for (QString p = target; !QFileInfo::exists(p); p = QFileInfo(p).absolutePath()) {
        made.prepend(p);
        if (QFileInfo(p).absolutePath() == p) break;
    }
    QString failed;
    for (const QString& p : made) {
        // Made one level at a time, so the first folder that cannot be made is known for the
        // message.
        if (!QDir().mkdir(p)) {
            failed = p;
            break;
        }
    }
    if (failed.isEmpty() && writableFolder(target)) return true;
    // Nothing half-made: take back the empty folders this call made.
    for (auto it = made.crbegin(); it != made.crend(); ++it) QDir().rmdir(*it);
    if (error)
        *error = QStringLiteral("无法创建程序文件夹“%1”（请检查磁盘空间和“%2”的写入权限），程序无法启动。")
                     .arg(QDir::toNativeSeparators(target),
                          QDir::toNativeSeparators(failed.isEmpty() ? target : QFileInfo(failed).absolutePath()));
    return false;
}

QString shippedFolder()
{
    const QString shipped = QDir(executableFolder()).filePath(QStringLiteral("../share/korvan"));
    return QFileInfo(shipped).isDir() ? QDir(shipped).absolutePath() : QString();
}
}
