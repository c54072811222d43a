/*
 * Saves screenshots of the contract details area: the six detail tabs of the main window, the
 * picture viewer, the value-entry prompt, the contract picker, and the new and modify editors and
 * manager windows for receipts, execution, changes, attachments and reminders. Every shot starts
 * from demoContract, which fills an empty database with demo data and picks one contract. The
 * first time, it also adds one sample attachment, change and reminder row to that contract and
 * sets a memo on its receipts. ReceiptLists and RecordLists build the contract row, the tab's
 * record grid and a joined manager grid in the form the editors take them. shootEditor puts an
 * editor into new or modify mode and saves it. Manager windows are shot with the clock fixed, so
 * their date range does not depend on when the tool runs.
 */
#include "shots/Shots.h"

#include "access/OperAccess.h"
#include "contracts/ContractBrowser.h"
#include "contracts/TFrmMain.h"
#include "data/DataDm.h"
#include "data/DemoData.h"
#include "data/PubUnit.h"
#include "details/DemoPictures.h"
#include "details/DetailTabs.h"
#include "details/ChangeFields.h"
#include "details/TDlgContractXz.h"
#include "details/TfrmContractBGedit.h"
#include "details/TfrmContractBGedit1.h"
#include "details/TfrmShouKuanEdit.h"
#include "details/TfrmShouKuanEdit1.h"
#include "details/AttachmentStore.h"
#include "details/TfrmAwokeEdit.h"
#include "details/TfrmHTFJedit.h"
#include "details/TfrmHTFJedit1.h"
#include "details/TfrmHTZXedit.h"
#include "details/TfrmHTZXedit1.h"
#include "details/managers/RecordManager.h"
#include "data/AppState.h"
#include "details/TDLGeditCurList.h"
#include "details/TfrmImageDisp.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "widgets/DateEdit.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace {
// The demo register with scanned pages, and the contract with the most records.
qint64 demoContract()
{
    Connection& c = dmData->ADOcnn();
    // Demo data is only generated into empty tables, so every shot in a run reuses the same
    // register instead of adding another copy.
    if (c.scalar(QStringLiteral("select count(*) from Contract")).toInt() == 0) FillDemoData(c, 300);
    if (c.scalar(QStringLiteral("select count(*) from t_TPrec")).toInt() == 0) FillDemoPictures(c, 7, 40);
    // Picks the unarchived contract (F_GDflag = 0) with the most t_TPrec rows. Ties go to the
    // smallest F_cltID, so repeated runs on the same data land on the same contract.
    const qint64 cltId = c.scalar(QStringLiteral(
        "select t.F_cltID from t_TPrec t join Contract k on k.F_cltID = t.F_cltID where k.F_GDflag = 0 "
        "group by t.F_cltID order by count(*) desc, t.F_cltID limit 1")).toLongLong();
    // Every tab shows something: a change, a reminder, an attachment and memos on this contract.
    if (c.scalar(QStringLiteral("select count(*) from t_FJrec where F_cltID = ?"), {cltId}).toInt() == 0) {
        // The attachment count is the only guard. Once the contract has any t_FJrec row, none of
        // these sample rows are inserted again. That also holds if the demo data already gave it
        // attachments.
        c.exec(QStringLiteral("insert into t_FJrec(F_cltID,F_fileName,F_filePos,F_fileExt,F_memo1,F_empName,F_editDate) "
                              "values(?,'签字版合同','/srv/档案/合同','.pdf','双方盖章后的扫描件','王建国','2026-03-02')"),
               {cltId});
        c.exec(QStringLiteral("insert into t_FJrec(F_cltID,F_fileName,F_filePos,F_fileExt,F_memo1,F_empName,F_editDate) "
                              "values(?,'报价单','/srv/档案/报价','.xlsx','第二轮报价','李明','2026-02-18')"),
               {cltId});
        c.exec(QStringLiteral("insert into t_BGrec(F_cltID,F_HTcode,F_BGitem,F_BGreason,F_BGbegin,F_BGend,F_STemp,F_STdate,"
                              "F_operName,F_editDate,F_memo1) values(?,'HT-DEMO','合同金额','增加三楼会议室','120000','135000',"
                              "'王建国','2026-03-01','admin','2026-03-01','经双方协商一致，增加会议室装修项目。')"),
               {cltId});
        c.exec(QStringLiteral("insert into t_TXrec(F_cltID,F_awokeDate,F_awokeTime,F_caption,F_memo1,F_editDate,F_operName) "
                              "values(?,'2026-12-20','上午9:00','催收第二期款项','提前三天电话联系财务部','2026-12-01','admin')"),
               {cltId});
        // Only touches receipt rows that already exist; a contract without t_SKrec rows keeps no
        // memo.
        c.exec(QStringLiteral("update t_SKrec set F_memo1 = '第一期款项，按合同约定在验收后十日内支付。' where F_cltID = ?"),
               {cltId});
    }
    return cltId;
}

