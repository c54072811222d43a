/*
 * Runs a checklist of column titles. The caller fills it with setColumns and may adjust it with
 * setTicked. OK accepts and Cancel rejects, and ticked reads back one bool per title in the order
 * given.
 */
#include "widgets/TFrmDispFieldXZ.h"

#include "platform/Messages.h"
#include "ui_TFrmDispFieldXZ.h"

TFrmDispFieldXZ::TFrmDispFieldXZ(QWidget* parent) : QDialog(parent), ui(new Ui::TFrmDispFieldXZ)
{
    ui->setupUi(this);
    connect(ui->btnOK, &QPushButton::clicked, this, &TFrmDispFieldXZ::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    DispFormPos(this, 1);
}

TFrmDispFieldXZ::~TFrmDispFieldXZ() { delete ui; }

void TFrmDispFieldXZ::setColumns(const QStringList& titles, const QVector<bool>& visible)
{
    ui->CheckListBox1->clear();
    for (int i = 0; i < titles.size(); ++i) {
        auto* item = new QListWidgetItem(titles[i], ui->CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // A title with no matching entry in visible starts ticked, so a short or empty vector
        // shows every column ticked.
        item->setCheckState(visible.value(i, true) ? Qt::Checked : Qt::Unchecked);
    }
    // Leaving the first entry current lets the keyboard start at the top.
    if (!titles.isEmpty()) ui->CheckListBox1->setCurrentRow(0);
}

QVector<bool> TFrmDispFieldXZ::ticked() const
{
    QVector<bool> out;
    for (int i = 0; i < ui->CheckListBox1->count(); ++i)
        out << (ui->CheckListBox1->item(i)->checkState() == Qt::Checked);
    return out;
}

void TFrmDispFieldXZ::setTicked(int i, bool on)
{
    // An index out of range finds no item and is ignored.
    if (QListWidgetItem* item = ui->CheckListBox1->item(i)) item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TFrmDispFieldXZ::btnOKClick() { accept(); }
