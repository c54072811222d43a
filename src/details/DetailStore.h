#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

class Connection;

// Statements of the detail tabs under the contract list: scanned pictures
// (t_TPrec) and the memos edited beside the receipts and changes grids.
// Failures of the database throw DbError; expected refusals are results.
namespace DetailStore {

// Longest picture name and extension the table holds.
constexpr int kPictureNameLength = 50;

// The list of a contract's pictures, without their content.
QString pictureListSql();

// A picture's stored bytes; nullopt when the row no longer exists.
std::optional<QByteArray> readPicture(Connection& c, qint64 id);

enum class SaveResult { Saved, ContractGone, RecordGone, NameTooLong };

// Adds a picture to the contract with link key cltId, only while that contract
// exists (another instance may have deleted it). The new row's F_ID in *newId.
SaveResult insertPicture(Connection& c, qint64 cltId, const QString& name, const QString& ext,
                         const QByteArray& bytes, qint64* newId = nullptr);
// Replaces a picture's name, extension and content.
SaveResult replacePicture(Connection& c, qint64 id, const QString& name, const QString& ext, const QByteArray& bytes);
SaveResult renamePicture(Connection& c, qint64 id, const QString& name);

// Stores the memo F_memo1 of one record of t_SKrec or t_BGrec; RecordGone when
// no row has that F_ID any more.
SaveResult storeMemo(Connection& c, const QString& table, qint64 id, const QString& text);

// The message a window shows for a refusal (empty for Saved).
QString refusalText(SaveResult r);
}
