/*
 * Maintains the plain code lists in t_code, one list per tab page, where each page's type matches
 * F_type. The window is either browsing or editing, and setEditMode switches between the two by
 * turning the commands, the tabs and grid editing on or off. While editing, new rows are appended
 * with a null F_ID. Save first commits the open cell, then writePending inserts the new rows and
 * updates the changed ones, judged against the stored_ snapshot that openList takes. Cancel and
 * save both end by reopening the list from the database.
 */
#include "codes/TFrmCodeMan.h"
#include "widgets/Icons.h"

#include "ui_TFrmCodeMan.h"

#include "data/AppState.h"
#include "data/DataDm.h"
#include "widgets/DataGrid.h"
#include "widgets/PrintGrid.h"
#include "widgets/WindowKeys.h"
#include "platform/Messages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QTableView>

namespace {
constexpr int kColumnWidth = 320;
}

// The order of the pages is the order of the tabs. The caption is used padded on the tab and
// trimmed as the grid's column title.
const QVector<TFrmCodeMan::Page>& TFrmCodeMan::pages()
{
    static const QVector<Page> all = {
        {"empname", " 业 务 员 "},  {"status", " 合同状态 "},    {"priceunit", " 合同币种 "},
        {"dept", " 部    门 "},     {"awoketime", " 提醒时间 "}, {"txcaption", " 提醒主题 "},
    };
    return all;
}

TFrmCodeMan::TFrmCodeMan(QWidget* parent) : QDialog(parent), ui(new Ui::TFrmCodeMan)
{
    ui->setupUi(this);
    // The tabs are added before currentChanged is connected, so adding them runs no TabSet1Change
    // and no extra query.
    for (const Page& p : pages()) ui->TabSet1->addTab(QString::fromUtf8(p.caption));
    ui->TabSet1->setExpanding(false);
    ui->TabSet1->setShape(QTabBar::RoundedSouth);

    GridColumn name;
    name.fieldName = QStringLiteral("F_Name");
    // At this point the first tab is current, so the column starts with the first page's title.
    name.title = columnTitle();
    name.width = kColumnWidth;
    name.readOnly = false;
    ui->DBGridEh1->setColumns({name});
    ui->DBGridEh1->setTitleClickSort(false);
    ui->DBGridEh1->setDataset(&QryCode);

    panels_[0] = new QLabel(this);
    panels_[1] = new QLabel(AppStateRecord::MakerBanner + QStringLiteral("  "), this);
    ui->StatusBar1->addWidget(panels_[0], 1);
    ui->StatusBar1->addPermanentWidget(panels_[1]);

    setupToolbar();
    setupKeys();
    connect(ui->TabSet1, &QTabBar::currentChanged, this, &TFrmCodeMan::TabSet1Change);

    // The window starts in browse state, and the first page's list is opened.
    setEditMode(false);
    openList();
}

TFrmCodeMan::~TFrmCodeMan() { delete ui; }

void TFrmCodeMan::setupToolbar()
{
    const struct {
        QToolButton* button;
        const char* icon;
        void (TFrmCodeMan::*handler)();
    } buttons[] = {
        {ui->tbNew, "document-new", &TFrmCodeMan::tbNewClick},
        {ui->tbEdit, "document-properties", &TFrmCodeMan::tbEditClick},
        {ui->tbDel, "edit-delete", &TFrmCodeMan::tbDelClick},
        {ui->tbSave, "document-save", &TFrmCodeMan::tbSaveClick},
        {ui->tbCancel, "edit-undo", &TFrmCodeMan::tbCancelClick},
        {ui->tbPrint, "document-print", &TFrmCodeMan::tbPrintClick},
        {ui->tbRefresh, "view-refresh", &TFrmCodeMan::tbRefreshClick},
        {ui->tbExit, "system-log-out", nullptr},
    };
    for (const auto& b : buttons) {
        b.button->setIcon(Icons::get(b.icon));
        if (b.handler) connect(b.button, &QToolButton::clicked, this, b.handler);
    }
    connect(ui->tbExit, &QToolButton::clicked, this, &QDialog::reject);
}