// Builds a full main window and selects the demo contract in the browser. It then switches the
// details to the record kind whose list item carries `page` in Qt::UserRole, and saves the whole
// window.
void shootTab(int page, const char* name)
{
    const qint64 cltId = demoContract();
    TFrmMain m;
    m.resize(1200, 760);
    SetLimits(m);
    m.show();
    ContractBrowser* b = m.browser();
    // find gives a row index. A negative result, meaning the contract was not found, leaves the
    // grid on whatever row it already had.
    const int row = b->QryMain().find(b->QryMain().fieldIndex(QStringLiteral("F_cltID")), cltId);
    if (row >= 0) b->mainGrid()->setCurrentRow(row);
    // Items are matched by their data rather than by position, so the page numbers 0 to 5 keep
    // meaning the same kinds even if the list order changes.
    if (auto* kinds = b->findChild<QListWidget*>(QStringLiteral("ListView1")))
        for (int i = 0; i < kinds->count(); ++i)
            if (kinds->item(i)->data(Qt::UserRole).toInt() == page) kinds->setCurrentRow(i);
    if (auto* tabs = m.findChild<DetailTabs*>(QStringLiteral("DetailTabs"))) {
        tabs->finishImages();
        // Only on the pictures page (4): the first thumbnail's record id is selected so a page is
        // shown; with no pictures nothing is selected.
        if (page == 4 && tabs->pictureView()->count() > 0) tabs->selectPicture(tabs->pictureView()->item(0)->data(Qt::UserRole).toLongLong());
    }
    Shots::save(&m, QString::fromLatin1(name));
    m.hide();
}

QImage demoScan()
{
    // QImage::fromData returns a null image if the bytes are not a valid JPEG.
    const QByteArray bytes = DemoScanPage(42, 100, 85);
    return QImage::fromData(bytes, "JPEG");
}
}

// The six tab shots differ only in the page value handed to shootTab.
REGISTER_SHOT("details_tab1_receipts", [] { shootTab(0, "details_tab1_receipts"); });
REGISTER_SHOT("details_tab2_execution", [] { shootTab(1, "details_tab2_execution"); });
REGISTER_SHOT("details_tab3_reminders", [] { shootTab(2, "details_tab3_reminders"); });
REGISTER_SHOT("details_tab4_changes", [] { shootTab(3, "details_tab4_changes"); });
REGISTER_SHOT("details_tab5_pictures", [] { shootTab(4, "details_tab5_pictures"); });
REGISTER_SHOT("details_tab6_attachments", [] { shootTab(5, "details_tab6_attachments"); });

REGISTER_SHOT("details_value_entry", [] {
    TDLGeditCurList d;
    d.setWindowTitle(QStringLiteral("提示 "));
    d.setPrompt(QStringLiteral("请输入图片的名称："));
    d.setText(QStringLiteral("第1页"));
    Shots::save(&d, QStringLiteral("details_value_entry"));
});

REGISTER_SHOT("details_viewer_100", [] {
    TfrmImageDisp v;
    v.resize(900, 680);
    v.setPicture(QStringLiteral("第1页.jpg"), demoScan());
    Shots::save(&v, QStringLiteral("details_viewer_100"));
});

REGISTER_SHOT("details_viewer_zoomed", [] {
    TfrmImageDisp v;
    v.resize(900, 680);
    v.setPicture(QStringLiteral("第1页.jpg"), demoScan());
    // Three zoom-out steps make the first shot. OwnSize comes before the two zoom-in steps, so the
    // second shot starts from that state and not from three steps out.
    v.ZoomOut();
    v.ZoomOut();
    v.ZoomOut();
    Shots::save(&v, QStringLiteral("details_viewer_zoomed_out"));
    v.OwnSize();
    v.ZoomIn();
    v.ZoomIn();
    // The window is shown and events processed so the scroll area lays out the enlarged image;
    // only then do its scroll bars have real maximums to set.
    v.show();
    QApplication::processEvents();
    if (auto* area = v.findChild<QScrollArea*>(QStringLiteral("ScrollBox1"))) {
        // If the horizontal maximum is 900, the bar goes to 600. The vertical bar stops 10 pixels
        // short of its end.
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum() * 2 / 3);
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() - 10);
    }
    Shots::save(&v, QStringLiteral("details_viewer_zoomed_in"));
});

