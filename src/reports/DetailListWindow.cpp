/*
 * Wires a contract detail list into the shared statistics window. It sets the money format on
 * price columns, attaches the dataset to the grid, and hands StatListWindow one callback that runs
 * the query and another that gives the period text, both built from the panel.
 */
#include "reports/DetailListWindow.h"

#include "data/AppState.h"
#include "data/DataDm.h"
#include "reports/ReportServices.h"
#include "reports/StatListWindow.h"

#include <QDialog>

StatListWindow* SetupContractList(QDialog* window, DataGrid* grid, QStatusBar* statusBar, ContractFilterPanel* panel,
                                  Dataset* list, ContractListSetup setup)
{
    for (GridColumn& c : setup.columns) {
        if (c.fieldName.endsWith(QLatin1String("Price"), Qt::CaseInsensitive)) c.displayFormat = AppState().MoneyFormat;
        // One row per record: the contract's amount repeats and is not summed.
        if (c.fieldName.compare(QLatin1String("F_totalPrice"), Qt::CaseInsensitive) == 0) c.footerType = kNoFooter;
    }
    grid->setColumns(setup.columns);
    grid->setEmptyDateFields(setup.emptyDateFields);
    grid->setDataset(list);

    StatListSetup s;
    s.gridName = setup.gridName;
    s.templateName = setup.templateName;
    s.exportTitle = window->windowTitle();
    // On each run the callback rebuilds the filter from the panel and the current operator scope,
    // wraps it in the list's statement and reattaches the dataset. It returns the row count, or -1
    // when OpenQuery fails.
    s.query = [grid, panel, list, shape = setup.shape, statement = setup.statement] {
        const SqlWithParams q = statement(BuildContractFilter(panel->values(), OperatorScope::current(), shape));
        const bool ok = dmData->OpenQuery(q.sql, *list, q.params);
        grid->setDataset(list);
        grid->refresh();
        return ok ? list->rowCount() : -1;
    };
    s.periodText = [panel] { return PeriodText(panel->fromDate(), panel->toDate()); };
    auto* shape = new StatListWindow(window, grid, statusBar, s);
    shape->start();
    panel->initialise();
    return shape;
}
