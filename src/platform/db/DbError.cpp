/*
 * Carries an engine failure as a DbError holding its code, message and statement, and turns an
 * engine's code and text into a message for the user. Both sort codes by the primary class held in
 * the code's low byte.
 */
#include "platform/db/DbError.h"

#include "platform/db/DbCodes.h"
#include "platform/db/Connection.h"

#include <QRegularExpression>

DbError::DbError(int code, QString message, QString sql)
    : std::runtime_error(message.toStdString()), code_(code), message_(std::move(message)), sql_(std::move(sql))
{
}

bool DbError::isBusy() const
{
    // An extended code keeps its class in the low byte: 517 & 0xff is 5, so it counts as Busy.
    const int primary = code_ & 0xff;
    return primary == DbCode::Busy || primary == DbCode::Locked;
}

QString friendlyDbMessage(int code, const QString& engineText)
{
    const int primary = code & 0xff;
    // Matches the rule names createTableSql gives length checks, len_<table>__<column>__<width>.
    // For len_Orders__Note__50 the message names Orders.Note and 50 characters.
    static const QRegularExpression lengthRule(QStringLiteral("len_(\\w+?)__(\\w+?)__(\\d+)"));
    if (primary == DbCode::Constraint) {
        const QRegularExpressionMatch m = lengthRule.match(engineText);
        if (m.hasMatch())
            return QStringLiteral("保存失败：“%1.%2”最多只能保存 %3 个字符，输入的内容超出了长度，未保存任何数据。")
                .arg(m.captured(1), m.captured(2), m.captured(3));
        return QStringLiteral("保存失败：数据不符合约束（%1），未保存任何数据。").arg(engineText);
    }
    if (primary == DbCode::Busy || primary == DbCode::Locked)
        return QStringLiteral("数据库正被其他用户占用，请稍后再试。");
    if (primary == DbCode::NotADb)
        return QStringLiteral("文件不是有效的数据库，或数据库密码不正确。");
    if (primary == DbCode::CantOpen)
        return QStringLiteral("无法打开数据库文件。");
    if (primary == DbCode::Corrupt)
        return QStringLiteral("数据库文件已损坏。");
    if (primary == DbCode::ReadOnly)
        return QStringLiteral("数据库文件只读，无法写入。");
    if (primary == DbCode::Full)
        return QStringLiteral("磁盘已满，无法写入数据库。");
    return engineText;
}

