/*
 * A reminder window with six lists, two per page over three pages; each grid DBGridEh1..6 shows
 * one Dataset slot in qry_. On a non-spontaneous show it reads chkAwokeFlag and the three day
 * inputs from the settings, opens all six lists through AwokeStore with each page's day count, and
 * then loads each grid's stored layout. done writes the settings back on every close. Activating a
 * row, or choosing the menu's locate entry, passes the row's F_ID to the caller's locator. The
 * startup variant stays open without being modal, and only while some list has rows.
 */
#include "reports/TfrmAwokeGl.h"

#include "ui_TfrmAwokeGl.h"

#include "data/AppState.h"
#include "data/DataDm.h"
#include "data/PubUnit.h"
#include "reports/ReportServices.h"
#include "reports/AwokeReport.h"
#include "reports/AwokeStore.h"
#include "reports/Reminders.h"
#include "widgets/DataGrid.h"
#include "widgets/RowLegend.h"
#include "widgets/GridLayout.h"
#include "widgets/Icons.h"
#include "platform/Messages.h"
#include "platform/db/DbError.h"

#include <QMenu>
#include <QShowEvent>
#include <QTableView>

namespace {
const QString kSet = QStringLiteral("set");
const QString kFlagKey = QStringLiteral("awokeflag");
const QString kDayKeys[3] = {QStringLiteral("awokeday"), QStringLiteral("awokeday1"), QStringLiteral("awokeday2")};

GridColumn col(const char* field, const char* title)
{
    GridColumn c = makeGridColumn(field, title, 80);
    // The match is case-sensitive on the field name: F_YSprice, F_KPprice and F_totalprice all
    // take the money format.
    if (QByteArray(field).endsWith("price")) c.displayFormat = AppState().MoneyFormat;
    return c;
}

// The default columns of list 1..6.
QVector<GridColumn> defaultColumns(int list)
{
    // Odd lists (1, 3, 5) are the receivable list of their page and use F_client1 and F_FZR1; even
    // lists use F_client2 and F_FZR2.
    const bool receivable = list % 2 == 1;
    const char* client = receivable ? "F_client1" : "F_client2";
    const char* manager = receivable ? "F_FZR1" : "F_FZR2";
    // Page 1 shows amounts due, page 2 shows contract terms, and any other page shows reminder
    // entries.
    switch (AwokeStore::pageOf(list)) {
    case 1:
        return {col("F_code", "合同编号"), col("F_Name", "合同名称"), col(client, "甲方单位"), col(manager, "负责人"),
                col("F_OLDcode", "原始单号"), col("F_YSprice", receivable ? "应收金额" : "应付金额"),
                col("F_YSdate", receivable ? "应收日期" : "应付日期"), col("F_KPprice", "开票金额"),
                col("F_memo1", "备注"), col("f_num", "天数")};
    case 2:
        return {col("F_code", "合同编号"), col("F_Name", "合同名称"), col("F_type", "合同类型"),
                col("F_empName", "经手人"), col("F_date", "签订日期"), col("F_totalprice", "合同金额"),
                col("F_priceUnit", "币种"), col("F_beginDate", "合同开始日期"), col("F_endDate", "合同截止日期"),
                col("F_dept", "部门"), col("F_memo1", "合同主要内容"), col(client, "甲方单位"), col(manager, "负责人"),
                col("F_status", "合同状态"), col("f_num", "天数")};
    default:
        return {col("F_code", "合同编号"), col("F_name", "合同名称"), col(client, "甲方单位"), col(manager, "负责人"),
                col("F_awokeDate", "提醒日期"), col("F_awokeTime", "提醒时间"), col("F_caption", "业务主题"),
                col("F_memo1", "备注"), col("f_num", "天数")};
    }
}

QStringList dateColumns(int list)
{
    switch (AwokeStore::pageOf(list)) {
    case 1: return {QStringLiteral("F_YSdate")};
    case 2: return {QStringLiteral("F_beginDate"), QStringLiteral("F_endDate")};
    default: return {QStringLiteral("F_awokeDate")};
    }
}
}

void ShowReminders(QWidget* parent, std::function<bool(qint64)> locate)
{
    // The dialog lives on the stack, so it is destroyed when the modal run returns.
    TfrmAwokeGl frm(parent);
    frm.setLocator(std::move(locate));
    execModal(&frm);
}

