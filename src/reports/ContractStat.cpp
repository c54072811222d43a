/*
 * Builds the grouped count-and-sum query behind the contract analysis chart, along with the
 * titles, slice labels and colours the chart shows. A grouping index selects one row of
 * kGroupings: its text feeds the choice list and the captions, and its column feeds the query.
 * Every entry point clamps the index, so an out-of-range value falls back to the first grouping.
 */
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

// Example: -1 or 4 both give 0.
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

QString ContractStatCaption(int grouping)
{
    QString caption = ContractStatGroupings().at(clampGrouping(grouping));
    caption.remove(QLatin1Char(' '));
    return caption;
}

SqlWithParams ContractStatSql(const ContractStatValues& v)
{
    // The same column goes into both the select and the group by, so each result row is one
    // distinct value of it.
    const QString column = QString::fromLatin1(kGroupings[clampGrouping(v.grouping)].column);
    const QString day = QStringLiteral("yyyy-MM-dd");
    SqlWithParams q;
    q.sql = QStringLiteral("select %1 as F_name,count(*) as F_num,sum(F_totalprice) as F_totalprice from contract ")
                .arg(column);
    // Stored dates may carry a time of day: the to-date counts whole.
    q.sql += QStringLiteral("where (F_date >= ? and F_date < ?) ");
    // An unticked or invalid bound gets a fixed far date instead of dropping the clause, so the
    // statement always has exactly two placeholders.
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
    return ContractStatCaption(grouping) + QStringLiteral("/合同档案统计分析直方图");
}

QString ContractStatDefaultTitle() { return QStringLiteral("合同档案统计分析直方图"); }

QString ContractStatSliceLabel(const QString& group, double percentage)
{
    const QString name = group.isEmpty() ? QStringLiteral("(空)") : group;
    // Slice labels are HTML to the chart: a group named "R&D" or "<b>" shows as typed.
    return QStringLiteral("%1 %2%").arg(name.toHtmlEscaped()).arg(percentage * 100.0, 0, 'f', 1);
}

QColor ContractStatSliceColor(int index)
{
    // Tableau 10: equally light, clearly apart, none near black.
    static const QRgb kColors[] = {0x4E79A7, 0xF28E2B, 0xE15759, 0x76B7B2, 0x59A14F,
                                   0xEDC948, 0xB07AA1, 0xFF9DA7, 0x9C755F, 0xBAB0AC};
    constexpr int count = int(sizeof(kColors) / sizeof(kColors[0]));
    // The double modulo keeps negative indexes in range: -1 gives ((-1 % 10) + 10) % 10 = 9.
    return QColor(kColors[((index % count) + count) % count]);
}
