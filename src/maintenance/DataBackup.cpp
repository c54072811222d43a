/*
 * Handles the backup folder, backup files and restores. The folder text is judged by CheckFolder
 * and stored in SysInfo.F_BakPath; WriteBackup copies the open database to a temporary name and
 * renames it over the day's file. CheckBackup has the engine open the backup and then compares its
 * tables and columns with Schema. Both Restore overloads run a check first and call the engine's
 * restore only when it passes, turning its DbError into a RestoreStatus through restoreStep.
 */
#include "maintenance/DataBackup.h"

#include "data/Schema.h"
#include "platform/db/Connection.h"
#include "platform/db/DbCodes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <QSet>

namespace DataBackup {
namespace {
// rename(2) replaces an existing target in one step; QFile::rename refuses to.
bool replaceFile(const QString& from, const QString& to)
{
    // The names are converted with QFile::encodeName to the local 8-bit file name encoding that
    // the C library expects; success is a return of 0.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Stamps to the second, so two restores within one second get the same stamp.
QString stampOf(const QDateTime& now) { return now.toString(QStringLiteral("yyyyMMdd-hhmmss")); }

// The outcome of the engine's restore step, its refusals told apart.
template <typename Step>
RestoreOutcome restoreStep(Step&& step)
{
    RestoreOutcome out;
    try {
        out.keptFile = step();
        out.status = RestoreStatus::Restored;
    } catch (const DbError& e) {
        // Only DbCode::Locked becomes InUse; every other DbError code is Failed with the engine's
        // message. Exceptions of other types pass through.
        out.status = e.code() == DbCode::Locked ? RestoreStatus::InUse : RestoreStatus::Failed;
        out.detail = e.message();
    }
    return out;
}
}

QString DayFileName(const QDate& day)
{
    return QStringLiteral("dp") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".back");
}

FolderState CheckFolder(const QString& folder)
{
    // Blank and relative texts are Illegal before existence is looked at, so a relative path that
    // exists under the working directory is still refused; the path itself is not trimmed.
    if (folder.trimmed().isEmpty() || QDir::isRelativePath(folder)) return FolderState::Illegal;
    const QFileInfo info(folder);
    if (!info.exists()) return FolderState::Missing;
    // A file standing at the path is NotWritable, not Missing.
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
    // Without a SysInfo row the new row is created with only F_BakPath set; both steps share one
    // immediate transaction.
    if (c.changes() == 0) c.exec(QStringLiteral("insert into SysInfo(F_BakPath) values(?)"), {folder});
    tx.commit();
}

void WriteBackup(Connection& c, const QString& target)
{
    // The new copy is made under a name of its own and only then takes the
    // day's name, so a failure leaves an earlier backup of the day whole.
    const QString fresh = target + QStringLiteral(".new-%1").arg(QCoreApplication::applicationPid());
    // A leftover temporary from an earlier attempt is removed first; if that fails the call throws
    // before the database is copied.
    if (QFileInfo::exists(fresh) && !QFile::remove(fresh))
        throw DbError(14, QStringLiteral("无法写入备份文件：%1").arg(fresh));
    c.backupTo(fresh);
    // On a failed rename the temporary copy is deleted and the target stays as it was.
    if (!replaceFile(fresh, target)) {
        QFile::remove(fresh);
        throw DbError(14, QStringLiteral("无法写入备份文件：%1").arg(target));
    }
}

DatabaseCheck CheckBackup(const Connection& c, const QString& backup)
{
    DatabaseCheck r;
    QHash<QString, QStringList> tables;
    try {
        tables = c.backupTables(backup);
    } catch (const DbError& e) {
        r.status = DatabaseCheck::Status::CannotOpen;  // the engine's sentence names the file
        r.detail = e.message();
        // problems is 1 only for DbCode::Corrupt; any other failure to open leaves it 0.
        r.problems = e.code() == DbCode::Corrupt ? 1 : 0;
        return r;
    }
    QStringList missing;
    for (const Schema::Table& t : Schema::tables()) {
        const QString table = QString::fromLatin1(t.name);
        const QStringList stored = tables.value(table.toLower());
        // A table absent from the backup, or listed with no columns, is reported once as a table;
        // its columns are not listed as well.
        if (stored.isEmpty()) {
            missing << QStringLiteral("表 %1").arg(table);
            continue;
        }
        QSet<QString> have;
        for (const QString& name : stored) have.insert(name.toLower());
        // Both sides are lowered, so schema "F_Code" matches a stored "f_code".
        for (const Schema::Column& col : t.columns)
            if (!have.contains(QString::fromLatin1(col.name).toLower()))
                missing << QStringLiteral("列 %1.%2").arg(table, QString::fromLatin1(col.name));
    }
    // Without anything missing r stays as constructed; otherwise detail joins the items, e.g. "表
    // Contract, 列 Client.F_Fax".
    if (!missing.isEmpty()) {
        r.status = DatabaseCheck::Status::Incomplete;
        r.detail = missing.join(QStringLiteral(", "));
    }
    return r;
}

RestoreOutcome Restore(Connection& c, const QString& backup, const QDateTime& now)
{
    RestoreOutcome out;
    // A failed check returns Refused before anything is read or replaced.
    out.check = CheckBackup(c, backup);
    if (!out.check.ok()) {
        out.status = RestoreStatus::Refused;
        return out;
    }
    // A server keeps what it replaces in the backup folder (or, without one, beside the backup).
    QString keepFolder;
    try {
        // The folder is read before the restore because c is spent once restoreFrom has run; a
        // read failure only leaves keepFolder empty.
        keepFolder = StoredFolder(c).trimmed();
    } catch (const DbError&) {
        // the restore then keeps it beside the backup
    }
    return restoreStep([&] { return c.restoreFrom(backup, stampOf(now), keepFolder); });
}

RestoreOutcome Restore(const QString& database, const QString& backup, const QDateTime& now)
{
    RestoreOutcome out;
    // The file is judged by DatabaseCheck::of, since no connection to the database exists here.
    out.check = DatabaseCheck::of(backup);
    if (!out.check.ok()) {
        out.status = RestoreStatus::Refused;
        return out;
    }
    return restoreStep(
        [&] { return restoreDatabaseFile(database, backup, stampOf(now), Schema::databasePassword()); });
}
}
