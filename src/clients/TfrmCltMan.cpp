/*
 * Shows the client register: a category tree, a search bar and a grid of clients, with commands to
 * add, change, delete, move through, print and export them. Construction builds the status panels,
 * toolbar, grid and keys, loads the category tree and runs the first query. BuildClientQuery turns
 * the current filter into a statement, keeps it in lastQuery_ and opens QryMain into the grid.
 * reopenList repeats that statement after a save or a deletion. Each add or change creates a
 * TfrmCltEdit for that one call, and gives it the grid and a callback into reopenList.
 */
#include "clients/TfrmCltMan.h"
#include "widgets/Icons.h"

#include "ui_TfrmCltMan.h"

#include "reports/ReportServices.h"

#include "clients/ClientCommon.h"
#include "clients/ClientRegister.h"
#include "clients/TfrmCltEdit.h"
#include "data/DataDm.h"
#include "widgets/DataGrid.h"
#include "widgets/RowLegend.h"
#include "widgets/GridLayout.h"
#include "data/PubUnit.h"
#include "widgets/WindowKeys.h"
#include "platform/Messages.h"

#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTableView>

namespace {
// Used both to load the layout at creation and to save it from the grid menu, so the two always
// refer to the same stored layout.
const QString kGridName = QStringLiteral("cltman");
}

// The window lives on the stack and is destroyed as soon as execModal returns.
void ShowClientRegister(QWidget* parent)
{
    TfrmCltMan frm(parent);
    DispFormPos(&frm, 2);
    execModal(&frm);
}

TfrmCltMan::TfrmCltMan(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmCltMan)
{
    ui->setupUi(this);
    // Attached before FormCreate, because FormCreate ends in BuildClientQuery, which sets the move
    // buttons through moves_.
    moves_.attach(ui->DBGridEh1, ui->tbFirst, ui->tbPrior, ui->tbNext, ui->tbLast);
    FormCreate();
}

TfrmCltMan::~TfrmCltMan() { delete ui; }

DataGrid* TfrmCltMan::grid() const { return ui->DBGridEh1; }

QString TfrmCltMan::statusText(int panel) const
{
    return panel >= 0 && panel < 3 ? panels_[panel]->text() : QString();
}

void TfrmCltMan::FormCreate()
{
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // Panel 0 holds the window caption and panel 2 the record count. Only panel 2 stretches
    // (factor 1) and gets the wider 160 minimum.
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(ui->StatusBar1);
        // Named apart from the window's frame "Panel1".
        panels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        panels_[i]->setMinimumWidth(i == 2 ? 160 : 120);
        ui->StatusBar1->addWidget(panels_[i], i == 2 ? 1 : 0);
    }
    // The legend shows the same colours that setupGrid's row callback gives disabled clients: red
    // text on the button face.
    ui->StatusBar1->addPermanentWidget(
        new RowLegend({{QColor(Qt::red), Colors::buttonFace(), QStringLiteral("已停用")}}, ui->StatusBar1));
    panels_[0]->setText(QStringLiteral("往来单位"));
    // Extra width goes to the list pane; the tree pane keeps its size.
    ui->Splitter1->setStretchFactor(0, 0);
    ui->Splitter1->setStretchFactor(1, 1);
    ui->Splitter1->setSizes({180, 800});
    setupToolbar();
    setupGrid();
    // This runs before the currentIndexChanged connection below, so setting the index here does
    // not trigger ComboBox1Change.
    ui->ComboBox1->setCurrentIndex(-1);  // no search field until one is chosen
    // Loaded after setupGrid, so the saved layout applies to columns that already exist.
    LoadGridLayout(ui->DBGridEh1, kGridName);

    // Every change to the search text, and every click of the disabled-clients box, rebuilds and
    // reopens the list.
    connect(ui->Edit1, &QLineEdit::textChanged, this, &TfrmCltMan::BuildClientQuery);
    connect(ui->SpeedButton1, &QToolButton::clicked, this, &TfrmCltMan::BuildClientQuery);
    connect(ui->chkUseFlag, &QCheckBox::clicked, this, &TfrmCltMan::BuildClientQuery);
    // ComboBox1Change clears Edit1. If Edit1 held text, that clear emits textChanged, so the list
    // is queried again with no search text.
    connect(ui->ComboBox1, &QComboBox::currentIndexChanged, this, &TfrmCltMan::ComboBox1Change);
    connect(ui->TreeView1, &QTreeWidget::itemDoubleClicked, this, &TfrmCltMan::TreeView1DblClick);
    connect(ui->SpeedButton2, &QToolButton::toggled, this, &TfrmCltMan::SpeedButton2Click);

    // Each key is bound to its toolbar button, so a key does the same thing as clicking that
    // button.
    keys_ = new WindowKeys(this);
    keys_->bind(QKeyCombination(Qt::ControlModifier, Qt::Key_A), ui->tbNew);
    keys_->bind(QKeyCombination(Qt::ControlModifier, Qt::Key_E), ui->tbEdit);
    keys_->bind(QKeyCombination(Qt::Key_Escape), ui->tbExit);
    keys_->bind(QKeyCombination(Qt::Key_PageUp), ui->tbPrior);
    keys_->bind(QKeyCombination(Qt::Key_PageDown), ui->tbNext);
    keys_->bind(QKeyCombination(Qt::Key_End), ui->tbLast);
    keys_->bind(QKeyCombination(Qt::Key_Home), ui->tbFirst);
    keys_->bind(QKeyCombination(Qt::Key_Delete), ui->tbDel);
    keys_->enterMovesFocus();

    // BuildClientQuery returns at once while the tree has no current node, so the tree has to be
    // loaded before the first query.
    LoadClientTypeTree(ui->TreeView1, QStringLiteral("往来单位类型"));
    BuildClientQuery();
}