void TFrmCodeMan::setupKeys()
{
    auto* keys = new WindowKeys(this);
    // A command that is off leaves its key to the control: Delete and Ctrl+A
    // work in the cell being typed in.
    const auto off = WindowKeys::WhenOff::PassOn;
    keys->bind(QKeyCombination(Qt::ControlModifier, Qt::Key_A), ui->tbNew, off);
    keys->bind(QKeyCombination(Qt::ControlModifier, Qt::Key_E), ui->tbEdit, off);
    keys->bind(QKeyCombination(Qt::ControlModifier, Qt::Key_S), ui->tbSave, off);
    keys->bind(QKeyCombination(Qt::Key_Delete), ui->tbDel, off);
    // Escape in an open cell takes back that cell's typing first; then it
    // cancels the pending changes while editing, or leaves the window.
    keys->bind(QKeyCombination(Qt::Key_Escape), [](QWidget* w) { return !WindowKeys::isCellEditor(w); },
               [this] { (editing_ ? ui->tbCancel : ui->tbExit)->click(); });
    // While editing, Down on the last row appends another row (one blank new
    // row at a time).
    keys->bind(QKeyCombination(Qt::Key_Down),
               [this](QWidget* w) {
                   // The key counts only when focus is on the table or on a cell editor inside it,
                   // and the current row is the last one.
                   QTableView* view = ui->DBGridEh1->view();
                   return editing_ && (w == view || view->isAncestorOf(w))
                       && ui->DBGridEh1->currentRow() == QryCode.rowCount() - 1 && !lastRowIsNewAndBlank();
               },
               [this] { appendRow(); });
    // Enter moves on to the next input, out of the grid too; an open cell
    // keeps its own Enter, which finishes the typing.
    keys->enterMovesFocus();
}

DataGrid* TFrmCodeMan::grid() const { return ui->DBGridEh1; }

QString TFrmCodeMan::currentType() const
{
    // qMax turns "no current tab" (-1) into page 0.
    return QString::fromLatin1(pages().value(qMax(0, ui->TabSet1->currentIndex())).type);
}

QString TFrmCodeMan::columnTitle() const
{
    return QString::fromUtf8(pages().value(qMax(0, ui->TabSet1->currentIndex())).caption).trimmed();
}

QString TFrmCodeMan::statusText(int panel) const
{
    return panel >= 0 && panel < 2 ? panels_[panel]->text() : QString();
}

// The tabs are turned off while editing. Changing page would reopen the list, which drops the
// pending rows, and would change the type that writePending writes onto them.
void TFrmCodeMan::setEditMode(bool editing)
{
    editing_ = editing;
    for (QToolButton* b : {ui->tbNew, ui->tbEdit, ui->tbDel, ui->tbPrint, ui->tbRefresh, ui->tbExit})
        b->setEnabled(!editing);
    ui->TabSet1->setEnabled(!editing);
    ui->tbSave->setEnabled(editing);
    ui->tbCancel->setEnabled(editing);
    ui->DBGridEh1->setEditable(editing);
    panels_[0]->setText(editing ? QStringLiteral("编辑状态：修改后请按“保存”") : QStringLiteral("浏览状态"));
}

void TFrmCodeMan::openList(int row)
{
    // Types compare without regard to case: "empName" rows belong to "empname".
    dmData->OpenQuery(QStringLiteral("Select * From t_code where F_type = ? COLLATE NOCASE order by F_ID"), QryCode,
                      {currentType()});
    // The snapshot maps each F_ID to its name and type as read. writePending compares rows against
    // it to skip the ones that have not changed.
    stored_.clear();
    const int id = QryCode.fieldIndex(QStringLiteral("F_ID"));
    const int name = QryCode.fieldIndex(QStringLiteral("F_Name"));
    const int type = QryCode.fieldIndex(QStringLiteral("F_type"));
    if (id >= 0 && name >= 0 && type >= 0)
        for (int r = 0; r < QryCode.rowCount(); ++r)
            stored_.insert(QryCode.integer(r, id), {QryCode.text(r, name), QryCode.text(r, type)});
    ui->DBGridEh1->refresh();
    // The row is clamped. For example, after deleting row 4 of 5, openList(4) finds 4 rows and
    // selects qBound(0, 4, 3) = 3.
    if (!QryCode.isEmpty()) ui->DBGridEh1->setCurrentRow(qBound(0, row, QryCode.rowCount() - 1));
}

void TFrmCodeMan::TabSet1Change(int)
{
    ui->DBGridEh1->setColumnTitle(0, columnTitle());
    openList();
}

void TFrmCodeMan::tbNewClick()
{
    setEditMode(true);
    appendRow();
}

// A null F_ID marks a row that has not been stored yet. An empty list returns false.
bool TFrmCodeMan::lastRowIsNewAndBlank() const
{
    const int last = QryCode.rowCount() - 1;
    if (last < 0) return false;
    return QryCode.isNull(last, QryCode.fieldIndex(QStringLiteral("F_ID")))
        && QryCode.text(last, QryCode.fieldIndex(QStringLiteral("F_Name"))).isEmpty();
}

