/*
 * Registers the main window's command handlers against the contract browser. It also keeps the
 * approve button, the list and the start-up reminder dashboard in step with the browser. The
 * constructor installs everything at once, and the handlers capture the window, the browser and
 * this. Commands that change stored contracts either reopen the list through the shared refresh
 * lambda, or write the new values into the loaded dataset and redraw just those rows. Restore and
 * compaction close the dashboard and run while the document reading is paused.
 */
#include "contracts/MainCommandHandlers.h"

#include "clients/ClientRegister.h"
#include "codes/CategoryPicker.h"
#include "contracts/ContractBrowser.h"
#include "contracts/ContractCommands.h"
#include "contracts/ContractOperations.h"
#include "contracts/ContractReports.h"
#include "contracts/TFrmMain.h"
#include "data/AppState.h"
#include "data/DataDm.h"
#include "widgets/DataGrid.h"
#include "widgets/GridLayout.h"
#include "widgets/Icons.h"
#include "data/Schema.h"
#include "details/DetailTabs.h"
#include "details/managers/Managers.h"
#include "fulltext/FullTextWorkerControl.h"
#include "maintenance/Maintenance.h"
#include "platform/Compaction.h"
#include "platform/Desktop.h"
#include "platform/Messages.h"
#include "platform/ProgramFolder.h"
#include "reports/Reminders.h"
#include "reports/Statistics.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QStyle>

MainCommandHandlers::MainCommandHandlers(TFrmMain* frm, ContractBrowser* browser)
    : QObject(frm), frm_(frm), browser_(browser)
{
    install();
}

void MainCommandHandlers::install()
{
    TFrmMain* f = frm_;
    ContractBrowser* b = browser_;
    // After a save the list keeps its statement (an advanced query stays) and
    // the status bar tells how many contracts it now holds.
    auto refresh = [f, b] {
        b->ReopenContracts();
        f->statusPanel(2)->setText(QStringLiteral("合同总数：%1").arg(b->QryMain().rowCount()));
    };
    f->setCommandHandler(101, [f] { ShowUserInfo(f); });
    f->setCommandHandler(104, [f] { ShowCodeLists(f); });
    // Command 105 goes through a member so that the category tree and the list reload after a
    // change.
    f->setCommandHandler(105, [this] { MaintainContractTypes(); });
    f->setCommandHandler(106, [f] { MaintainCategories(3, f); });
    f->setCommandHandler(107, [f] { MaintainCategories(5, f); });
    f->setCommandHandler(108, [f, b] {
        ShowCustomSettings(f);
        // After the settings dialog, the captions are reapplied and columnsChanged is signalled,
        // so the new names show without reopening the list.
        TdmData::ApplyCustomCaptions(*b->mainGrid());
        b->mainGrid()->columnsChanged();
    });
    f->setCommandHandler(201, [f, b, refresh] {
        // A new contract starts in the category the list is currently filtered by.
        NewContract(b->mainGrid(), refresh, f, b->currentFilter().categoryPath);
    });
    f->setCommandHandler(202, [f, b, refresh] { ModifyContract(b->mainGrid(), refresh, f); });
    f->setCommandHandler(207, [f, b, refresh] { CopyContract(b->mainGrid(), refresh, f); });
    f->setCommandHandler(203, [this] { DeleteContract(); });
    f->setCommandHandler(204, [this] { SortList(); });
    f->setCommandHandler(205, [this] { ChooseColumns(); });
    f->setCommandHandler(206, [this] { SaveLayout(); });
    f->setCommandHandler(208, [f] { ShowClientRegister(f); });
    f->setCommandHandler(209, [f] { ShowReceiptManager(f); });
    f->setCommandHandler(210, [f] { ShowExecutionManager(f); });
    // The list is refreshed only when the change manager reports a change.
    f->setCommandHandler(211, [f, refresh] { if (ShowChangeManager(f)) refresh(); });
    f->setCommandHandler(212, [f] { ShowAttachmentManager(f); });
    f->setCommandHandler(213, [this] { BatchChange(213); });
    f->setCommandHandler(214, [this] { BatchChange(214); });
    f->setCommandHandler(301, [this] { ExportList(); });
    f->setCommandHandler(401, [f] { ShowCltStatCx(f); });
    // Reminders move the list to a contract through locateContract.
    f->setCommandHandler(402, [f, b] { ShowReminders(f, [b](qint64 id) { return b->locateContract(id); }); });
    f->setCommandHandler(403, [f] { ShowSKdetailTJ(f); });
    f->setCommandHandler(404, [f] { ShowSKtotalTJ(f); });
    f->setCommandHandler(405, [f] { ShowKHSKtotalTJ(f); });
    f->setCommandHandler(406, [f] { ShowZXdetailTJ(f); });
    f->setCommandHandler(407, [f] { ShowTXdetailTJ(f); });
    f->setCommandHandler(408, [f] { ShowBGdetailTJ(f); });
    f->setCommandHandler(501, [f, refresh] { if (ImportFromExcel(QStringLiteral("contract"), f)) refresh(); });
    f->setCommandHandler(502, [f] { ShowDataClear(f); });
    // A restore needs the database alone: the document reading lets go of it meanwhile.
    f->setCommandHandler(503, [this, f] {
        CloseStartupDashboard();
        RunWithoutReading(f, [f] { ShowDataBack(f); });
    });
    f->setCommandHandler(504, [this] { Compact(); });
    f->setCommandHandler(505, [this] { ChooseDatabaseFolder(); });
    f->setCommandHandler(506, [f] { ImportFromExcel(QStringLiteral("client"), f); });
    ContractReports::install(f, b);  // 302 … 311
    f->setApproveHandler([this] { ToggleApproval(); });
    f->setMenuItemHandler(QStringLiteral("miAbout"), [f] { ShowAboutInfo(f); });
    f->setMenuItemHandler(QStringLiteral("miWebSite"), [] { OpenMakerWebSite(); });

    // Activating a row runs command 202, the same modify path as the menu.
    connect(b->mainGrid(), &DataGrid::rowActivated, f, [f] { f->runCommand(202); });
    connect(b, &ContractBrowser::contractScrolled, this, &MainCommandHandlers::UpdateApproveButton);
    // The statement from the advanced query dialog is handed back to the browser to show.
    connect(b, &ContractBrowser::advancedQueryRequested, this, [f, b] { b->showQueryResult(RunContractQuery(f)); });
    connect(f, &TFrmMain::contractsRefreshRequested, b, [b] { b->RefreshContracts(); });
    // dmData may be null here, and then reconnects are not followed.
    if (dmData) connect(dmData, &TdmData::reconnected, b, [b] { b->RefreshContracts(); });
    connect(f, &TFrmMain::signedIn, b, [b] { b->RebuildDetailKinds(); });
    connect(f, &TFrmMain::firstShown, this, &MainCommandHandlers::OpenStartupDashboard);
    connect(f, &TFrmMain::closing, this, &MainCommandHandlers::CloseStartupDashboard);
    InstallDetailTabs(f, b);
    InstallFullText(f, b);
}

