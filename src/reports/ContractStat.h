#pragma once
#include "data/SqlParts.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>

// The analysis chart's options.
struct ContractStatValues {
    int grouping = 0;  // index into ContractStatGroupings(); out of range: the first
    bool fromTicked = true;
    QDate from;
    bool toTicked = true;
    QDate to;
    int direction = 0;  // 0 全  部, 1 收  款, 2 付  款
    int archive = 0;    // 0 全部, 1 未归档, 2 已归档
};

// The grouping texts of "统计方式" in their order: "合同类型", "业 务 员",
// "部    门", "合同状态".
const QStringList& ContractStatGroupings();

// The grouping's caption for titles: its text without the spaces that pad it
// to the width of four characters ("部门" for "部    门"); HTML, which the
// chart and the report read, would fold them into one.
QString ContractStatCaption(int grouping);

// One row per value of the grouping column over the contracts signed in the
// period (an unticked bound lets every dated contract through on its side):
// F_name (the group; null and empty text apart), F_num (count) and
// F_totalprice (sum of the amounts).
SqlWithParams ContractStatSql(const ContractStatValues& values);

// "业务员/合同档案统计分析直方图": the chart title after a computation.
QString ContractStatTitle(int grouping);
// The chart's opening title.
QString ContractStatDefaultTitle();
// A slice's label: the group ("(空)" when it has none) and its share, as the
// HTML the chart shows (the group escaped).
QString ContractStatSliceLabel(const QString& group, double percentage);
// The colour of the slice at `index`: ten distinct, calm colours, then the
// same ten again, so neighbouring slices never share a colour below eleven.
QColor ContractStatSliceColor(int index);
