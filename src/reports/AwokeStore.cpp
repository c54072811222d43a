/*
 * Builds and runs the six reminder list statements. listSql adds to each fixed statement a
 * key-date range and a day-count range as placeholders, and openList binds their values from the
 * clock and the clamped window. Odd lists are receivable (F_SFflag 1), even lists are payable
 * (-1), and each pair shares a dashboard page.
 */
#include "reports/AwokeStore.h"

#include "platform/Clock.h"
#include "platform/db/Connection.h"

#include <QtGlobal>

namespace AwokeStore {
namespace {
// The key date of each list and its statement without the day window. The
// range on the key-date text comes first: it is implied by the DateDiff terms
// (dates are stored "yyyy-MM-dd"), and it spares the day count on every row
// that is plainly outside the window.
struct ListDef {
    const char* keyDate;
    const char* sql;
};

// The order is the list number minus one, so def(list) depends on it. Each statement ends in a
// space so that listSql can append "and …" directly.
const ListDef kDefs[kLists] = {
    {"SK.F_YSdate",
     "select SK.F_OLDcode,SK.F_YSprice,SK.F_YSdate,SK.F_KPprice,SK.F_memo1, c.F_ID,c.F_cltID,c.F_code,c.F_Name,"
     "c.F_client1,c.F_FZR1, DateDiff(\"y\",date(),SK.F_YSdate) as f_num from t_SKrec as SK left join Contract as c "
     "on SK.F_cltID = c.F_cltID where (c.F_GDflag = false)and(c.F_SFflag = 1)and(SK.F_SKdate <= #1901-08-14#) "},
    {"SK.F_YSdate",
     "select SK.F_OLDcode,SK.F_YSprice,SK.F_YSdate,SK.F_KPprice,SK.F_memo1, c.F_ID,c.F_cltID,c.F_code,c.F_Name,"
     "c.F_client2,c.F_FZR2, DateDiff(\"y\",date(),SK.F_YSdate) as f_num from t_SKrec as SK left join Contract as c "
     "on SK.F_cltID = c.F_cltID where (c.F_GDflag = false)and(c.F_SFflag = -1)and(SK.F_SKdate <= #1901-08-14#) "},
    {"c.F_endDate",
     "select c.F_ID,c.F_cltID,c.F_code,c.F_Name,c.F_type,c.F_empName,c.F_date, c.F_totalprice,c.F_priceUnit,"
     "F_beginDate,F_endDate,c.F_dept,c.F_memo1, c.F_client1,c.F_FZR1,c.F_status,"
     "DateDiff(\"y\",date(),c.F_endDate) as f_num from contract as c "
     "where (c.F_GDflag = false)and(c.F_SFflag = 1)and(c.F_endDate >= #1901-08-14#) "},
    {"c.F_endDate",
     "select c.F_ID,c.F_cltID,c.F_code,c.F_Name,c.F_type,c.F_empName,c.F_date, c.F_totalprice,c.F_priceUnit,"
     "F_beginDate,F_endDate,c.F_dept,c.F_memo1, c.F_client2,c.F_FZR2,c.F_status,"
     "DateDiff(\"y\",date(),c.F_endDate) as f_num from contract as c "
     "where (c.F_GDflag = false)and(c.F_SFflag = -1)and(c.F_endDate >= #1901-08-14#) "},
    {"t.F_awokeDate",
     "select c.F_ID,c.F_cltID,c.F_code,c.F_name,c.F_client1,c.F_FZR1, t.F_awokeDate,t.F_awokeTime,t.F_caption,"
     "t.F_memo1,t.F_editDate,t.F_operName, DateDiff(\"y\",date(),t.F_awokeDate) as f_num from t_TXrec as t "
     "left join Contract as c on t.F_cltID = c.F_cltID where (c.F_GDflag = false)and(c.F_SFflag = 1) "},
    {"t.F_awokeDate",
     "select c.F_ID,c.F_cltID,c.F_code,c.F_name,c.F_client2,c.F_FZR2, t.F_awokeDate,t.F_awokeTime,t.F_caption,"
     "t.F_memo1,t.F_editDate,t.F_operName, DateDiff(\"y\",date(),t.F_awokeDate) as f_num from t_TXrec as t "
     "left join Contract as c on t.F_cltID = c.F_cltID where (c.F_GDflag = false)and(c.F_SFflag = -1) "},
};

// Lists out of range are clamped: 0 or below gives list 1, and 7 or above gives list 6.
const ListDef& def(int list) { return kDefs[qBound(1, list, kLists) - 1]; }
}

int clampDays(int days) { return qBound(kMinDays, days, kMaxDays); }

int daysFromText(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // " 7 " gives 7, "45" gives 31, "0" gives 1, and "abc" gives 1.
    return ok ? clampDays(v) : kMinDays;
}

QString layoutName(int list) { return QStringLiteral("awokegl%1").arg(list); }

QString templateOf(int page)
{
    switch (page) {
    case 2: return QStringLiteral("frAwokeFx1");
    case 3: return QStringLiteral("frAwokeFx2");
    default: return QStringLiteral("frAwokeFx");
    }
}

QString listSql(int list)
{
    const ListDef& d = def(list);
    const QString key = QString::fromLatin1(d.keyDate);
    const QString days = QStringLiteral("DateDiff(\"y\",date(),%1)").arg(key);
    // The three placeholders are, in order, the first date, the day after the window, and the day
    // count; openList must bind its values in that same order. For c.F_endDate, the appended text
    // is "and c.F_endDate >= ? and c.F_endDate < ? and DateDiff(…,c.F_endDate) >= 0 and
    // DateDiff(…) <= ?".
    return QString::fromUtf8(d.sql) + QStringLiteral("and %1 >= ? and %1 < ? ").arg(key)
           + QStringLiteral("and %1 >= 0 and %1 <= ? ").arg(days);
}

Dataset openList(Connection& c, int list, int days)
{
    // The window is clamped here too, so a caller's 0 or 90 becomes 1 or 31 before it is bound.
    const int n = clampDays(days);
    const QDate today = Clock::today();
    const QString from = today.toString(QStringLiteral("yyyy-MM-dd"));
    // The day after the window: a date-time on the window's last day still sorts below it.
    const QString to = today.addDays(n + 1).toString(QStringLiteral("yyyy-MM-dd"));
    return c.query(listSql(list), {from, to, n});
}
}