void TfrmCltMan::setupToolbar()
{
    // Each entry pairs a button with a theme icon and a slot. A null slot means the button is
    // connected separately below: print, report design and exit.
    const struct { QToolButton* button; const char* icon; void (TfrmCltMan::*slot)(); } tools[] = {
        {ui->tbNew, "document-new", &TfrmCltMan::tbNewClick},
        {ui->tbEdit, "document-properties", &TfrmCltMan::tbEditClick},
        {ui->tbDel, "edit-delete", &TfrmCltMan::tbDelClick},
        {ui->tbFirst, "go-first", &TfrmCltMan::tbFirstClick},
        {ui->tbPrior, "go-previous", &TfrmCltMan::tbPriorClick},
        {ui->tbNext, "go-next", &TfrmCltMan::tbNextClick},
        {ui->tbLast, "go-last", &TfrmCltMan::tbLastClick},
        {ui->tbPrint, "document-print", nullptr},
        {ui->tbSet, "preferences-system", nullptr},
        {ui->tbExpert, "x-office-spreadsheet", &TfrmCltMan::tbExpertClick},
        {ui->tbExit, "system-log-out", nullptr},
    };
    for (const auto& t : tools) {
        t.button->setIcon(Icons::get(t.icon));
        if (t.slot) connect(t.button, &QToolButton::clicked, this, t.slot);
    }
    connect(ui->tbExit, &QToolButton::clicked, this, &QDialog::reject);
    // Print and design both use the report "frCltMan" with the grid as their data.
    connect(ui->tbPrint, &QToolButton::clicked, this, [this] { PrintReport(QStringLiteral("frCltMan"), ui->DBGridEh1, {}, this); });
    connect(ui->tbSet, &QToolButton::clicked, this, [this] { DesignReport(QStringLiteral("frCltMan"), ui->DBGridEh1, {}, this); });
}

void TfrmCltMan::setupGrid()
{
    const auto col = makeGridColumn;
    ui->DBGridEh1->setColumns({
        col("F_type", "单位类型", 120), col("F_Code", "单位编码", 80), col("F_Name", "单位名称", 200),
        col("F_LinkMan", "联 系 人", 70), col("F_HandPhone", "手    机", 100), col("F_Fax", "传   真", 100),
        col("F_PostCode", "邮    编", 60), col("F_Address", "地    址", 200), col("F_Phone", "电    话", 100),
        col("F_Bank", "开户银行", 150), col("F_Homepage", "公司主页", 140), col("F_Email", "电子邮箱", 140),
        col("F_Enrol", "法    人", 70), col("F_Mem", "备    注", 200),
    });
    ui->DBGridEh1->setDataset(&QryMain);
    ui->DBGridEh1->setFooterVisible(1);
    // A row whose F_useFlag is nonzero, for example 1, is drawn red on the button face. Returning
    // false keeps the default colours, and that also happens when the list has no F_useFlag
    // column.
    ui->DBGridEh1->setRowColor([this](int row, QColor& text, QColor& background) {
        const int flag = QryMain.fieldIndex(QStringLiteral("F_useFlag"));
        if (flag < 0 || QryMain.integer(row, flag) == 0) return false;
        text = Qt::red;
        background = Colors::buttonFace();
        return true;
    });
    // Activating a row opens the editor in modify mode through tbEditClick, which refuses an empty
    // list.
    connect(ui->DBGridEh1, &DataGrid::rowActivated, this, [this] { tbEditClick(); });

    PopupMenu1 = new QMenu(this);
    QAction* n1 = PopupMenu1->addAction(QStringLiteral("显示字段列表"), this, &TfrmCltMan::N1Click);
    n1->setObjectName(QStringLiteral("N1"));
    QAction* n2 = PopupMenu1->addAction(QStringLiteral("保存当前设置"), this, &TfrmCltMan::N2Click);
    n2->setObjectName(QStringLiteral("N2"));
    // customContextMenuRequested gives the position in viewport coordinates, so the menu is placed
    // by mapping from the viewport.
    QTableView* view = ui->DBGridEh1->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& pos) { PopupMenu1->popup(view->viewport()->mapToGlobal(pos)); });
}

