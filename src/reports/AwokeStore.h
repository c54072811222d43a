#pragma once
#include "platform/db/Dataset.h"

#include <QString>

class Connection;

// The statements of the reminder dashboard: six lists of what falls due within
// a window of days from today, for receivable (F_SFflag 1) and payable (-1)
// contracts that are not archived, whatever the operator's scope.
namespace AwokeStore {

constexpr int kLists = 6;
constexpr int kMinDays = 1;
constexpr int kMaxDays = 31;

// A day window brought into 1..31; text that is no whole number counts as 1.
int clampDays(int days);
int daysFromText(const QString& text);

// The page (1..3) a list (1..6) belongs to: lists 1/2, 3/4, 5/6 share one.
inline int pageOf(int list) { return (list + 1) / 2; }
// The stored grid-layout name of a list: "awokegl1" … "awokegl6".
QString layoutName(int list);
// The report template of a page: "frAwokeFx", "frAwokeFx1", "frAwokeFx2".
QString templateOf(int page);

// The statement of a list; its values are bound by openList.
QString listSql(int list);

// Opens list 1..6 for the rows whose key date lies from today to `days` days
// ahead, both ends included; f_num is the whole number of days from today.
// Throws DbError when the statement fails.
Dataset openList(Connection& c, int list, int days);
}
