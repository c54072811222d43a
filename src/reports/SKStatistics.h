#pragma once
#include "data/SqlParts.h"
#include "platform/db/Dataset.h"

class Connection;

// Statements of the receipt/payment statistics, each completed by the clauses
// and values of BuildContractFilter.

// Totals of receipts and payments, one row per contract (byClient false) or
// per party A, party B, currency and direction (byClient true): the summed
// contract amounts F_totalPrice, received F_SKprice and invoiced F_KPprice,
// the balances F_wSKprice and F_wKPprice, the direction F_OperFlag and the
// contract columns F_HTcode, F_HTname, F_EmpName, F_dept, F_client1,
// F_client2, F_priceUnit (the first three and F_dept empty by client).
// Amounts are summed unsigned. Records whose contract no longer exists form
// one row of their own, which any filter on the contract removes. Text
// columns group without regard to ASCII case; an empty text and a missing one
// stay apart. Rows are ordered by code, or by party A, party B, currency and
// direction.
// One statement, so it reads one state of the database and leaves nothing
// behind for another program instance to see.
SqlWithParams SKTotalsSql(bool byClient, const SqlWithParams& filter);

// The receipt/payment records with their contract's facts, the three amounts
// signed by the contract's direction, ordered by contract code and record date;
// records of no existing contract first, with empty contract columns.
SqlWithParams SKDetailSql(const SqlWithParams& filter);

// One row over the same records as SKDetailSql with the same filter: F_count,
// the number of records, and under each name of SKDetailSummedFields() the sum
// of that field over them (0 when there is none).
SqlWithParams SKDetailSumsSql(const SqlWithParams& filter);
QStringList SKDetailSummedFields();

// Runs a statement; throws DbError.
Dataset OpenStatistics(Connection& cnn, const SqlWithParams& q);
