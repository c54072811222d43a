#include "reports/ContractStat.h"

namespace {
struct Grouping {
    const char* text;
    const char* column;
};
const Grouping kGroupings[] = {
    {"合同类型", "F_type"},
    {"业 务 员", "F_empname"},
    {"部    门", "F_dept"},
    {"合同状态", "F_status"},
};
constexpr int kGroupingCount = int(sizeof(kGroupings) / sizeof(kGroupings[0]));

int clampGrouping(int g) { return g >= 0 && g < kGroupingCount ? g : 0; }
}

const QStringList& ContractStatGroupings()
{
    static const QStringList texts = [] {
        QStringList l;
        for (const Grouping& g : kGroupings) l << QString::fromUtf8(g.text);
        return l;
    }();
    return texts;
}

SqlWithParams ContractStatSql(const ContractStatValues& v)
{
    const QString column = QString::fromLatin1(kGroupings[clampGrouping(v.grouping)].column);
    const QString day = QStringLiteral("yyyy-MM-dd");
    SqlWithParams q;
    q.sql = QStringLiteral("select %1 as F_name,count(*) as F_num,sum(F_totalprice) as F_totalprice from contract ")
                .arg(column);
    // Stored dates may carry a time of day: the to-date counts whole.
    q.sql += QStringLiteral("where (F_date >= ? and F_date < ?) ");
    q.params << (v.fromTicked && v.from.isValid() ? v.from.toString(day) : QStringLiteral("1900-08-14"));
    q.params << (v.toTicked && v.to.isValid() ? v.to.addDays(1).toString(day) : QStringLiteral("3000-08-15"));
    if (v.direction == 1) q.sql += QStringLiteral("and F_SFflag = 1 ");
    else if (v.direction == 2) q.sql += QStringLiteral("and F_SFflag = -1 ");
    if (v.archive == 1) q.sql += QStringLiteral("and F_GDflag = 0 ");
    else if (v.archive == 2) q.sql += QStringLiteral("and F_GDflag = 1 ");
    q.sql += QStringLiteral(" group by %1 ").arg(column);
    return q;
}

QString ContractStatTitle(int grouping)
{
    return ContractStatGroupings().at(clampGrouping(grouping)) + QStringLiteral("/合同档案统计分析直方图");
}

QString ContractStatDefaultTitle() { return QStringLiteral("合同档案统计分析直方图"); }

QString ContractStatSliceLabel(const QString& group, double percentage)
{
    const QString name = group.isEmpty() ? QStringLiteral("(空)") : group;
    // Slice labels are HTML to the chart: a group named "R&D" or "<b>" shows as typed.
    return QStringLiteral("%1 %2%").arg(name.toHtmlEscaped()).arg(percentage * 100.0, 0, 'f', 1);
}
