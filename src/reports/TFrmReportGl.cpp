/*
 * Shows the report manager's fixed list and maps the selected row to a template name through
 * kEntries, whose order is the list order. Design, preview and double-click each resolve the
 * selection, check the caller's hasContracts and pass the name to the matching Actions callback.
 */
#include "reports/TFrmReportGl.h"

#include "ui_TFrmReportGl.h"


namespace {
// The manager names the receipts report as it always has ("frHtShoukuan"); the
// file is found whatever the case of its name.
const struct { const char* caption; const char* name; } kEntries[] = {
    {"当前合同详单", "frHtXianqing"}, {"当前合同及往来款项", "frHtShoukuan"}, {"当前合同及执行情况", "frHtZhiXing"},
    {"当前合同及变更情况", "frHtBianGeng"}, {"当前合同列表", "frHtList"}, {"合同样式一", "frHTreport1"},
    {"合同样式二", "frHTreport2"}, {"合同样式三", "frHTreport3"}, {"合同样式四", "frHTreport4"},
};
}

TFrmReportGl::TFrmReportGl(Actions actions, QWidget* parent)
    : QDialog(parent), ui(new Ui::TFrmReportGl), actions_(std::move(actions))
{
    ui->setupUi(this);
    // Rows are added in kEntries order, so a row number is also the index into kEntries that
    // templateOf uses.
    for (const auto& e : kEntries) ui->ListBox1->addItem(QString::fromUtf8(e.caption));
    connect(ui->btnDesign, &QPushButton::clicked, this, &TFrmReportGl::btnDesignClick);
    connect(ui->btnPreview, &QPushButton::clicked, this, &TFrmReportGl::btnPreviewClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click on an entry runs the same path as Preview.
    connect(ui->ListBox1, &QListWidget::itemDoubleClicked, this, &TFrmReportGl::btnPreviewClick);
    // adjustSize runs first so the frame has its final size before it is centred on the parent's
    // top-level window.
    if (parent) {
        adjustSize();
        QRect frame = frameGeometry();
        frame.moveCenter(parent->window()->frameGeometry().center());
        move(frame.topLeft());
    }
}

TFrmReportGl::~TFrmReportGl() { delete ui; }

QString TFrmReportGl::templateOf(int entry)
{
    // Any index outside the nine entries, such as -1 for no row, gives an empty name.
    if (entry < 0 || entry >= int(std::size(kEntries))) return {};
    return QString::fromLatin1(kEntries[entry].name);
}

QString TFrmReportGl::selectedTemplate() const
{
    const QListWidgetItem* item = ui->ListBox1->currentItem();
    // A current item that is no longer selected counts as no selection, so both buttons do nothing
    // after the selection is cleared.
    if (!item || !item->isSelected()) return {};
    return templateOf(ui->ListBox1->row(item));
}

void TFrmReportGl::btnDesignClick()
{
    const QString name = selectedTemplate();
    // A missing hasContracts callback blocks the action in the same way as an empty contract list.
    if (name.isEmpty() || !actions_.hasContracts || !actions_.hasContracts()) return;
    if (actions_.design) actions_.design(name);
}

void TFrmReportGl::btnPreviewClick()
{
    const QString name = selectedTemplate();
    if (name.isEmpty() || !actions_.hasContracts || !actions_.hasContracts()) return;
    if (actions_.preview) actions_.preview(name);
}