namespace {
// The receipts of the demo contract, and the receipts manager's list, as the editors' callers hold them.
struct ReceiptLists {
    // The grids keep the datasets' addresses. The struct is only ever built in place, never
    // copied, so those pointers stay valid.
    Dataset contracts, records, manager;
    DataGrid recordGrid, managerGrid;
    ReceiptLists()
    {
        const qint64 cltId = demoContract();
        Connection& c = dmData->ADOcnn();
        contracts = c.query(QStringLiteral("select * from Contract where F_cltID = ?"), {cltId});
        // Positions the single contract row for the editors that read it.
        contracts.first();
        records = c.query(QStringLiteral("select * from t_SKrec where F_cltID = ? order by F_ID"), {cltId});
        recordGrid.setDataset(&records);
        recordGrid.refresh();
        // A record with a received date, so the modify shot shows a ticked date.
        for (int r = 0; r < records.rowCount(); ++r)
            if (!IsEmptyDate(records.text(r, records.fieldIndex(QStringLiteral("F_SKdate"))))) {
                recordGrid.setCurrentRow(r);
                break;
            }
        manager = c.query(QStringLiteral(
            "select c.F_cltID,c.F_code,c.F_name,c.F_type,c.F_date as c_date,c.F_totalprice, c.F_priceUnit,"
            "c.F_beginDate,c.F_endDate,c.F_dept,c.F_status,c.F_empName, sk.F_ID,sk.F_date,sk.F_Oldcode,sk.F_YSprice,"
            "sk.F_YSdate,sk.F_SKprice,sk.F_SKdate, sk.F_KPprice,sk.F_memo1,sk.F_operName FROM t_SKrec as sk Left join "
            "contract as c on sk.F_cltID = c.F_cltID where sk.F_cltID = ? order by sk.F_date "), {cltId});
        managerGrid.setDataset(&manager);
        managerGrid.refresh();
        // An empty manager list leaves no current row.
        if (!manager.isEmpty()) managerGrid.setCurrentRow(0);
    }
};

// Sets the money display format from the decimals setting, the same call loadCaptions in the
// editor shots makes.
void moneyFormat() { AppState().MoneyFormat = TdmData::NumberFormat(AppState().decimals(14), 3); }

// Mode 1 means modify and any other value means new. The same flag goes to SetEditMode and then
// LoadFields, in that order. The resize only ever grows the window to its size hint, so no input
// is clipped.
template <class Editor>
void shootEditor(Editor& e, int mode, const char* name)
{
    e.SetEditMode(mode == 1);
    e.LoadFields(mode == 1);
    e.resize(e.sizeHint().expandedTo(e.size()));
    Shots::save(&e, QString::fromLatin1(name));
}
}

REGISTER_SHOT("details_receipt_editor", [] {
    moneyFormat();
    ReceiptLists l;
    // New and modify editors are built from the same lists; each is saved and dropped at the end
    // of the lambda.
    TfrmShouKuanEdit n(l.contracts, &l.recordGrid, {});
    shootEditor(n, 0, "details_receipt_editor_new");
    TfrmShouKuanEdit m(l.contracts, &l.recordGrid, {});
    shootEditor(m, 1, "details_receipt_editor_modify");
});

REGISTER_SHOT("details_receipt_manager_editor", [] {
    ReceiptLists l;
    TfrmShouKuanEdit1 n(&l.managerGrid, {});
    shootEditor(n, 0, "details_receipt_manager_editor_new");
    TfrmShouKuanEdit1 m(&l.managerGrid, {});
    shootEditor(m, 1, "details_receipt_manager_editor_modify");
});

REGISTER_SHOT("details_contract_picker", [] {
    demoContract();
    TDlgContractXz d;
    d.resize(1000, 600);
    // demoContract runs first so the picker lists the demo register when Prepare fills it.
    d.Prepare();
    Shots::save(&d, QStringLiteral("details_contract_picker"));
});

