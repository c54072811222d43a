/*
 * Builds the statements of three detail lists. Two of them reuse the contract filter with shapes
 * of their own, and the third has its own filter builder. TXDetailSql and ZXDetailSql append the
 * filter after "Where (1=1) ", so each clause's leading "and" joins cleanly, and they take its
 * params unchanged. The BG list builds its clauses directly against t_BGrec columns and has its
 * own period text.
 */
#include "reports/DetailLists.h"

#include "reports/ContractFilter.h"

namespace {
const QString kDay = QStringLiteral("yyyy-MM-dd");

// Stored dates may carry a time of day; a to-date counts the whole day.
void dateRange(SqlWithParams& q, const QString& column, bool fromTicked, const QDate& from, bool toTicked,
               const QDate& to)
{
    if (fromTicked && from.isValid()) {
        q.sql += QStringLiteral("and %1 >= ? ").arg(column);
        q.params << from.toString(kDay);
    }
    if (toTicked && to.isValid()) {
        q.sql += QStringLiteral("and %1 < ? ").arg(column);
        q.params << to.addDays(1).toString(kDay);
    }
}

// With anywhere set the match is "contains", otherwise "begins with". Typed text that is blank
// after trimming adds nothing.
void like(SqlWithParams& q, const QString& column, const QString& typed, bool anywhere)
{
    const QString t = typed.trimmed();
    if (t.isEmpty()) return;
    q.sql += QStringLiteral("and %1 like ? ESCAPE '\\' ").arg(column);
    q.params << (anywhere ? LikeAnywhere(t) : LikeBeginning(t));
}
}

SqlWithParams TXDetailSql(const SqlWithParams& filter)
{
    SqlWithParams q;
    q.sql = QStringLiteral(
        "select s.*,c.F_code,c.F_name,c.F_type,c.F_empname,c.F_date as c_date, c.F_totalPrice, c.F_beginDate,"
        "c.F_endDate,c.F_client1,c.F_client2,c.F_fzr1, c.F_fzr2,c.F_status,c.F_GDflag,c.F_dept "
        "from t_TXrec as s left join Contract as c on s.F_cltID = c.F_cltID Where (1=1) ");
    // The fixed part of the statement binds nothing, so the filter's params are used exactly as
    // they are.
    q.sql += filter.sql + QStringLiteral("Order By c.F_code,s.F_editDate");
    q.params = filter.params;
    return q;
}

ContractFilterShape TXFilterShape()
{
    using C = FilterClause;
    ContractFilterShape s;
    s.dateColumn = QStringLiteral("s.F_awokeDate");
    s.extraColumns = {QStringLiteral("s.F_caption")};
    // Scope and the dates come first. Status and Direction are left out of this order, so those
    // inputs never filter this list.
    s.order = {C::Scope, C::From, C::To, C::Name, C::Code, C::Type, C::Salesman, C::Dept, C::Extra,
               C::Client1, C::Client2, C::Archive};
    return s;
}

SqlWithParams ZXDetailSql(const SqlWithParams& filter)
{
    SqlWithParams q;
    q.sql = QStringLiteral(
        "select z.*,c.F_code,c.F_name,c.F_type,c.F_empname as c_empname, c.F_date as c_date,c.F_totalPrice,"
        "c.F_beginDate,c.F_endDate,c.F_client1, c.F_client2,c.F_fzr1,c.F_fzr2,c.F_status,c.F_GDflag,c.F_dept "
        "from t_ZXrec as z left join Contract as c on z.F_cltID = c.F_cltID Where (1=1) ");
    q.sql += filter.sql + QStringLiteral("Order By z.F_ZXdate");
    q.params = filter.params;
    return q;
}

ContractFilterShape ZXFilterShape()
{
    using C = FilterClause;
    ContractFilterShape s;
    s.dateColumn = QStringLiteral("z.F_ZXdate");
    // The salesman input matches the record's own employee column instead of the contract's.
    s.salesmanColumn = QStringLiteral("z.F_empName");
    // The label names the execution text, the remarks were searched before: either finds the row.
    s.extraColumns = {QStringLiteral("z.F_ZXmem"), QStringLiteral("z.F_Memo1")};
    // Status is left out of this order, so the status input never filters this list; Direction is
    // kept.
    s.order = {C::Scope, C::From, C::To, C::Name, C::Code, C::Type, C::Salesman, C::Dept, C::Extra,
               C::Client1, C::Client2, C::Direction, C::Archive};
    return s;
}

SqlWithParams BuildBGFilter(const BGFilterValues& v, const OperatorScope& scope, const QDate& today)
{
    SqlWithParams q;
    // Without history, the BG date is fixed to the calendar year of today, with both bounds
    // ticked. With history, the user's ticks and dates apply.
    if (!v.history)
        dateRange(q, QStringLiteral("F_BGdate"), true, QDate(today.year(), 1, 1), true, QDate(today.year(), 12, 31));
    else
        dateRange(q, QStringLiteral("F_BGdate"), v.fromTicked, v.from, v.toTicked, v.to);
    // The second date range always follows the user's ticks, whatever the history setting.
    dateRange(q, QStringLiteral("F_PZdate"), v.pzFromTicked, v.pzFrom, v.pzToTicked, v.pzTo);
    // Scope is applied through a subquery on contract, matched by F_cltID. In the department case,
    // DeptInClause is handed q.params to push its bound names.
    if (scope.flag == 1) {
        q.sql += QStringLiteral("and (F_cltID in (select F_cltID from contract where (F_empName = ?)) ) ");
        q.params << scope.operName;
    } else if (scope.flag == 2) {
        q.sql += QStringLiteral("and (F_cltID in (select F_cltID from contract where ")
            + DeptInClause(QStringLiteral("F_dept"), scope.deptList, q.params) + QStringLiteral(") ) ");
    }
    // Each of these fields matches either by "begins with" or by "contains", according to the last
    // argument. Each blank input is skipped.
    like(q, QStringLiteral("F_STemp"), v.stEmp, false);
    like(q, QStringLiteral("F_PZemp"), v.pzEmp, false);
    like(q, QStringLiteral("F_HTname"), v.htName, true);
    like(q, QStringLiteral("F_BGbegin"), v.bgBegin, false);
    like(q, QStringLiteral("F_BGreason"), v.bgReason, false);
    like(q, QStringLiteral("F_BGitem"), v.bgItem, false);
    like(q, QStringLiteral("F_BGend"), v.bgEnd, true);
    like(q, QStringLiteral("F_memo1"), v.memo, true);
    return q;
}

SqlWithParams BGDetailSql(const SqlWithParams& filter)
{
    SqlWithParams q;
    q.sql = QStringLiteral("select * from t_BGrec Where (1=1) ") + filter.sql + QStringLiteral("Order By F_BGdate ");
    q.params = filter.params;
    return q;
}

// Follows the same date choice as BuildBGFilter: without history it shows the current year. With
// history, an unticked bound shows fixed text in place of a date.
QString BGPeriodText(const BGFilterValues& v, const QDate& today)
{
    const QString fmt = QStringLiteral("yyyy年MM月dd日");
    if (!v.history)
        return QStringLiteral("日期：自 ") + QDate(today.year(), 1, 1).toString(fmt) + QStringLiteral(" 至 ")
            + QDate(today.year(), 12, 31).toString(fmt);
    return QStringLiteral("日期：自 ") + (v.fromTicked ? v.from.toString(fmt) : QStringLiteral("启用系统"))
        + QStringLiteral(" 至 ") + (v.toTicked ? v.to.toString(fmt) : QStringLiteral("记帐最后一天"));
}
