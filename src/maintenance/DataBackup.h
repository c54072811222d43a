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

// Replaces the database file with a proven backup. The caller has closed its own
// connection. Takes the instance lock alone (InUse while any instance holds it),
// checks the backup, keeps the current file as
// <database>.<yyyyMMdd-hhmmss>.before-restore and swaps the new file in with one
// rename, so the database is always either the old or the new one.
RestoreOutcome Restore(const QString& database, const QString& backup, const QDateTime& now);
}