namespace {
// One record kind of the demo contract as its editors' callers hold it: the
// tab's list and a manager's list with the contract columns.
struct RecordLists {
    // tabSql must take one parameter bound to the contract id and must not have its own order by,
    // since " order by F_ID" is appended. In the manager query, %1 is the record columns, %2 the
    // table and %3 its alias. For example, the execution lists read "from t_ZXrec as zx ... on
    // zx.F_cltID = c.F_cltID". The contract's F_empName comes out as c_empName so it does not
    // clash with a record column of the same name.
    Dataset contracts, records, manager;
    DataGrid recordGrid, managerGrid;
    RecordLists(const QString& tabSql, const QString& alias, const QString& table, const QString& recordColumns)
    {
        const qint64 cltId = demoContract();
        Connection& c = dmData->ADOcnn();
        contracts = c.query(QStringLiteral("select * from Contract where F_cltID = ?"), {cltId});
        contracts.first();
        records = c.query(tabSql + QStringLiteral(" order by F_ID"), {cltId});
        recordGrid.setDataset(&records);
        recordGrid.refresh();
        // The first record becomes current, which the modify editors load from.
        if (!records.isEmpty()) recordGrid.setCurrentRow(0);
        manager = c.query(QStringLiteral(
            "select c.F_cltID,c.F_code,c.F_name,c.F_type,c.F_date as c_date,c.F_totalprice,c.F_priceUnit,c.F_beginDate,"
            "c.F_endDate,c.F_dept,c.F_status,c.F_empName as c_empName,%1 from %2 as %3 left join contract as c "
            "on %3.F_cltID = c.F_cltID where %3.F_cltID = ?").arg(recordColumns, table, alias), {cltId});
        managerGrid.setDataset(&manager);
        managerGrid.refresh();
        if (!manager.isEmpty()) managerGrid.setCurrentRow(0);
    }
};

RecordLists executionLists()
{
    // The factories return a prvalue, which C++17 builds straight into the caller's variable,
    // keeping the grids' dataset pointers valid.
    return RecordLists(QStringLiteral("select * from t_ZXrec where F_cltID = ?"), QStringLiteral("zx"),
                       QStringLiteral("t_ZXrec"),
                       QStringLiteral("zx.F_ID,zx.F_ZXdate,zx.F_ZXmem,zx.F_GZL,zx.F_JD,zx.F_empName,zx.F_editDate,zx.F_Memo1"));
}

RecordLists attachmentLists()
{
    // The attachment tab query comes from AttachmentStore, so it too must take the contract id as
    // its one parameter and accept the appended order by.
    return RecordLists(AttachmentStore::listSql(), QStringLiteral("fj"), QStringLiteral("t_FJrec"),
                       QStringLiteral("fj.F_ID,fj.F_fileName,fj.F_filePos,fj.F_fileExt,fj.F_memo1,fj.F_empName,fj.F_editDate"));
}

RecordLists changeLists()
{
    return RecordLists(QStringLiteral("select * from t_BGrec where F_cltID = ?"), QStringLiteral("bg"), QStringLiteral("t_BGrec"),
                       QStringLiteral("bg.*,c.F_empName"));  // the change manager names the salesman F_empName
}

// One shot per input page: text with the pick buttons, date, amount, selection.
void shootChangePage(int item, const char* name)
{
    // Each input page gets fresh lists and a new-mode editor. chooseItem runs before the resize,
    // so the size hint is taken with the chosen item's page showing.
    RecordLists l = changeLists();
    TfrmContractBGedit e(l.contracts, &l.recordGrid, {}, {});
    e.SetEditMode(false);
    e.LoadFields(false);
    e.fields().chooseItem(item);
    e.resize(e.sizeHint().expandedTo(e.size()));
    Shots::save(&e, QString::fromLatin1(name));
}

void shootChangeTab(bool approved, const char* name)
{
    // The approval fields are written on every change row of the contract. Approved rows get an
    // approver name; the other case clears the approver to a null string.
    const qint64 cltId = demoContract();
    dmData->ADOcnn().exec(QStringLiteral("update t_BGrec set F_PZemp = ?, F_PZdate = ? where F_cltID = ?"),
                          {approved ? QStringLiteral("admin") : QString(),
                           approved ? QStringLiteral("2026-03-02") : QStringLiteral("1900-08-14"), cltId});
    // CanApprove is set here and not reset anywhere in these shots, so later shots in the same run
    // still see it.
    AppState().CanApprove = true;
    shootTab(3, name);
}
}