QWidget* OpenStartupReminders(QWidget* parent, std::function<bool(qint64)> locate)
{
    // The dialog is deleted on close and stays on top without being modal. Startup mode makes a
    // located contract set the result instead of closing the window.
    auto* frm = new TfrmAwokeGl(parent);
    frm->setAttribute(Qt::WA_DeleteOnClose);
    frm->setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                        | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    frm->setModal(false);
    frm->setStartupMode(true);
    frm->setLocator(std::move(locate));
    frm->show();  // the show fills the six lists
    // A list that failed to open was emptied, so it counts as empty here. Null tells the caller
    // that no window is shown.
    if (frm->allEmpty()) {
        frm->close();  // writes the settings, then goes
        return nullptr;
    }
    return frm;
}

TfrmAwokeGl::TfrmAwokeGl(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmAwokeGl)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setupGrids();
    const struct { QPushButton* button; const char* icon; void (TfrmAwokeGl::*slot)(); } buttons[] = {
        {ui->btnRefresh, "view-refresh", &TfrmAwokeGl::btnRefreshClick},
        {ui->btnPrint, "document-print", &TfrmAwokeGl::btnPrintClick},
        {ui->btnReportSet, "preferences-system", &TfrmAwokeGl::btnReportSetClick},
        {ui->btnClose, "system-log-out", nullptr},
    };
    for (const auto& b : buttons) {
        b.button->setIcon(Icons::get(b.icon));
        b.button->setAutoDefault(false);
        if (b.slot) connect(b.button, &QPushButton::clicked, this, b.slot);
    }
    // The close button rejects, and the settings are still written because every end passes
    // through done.
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmAwokeGl::~TfrmAwokeGl() { delete ui; }

DataGrid* TfrmAwokeGl::grid(int list) const
{
    DataGrid* grids[] = {ui->DBGridEh1, ui->DBGridEh2, ui->DBGridEh3, ui->DBGridEh4, ui->DBGridEh5, ui->DBGridEh6};
    // Lists are numbered from 1; any number outside 1..kLists gives null.
    return list >= 1 && list <= AwokeStore::kLists ? grids[list - 1] : nullptr;
}

QSpinBox* TfrmAwokeGl::dayInput(int page) const
{
    switch (page) {
    case 1: return ui->rseDate;
    case 2: return ui->rseDate1;
    case 3: return ui->rseDate2;
    default: return nullptr;
    }
}

// Pages are numbered from 1 (tab index + 1), matching dayInput and AwokeStore::pageOf.
int TfrmAwokeGl::currentPage() const { return ui->PageControl1->currentIndex() + 1; }

bool TfrmAwokeGl::allEmpty() const
{
    for (const Dataset& ds : qry_)
        if (!ds.isEmpty()) return false;
    return true;
}

void TfrmAwokeGl::setupGrids()
{
    // The legend goes in at index 1 of the button bar.
    ui->buttonBar->insertWidget(1, new RowLegend({{QColor(Qt::red), Colors::buttonFace(), QStringLiteral("今天到期")}}, this));
    for (int list = 1; list <= AwokeStore::kLists; ++list) {
        DataGrid* g = grid(list);
        g->setColumns(defaultColumns(list));
        // Each grid keeps the address of its qry_ slot, so OpenLists replaces the contents in
        // place and the grids show the new rows after refresh.
        g->setDataset(&qry_[list - 1]);
        g->setMultiSelect(true);
        g->setEditable(false);
        g->setEmptyDateFields(dateColumns(list));
        Dataset* ds = &qry_[list - 1];
        // Every row reads red; what falls due today also stands on grey.
        g->setRowColor([ds](int row, QColor& text, QColor& background) {
            text = Qt::red;
            // f_num is looked up per row, so a result without that field still paints red, only
            // without the grey.
            const int days = ds->fieldIndex(QStringLiteral("f_num"));
            if (days >= 0 && !ds->isNull(row, days) && ds->integer(row, days) == 0) background = Colors::buttonFace();
            return true;
        });
        // Activating a row does the same as the menu's locate entry.
        connect(g, &DataGrid::rowActivated, this, [this, list] { LocateContract(list); });

        QMenu* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("PopupMenu%1").arg(list));
        menu->addAction(QStringLiteral("显示字段列表"), this, [this, list] { ChooseGridColumns(grid(list)); })
            ->setObjectName(QStringLiteral("N1"));
        menu->addAction(QStringLiteral("保存当前设置"), this, [this, list] { SaveLayout(list); })
            ->setObjectName(QStringLiteral("N2"));
        menu->addAction(QStringLiteral("定位到此合同"), this, [this, list] { LocateContract(list); })
            ->setObjectName(QStringLiteral("N3"));
        menus_[list - 1] = menu;
        QTableView* view = g->view();
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this,
                [menu, view](const QPoint& at) { menu->popup(view->viewport()->mapToGlobal(at)); });
    }
}

