#include "app/ProgramFiles.h"

#include "details/AttachmentStore.h"
#include "platform/ProgramFolder.h"
#include "platform/report/ReportFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

static void initResources() { Q_INIT_RESOURCE(korvan); }

namespace {
// QFile::copy writes through a temporary file and renames it: whole or not at all.
void copyIfMissing(const QString& source, const QString& target)
{
    if (QFileInfo::exists(target)) return;
    if (QFile::copy(source, target))
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}
}

void DeployProgramFiles(const QString& shipped)
{
    initResources();
    QDir home(ProgramFolder::path());
    for (const char* folder : {"Qr", "temp", "images"}) home.mkpath(QString::fromLatin1(folder));
    // Attachment copies of the last session; they are written again when opened.
    AttachmentStore::removeCopies();
    if (!shipped.isEmpty()) {
        const QDir from(shipped);
        QDirIterator it(shipped, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            const QString relative = from.relativeFilePath(source);
            // A template the user keeps under another case of its name is the user's copy.
            const QString target = relative.startsWith(QLatin1String("Qr/"))
                                       ? FileNameInFolder(home.filePath(relative))
                                       : home.filePath(relative);
            home.mkpath(QFileInfo(relative).path());
            copyIfMissing(source, target);
        }
    }
    for (const char* name : {"readme.txt", "whatisnew.txt", "help.html"})
        copyIfMissing(QStringLiteral(":/korvan/") + QString::fromLatin1(name), home.filePath(QString::fromLatin1(name)));
    ReportFiles::deployDefaults();
}

void DeployProgramFiles() { DeployProgramFiles(ProgramFolder::shippedFolder()); }
