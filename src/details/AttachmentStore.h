#pragma once
#include "details/RecordSave.h"

#include <QFile>
#include <QString>
#include <optional>

class Connection;
class Dataset;

// Attachment records (t_FJrec): the file's facts beside its whole content in
// F_fileOLE. Content streams between file and database in chunks and is never
// held whole in memory; lists leave it out.
struct AttachmentRecord {
    QString filePos;   // trimmed
    QString fileName;  // trimmed, up to 50 characters
    QString fileExt;   // trimmed, with its dot
    QString memo1;     // as typed
    QString empName;   // trimmed
    QString editDate;

    static AttachmentRecord fromRow(const Dataset& ds, int row);
};

namespace AttachmentStore {
// Largest file an attachment takes (the engine's own limit is near 1 GB).
constexpr qint64 kMaxContentBytes = qint64(256) << 20;

// A contract's attachments (bound: F_cltID), every column but the content.
QString listSql();

// The file whose content a save stores, opened for reading.
struct Content {
    QFile file;
    qint64 size = 0;
};
// Opens the file at path for a save. Empty text when it is ready; otherwise
// the message that refuses the save (no file there, too large, unreadable).
// Nothing is read here: the size is checked first.
QString openContent(const QString& path, Content& out, qint64 limit = kMaxContentBytes);

// Inserts under cltId (id 0, F_editDate today) or changes record id; with
// moveContract it is filed under cltId, with touchEditDate F_editDate becomes
// today. `content` (may be null) replaces the stored content in the same
// transaction; without it a new record has none and a changed one keeps its own.
RecordSave::SaveResult save(Connection& c, const AttachmentRecord& r, Content* content, qint64 cltId, qint64 id,
                            bool moveContract, bool touchEditDate, qint64* savedId = nullptr);

// The stored content's size; -1 when the record has none; nullopt when the
// record no longer exists.
std::optional<qint64> contentSize(Connection& c, qint64 id);

// Where "打开" puts a copy of record id's content: temp/<id>/<name>, the name
// reduced to its last part (no folders, no "..").
QString copyPath(qint64 id, const QString& fileName);

// Removes the copies "打开" left in temp (folders named by a record key);
// called once at start. Other files in temp are left alone.
void removeCopies();

enum class CopyResult { Written, Reused, NoContent, RecordGone, Failed };
// Writes record id's content to target whole or not at all, readable by the
// owner only, unless an identical file is already there (Reused). Failed
// carries the reason in *error. Throws DbError for database failures.
CopyResult writeCopy(Connection& c, qint64 id, const QString& target, QString* error);
}
