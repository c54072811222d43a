/*
 * Runs the SQL for a contract's scanned pictures in t_TPrec and for the memo column of two detail
 * tables, and reports expected refusals as SaveResult values. Each save checks the connection's
 * change count afterwards, so a row deleted elsewhere comes back as a refusal rather than a silent
 * no-op. refusalText turns each result into the message a window shows.
 */
#include "details/DetailStore.h"

#include "platform/db/Connection.h"

namespace DetailStore {

// Leaves out F_HTimage, so listing a contract's pictures never loads their content; readPicture
// fetches one picture at a time by F_ID.
QString pictureListSql()
{
    return QStringLiteral("select F_ID,F_cltID,F_FileName,F_imagePath,F_FileExt from t_TPrec where F_cltID = ?");
}

std::optional<QByteArray> readPicture(Connection& c, qint64 id)
{
    // Straight from the stored value into one buffer of the right size: a scan
    // of a few megabytes is not copied through a result set on its way.
    const Dataset ds = c.query(QStringLiteral("select length(F_HTimage) from t_TPrec where F_ID = ?"), {id});
    // No row at all means the picture was deleted. A row whose content is null or zero bytes long
    // instead yields an empty array, which callers can tell apart from nullopt.
    if (ds.isEmpty()) return std::nullopt;
    QByteArray bytes;
    if (ds.isNull(0, 0) || ds.integer(0, 0) == 0) return bytes;
    bytes.reserve(ds.integer(0, 0));
    c.readBlob(QStringLiteral("t_TPrec"), QStringLiteral("F_HTimage"), id, [&bytes](const char* data, int length) {
        bytes.append(data, length);
        return true;
    });
    return bytes;
}

namespace {
// Counts QString characters; renamePicture passes an empty extension, so only the name is checked
// there.
bool tooLong(const QString& name, const QString& ext)
{
    return name.size() > kPictureNameLength || ext.size() > kPictureNameLength;
}
}

SaveResult insertPicture(Connection& c, qint64 cltId, const QString& name, const QString& ext, const QByteArray& bytes,
                         qint64* newId)
{
    if (tooLong(name, ext)) return SaveResult::NameTooLong;
    auto tx = c.transaction(true);
    // The existence check and the insert are one statement, so a contract deleted just before
    // cannot receive a picture. cltId is bound twice: first as the column value, last for the
    // subquery, in the order of the placeholders.
    c.exec(QStringLiteral("insert into t_TPrec(F_cltID,F_fileExt,F_HTimage,F_fileName) "
                          "select ?,?,?,? where exists (select 1 from Contract where F_cltID = ?)"),
           {cltId, ext, bytes, name, cltId});
    // Zero changes means WHERE EXISTS found no contract; this returns before tx.commit() is
    // reached.
    if (c.changes() != 1) return SaveResult::ContractGone;
    if (newId) *newId = c.lastInsertId();
    tx.commit();
    return SaveResult::Saved;
}

SaveResult replacePicture(Connection& c, qint64 id, const QString& name, const QString& ext, const QByteArray& bytes)
{
    if (tooLong(name, ext)) return SaveResult::NameTooLong;
    // A single update with no transaction; zero changed rows means no row has that F_ID any more.
    c.exec(QStringLiteral("update t_TPrec set F_fileName = ?, F_fileExt = ?, F_HTimage = ? where F_ID = ?"),
           {name, ext, bytes, id});
    return c.changes() == 1 ? SaveResult::Saved : SaveResult::RecordGone;
}

SaveResult renamePicture(Connection& c, qint64 id, const QString& name)
{
    if (tooLong(name, {})) return SaveResult::NameTooLong;
    c.exec(QStringLiteral("update t_TPrec set F_fileName = ? where F_ID = ?"), {name, id});
    return c.changes() == 1 ? SaveResult::Saved : SaveResult::RecordGone;
}

SaveResult storeMemo(Connection& c, const QString& table, qint64 id, const QString& text)
{
    // Only the two tables whose grids carry a memo box; the name is never user text.
    const QString t = table.compare(QLatin1String("t_BGrec"), Qt::CaseInsensitive) == 0 ? QStringLiteral("t_BGrec")
                                                                                        : QStringLiteral("t_SKrec");
    c.exec(QStringLiteral("update %1 set F_memo1 = ? where F_ID = ?").arg(t), {text, id});
    return c.changes() == 1 ? SaveResult::Saved : SaveResult::RecordGone;
}

QString refusalText(SaveResult r)
{
    switch (r) {
    case SaveResult::Saved: return {};
    case SaveResult::ContractGone: return QStringLiteral("当前合同已经被其他用户删除，记录没有保存！");
    case SaveResult::RecordGone: return QStringLiteral("当前记录已经被其他用户删除，修改没有保存！");
    case SaveResult::NameTooLong:
        return QStringLiteral("图片名称不能超过%1个字符，请输入较短的名称！").arg(kPictureNameLength);
    }
    // Reached only for a value outside the four enumerators.
    return {};
}
}
