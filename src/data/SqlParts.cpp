/*
 * Builds SQL filter pieces with bound values: literal LIKE patterns, category-subtree clauses and
 * department in-lists, each appending its values to params in placeholder order.
 */
#include "data/SqlParts.h"

#include "data/DataDm.h"

#include "platform/db/Dialect.h"

QString LikeBeginning(const QString& text) { return Dialect::likeEscape(text) + QLatin1Char('%'); }

QString LikeAnywhere(const QString& text) { return QLatin1Char('%') + LikeBeginning(text); }

QString CategoryClause(const QString& column, const QString& path, QVariantList& params)
{
    params << path << LikeBeginning(path + QLatin1Char('\\'));
    return QStringLiteral("(%1 = ? or %1 like ? ESCAPE '\\') ").arg(column);
}

QString DeptInClause(const QString& column, const QString& deptList, QVariantList& params)
{
    const QStringList depts = TdmData::deptNames(deptList);
    for (const QString& d : depts) params << d;
    return QStringLiteral("(%1 in (%2))").arg(column, TdmData::placeholders(static_cast<int>(depts.size())));
}