REGISTER_SHOT("details_change_editor", [] {
    shootChangePage(1, "details_change_editor_text");
    shootChangePage(8, "details_change_editor_date");
    shootChangePage(5, "details_change_editor_amount");
    shootChangePage(2, "details_change_editor_selection");
    RecordLists l = changeLists();
    TfrmContractBGedit m(l.contracts, &l.recordGrid, {}, {});
    shootEditor(m, 1, "details_change_editor_modify");
});

REGISTER_SHOT("details_change_manager_editor", [] {
    RecordLists l = changeLists();
    TfrmContractBGedit1 n(&l.managerGrid, {});
    shootEditor(n, 0, "details_change_manager_editor_new");
    TfrmContractBGedit1 m(&l.managerGrid, {});
    shootEditor(m, 1, "details_change_manager_editor_modify");
});

REGISTER_SHOT("details_change_approval", [] {
    // The approve shot must run first: the revoke call overwrites the same rows with approved
    // values.
    shootChangeTab(false, "details_tab4_changes_approve");
    shootChangeTab(true, "details_tab4_changes_revoke");
});


REGISTER_SHOT("details_execution_editor", [] {
    RecordLists l = executionLists();
    TfrmHTZXedit n(l.contracts, &l.recordGrid, {});
    shootEditor(n, 0, "details_execution_editor_new");
    TfrmHTZXedit m(l.contracts, &l.recordGrid, {});
    shootEditor(m, 1, "details_execution_editor_modify");
});

REGISTER_SHOT("details_execution_manager_editor", [] {
    RecordLists l = executionLists();
    TfrmHTZXedit1 n(&l.managerGrid, {});
    shootEditor(n, 0, "details_execution_manager_editor_new");
    TfrmHTZXedit1 m(&l.managerGrid, {});
    shootEditor(m, 1, "details_execution_manager_editor_modify");
});

REGISTER_SHOT("details_attachment_editor", [] {
    RecordLists l = attachmentLists();
    TfrmHTFJedit n(l.contracts, &l.recordGrid, {});
    shootEditor(n, 0, "details_attachment_editor_new");
    TfrmHTFJedit m(l.contracts, &l.recordGrid, {});
    shootEditor(m, 1, "details_attachment_editor_modify");
});

REGISTER_SHOT("details_attachment_manager_editor", [] {
    RecordLists l = attachmentLists();
    TfrmHTFJedit1 n(&l.managerGrid, {});
    shootEditor(n, 0, "details_attachment_manager_editor_new");
    TfrmHTFJedit1 m(&l.managerGrid, {});
    shootEditor(m, 1, "details_attachment_manager_editor_modify");
});

REGISTER_SHOT("details_reminder_editor", [] {
    // The reminder manager query only needs the record id next to the contract columns.
    RecordLists l(QStringLiteral("select * from t_TXrec where F_cltID = ?"), QStringLiteral("tx"), QStringLiteral("t_TXrec"),
                  QStringLiteral("tx.F_ID"));
    TfrmAwokeEdit n(l.contracts, &l.recordGrid, {});
    shootEditor(n, 0, "details_reminder_editor_new");
    TfrmAwokeEdit m(l.contracts, &l.recordGrid, {});
    shootEditor(m, 1, "details_reminder_editor_modify");
});

namespace {
// A manager on the demo register, a quarter's records shown; `group` picks a grouping type.
template <class Window>
void shootManager(const char* name, int group = 0)
{
    demoContract();
    Clock::setFixed(QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
    {
        Window m;
        m.resize(1280, 720);
        // The start date is fixed together with the clock above, so the listed range is the same
        // on every run.
        if (auto* from = m.template findChild<DateEdit*>(QStringLiteral("dtpFromDate"))) from->setDate(QDate(2025, 12, 1));
        if (group > 0)
            if (auto* type = m.template findChild<QComboBox*>(QStringLiteral("cbbListType"))) type->setCurrentIndex(group);
        m.show();
        Shots::save(&m, QString::fromLatin1(name));
    }
    Clock::reset();
}
}

REGISTER_SHOT("details_managers", [] {
    shootManager<TfrmShouKuanMan>("details_manager_receipts");
    // Execution and changes are grouped by list type 3; receipts and attachments keep the default
    // grouping.
    shootManager<TfrmHTZXman>("details_manager_execution", 3);
    shootManager<TfrmContractBGman>("details_manager_changes", 3);
    shootManager<TfrmHTFJman>("details_manager_attachments");
});