// The open cell is committed first so its text is not lost. Then the new row is made current and
// its first cell is opened for typing.
void TFrmCodeMan::appendRow()
{
    postEditor();
    const int row = QryCode.appendRow();
    ui->DBGridEh1->refresh();
    ui->DBGridEh1->setCurrentRow(row);
    QTableView* view = ui->DBGridEh1->view();
    view->setFocus();
    view->edit(view->model()->index(row, 0));
}

void TFrmCodeMan::tbEditClick()
{
    if (QryCode.isEmpty()) {
        ShowMess(QStringLiteral("此表为空，没有记录需要修改！"), MessError);
        return;
    }
    // Nothing changes in the data until the user types in the grid.
    setEditMode(true);
    ui->DBGridEh1->view()->setFocus();
}

void TFrmCodeMan::tbDelClick()
{
    if (QryCode.isEmpty()) {
        ShowMess(QStringLiteral("此表是空表，不需要删除！"), MessInfo);
        return;
    }
    // With no current row, the first row is the one deleted.
    const int row = qMax(0, ui->DBGridEh1->currentRow());
    const QString name = QryCode.text(row, QryCode.fieldIndex(QStringLiteral("F_Name")));
    const QString caption = QString::fromUtf8(pages().value(ui->TabSet1->currentIndex()).caption);
    // Only an answer of 2 cancels. The caption in the question keeps its tab padding.
    if (ShowMess(QStringLiteral("真的要删除 \"") + caption + QLatin1Char('"') + name + QStringLiteral("吗？"), MessQuestion) == 2)
        return;
    // The row is deleted immediately by F_ID. On failure the list is left as it was.
    if (!dmData->DeleteById(QStringLiteral("t_code"), QryCode.integer(row, QryCode.fieldIndex(QStringLiteral("F_ID")))))
        return;
    openList(row);
}

void TFrmCodeMan::postEditor()
{
    // The cell being typed in is taken into the list before it is saved.
    ui->DBGridEh1->finishEditing(true);
}

// All inserts and updates run in one transaction, and commit is reached only after every statement
// has succeeded. A DbError is shown to the user and reported as false.
bool TFrmCodeMan::writePending()
{
    const QString type = currentType();
    const int id = QryCode.fieldIndex(QStringLiteral("F_ID"));
    const int name = QryCode.fieldIndex(QStringLiteral("F_Name"));
    try {
        Connection& c = dmData->ADOcnn();
        auto tx = c.transaction(true);
        for (int r = 0; r < QryCode.rowCount(); ++r) {
            const QString text = QryCode.text(r, name);
            if (QryCode.isNull(r, id)) {
                // Every row saved here belongs to the page's list.
                c.exec(QStringLiteral("insert into t_code(F_type,F_name) values(?,?)"), {type, text});
                continue;
            }
            const auto was = stored_.value(QryCode.integer(r, id));
            // A row is skipped only when both its name and its type equal the snapshot. For
            // example, a row stored as type "empName" on the "empname" page is updated even with
            // an unchanged name, which rewrites its type as "empname".
            if (was.first == text && was.second == type) continue;
            c.exec(QStringLiteral("update t_code set F_type = ?,F_name = ? where F_ID = ?"),
                   {type, text, QryCode.integer(r, id)});
        }
        tx.commit();
        return true;
    } catch (const DbError& e) {
        ShowMess(e.message(), MessError);
        return false;
    }
}

void TFrmCodeMan::tbSaveClick()
{
    postEditor();
    // A failed save keeps the window editing with every pending row.
    if (!writePending()) return;
    // The row is taken before reopening, so the cursor returns to the same position, clamped by
    // openList.
    const int row = ui->DBGridEh1->currentRow();
    setEditMode(false);
    openList(row);
}

void TFrmCodeMan::tbCancelClick()
{
    // Passing false discards the typing in the open cell. Reopening then drops the appended and
    // changed rows, because they were never written.
    ui->DBGridEh1->finishEditing(false);
    const int row = ui->DBGridEh1->currentRow();
    setEditMode(false);
    openList(row);
}

void TFrmCodeMan::tbPrintClick()
{
    // The title is the trimmed caption plus "设置". For example, " 业 务 员 " gives "业 务 员设置".
    PrintGrid(ui->DBGridEh1, columnTitle() + QStringLiteral("设置"), 1, QStringLiteral("date"), QString(), this);
}

void TFrmCodeMan::tbRefreshClick() { openList(ui->DBGridEh1->currentRow()); }
