#include "reports/SKStatistics.h"

#include "platform/db/Connection.h"

namespace {
// The contract columns a total row keeps, by contract and by client.
const QString kContractColumns = QStringLiteral(
    "c.F_code as F_HTcode,c.F_name as F_HTname,c.F_empName as F_EmpName,c.F_dept as F_dept,"
    "c.F_client1 as F_client1,c.F_client2 as F_client2,c.F_priceUnit as F_priceUnit,c.F_SFflag as F_OperFlag");
const QString kClientColumns = QStringLiteral(
    "c.F_client1 as F_client1,c.F_client2 as F_client2,c.F_priceUnit as F_priceUnit,c.F_SFflag as F_OperFlag");
// The contract's own columns of a total row; empty by client, where a row holds many contracts.
const QString kContractHead = QStringLiteral("F_HTcode,F_HTname,F_EmpName,F_dept,");
const QString kClientHead = QStringLiteral("'' as F_HTcode,'' as F_HTname,'' as F_EmpName,'' as F_dept,");
// A total row's grouping, which is also the list's order, so that one sort
// does both: the code first by contract; party A, party B, currency and
// direction by client.
const QString kContractGroups = QStringLiteral("F_HTcode,F_HTname,F_EmpName,F_dept,F_client1,F_client2,F_priceUnit,F_OperFlag");
const QString kClientGroups = QStringLiteral("F_client1,F_client2,F_priceUnit,F_OperFlag");
// The sums of the records per link key, read once in index order.
const QString kSumsByLink = QStringLiteral(
    "select F_cltID,total(F_SKprice) as sk,total(F_KPprice) as kp from t_SKrec group by F_cltID");
}

SqlWithParams SKTotalsSql(bool byClient, const SqlWithParams& filter)
{
    const QString& columns = byClient ? kClientColumns : kContractColumns;
    // The sums per link key, each with its contracts (none for the records of
    // no existing contract), and the selected contracts without any record:
    // the records are read once. The filter applies to the contract in both
    // halves, so a filter also drops the records without a contract.
    SqlWithParams q;
    q.sql = QStringLiteral(
                "select %5F_client1,F_client2,"
                "sum(F_totalPrice) as F_totalPrice,F_priceUnit,sum(F_SKprice) as F_SKprice,"
                "sum(F_totalPrice) - sum(F_SKprice) as F_wSKprice,sum(F_KPprice) as F_KPprice,"
                "sum(F_totalPrice) - sum(F_KPprice) as F_wKPprice,F_OperFlag from ("
                "select %1,case when c.F_ID is null then 0.0 else c.F_totalPrice end as F_totalPrice,"
                "r.sk as F_SKprice,r.kp as F_KPprice "
                "from (%3) as r left join contract as c on c.F_cltID = r.F_cltID Where (1=1) %2"
                "union all "
                "select %1,c.F_totalPrice as F_totalPrice,0.0 as F_SKprice,0.0 as F_KPprice from contract as c "
                "Where not exists (select 1 from t_SKrec as s where s.F_cltID = c.F_cltID) %2"
                ") as t group by %4 Order By %4")
                .arg(columns, filter.sql, kSumsByLink, byClient ? kClientGroups : kContractGroups,
                     byClient ? kClientHead : kContractHead);
    q.params = filter.params + filter.params;
    return q;
}

namespace {
// The detail list's statement with the given select list: the records of
// existing contracts, then those of no existing contract, each half filtered.
QString detailHalves(const QString& columns, const QString& filter)
{
    // The records of no existing contract are found by their link keys, read
    // from the key index alone, instead of one look-up per record: a list
    // whose first rows are these must not wait for every record to be read.
    return columns + QStringLiteral("from Contract as c cross join t_SKrec as s Where s.F_cltID = c.F_cltID and (1=1) ")
           + filter + QStringLiteral("union all ") + columns
           + QStringLiteral("from t_SKrec as s left join Contract as c on s.F_cltID = c.F_cltID "
                            "Where (s.F_cltID is null or s.F_cltID in (select k.F_cltID from "
                            "(select distinct F_cltID from t_SKrec) as k where not exists "
                            "(select 1 from Contract as x where x.F_cltID = k.F_cltID))) ")
           + filter;
}
}

SqlWithParams SKDetailSql(const SqlWithParams& filter)
{
    // The records of existing contracts are read contract by contract in code
    // order (the code index), so only each contract's own few records are
    // sorted by date and the first rows come at once; the records of no
    // existing contract (no code: they come first) are read apart. Sorting the
    // whole joined list instead held every wide row in the engine's sorter
    // before the first came out. The filter applies to both halves, so any
    // filter on the contract drops the second one.
    const QString columns = QStringLiteral(
        "select s.F_date as F_date,s.F_oldcode,(s.F_ysPrice * c.F_SFflag) as F_ysPrice, s.F_ysDate,"
        "(s.F_skPrice * c.F_SFflag) as F_skPrice, s.F_skDate,(s.F_kpPrice * c.F_SFflag) as F_kpPrice,"
        "s.F_operName,s.F_memo1, c.F_code as F_code,c.F_name,c.F_type,c.F_empname,c.F_date as c_date,c.F_dept, "
        "c.F_totalPrice, c.F_beginDate,c.F_endDate,c.F_client1,c.F_client2,c.F_fzr1, c.F_fzr2,c.F_status,"
        "c.F_GDflag,c.F_SFflag ");
    SqlWithParams q;
    q.sql = detailHalves(columns, filter.sql) + QStringLiteral("Order By F_code,F_date");
    q.params = filter.params + filter.params;
    return q;
}

QStringList SKDetailSummedFields()
{
    return {QStringLiteral("F_ysPrice"), QStringLiteral("F_skPrice"), QStringLiteral("F_kpPrice"),
            QStringLiteral("F_totalPrice"), QStringLiteral("F_GDflag"), QStringLiteral("F_SFflag")};
}

SqlWithParams SKDetailSumsSql(const SqlWithParams& filter)
{
    const QString columns = QStringLiteral(
        "select (s.F_ysPrice * c.F_SFflag) as F_ysPrice,(s.F_skPrice * c.F_SFflag) as F_skPrice,"
        "(s.F_kpPrice * c.F_SFflag) as F_kpPrice,c.F_totalPrice as F_totalPrice,c.F_GDflag as F_GDflag,"
        "c.F_SFflag as F_SFflag ");
    // sum() of no value is null: a list of records without a contract sums to 0.
    SqlWithParams q;
    q.sql = QStringLiteral(
                "select count(*) as F_count,coalesce(sum(F_ysPrice),0) as F_ysPrice,"
                "coalesce(sum(F_skPrice),0) as F_skPrice,coalesce(sum(F_kpPrice),0) as F_kpPrice,"
                "coalesce(sum(F_totalPrice),0) as F_totalPrice,coalesce(sum(F_GDflag),0) as F_GDflag,"
                "coalesce(sum(F_SFflag),0) as F_SFflag from (")
            + detailHalves(columns, filter.sql) + QStringLiteral(") as t");
    q.params = filter.params + filter.params;
    return q;
}

Dataset OpenStatistics(Connection& cnn, const SqlWithParams& q) { return cnn.query(q.sql, q.params); }