ClientFilter TfrmCltMan::currentFilter() const
{
    ClientFilter f;
    // Index -1 means no search field has been chosen.
    f.searchField = ui->ComboBox1->currentIndex();
    f.searchText = ui->Edit1->text();
    f.categoryPath = CurrentCategoryPath(ui->TreeView1);
    f.includeDisabled = ui->chkUseFlag->isChecked();
    return f;
}

void TfrmCltMan::BuildClientQuery()
{
    // Without a current category node the old list and lastQuery_ stay as they were.
    if (!ui->TreeView1->currentItem()) return;
    // Kept so that reopenList can repeat the same statement after the editor saves or a row is
    // deleted.
    lastQuery_ = ::BuildClientQuery(currentFilter());
    OpenClientList(lastQuery_, QryMain, ui->DBGridEh1);
    setMoveButtons(true, true);
    showCount();
}

// For example, after the editor saves client "C001", reopenList("C001") reopens the list and makes
// that row current. If the code is not found, the grid keeps whatever row OpenClientList left.
void TfrmCltMan::reopenList(const QString& code)
{
    OpenClientList(lastQuery_, QryMain, ui->DBGridEh1);
    if (!code.isEmpty()) {
        const int row = QryMain.find(QryMain.fieldIndex(QStringLiteral("F_code")), code);
        if (row >= 0) ui->DBGridEh1->setCurrentRow(row);
    }
    showCount();
}

void TfrmCltMan::showCount() { panels_[2]->setText(QStringLiteral("记录数：%1").arg(QryMain.rowCount())); }

// The editor is destroyed when this returns, so the callback that captures this window never
// outlives it.
void TfrmCltMan::openEditor(int mode)
{
    TfrmCltEdit editor(this);
    editor.setCallerList(ui->DBGridEh1, [this](const QString& code) { reopenList(code); });
    DispFormPos(&editor, 1);
    editor.ShowEditor(mode);
}

void TfrmCltMan::tbNewClick() { openEditor(0); }

void TfrmCltMan::tbEditClick()
{
    if (QryMain.isEmpty()) {
        ShowMess(QStringLiteral("此表为空，没有记录需要修改！"), MessError);
        return;
    }
    openEditor(1);
}

// Nothing happens on an empty list or with no current row. Only an answer of 1 from AskOkCancel
// deletes. The row is deleted from the Client table by its F_ID, and the list is reopened only
// when the deletion succeeds. No code is passed, so the deleted row's position is not restored.
void TfrmCltMan::tbDelClick()
{
    const int row = ui->DBGridEh1->currentRow();
    if (QryMain.isEmpty() || row < 0) return;
    const QString name = QryMain.text(row, QryMain.fieldIndex(QStringLiteral("F_Name")));
    if (AskOkCancel(QStringLiteral("系统提示"), QStringLiteral("真的要删除当前客户") + name + QStringLiteral("吗？")) != 1)
        return;
    if (dmData->DeleteById(QStringLiteral("Client"), QryMain.integer(row, QryMain.fieldIndex(QStringLiteral("F_ID")))))
        reopenList();
}

void TfrmCltMan::setMoveButtons(bool backward, bool forward) { moves_.set(backward, forward); }
void TfrmCltMan::tbFirstClick() { moves_.first(); }
void TfrmCltMan::tbPriorClick() { moves_.prior(); }
void TfrmCltMan::tbNextClick() { moves_.next(); }
void TfrmCltMan::tbLastClick() { moves_.last(); }

void TfrmCltMan::tbExpertClick()
{
    ExportGridToExcel(ui->DBGridEh1, QStringLiteral("往来单位资料"), true);
}

void TfrmCltMan::ComboBox1Change()
{
    // Another field starts a new search.
    ui->Edit1->clear();
}

// Only a double-click reruns the query; moving the current node by any other means does not.
void TfrmCltMan::TreeView1DblClick(QTreeWidgetItem* item)
{
    ui->TreeView1->setCurrentItem(item);
    BuildClientQuery();
}

void TfrmCltMan::SpeedButton2Click(bool shown) { ui->TreeView1->setVisible(shown); }

void TfrmCltMan::N1Click() { ChooseGridColumns(ui->DBGridEh1); }

// Only an answer of 1 saves the layout.
void TfrmCltMan::N2Click()
{
    if (ShowMess(QStringLiteral("真的要保存当前网格设置吗？"), MessQuestion) != 1) return;
    SaveGridLayout(ui->DBGridEh1, kGridName);
}
