/*
 * Lays out and fills the totals grid that the contract and client views share. ComputeSKTotals
 * combines the filter values with the current operator's scope, runs the totals statement and
 * gives the grid the address of the caller's list.
 */
#include "reports/SKTotalsList.h"

#include "data/AppState.h"
#include "data/DataDm.h"
#include "platform/Messages.h"
#include "platform/db/DbError.h"
#include "reports/ContractFilter.h"
#include "reports/SKStatistics.h"
#include "widgets/DataGrid.h"

void SetupSKTotalsGrid(DataGrid* grid, bool byClient)
{
    const auto col = makeGridColumn;
    QVector<GridColumn> columns;
    if (!byClient) columns << col("F_HTcode", "合同编号", 110) << col("F_HTname", "合同名称", 180);
    columns << col("F_client1", "甲方单位", 180) << col("F_client2", "乙方单位", 180);
    if (!byClient) columns << col("F_EmpName", "业务员", 70);
    // Money columns begin after the text columns: at index 5 by contract and at index 2 by client.
    const int firstMoney = columns.size();
    columns << col("F_totalPrice", "合同金额", 100) << col("F_priceUnit", "币种", 50) << col("F_SKprice", "已收金额", 100)
            << col("F_wSKprice", "欠款余额", 100) << col("F_KPprice", "开票金额", 100) << col("F_wKPprice", "未开票金额", 100);
    // The currency column sits among the money columns but holds text, so it is the only one left
    // without the money format.
    for (int i = firstMoney; i < columns.size(); ++i)
        if (columns[i].fieldName != QLatin1String("F_priceUnit")) columns[i].displayFormat = AppState().MoneyFormat;
    grid->setColumns(columns);
}

int ComputeSKTotals(bool byClient, const ContractFilterValues& filter, Dataset& list, DataGrid* grid)
{
    const SqlWithParams q = SKTotalsSql(byClient, BuildContractFilter(filter, OperatorScope::current()));
    try {
        // The rows go into a local first, so a throwing statement leaves the caller's list as it
        // was.
        Dataset rows = OpenStatistics(dmData->ADOcnn(), q);
        list = std::move(rows);
    } catch (const DbError& e) {
        ShowMess(e.message(), MessError);
        return -1;
    }
    grid->setDataset(&list);
    grid->refresh();
    return list.rowCount();
}
