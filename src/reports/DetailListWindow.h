#pragma once
#include "data/SqlParts.h"
#include "reports/ContractFilter.h"
#include "widgets/DataGrid.h"

#include <QStringList>
#include <QVector>
#include <functional>

class ContractFilterPanel;
class QDialog;
class QStatusBar;
class StatListWindow;

// What a detail list filtered by the contract filter brings: its columns,
// the date columns shown blank while empty, its layout and template names, how
// it uses the filter and its statement.
struct ContractListSetup {
    QVector<GridColumn> columns;
    QStringList emptyDateFields;
    QString gridName;
    QString templateName;
    ContractFilterShape shape;
    std::function<SqlWithParams(const SqlWithParams& filter)> statement;
};

// Builds the shared statistics window over `grid` and `panel` for such a list:
// amounts in the money format, "查询" opening the statement with the filter of
// the signed-in operator into `list`, "memoDate" from the panel's dates. A
// failed query is reported and leaves the list closed.
StatListWindow* SetupContractList(QDialog* window, DataGrid* grid, QStatusBar* statusBar, ContractFilterPanel* panel,
                                  Dataset* list, ContractListSetup setup);
