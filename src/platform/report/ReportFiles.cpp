/*
 * Finds report templates in the Qr subfolder of the program folder, matching names without regard
 * to case, and falls back to defaults stored in the program's resources. load prefers the file on
 * disk and only then the resource. save writes through pathOf, so an existing file whose name
 * differs only in case is replaced. deployDefaults copies each shipped default that has no file
 * yet. The resources are registered lazily, the first time a resource path is built.
 */
#include "platform/report/ReportFiles.h"

#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// The shipped defaults live in the library's resources.
static void initReportResources() { Q_INIT_RESOURCE(korvan); }

// Returns `path` unchanged when it exists, when its folder is missing, or when no entry matches.
// Otherwise it returns the first entry whose name matches ignoring case, hidden files included.
// For example, Qr/frhtlist.html with Qr/frHtList.html on disk gives Qr/frHtList.html.
QString FileNameInFolder(const QString& path)
{
    const QFileInfo fi(path);
    if (fi.exists()) return path;
    const QDir dir = fi.absoluteDir();
    if (!dir.exists()) return path;
    const QString name = fi.fileName();
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden))
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    return path;
}

namespace ReportFiles {

const QStringList& shippedNames()
{
    static const QStringList names = {
        QStringLiteral("frHtXianqing"),   QStringLiteral("frHtShouKuan"), QStringLiteral("frHtZhiXing"),
        QStringLiteral("frHtBianGeng"),   QStringLiteral("frHtList"),     QStringLiteral("frHTreport1"),
        QStringLiteral("frHTreport2"),    QStringLiteral("frHTreport3"),  QStringLiteral("frHTreport4"),
        QStringLiteral("frShouKuanMan"),  QStringLiteral("frHTZXman"),    QStringLiteral("frContractBGman"),
        QStringLiteral("frHTFJman"),      QStringLiteral("frCltMan"),     QStringLiteral("frSKdetailTj"),
        QStringLiteral("frSKtotalTj"),    QStringLiteral("frKHSKtotalTj"), QStringLiteral("frZXdetailTj"),
        QStringLiteral("frTXdetailTj"),   QStringLiteral("frBGdetailTJ"),  QStringLiteral("frAwokeFx"),
        QStringLiteral("frAwokeFx1"),     QStringLiteral("frAwokeFx2"),   QStringLiteral("frStatFx"),
    };
    return names;
}

// The name is trimmed first, so " frhtlist " becomes "frHtList". A name that is not shipped keeps
// its trimmed spelling.
QString canonicalName(const QString& name)
{
    const QString n = name.trimmed();
    for (const QString& s : shippedNames())
        if (s.compare(n, Qt::CaseInsensitive) == 0) return s;
    return n;
}

QString folder() { return QDir(ProgramFolder::path()).filePath(QStringLiteral("Qr")); }

QString pathOf(const QString& name)
{
    // Fixes the case for shipped names, then matches the case of a file already on disk for any
    // name.
    return FileNameInFolder(QDir(folder()).filePath(canonicalName(name) + QStringLiteral(".html")));
}

static QString resourceOf(const QString& name)
{
    // The function-local static runs the registration once, before the first resource lookup;
    // hasDefault, defaultText and load all pass through here.
    static const bool ready = (initReportResources(), true);
    Q_UNUSED(ready);
    return QStringLiteral(":/korvan/reports/") + canonicalName(name) + QStringLiteral(".html");
}

bool hasDefault(const QString& name) { return QFileInfo::exists(resourceOf(name)); }

QString defaultText(const QString& name)
{
    QFile f(resourceOf(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

Loaded load(const QString& name)
{
    Loaded out;
    QFile f(pathOf(name));
    // A file that exists but cannot be opened falls through to the default; fileName is the path
    // actually read.
    if (f.exists() && f.open(QIODevice::ReadOnly)) {
        out.text = QString::fromUtf8(f.readAll());
        out.fileName = f.fileName();
        out.found = true;
        return out;
    }
    if (hasDefault(name)) {
        out.text = defaultText(name);
        out.fileName = resourceOf(name);
        out.fromDefault = true;
        out.found = true;
    }
    return out;
}

bool save(const QString& name, const QString& text, QString* error)
{
    // mkpath lets the first save create Qr. QSaveFile writes to a temporary file and only commit
    // replaces the target, so a failed or short write leaves the old template untouched. A fixed
    // reason is used when Qt gives no error text.
    QDir().mkpath(folder());
    const QString target = pathOf(name);
    QSaveFile f(target);
    const QByteArray bytes = text.toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("报表模板“") + QDir::toNativeSeparators(target) + QStringLiteral("”无法保存：")
                + (f.errorString().isEmpty() ? QStringLiteral("文件夹不可写") : f.errorString());
        return false;
    }
    return true;
}

void deployDefaults()
{
    QDir().mkpath(folder());
    for (const QString& name : shippedNames()) {
        // Existing files are skipped so edits survive; a failed save is ignored so the remaining
        // names are still tried.
        if (QFileInfo::exists(pathOf(name)) || !hasDefault(name)) continue;
        QString ignored;
        save(name, defaultText(name), &ignored);
    }
}
}
