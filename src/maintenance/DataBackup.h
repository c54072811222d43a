#pragma once
#include "data/DatabaseCheck.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class Connection;

// Backups and restores of the database in use, and the stored backup folder.
namespace DataBackup {
// "dp" + the day as yyyymmdd + ".back".
QString DayFileName(const QDate& day);

// What a backup folder text allows.
enum class FolderState {
    Ready,        // an existing folder we may write into
    Missing,      // an absolute path that does not exist yet
    Illegal,      // blank or relative: no folder on this machine
    NotWritable,  // exists, but cannot take a file
};
FolderState CheckFolder(const QString& folder);

// SysInfo.F_BakPath; empty without a SysInfo row. Throws DbError.
QString StoredFolder(Connection& c);
// Stores the folder, creating the SysInfo row when there is none. Throws DbError.
void StoreFolder(Connection& c, const QString& folder);

// Writes a consistent copy of the open database to target (online backup into a
// keyed file). An existing target is replaced only once the new copy is
// complete; on failure it is left as it was. Throws DbError.
void WriteBackup(Connection& c, const QString& target);

// How a restore ended.
enum class RestoreStatus {
    Restored,
    Refused,  // the backup is not a sound database of ours; nothing changed
    InUse,    // another program instance has the database open; nothing changed
    Failed,   // the replacement could not be made; nothing changed
};
struct RestoreOutcome {
    RestoreStatus status = RestoreStatus::Failed;
    DatabaseCheck check;  // Refused: what is wrong with the backup
    QString keptFile;     // Restored: the replaced database, kept beside it
    QString detail;       // Failed: why
};

// Whether backup is a whole backup of ours that the engine of c can restore:
// the engine proves the file (CannotOpen with its sentence when it cannot,
// problems 1 when it is damaged), then every table and column of the schema
// must be in it (Incomplete). Does not change the database.
DatabaseCheck CheckBackup(const Connection& c, const QString& backup);

// Replaces all the database of c holds with a proven backup. The caller's data
// module has let go of the database; c is a connection of the caller's own,
// spent afterwards (reach the restored database with c.reopen()). InUse while
// another program instance uses the database. keptFile names the replaced
// database where the engine keeps it (the file engine:
// <database>.<yyyyMMdd-hhmmss>.before-restore next to it; a server: a dump
// <database>-before-restore-<yyyyMMdd-hhmmss>.back in the backup folder, or
// beside the backup when no folder is set).
RestoreOutcome Restore(Connection& c, const QString& backup, const QDateTime& now);

// The same for a database file nobody has open, which need not open at all
// (a damaged file is a reason to restore): the backup is checked as a file of
// ours, the current file kept as <database>.<yyyyMMdd-hhmmss>.before-restore
// and the new one swapped in with one rename.
RestoreOutcome Restore(const QString& database, const QString& backup, const QDateTime& now);
}