void MainCommandHandlers::OpenStartupDashboard()
{
    if (!dmData || !dmData->isConnected()) return;
    // The flag is read from the settings at first show and stored in AppState; a missing value
    // counts as off.
    AppState().ShowReminders = dmData->settings().readBool(QStringLiteral("set"), QStringLiteral("awokeflag"), false);
    if (!AppState().ShowReminders) return;
    ContractBrowser* b = browser_;
    // reminders_ is a QPointer, so CloseStartupDashboard finds null rather than a dangling pointer
    // once the dashboard is destroyed.
    reminders_ = OpenStartupReminders(frm_, [b](qint64 id) { return b->locateContract(id); });
}

void MainCommandHandlers::CloseStartupDashboard()
{
    if (reminders_) reminders_->close();
}

void MainCommandHandlers::UpdateApproveButton()
{
    QAction* sh = frm_->approveAction();
    if (!sh) return;
    Dataset& ds = browser_->QryMain();
    // eof means there is no current row, so the button then offers approval.
    const bool approved = !ds.eof() && !ds.text(QStringLiteral("F_SHemp")).trimmed().isEmpty();
    sh->setText(approved ? QStringLiteral("撤消") : QStringLiteral("批准"));
    sh->setIcon(Icons::get(approved ? "edit-undo" : "emblem-readonly"));
}

void MainCommandHandlers::DeleteContract()
{
    Dataset& ds = browser_->QryMain();
    if (ds.isEmpty() || ds.eof()) return;
    // An approved contract cannot be deleted; its approver must be cleared first.
    if (!ds.text(QStringLiteral("F_SHemp")).trimmed().isEmpty()) {
        ShowMess(QStringLiteral("合同已审批，不能再 \"删除\" ！"), MessError);
        return;
    }
    // A result of 2 from the question cancels the delete.
    if (ShowMess(QStringLiteral("删除当前合同资料，将删除当前合同所有的相关记录，\r真的要删除当前合同“")
                     + ds.text(QStringLiteral("F_Name")) + QStringLiteral("”的相关资料吗？"),
                 MessQuestion)
        == 2)
        return;
    QString error;
    // Both the row's F_ID and its link key are passed, so the detail rows and any other contract
    // with the same key are removed as well.
    if (!ContractOperations::DeleteWithRecords(ds.integer(QStringLiteral("F_ID")), ds.integer(QStringLiteral("F_cltID")),
                                               &error)) {
        ShowMess(QStringLiteral("操作失败，请检查连接...") + QLatin1Char('\n') + error, MessError);
        return;
    }
    // Rows have gone, so the whole list is reopened rather than patched.
    browser_->RefreshContracts();
}

