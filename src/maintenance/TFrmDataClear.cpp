/*
 * The data-clearing window: one check box per DataClearing::Boxes() entry, found by object name
 * and collected in that order, so ticked[i] belongs to Boxes()[i]. Ticking the contracts box
 * forces its dependent record boxes on and locks them. After a confirmation, the ticked flags go
 * to DataClearing::Clear in a single call under a wait cursor, and a DbError is reported instead
 * of the success message.
 */
#include "maintenance/TFrmDataClear.h"

#include "ui_TFrmDataClear.h"

#include "data/DataDm.h"
#include "maintenance/DataClearing.h"
#include "maintenance/Maintenance.h"
#include "platform/Messages.h"
#include "widgets/WindowKeys.h"

#include <QApplication>
#include <QCheckBox>

void ShowDataClear(QWidget* parent)
{
    TFrmDataClear frm(parent);
    DispFormPos(&frm, 1);
    execModal(&frm);
}

TFrmDataClear::TFrmDataClear(QWidget* parent) : QDialog(parent), ui(new Ui::TFrmDataClear)
{
    ui->setupUi(this);
    setFixedSize(size());
    for (const DataClearing::Box& b : DataClearing::Boxes()) {
        auto* box = findChild<QCheckBox*>(b.objectName);
        // The form must hold a QCheckBox for every entry's object name; this assert catches a
        // mismatch only in debug builds.
        Q_ASSERT(box);
        box->setText(b.caption);
        boxes_ << box;
    }
    connect(boxes_[DataClearing::kContracts], &QCheckBox::toggled, this, &TFrmDataClear::followContracts);
    connect(ui->btnAll, &QPushButton::clicked, this, &TFrmDataClear::btnAllClick);
    connect(ui->btnNone, &QPushButton::clicked, this, &TFrmDataClear::btnNoneClick);
    connect(ui->btnOK, &QPushButton::clicked, this, &TFrmDataClear::btnOKClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    WindowKeys::forEditor(this, ui->btnOK, ui->btnClose);
}

TFrmDataClear::~TFrmDataClear() { delete ui; }

void TFrmDataClear::followContracts()
{
    const bool contracts = boxes_[DataClearing::kContracts]->isChecked();
    // The detail range runs from kFirstDetail to kLastDetail inclusive. Unticking contracts
    // unlocks those boxes but leaves them ticked.
    for (int i = DataClearing::kFirstDetail; i <= DataClearing::kLastDetail; ++i) {
        if (contracts) boxes_[i]->setChecked(true);
        boxes_[i]->setEnabled(!contracts);
    }
}

void TFrmDataClear::btnAllClick()
{
    for (QCheckBox* b : boxes_) b->setChecked(true);
}

void TFrmDataClear::btnNoneClick()
{
    // The contracts first, so that their record boxes can be unticked after them.
    boxes_[DataClearing::kContracts]->setChecked(false);
    for (QCheckBox* b : boxes_) b->setChecked(false);
}

void TFrmDataClear::btnOKClick()
{
    if (ShowMess(QStringLiteral("数据清理，将删除所有列表框所选中的所有数据表的数据，\n"
                                "建议您在清理之前，备份当前数据，真的要清除当前数据吗？"),
                 MessQuestion)
        == 2)
        return;
    // The flags follow boxes_ order, which is the order of Boxes().
    QVector<bool> ticked;
    for (QCheckBox* b : boxes_) ticked << b->isChecked();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        DataClearing::Clear(dmData->ADOcnn(), ticked);
    } catch (const DbError& e) {
        // The cursor is restored on both paths before any message box appears.
        QApplication::restoreOverrideCursor();
        ShowMess(QStringLiteral("操作失败，请检查连接...") + QLatin1Char('\n') + e.message(), MessError);
        return;
    }
    QApplication::restoreOverrideCursor();
    ShowMess(QStringLiteral("数据清理成功！"), MessInfo);
}
