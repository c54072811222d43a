/*
 * Saves screenshots of the contract editor, the custom settings dialog and the contract query
 * dialog, each opened through its normal command. shootModal installs a Gateways modal handler
 * that resizes, optionally prepares, saves and hides the dialog and reports it as rejected, so no
 * one has to close it. Afterwards it puts back a handler that only rejects. ContractList seeds the
 * shot contract once and builds a grid on it, so NewContract and ModifyContract have a current row
 * to work from.
 */
#include "shots/Shots.h"

#include "contracts/ContractCommands.h"
#include "data/AppState.h"
#include "data/DataDm.h"
#include "widgets/DataGrid.h"
#include "platform/Messages.h"

#include <QDialog>
#include <QTabWidget>

namespace {
// Two contracts, the second approved and archived, once per run of the tool.
void seedContracts()
{
    Connection& c = dmData->ADOcnn();
    // Any existing HT-SHOT- code means the seed already ran on this database, so it is skipped.
    if (c.scalar(QStringLiteral("select count(*) from Contract where F_code like 'HT-SHOT-%'")).toInt() > 0) return;
    // 24 columns and 24 values. F_GDflag 1 and a non-empty F_SHemp make this contract archived and
    // approved.
    c.exec(QStringLiteral(
               "insert into Contract(F_cltID,F_code,F_name,F_type,F_empName,F_date,F_totalPrice,F_beginDate,"
               "F_endDate,F_status,F_memo1,F_client1,F_FZR1,F_client2,F_FZR2,F_SFflag,F_priceUnit,F_dept,F_GDflag,"
               "F_GDpath,F_editDate,F_SHemp,F_ZF1,F_RQ1) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
           {9001, QStringLiteral("HT-SHOT-002"), QStringLiteral("浦东新区办公楼装修工程合同"),
            QStringLiteral("\\\\工程\\装修"), QStringLiteral("王建国"), QStringLiteral("2026-11-02"), 1285000.5,
            QStringLiteral("2026-11-15"), QStringLiteral("2027-06-30"), QStringLiteral("执行中"),
            QStringLiteral("办公楼三层至五层的室内装修，含水电改造与消防验收。"),
            QStringLiteral("上海东方建设集团有限公司"), QStringLiteral("王建国"), QStringLiteral("杭州西湖软件有限公司"),
            QStringLiteral("李明"), 1, QStringLiteral("人民币"), QStringLiteral("工程部"), 1,
            QStringLiteral("/srv/档案/2026/装修"), QStringLiteral("2026-11-02"), QStringLiteral("admin"),
            QStringLiteral("A级"), QStringLiteral("2026-12-01")});
}

// The captions and money format as sign-in reads them.
void loadCaptions()
{
    const Dataset rows = dmData->ADOcnn().query(QStringLiteral("select F_Value from KeyValue order by F_ID"));
    // Only the first 14 rows are read. Row 0 goes to Captions[1], so the captions are indexed from
    // 1.
    for (int r = 0; r < rows.rowCount() && r < 14; ++r) AppState().Captions[r + 1] = rows.text(r, 0);
    AppState().MoneyFormat = TdmData::NumberFormat(AppState().decimals(14), 3);
}

// Runs `open`, saving the modal window it shows instead of waiting for a person.
void shootModal(const QString& name, const std::function<void()>& open,
                const std::function<void(QDialog*)>& prepare = {})
{
    loadCaptions();
    // The prepare step, such as switching a tab, runs after the resize and before the save.
    // Returning Rejected lets the command carry on as if the dialog had been cancelled.
    Gateways::setModalHandler([name, prepare](QDialog* d) {
        d->resize(d->sizeHint().expandedTo(d->size()));
        if (prepare) prepare(d);
        Shots::save(d, name);
        d->hide();
        return int(QDialog::Rejected);
    });
    open();
    // Resetting the handler keeps a later modal dialog from being saved under this shot's name.
    Gateways::setModalHandler([](QDialog*) { return int(QDialog::Rejected); });
}

struct ContractList {
    Dataset ds;
    DataGrid grid;
    ContractList()
    {
        seedContracts();
        grid.setDataset(&ds);
        ds = dmData->ADOcnn().query(QStringLiteral("select * from Contract where F_code like 'HT-SHOT-%' order by F_date"));
        grid.refresh();
        // Row 0 is the earliest seeded contract by F_date, the one ModifyContract opens.
        grid.setCurrentRow(0);
    }
};
}

REGISTER_SHOT("editor_new", [] {
    ContractList list;
    // Automatic contract codes are switched on only for the new-contract shot and switched off
    // again after it.
    AppState().AutoContractCode = true;
    shootModal(QStringLiteral("editor_new"), [&] {
        NewContract(&list.grid, [] {}, nullptr, QStringLiteral("\\\\工程\\装修"));
    });
    AppState().AutoContractCode = false;
});

REGISTER_SHOT("editor_modify_approved", [] {
    ContractList list;
    shootModal(QStringLiteral("editor_modify_approved"), [&] { ModifyContract(&list.grid, [] {}, nullptr); });
    // The custom fields' page of the same contract.
    shootModal(QStringLiteral("editor_modify_custom"), [&] { ModifyContract(&list.grid, [] {}, nullptr); },
               [](QDialog* d) { d->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(2); });
});

REGISTER_SHOT("editor_settings", [] {
    shootModal(QStringLiteral("editor_settings"), [] { ShowCustomSettings(nullptr); });
    shootModal(QStringLiteral("editor_settings_captions"), [] { ShowCustomSettings(nullptr); },
               [](QDialog* d) { d->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1); });
});

REGISTER_SHOT("editor_query", [] {
    shootModal(QStringLiteral("editor_query"), [] { RunContractQuery(nullptr); });
});
