/*
 * Runs the contract picker. A grouping list chooses a group, a database query reads that group's
 * contracts into list_, and three search boxes narrow list_ in memory without another query.
 * Control flows Prepare, then FillGroupList, then RefreshList, then NarrowList. Changing the
 * grouping type or pressing refresh re-enters at FillGroupList, a new group row or the query
 * button at RefreshList, and typing only at NarrowList. The filling_ flag stops the per-row
 * refresh while the grouping list is being rebuilt.
 */
#include "details/TDlgContractXz.h"
#include "ui_TDlgContractXz.h"

#include "data/DataDm.h"
#include "details/GroupList.h"
#include "platform/Messages.h"
#include "widgets/DataGrid.h"
#include "widgets/GridLayout.h"
#include "widgets/WindowKeys.h"

#include <QMenu>

namespace {
// This is the key under which the grid's column layout is both stored and restored.
const QString kLayoutName = QStringLiteral("dlgcontractxz");

// These are the default columns the grid shows until a saved layout replaces them.
QVector<GridColumn> builtInColumns()
{
    return {
        makeGridColumn("F_code", "合同编号", 110),      makeGridColumn("F_name", "合同名称", 180),
        makeGridColumn("F_type", "合同类型", 110),      makeGridColumn("F_empname", "业务员", 70),
        makeGridColumn("F_date", "签订日期", 80),       makeGridColumn("F_totalPrice", "合同金额", 90),
        makeGridColumn("F_priceunit", "币种", 50),      makeGridColumn("F_dept", "部门", 80),
        makeGridColumn("F_beginDate", "合同开始日期", 90), makeGridColumn("F_endDate", "合同截止日期", 90),
        makeGridColumn("F_status", "合同状态", 70),     makeGridColumn("F_memo1", "合同主要内容", 160),
        makeGridColumn("F_memo2", "合同异常描述", 120), makeGridColumn("F_client1", "甲方单位", 140),
        makeGridColumn("F_FZR1", "负责人", 60),         makeGridColumn("F_client2", "乙方单位", 140),
        makeGridColumn("F_FZR2", "负责人", 60),         makeGridColumn("F_GDflag", "归档", 40),
    };
}
}

TDlgContractXz::TDlgContractXz(QWidget* parent) : QDialog(parent), ui(new Ui::TDlgContractXz)
{
    ui->setupUi(this);
    ui->DBGridEh1->setColumns(builtInColumns());
    ui->DBGridEh1->setDataset(&list_);
    // The custom menu policy routes right-clicks on the grid to gridMenu.
    ui->DBGridEh1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    ui->cbbListType->addItems({GroupList::caption(0), GroupList::caption(1), GroupList::caption(2)});

    for (QLineEdit* e : {ui->edtCode, ui->edtName, ui->edtMemo1})
        connect(e, &QLineEdit::textChanged, this, &TDlgContractXz::NarrowList);
    connect(ui->btnQuery, &QPushButton::clicked, this, &TDlgContractXz::RefreshList);
    connect(ui->SpeedButton1, &QToolButton::clicked, this, [this] { ui->Panel1->setVisible(!ui->Panel1->isVisible()); });
    connect(ui->cbbListType, &QComboBox::currentIndexChanged, this, &TDlgContractXz::FillGroupList);
    connect(ui->btnRefresh, &QPushButton::clicked, this, &TDlgContractXz::FillGroupList);
    // Rebuilding the grouping list moves the current cell, and filling_ keeps each of those moves
    // from running a query.
    connect(ui->vleList, &QTableWidget::currentCellChanged, this, [this] {
        if (!filling_) RefreshList();
    });
    connect(ui->btnOK, &QPushButton::clicked, this, &TDlgContractXz::confirm);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->DBGridEh1, &DataGrid::rowActivated, this, &TDlgContractXz::confirm);
    connect(ui->DBGridEh1->view(), &QWidget::customContextMenuRequested, this, &TDlgContractXz::gridMenu);

    // F8 presses the query button, in addition to the keys that forEditor binds.
    WindowKeys* keys = WindowKeys::forEditor(this, ui->btnOK, ui->btnClose);
    keys->bind(QKeyCombination(Qt::Key_F8), ui->btnQuery);
}