void TfrmAwokeGl::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show started by the program reloads the lists; a spontaneous one, such as restoring
    // from minimised, leaves them as they were.
    if (!event->spontaneous()) FormShow();
}

void TfrmAwokeGl::FormShow()
{
    if (dmData) {
        IniSettings& ini = dmData->settings();
        // Missing keys give false and 0, and each stored day count passes through clampDays before
        // it reaches its input.
        ui->chkAwokeFlag->setChecked(ini.readBool(kSet, kFlagKey, false));
        for (int page = 1; page <= 3; ++page)
            dayInput(page)->setValue(AwokeStore::clampDays(ini.readInt(kSet, kDayKeys[page - 1], 0)));
    }
    // The lists open before the layouts load, so the stored layouts are applied to grids that
    // already have their rows.
    OpenLists();
    for (int list = 1; list <= AwokeStore::kLists; ++list) LoadGridLayout(grid(list), AwokeStore::layoutName(list));
    // The report design button is shown only to administrators.
    ui->btnReportSet->setVisible(AppState().isAdmin());
}

void TfrmAwokeGl::btnRefreshClick() { OpenLists(); }

void TfrmAwokeGl::OpenLists()
{
    QString failure;
    for (int list = 1; list <= AwokeStore::kLists; ++list) {
        Dataset& ds = qry_[list - 1];
        // A day window still being typed counts as it will when the input is left.
        QSpinBox* days = dayInput(AwokeStore::pageOf(list));
        const int n = AwokeStore::daysFromText(days->text());
        try {
            ds = AwokeStore::openList(dmData->ADOcnn(), list, n);
            open_[list - 1] = true;
        } catch (const DbError& e) {
            // A failed list is emptied and marked closed, so allEmpty and PageJob treat it as
            // empty; the loop goes on with the rest.
            ds = Dataset();
            open_[list - 1] = false;
            // Only the first failure's text is kept for the message.
            if (failure.isEmpty()) failure = e.message();
        }
        grid(list)->refresh();
    }
    // One message for the lists that failed (a lost connection fails all six).
    if (!failure.isEmpty())
        ShowMess(QStringLiteral("打开操作失败，请检查数据连接... ") + QLatin1Char('\n') + failure, MessError);
}

bool TfrmAwokeGl::PageJob(ReportJob& job)
{
    const int page = currentPage();
    // Page p holds lists 2p-1 and 2p; for example, page 2 gives lists 3 and 4.
    const int upper = page * 2 - 1;
    // With neither list open there is nothing of this page to show.
    if (!listOpen(upper) && !listOpen(upper + 1)) return false;
    // Both grids are passed even when only one of the two lists opened.
    job = AwokePageJob(page, grid(upper), grid(upper + 1), this);
    return true;
}

void TfrmAwokeGl::btnPrintClick()
{
    ReportJob job;
    if (PageJob(job)) PrintReport(job);
}

void TfrmAwokeGl::btnReportSetClick()
{
    ReportJob job;
    if (PageJob(job)) DesignReport(job);
}

void TfrmAwokeGl::SaveLayout(int list)
{
    if (ShowMess(QStringLiteral("真的要保存当前网格设置吗？"), MessQuestion) == 1)
        SaveGridLayout(grid(list), AwokeStore::layoutName(list));
}

void TfrmAwokeGl::LocateContract(int list)
{
    Dataset& ds = qry_[list - 1];
    const int row = grid(list)->currentRow();
    // Nothing happens with no current row, an empty list or no locator.
    if (row < 0 || ds.isEmpty() || !locator_) return;
    const qint64 id = ds.integer(row, ds.fieldIndex(QStringLiteral("F_ID")));
    if (!locator_(id)) {
        // The main list is filtered: say so rather than close on nothing.
        ShowMess(QStringLiteral("当前合同列表中没有此合同（合同列表已按条件筛选），无法定位！"), MessInfo);
        return;
    }
    // A startup window is not modal and stays open after a successful locate, so only its result
    // is set. The modal window accepts and closes.
    if (startup_)
        setResult(QDialog::Accepted);
    else
        accept();
}

void TfrmAwokeGl::WriteSettings()
{
    if (!dmData) return;
    IniSettings& ini = dmData->settings();
    ini.writeBool(kSet, kFlagKey, ui->chkAwokeFlag->isChecked());
    for (int page = 1; page <= 3; ++page)
        ini.writeInt(kSet, kDayKeys[page - 1], AwokeStore::daysFromText(dayInput(page)->text()));
}

void TfrmAwokeGl::done(int result)
{
    // Accept, reject and close all end here, so the settings are written however the window is
    // left.
    WriteSettings();
    QDialog::done(result);
}
