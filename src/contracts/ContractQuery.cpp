/*
 * Builds the contract list's SELECT text together with its positional parameters from a filter. It
 * starts with a scope clause and then adds one AND clause per filled-in filter, appending each
 * clause's bound values right after its text so that placeholders and parameters stay in order.
 * Column names come only from fixed arrays indexed by the filter's numbers, so typed text never
 * becomes SQL. LIKE values go through LikeAnywhere or LikeBeginning with ESCAPE '\\'.
 * CategoryClause and DeptInClause add their own parameters to q.params.
 */
#include "contracts/ContractQuery.h"

#include "data/DataDm.h"
#include "fulltext/FullTextStore.h"

SqlWithParams BuildContractQuery(const ContractFilter& f)
{
    SqlWithParams q;
    // Scope 1 limits the list to the operator's own rows and scope 2 to the listed departments.
    // Any other value leaves the always-true (1=1), so every later clause can begin with "and".
    switch (f.scope) {
    case 1:
        q.sql = QStringLiteral("select * from Contract where (F_empName = ?)");
        q.params << f.operName;
        break;
    case 2:
        q.sql = QStringLiteral("select * from Contract where %1 ").arg(DeptInClause(QStringLiteral("F_dept"), f.deptList, q.params));
        break;
    default: q.sql = QStringLiteral("select * from Contract where (1=1) "); break;
    }

    static const char* searchColumns[] = {"f_code", "f_name", "f_client1", "f_client2", "F_memo1", "F_memo2"};
    // Indexes 0 to 5 pick a column from searchColumns. Field 6 adds the id subquery only for a
    // nonempty phrase, and any other value adds no search clause.
    if (f.searchField >= 0 && f.searchField < 6) {
        q.sql += QStringLiteral("and %1 like ? ESCAPE '\\' ").arg(QLatin1String(searchColumns[f.searchField]));
        q.params << LikeAnywhere(f.searchText);
    } else if (f.searchField == kFullTextSearchField && !f.searchText.isEmpty()) {
        const SqlWithParams ids = FullText::ContractIdsContaining(f.engine, f.searchText);
        // The subquery's parameters are appended after those already bound, matching where its
        // text sits in the statement.
        q.sql += QStringLiteral("and Contract.F_ID IN (%1) ").arg(ids.sql);
        q.params += ids.params;
    }
    // An empty path, or the literal two backslashes, means every category and adds nothing.
    if (!f.categoryPath.isEmpty() && f.categoryPath != QLatin1String("\\\\"))
        q.sql += QStringLiteral("and ") + CategoryClause(QStringLiteral("f_type"), f.categoryPath, q.params);
    if (f.direction == 1) q.sql += QStringLiteral("and F_SFflag = 1 ");
    else if (f.direction == 2) q.sql += QStringLiteral("and F_SFflag = -1 ");
    if (!f.includeArchived) q.sql += QStringLiteral("and F_GDflag = false ");
    if (!f.projectValue.isEmpty()) {
        static const char* projectColumns[] = {"F_status", "F_empName", "F_dept"};
        // qBound keeps the index within 0..2, so a projectType of 5 filters by department.
        q.sql += QStringLiteral("and %1 = ? ").arg(QLatin1String(projectColumns[qBound(0, f.projectType, 2)]));
        q.params << f.projectValue;
    }
    q.sql += QStringLiteral(" order by F_date");
    return q;
}

namespace {
// An empty text adds nothing, which is how an empty dialog field means "any".
void addLike(SqlWithParams& q, const char* column, const QString& text, bool anywhere)
{
    if (text.isEmpty()) return;
    q.sql += QStringLiteral("and %1 Like ? ESCAPE '\\' ").arg(QLatin1String(column));
    q.params << (anywhere ? LikeAnywhere(text) : LikeBeginning(text));
}
}

SqlWithParams BuildAdvancedContractQuery(const ContractQueryInput& in, int scope, const QString& operName,
                                         const QString& deptList)
{
    SqlWithParams q;
    // Starting with (1=1) lets every added clause begin with "and".
    q.sql = QStringLiteral("select * from Contract where (1=1) ");
    if (scope == 1) {
        q.sql += QStringLiteral("and (F_empName = ?) ");
        q.params << operName;
    } else if (scope == 2) {
        q.sql += QStringLiteral("and %1 ").arg(DeptInClause(QStringLiteral("F_dept"), deptList, q.params));
    }
    addLike(q, "F_name", in.name, true);
    addLike(q, "F_code", in.code, false);
    if (!in.type.isEmpty()) q.sql += QStringLiteral("and ") + CategoryClause(QStringLiteral("F_type"), in.type, q.params);
    addLike(q, "F_empName", in.empName, false);
    addLike(q, "F_memo1", in.memo1, true);
    addLike(q, "F_memo2", in.memo2, true);
    addLike(q, "F_client1", in.client1, true);
    addLike(q, "F_client2", in.client2, true);
    addLike(q, "F_status", in.status, false);
    addLike(q, "F_dept", in.dept, false);
    static const char* zfColumns[] = {"F_ZF1", "F_ZF2", "F_ZF3", "F_ZF4", "F_ZF5"};
    // zf[i] pairs with the column F_ZF(i+1).
    for (int i = 0; i < 5; ++i) addLike(q, zfColumns[i], in.zf[i], true);
    if (in.archive == 1) q.sql += QStringLiteral("and F_GDFlag = true ");
    else if (in.archive == 2) q.sql += QStringLiteral("and F_GDFlag = false ");
    static const char* dateColumns[] = {"F_date", "F_begindate", "F_RQ1", "F_RQ2", "F_RQ3"};
    // ranges[i] pairs with dateColumns[i]. An unchecked row adds nothing, and in a checked row
    // each bound is added only when its own flag is on, so a range can be open at either end.
    // Dates are bound as yyyy-MM-dd strings.
    for (int i = 0; i < 5; ++i) {
        const ContractQueryInput::Range& r = in.ranges[i];
        if (!r.on) continue;
        if (r.fromOn) {
            q.sql += QStringLiteral("and %1 >= ? ").arg(QLatin1String(dateColumns[i]));
            q.params << r.from.toString(QStringLiteral("yyyy-MM-dd"));
        }
        if (r.toOn) {
            q.sql += QStringLiteral("and %1 <= ? ").arg(QLatin1String(dateColumns[i]));
            q.params << r.to.toString(QStringLiteral("yyyy-MM-dd"));
        }
    }
    return q;
}
