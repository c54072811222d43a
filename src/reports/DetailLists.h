#pragma once
#include "data/SqlParts.h"

#include <QDate>
#include <QString>

struct ContractFilterShape;
struct OperatorScope;

// Statements of the reminder, execution and change lists, each completed by
// its filter's clauses and bound values.

// Reminder entries with their contract's facts, by contract code, then entry date.
SqlWithParams TXDetailSql(const SqlWithParams& filter);
// How the reminder list uses the contract filter: the reminder date, the
// contract's salesman, the subject, no direction or status; scope and dates first.
ContractFilterShape TXFilterShape();

// Execution records with their contract's facts, by execution date. The
// record's own salesman is F_empName, the contract's c_empname.
SqlWithParams ZXDetailSql(const SqlWithParams& filter);
// The execution date z.F_ZXdate (the column the execution manager writes), the
// record's salesman, the execution text or remarks, direction and archive.
ContractFilterShape ZXFilterShape();

// What the change list's filter holds.
struct BGFilterValues {
    bool history = false;  // false: "本年", the changes dated this year
    bool fromTicked = false;
    QDate from;
    bool toTicked = false;
    QDate to;
    bool pzFromTicked = false;
    QDate pzFrom;
    bool pzToTicked = false;
    QDate pzTo;
    QString stEmp;     // applicant, begins with
    QString pzEmp;     // approver, begins with
    QString htName;    // contract name, contains
    QString bgBegin;   // before, begins with
    QString bgReason;  // reason, begins with
    QString bgItem;    // item, begins with
    QString bgEnd;     // after, contains
    QString memo;      // remarks, contains
};

// The change list's clauses in their order: change date (this year, or the
// ticked bounds for "历史"), approval date, operator scope through the
// contract, applicant, approver, name, before, reason, item, after, remarks.
// Typed texts are trimmed and match literally; blank ones add nothing.
SqlWithParams BuildBGFilter(const BGFilterValues& values, const OperatorScope& scope, const QDate& today);
SqlWithParams BGDetailSql(const SqlWithParams& filter);
// "日期：自 2026年01月01日 至 2026年12月31日" for this year; for "历史" the ticked
// bounds, "启用系统" and "记帐最后一天" standing for unticked ones.
QString BGPeriodText(const BGFilterValues& values, const QDate& today);
