#include "maintenance/DataBackup.h"

#include "data/Schema.h"
#include "platform/db/Connection.h"
#include "platform/db/InstanceLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace DataBackup {
namespace {
// rename(2) replaces an existing target in one step; QFile::rename refuses to.
bool replaceFile(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A second name for the current file (a hard link), or else a whole copy.
bool keepCopy(const QString& file, const QString& kept)
{
    if (::link(QFile::encodeName(file).constData(), QFile::encodeName(kept).constData()) == 0) return true;
    const QString part = kept + QStringLiteral(".part");
    if (QFileInfo::exists(part) || !QFile::copy(file, part)) return false;
    if (QFile::rename(part, kept)) return true;
    QFile::remove(part);
    return false;
}

RestoreOutcome failed(const QString& detail)
{
    RestoreOutcome out;
    out.status = RestoreStatus::Failed;
    out.detail = detail;
    return out;
}
}

QString DayFileName(const QDate& day)
{
    return QStringLiteral("dp") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".back");
}

FolderState CheckFolder(const QString& folder)
{
    if (folder.trimmed().isEmpty() || QDir::isRelativePath(folder)) return FolderState::Illegal;
    const QFileInfo info(folder);
    if (!info.exists()) return FolderState::Missing;
    if (!info.isDir() || !info.isWritable()) return FolderState::NotWritable;
    return FolderState::Ready;
}

QString StoredFolder(Connection& c)
{
    return c.scalar(QStringLiteral("Select F_BakPath from SysInfo")).toString();
}

void StoreFolder(Connection& c, const QString& folder)
{
    auto tx = c.transaction(true);
    c.exec(QStringLiteral("update sysInfo set F_bakPath = ? "), {folder});
    if (c.changes() == 0) c.exec(QStringLiteral("insert into SysInfo(F_BakPath) values(?)"), {folder});
    tx.commit();
}

void WriteBackup(Connection& c, const QString& target)
{
    // The new copy is made under a name of its own and only then takes the
    // day's name, so a failure leaves an earlier backup of the day whole.
    const QString fresh = target + QStringLiteral(".new-%1").arg(QCoreApplication::applicationPid());
    if (QFileInfo::exists(fresh) && !QFile::remove(fresh))
        throw DbError(14, QStringLiteral("无法写入备份文件：%1").arg(fresh));
    c.backupTo(fresh);
    if (!replaceFile(fresh, target)) {
        QFile::remove(fresh);
        throw DbError(14, QStringLiteral("无法写入备份文件：%1").arg(target));
    }
}

RestoreOutcome Restore(const QString& database, const QString& backup, const QDateTime& now)
{
    RestoreOutcome out;
    out.check = DatabaseCheck::of(backup);
    if (!out.check.ok()) {
        out.status = RestoreStatus::Refused;
        return out;
    }
    InstanceLock::Result taken = InstanceLock::Result::Failed;
    const auto lock = InstanceLock::exclusive(database, &taken);
    if (!lock) {
        if (taken == InstanceLock::Result::Held) {
            out.status = RestoreStatus::InUse;
            return out;
        }
        return failed(QStringLiteral("无法锁定数据库文件：%1").arg(InstanceLock::sideFile(database)));
    }

    const QString stamp = now.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QString fresh = database + QStringLiteral(".restoring-") + stamp;
    if (QFileInfo::exists(fresh)) return failed(QStringLiteral("临时文件已存在：%1").arg(fresh));
    try {
        // A copy made by the engine, next to the database, so that the swap is one rename.
        const auto source = Connection::open(backup, Schema::databasePassword());
        source->backupTo(fresh);
    } catch (const DbError& e) {
        return failed(e.message());
    }
    const DatabaseCheck copied = DatabaseCheck::of(fresh);
    if (!copied.ok()) {
        QFile::remove(fresh);
        return failed(copied.text(fresh));
    }

    QString kept;
    QString keptJournal;
    const QString journal = database + QStringLiteral("-journal");
    if (QFileInfo::exists(database)) {
        // Opening the current file rolls back a transaction an ended program left
        // unfinished, so its journal cannot later be played into the new file.
        try {
            Connection::open(database, Schema::databasePassword());
        } catch (const DbError&) {
            // A damaged database is a reason to restore; its journal goes with it below.
        }
        kept = database + QLatin1Char('.') + stamp + QStringLiteral(".before-restore");
        if (QFileInfo::exists(kept) || !keepCopy(database, kept)) {
            QFile::remove(fresh);
            return failed(QStringLiteral("无法保留当前数据库：%1").arg(kept));
        }
        if (QFileInfo::exists(journal)) {
            keptJournal = kept + QStringLiteral("-journal");
            if (!QFile::rename(journal, keptJournal)) {
                QFile::remove(fresh);
                QFile::remove(kept);
                return failed(QStringLiteral("无法移开数据库日志文件：%1").arg(journal));
            }
        }
    }
    if (!replaceFile(fresh, database)) {
        QFile::remove(fresh);
        if (!keptJournal.isEmpty()) QFile::rename(keptJournal, journal);
        if (!kept.isEmpty()) QFile::remove(kept);
        return failed(QStringLiteral("无法替换数据库文件：%1").arg(database));
    }
    out.status = RestoreStatus::Restored;
    out.keptFile = kept;
    return out;
}
}
