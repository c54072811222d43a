/*
 * Lets the user pick a client. A category tree sits on the left and a filtered client list on the
 * right. Every edit in the code, name or address box rebuilds the query, and the last query is
 * kept so the list can be reopened unchanged. A new client is created through TfrmCltEdit in
 * picker mode, and the list is then reopened. PickClient returns the chosen name, or the caller's
 * text when nothing is chosen.
 */
#include "clients/TDlgCltXz.h"

#include "ui_TDlgCltXz.h"

#include "clients/ClientCommon.h"
#include "clients/ClientPicker.h"
#include "clients/TfrmCltEdit.h"
#include "widgets/DataGrid.h"
#include "platform/Messages.h"

QString PickClient(const QString& currentText, QWidget* parent)
{
    TDlgCltXz dlg(parent);
    DispFormPos(&dlg, 1);
    // Cancelling, or accepting with an empty list, hands back the caller's text unchanged.
    if (execModal(&dlg) != QDialog::Accepted || dlg.list().isEmpty()) return currentText;
    return dlg.chosenName();
}

TDlgCltXz::TDlgCltXz(QWidget* parent) : QDialog(parent), ui(new Ui::TDlgCltXz)
{
    ui->setupUi(this);
    ui->Splitter1->setStretchFactor(0, 0);
    ui->Splitter1->setStretchFactor(1, 1);
    // The tree keeps its width when the dialog grows; the list takes all the extra space.
    ui->Splitter1->setSizes({170, 680});
    setupGrid();
    for (QLineEdit* e : {ui->edtCode, ui->edtName, ui->edtAddress})
        connect(e, &QLineEdit::textChanged, this, &TDlgCltXz::BuildPickerQuery);
    connect(ui->btnQuery, &QPushButton::clicked, this, &TDlgCltXz::BuildPickerQuery);
    connect(ui->btnNew, &QPushButton::clicked, this, &TDlgCltXz::btnNewClick);
    connect(ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->TreeView1, &QTreeWidget::itemDoubleClicked, this, &TDlgCltXz::TreeView1DblClick);
    // Activating a row chooses it, just as OK does.
    connect(ui->DBGridEh1, &DataGrid::rowActivated, this, &QDialog::accept);

    LoadClientTypeTree(ui->TreeView1, QStringLiteral("客户类型"));
    BuildPickerQuery();
}

TDlgCltXz::~TDlgCltXz() { delete ui; }

DataGrid* TDlgCltXz::grid() const { return ui->DBGridEh1; }

void TDlgCltXz::setupGrid()
{
    const auto col = makeGridColumn;
    GridColumn code = col("F_Code", "编号", 80);
    code.footerType = 1;
    code.footerValue = QStringLiteral("合  计");
    // Client has no salesman column: "业务员" stays empty.
    ui->DBGridEh1->setColumns({
        code, col("F_Name", "名称", 180), col("F_Address", "地址", 180), col("F_LinkMan", "联系人", 70),
        col("F_HandPhone", "手机", 100), col("F_Fax", "传真", 90), col("F_Phone", "电话", 100),
        col("F_type", "类型", 110), col("F_EmpName", "业务员", 70), col("F_Mem", "备注", 160),
    });
    ui->DBGridEh1->setDataset(&QryMain);
}

PickerFilter TDlgCltXz::currentFilter() const
{
    return {ui->edtCode->text(), ui->edtName->text(), ui->edtAddress->text(), CurrentCategoryPath(ui->TreeView1)};
}

void TDlgCltXz::BuildPickerQuery()
{
    // The list opens only once the tree has a current item; LoadClientTypeTree makes the root
    // current, but if loading gave no root the list stays closed.
    if (!ui->TreeView1->currentItem()) return;
    // The filter is kept so that reopenList can rerun exactly this query after a new client is
    // saved.
    lastQuery_ = ::BuildPickerQuery(currentFilter());
    OpenClientList(lastQuery_, QryMain, ui->DBGridEh1);
}

void TDlgCltXz::reopenList() { OpenClientList(lastQuery_, QryMain, ui->DBGridEh1); }

QString TDlgCltXz::chosenName() const
{
    const int row = ui->DBGridEh1->currentRow();
    // With no valid current row the chosen name is empty, even after OK.
    if (row < 0 || row >= QryMain.rowCount()) return {};
    return QryMain.text(row, QryMain.fieldIndex(QStringLiteral("F_Name")));
}

void TDlgCltXz::btnNewClick()
{
    TfrmCltEdit editor(this);
    // The saved code is ignored here; the list is simply reopened with the last filter.
    editor.setCallerList(ui->DBGridEh1, [this](const QString&) { reopenList(); });
    editor.SetPickerMode();
    DispFormPos(&editor, 1);
    // Mode 0 adds a client; its return value is not used because the callback has already reopened
    // the list.
    editor.ShowEditor(0);
}

void TDlgCltXz::TreeView1DblClick(QTreeWidgetItem* item)
{
    // The tree changes the list only through this double-click or the query button.
    ui->TreeView1->setCurrentItem(item);
    BuildPickerQuery();
}
