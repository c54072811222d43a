#pragma once
#include "platform/db/Dataset.h"

class DataGrid;
struct ContractFilterValues;

// The list both totals windows share (by contract and by client).

// The designed columns: contract code, name, parties, salesman, amounts and
// balances (by client without code, name and salesman), money in the
// operator's money format.
void SetupSKTotalsGrid(DataGrid* grid, bool byClient);

// Computes the totals for the filter into `list` and shows them. Returns the
// row count; on a failure the database's message is shown, the list keeps
// what it held and -1 is returned.
int ComputeSKTotals(bool byClient, const ContractFilterValues& filter, Dataset& list, DataGrid* grid);
