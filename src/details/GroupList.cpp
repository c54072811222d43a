/*
 * Builds the query for the names of one grouping type, fills a two-column table with an "all" row
 * followed by those names, and reads back the chosen name. The Dataset produced from namesQuery is
 * what fill() shows from its first column. selectedValue then returns nothing for the "all" row.
 * Group types outside 0–2 are clamped to the nearest end, both for the code type and for the
 * caption.
 */
#include "details/GroupList.h"

#include "data/AppState.h"
#include "data/DataDm.h"

#include <QHeaderView>
#include <QTableWidget>

namespace GroupList {
SqlWithParams namesQuery(int groupType)
{
    static const char* const kTypes[] = {"status", "empName", "dept"};
    SqlWithParams q;
    q.sql = QStringLiteral("select F_name from t_code where (F_name <> '') and F_type = ? ");
    // qBound clamps the index, so -1 reads as "status" and 5 as "dept", and the array is never
    // read out of range.
    q.params << QLatin1String(kTypes[qBound(0, groupType, 2)]);
    // Narrowing applies only when the type is exactly 2, the operator is not an admin and
    // ScopeFlag is 2. Each department name is then bound as its own parameter after the type
    // parameter, so the parameter order matches the placeholder order.
    if (groupType == 2 && !AppState().isAdmin() && AppState().ScopeFlag == 2) {
        const QStringList names = TdmData::deptNames(AppState().DeptList);
        q.sql += QStringLiteral("and (F_name in (%1)) ").arg(TdmData::placeholders(static_cast<int>(names.size())));
        for (const QString& n : names) q.params << n;
    }
    // Ordering by F_ID keeps the names in the order the code list stores them, not alphabetical.
    q.sql += QStringLiteral("order by F_ID");
    return q;
}

QString caption(int groupType)
{
    static const char* const kCaptions[] = {"合同状态", "业 务 员", "部    门"};
    return QString::fromUtf8(kCaptions[qBound(0, groupType, 2)]);
}

void fill(QTableWidget* list, const Dataset& names, const QString& caption)
{
    // While the blocker lives, the table emits no signals, including the current-cell change from
    // setCurrentCell at the end. Listeners therefore see neither the rebuild nor the initial
    // selection.
    const QSignalBlocker quiet(list);
    list->setColumnCount(2);
    // Dropping to zero rows first discards every previous item before the new row count is set.
    list->setRowCount(0);
    list->setRowCount(names.rowCount() + 1);
    list->setHorizontalHeaderLabels({QString(), caption});
    // The first column keeps each row's sequence number for the code that
    // reads it; the user sees the names only.
    list->setColumnHidden(0, true);
    list->horizontalHeader()->setStretchLastSection(true);
    // Row 0 is numbered 0 and each name row r+1 is numbered r+1. For example, three names give
    // rows 0 to 3, numbered 0 to 3.
    list->setItem(0, 0, new QTableWidgetItem(QStringLiteral("0")));
    list->setItem(0, 1, new QTableWidgetItem(QStringLiteral("全部")));
    for (int r = 0; r < names.rowCount(); ++r) {
        list->setItem(r + 1, 0, new QTableWidgetItem(QString::number(r + 1)));
        list->setItem(r + 1, 1, new QTableWidgetItem(names.text(r, 0)));
    }
    list->setCurrentCell(0, 1);
}

QString selectedValue(const QTableWidget* list)
{
    const int row = list ? list->currentRow() : -1;
    // A negative row (no selection or a null list) and row 0 (the "all" row) both return an empty
    // string.
    if (row <= 0) return {};
    const QTableWidgetItem* item = list->item(row, 1);
    return item ? item->text() : QString();
}
}
