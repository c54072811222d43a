#pragma once
#include "data/SqlParts.h"

class Dataset;
class QTableWidget;

// The grouping list of the record managers and the contract picker (`vleList`):
// row 1 "全部" numbered 0, then one row per name numbered 1, 2, …; the value
// column titled by the grouping type.
namespace GroupList {
// Code-list names of a grouping type: 0 statuses, 1 salesmen, 2 departments
// (narrowed to the signed-in operator's departments when that operator is
// limited to departments).
SqlWithParams namesQuery(int groupType);
// The value column's title of the first three types: "合同状态", "业 务 员", "部    门".
QString caption(int groupType);
// Fills the list from the first column of `names` and selects row 1.
void fill(QTableWidget* list, const Dataset& names, const QString& caption);
// The selected row's name; empty for row 1 ("全部") or no selection.
QString selectedValue(const QTableWidget* list);
}