TDlgContractXz::~TDlgContractXz() { delete ui; }

void TDlgContractXz::Prepare()
{
    LoadGridLayout(ui->DBGridEh1, kLayoutName);
    {
        // Blocking the signal avoids a second FillGroupList run, because the explicit call below
        // already runs it once.
        const QSignalBlocker quiet(ui->cbbListType);
        ui->cbbListType->setCurrentIndex(0);
    }
    FillGroupList();
}

void TDlgContractXz::FillGroupList()
{
    // An empty combo reports -1, and clamping turns that into the first grouping type.
    const int type = qMax(0, ui->cbbListType->currentIndex());
    const SqlWithParams q = GroupList::namesQuery(type);
    Dataset names;
    dmData->OpenQuery(q.sql, names, q.params);
    filling_ = true;
    GroupList::fill(ui->vleList, names, GroupList::caption(type));
    filling_ = false;
    RefreshList();
}

ContractPickFilter TDlgContractXz::filter() const
{
    ContractPickFilter f = ContractPickFilter::forOperator();
    f.code = ui->edtCode->text().trimmed();
    f.name = ui->edtName->text().trimmed();
    f.content = ui->edtMemo1->text().trimmed();
    f.groupType = qMax(0, ui->cbbListType->currentIndex());
    f.groupValue = GroupList::selectedValue(ui->vleList);
    return f;
}

void TDlgContractXz::RefreshList()
{
    // The contracts of the scope and group are read here (opening, "查询(F8)",
    // a group row); typing then narrows them without reading them again.
    ContractPickFilter all = filter();
    // The text filters are left out of the query so that later typing can narrow the result in
    // memory; NarrowList applies them again.
    all.code.clear();
    all.name.clear();
    all.content.clear();
    const SqlWithParams q = ContractPickerQuery(all);
    dmData->OpenQuery(q.sql, list_, q.params);
    NarrowList();
}

void TDlgContractXz::NarrowList()
{
    NarrowContractPicks(list_, filter());
    ui->DBGridEh1->refresh();
    // The first remaining row becomes current, so confirming right after typing picks the top
    // match.
    if (!list_.isEmpty()) ui->DBGridEh1->setCurrentRow(0);
}

bool TDlgContractXz::chosen(ContractFacts* facts) const
{
    const int row = ui->DBGridEh1->currentRow();
    // This guards against both an empty list and a current row beyond the narrowed data.
    if (row < 0 || row >= list_.rowCount()) return false;
    if (facts) *facts = ContractFacts::fromRow(list_, row);
    return true;
}

DataGrid* TDlgContractXz::grid() const { return ui->DBGridEh1; }

void TDlgContractXz::confirm()
{
    // With nothing listed there is nothing to hand over; the caller keeps its contract.
    accept();
}

void TDlgContractXz::gridMenu(const QPoint& pos)
{
    QMenu menu(this);
    QAction* columns = menu.addAction(QStringLiteral("显示字段列表"));
    QAction* save = menu.addAction(QStringLiteral("保存当前设置"));
    QAction* chosenAction = menu.exec(ui->DBGridEh1->view()->viewport()->mapToGlobal(pos));
    // Saving the layout asks first and goes ahead only when ShowMess returns 1.
    if (chosenAction == columns) ChooseGridColumns(ui->DBGridEh1);
    else if (chosenAction == save && ShowMess(QStringLiteral("真的要保存当前网格设置吗？"), MessQuestion) == 1)
        SaveGridLayout(ui->DBGridEh1, kLayoutName);
}
