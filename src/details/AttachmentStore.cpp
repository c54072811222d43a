/*
 * Moves attachment content between disk files and t_FJrec's F_fileOLE column in chunks. save hands
 * a file opened by openContent to RecordSave as an afterWrite step that writes the blob under the
 * saved row's key. writeCopy streams content out into the per-record folder that copyPath names,
 * reusing an identical file already there, and removeCopies clears those folders.
 */
#include "details/AttachmentStore.h"

#include "details/DetailRecords.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"
#include "platform/db/Connection.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {
const QString kTable = QStringLiteral("t_FJrec");
const QString kContent = QStringLiteral("F_fileOLE");

// Divides by 2^20 and keeps one decimal: the 256 MB limit, 268435456 bytes, shows as "256.0 MB".
QString megabytes(qint64 bytes) { return QString::number(double(bytes) / (1 << 20), 'f', 1) + QStringLiteral(" MB"); }

// True when the file at path holds exactly record id's content.
bool sameContent(Connection& c, qint64 id, qint64 size, const QString& path)
{
    QFile f(path);
    if (f.size() != size || !f.open(QIODevice::ReadOnly)) return false;
    bool same = true;
    // The callback returns false at the first chunk that the file cannot supply in full or that
    // differs byte for byte.
    c.readBlob(kTable, kContent, id, [&](const char* data, int n) {
        const QByteArray part = f.read(n);
        same = part.size() == n && memcmp(part.constData(), data, size_t(n)) == 0;
        return same;
    });
    return same;
}
}

AttachmentRecord AttachmentRecord::fromRow(const Dataset& ds, int row)
{
    AttachmentRecord r;
    r.filePos = rowText(ds, row, "F_filePos");
    r.fileName = rowText(ds, row, "F_fileName");
    r.fileExt = rowText(ds, row, "F_fileExt");
    r.memo1 = rowText(ds, row, "F_memo1");
    r.empName = rowText(ds, row, "F_empName");
    r.editDate = rowText(ds, row, "F_editDate");
    return r;
}

namespace AttachmentStore {

QString listSql()
{
    return QStringLiteral("select F_ID,F_cltID,F_fileName,F_filePos,F_fileExt,F_memo1,F_empName,F_editDate "
                          "from t_FJrec where F_cltID = ?");
}

QString openContent(const QString& path, Content& out, qint64 limit)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return QStringLiteral("文件“%1”不存在，请重新选择文件！").arg(path);
    const qint64 size = info.size();
    // The limit itself is allowed: a file of exactly kMaxContentBytes passes.
    if (size > limit)
        return QStringLiteral("文件“%1”太大（%2），附件最大只能保存 %3！").arg(path, megabytes(size), megabytes(limit));
    out.file.setFileName(path);
    if (!out.file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取文件“%1”：%2").arg(path, out.file.errorString());
    // The size is recorded only once the file is open, and the file stays open for save to stream
    // from.
    out.size = size;
    return {};
}

RecordSave::SaveResult save(Connection& c, const AttachmentRecord& r, Content* content, qint64 cltId, qint64 id,
                            bool moveContract, bool touchEditDate, qint64* savedId)
{
    RecordSave::RecordWrite w;
    w.table = kTable;
    w.columns = QStringList{QStringLiteral("F_filePos"), QStringLiteral("F_fileName"), QStringLiteral("F_fileExt"),
                            QStringLiteral("F_memo1"), QStringLiteral("F_empName")};
    w.values = {r.filePos.trimmed(), r.fileName.trimmed(), r.fileExt.trimmed(), r.memo1, r.empName.trimmed()};
    // An edit without touchEditDate leaves F_editDate out of the write, so the stored date stays.
    if (id == 0 || touchEditDate) {
        w.columns << QStringLiteral("F_editDate");
        w.values << Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    }
    w.cltId = cltId;
    w.id = id;
    w.moveContract = moveContract;
    // Only an open file is written; the lambda keeps just the pointer, so *content must stay open
    // and alive until RecordSave::save returns.
    if (content && content->file.isOpen())
        w.afterWrite = [content](Connection& conn, qint64 rowId) {
            content->file.seek(0);
            conn.writeBlob(kTable, kContent, rowId, content->file, content->size);
            return RecordSave::SaveResult::Saved;
        };
    return RecordSave::save(c, w, savedId);
}

std::optional<qint64> contentSize(Connection& c, qint64 id)
{
    // length() alone reads the size from the record header; a test such as
    // "is null" would load the whole content.
    const Dataset ds = c.query(QStringLiteral("select length(F_fileOLE) from t_FJrec where F_ID = ?"), {id});
    // No row means the record was deleted; a row whose length is null means no content was ever
    // stored.
    if (ds.isEmpty()) return std::nullopt;
    if (ds.isNull(0, 0)) return -1;
    return ds.integer(0, 0);
}

QString copyPath(qint64 id, const QString& fileName)
{
    // Backslashes become slashes first so QFileInfo also strips Windows-style folders: "a\b\c.txt"
    // becomes "c.txt".
    QString name = QFileInfo(QString(fileName).replace(QLatin1Char('\\'), QLatin1Char('/')).trimmed()).fileName();
    // These names would give no file or climb out of the record's folder, so the record key names
    // the copy instead, as 附件42 for id 42.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("附件%1").arg(id);
    return ProgramFolder::file(QStringLiteral("temp/%1/%2").arg(id).arg(name));
}

void removeCopies()
{
    QDir temp(ProgramFolder::file(QStringLiteral("temp")));
    // Only folders named by a number are removed: "42" goes, while "docs" and loose files in temp
    // stay.
    for (const QString& name : temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        name.toLongLong(&number);
        if (number) QDir(temp.filePath(name)).removeRecursively();
    }
}

CopyResult writeCopy(Connection& c, qint64 id, const QString& target, QString* error)
{
    const std::optional<qint64> size = contentSize(c, id);
    if (!size) return CopyResult::RecordGone;
    if (*size < 0) return CopyResult::NoContent;
    // A deleted record and an empty one are reported before any file or folder is touched.
    if (QFileInfo::exists(target) && sameContent(c, id, *size, target)) return CopyResult::Reused;

    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error) *error = QStringLiteral("无法创建文件夹“%1”。").arg(QDir::toNativeSeparators(folder));
        return CopyResult::Failed;
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // QSaveFile writes to a temporary file and replaces target only on commit, so a failed read
    // leaves no half-written copy at target.
    QSaveFile out(target);
    bool ok = out.open(QIODevice::WriteOnly);
    if (ok) {
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        c.readBlob(kTable, kContent, id, [&](const char* data, int n) {
            ok = out.write(data, n) == n;
            return ok;
        });
    }
    if (ok) ok = out.commit();
    else out.cancelWriting();
    if (ok) QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!ok && error)
        *error = QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(target), out.errorString());
    return ok ? CopyResult::Written : CopyResult::Failed;
}
}