void MainCommandHandlers::ToggleApproval()
{
    Dataset& ds = browser_->QryMain();
    if (ds.isEmpty() || ds.eof()) return;
    // The row is captured before the write, so the new value goes back into the same dataset row.
    const int row = ds.recNo();
    const bool approved = !ds.text(QStringLiteral("F_SHemp")).trimmed().isEmpty();
    // This toggles the approval: an approved contract gets an empty approver, and an unapproved
    // one gets the operator's name.
    const QString value = approved ? QString() : AppState().OperName;
    QString error;
    if (!ContractOperations::SetApprover(ds.integer(QStringLiteral("F_ID")), value, &error)) {
        ShowMess(error, MessWarning);
        return;
    }
    // Only this row is patched in memory and redrawn, so the list keeps its position without a
    // reopen.
    ds.setValue(row, ds.fieldIndex(QStringLiteral("F_SHemp")), value);
    browser_->mainGrid()->refreshRow(row);
    UpdateApproveButton();
}

void MainCommandHandlers::BatchChange(int code)
{
    const bool type = code == 213;
    if (ShowMess(type ? QStringLiteral("真的要改变当前所选合同的类型吗？") : QStringLiteral("真的要改变当前所选合同的部门吗？"),
                 MessQuestion)
        == 2)
        return;
    const QString value = AskCaption(type ? QStringLiteral("类型名称") : QStringLiteral("部门名称"), QString(),
                                     type ? 2 : 8, frm_);
    // A blank or whitespace-only answer cancels the change.
    if (value.trimmed().isEmpty()) return;
    DataGrid* grid = browser_->mainGrid();
    const QList<int> rows = grid->selectedRows();
    // The selection is checked only after the value has been asked for.
    if (rows.isEmpty()) {
        ShowMess(type ? QStringLiteral("请选择需要更改合同类型的合同资料！") : QStringLiteral("请选择需要更改合同部门的合同资料！"),
                 MessInfo);
        return;
    }
    Dataset& ds = browser_->QryMain();
    const int idCol = ds.fieldIndex(QStringLiteral("F_ID"));
    const int valueCol = ds.fieldIndex(type ? QStringLiteral("F_type") : QStringLiteral("F_dept"));
    QList<qint64> ids;
    // The ids follow the order of the selected rows.
    for (int r : rows) ids << ds.integer(r, idCol);
    const auto failed = ContractOperations::SetColumn(type ? QStringLiteral("F_type") : QStringLiteral("F_dept"), value, ids);
    QStringList failedNames;
    // Each selected row is matched to the failure list by F_ID. Successes get the value written
    // into the dataset and their row redrawn, while failures are collected with the contract's
    // name and reason. Example: for ids 4 and 9 with 9 failed, row 4 is patched and 9 is listed in
    // the warning.
    for (int r : rows) {
        const qint64 id = ds.integer(r, idCol);
        const auto f = std::find_if(failed.begin(), failed.end(), [id](const auto& x) { return x.id == id; });
        if (f == failed.end()) {
            ds.setValue(r, valueCol, value);
            grid->refreshRow(r);
        } else {
            failedNames << QStringLiteral("“%1”：%2").arg(ds.text(r, ds.fieldIndex(QStringLiteral("F_name"))), f->reason);
        }
    }
    if (!failedNames.isEmpty())
        ShowMess(QStringLiteral("以下合同未能修改：\n") + failedNames.join(QLatin1Char('\n')), MessWarning);
}

void MainCommandHandlers::SortList()
{
    browser_->mainGrid()->setSortSpec(ChooseGridSort(browser_->mainGrid()));
}

void MainCommandHandlers::ChooseColumns() { ChooseGridColumns(browser_->mainGrid()); }

void MainCommandHandlers::SaveLayout()
{
    // Only an answer of 1 saves, under the key clientmain.
    if (ShowMess(QStringLiteral("真的要保存当前网格设置吗？"), MessQuestion) == 1)
        SaveGridLayout(browser_->mainGrid(), QStringLiteral("clientmain"));
}

void MainCommandHandlers::ExportList() { ExportGridToExcel(browser_->mainGrid(), QStringLiteral("合同管理资料"), true); }

void MainCommandHandlers::closeChildWindows()
{
    // Every visible top-level window except the main window and menus is closed.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != frm_ && w->isVisible() && !w->inherits("QMenu")) w->close();
}

void MainCommandHandlers::Compact()
{
    CloseStartupDashboard();
    // The dashboard and the other windows close before the database is compacted.
    closeChildWindows();
    // The database in use is compacted, wherever it is; the connection stays.
    bool compacted = false;
    // The lambda runs inside RunWithoutReading, and compacted is captured by reference to carry
    // its result out.
    RunWithoutReading(frm_, [&compacted] { compacted = CompactDatabase(dmData->ADOcnn()); });
    if (compacted)
        ShowMess(QStringLiteral("压缩数据库成功！"), MessInfo);
    else
        ShowMess(QStringLiteral("压缩数据库失败！"), MessError);
    // The list reopens after either result.
    browser_->RefreshContracts();
}

void MainCommandHandlers::ChooseDatabaseFolder()
{
    dmData->ChooseDatabaseFolder(frm_);
}

void MainCommandHandlers::MaintainContractTypes()
{
    // A false result from the maintenance dialog skips reloading the tree and the list.
    if (!MaintainCategories(1, frm_)) return;
    browser_->LoadTree();
    browser_->RefreshContracts();
}
