/*
 * Dialog listing the documents whose text could not be read. LoadList fills failures_ from the
 * store and mirrors it row by row into the table, so a table row number is also an index into
 * failures_. Retrying and opening both read failures_ by row number. Retrying calls LoadList
 * afterwards, so the table and failures_ stay in step.
 */
#include "fulltext/TfrmFTfailed.h"

#include "ui_TfrmFTfailed.h"

#include "data/DataDm.h"
#include "platform/Messages.h"
#include "platform/Reported.h"

#include <QHeaderView>
#include <QSet>

TfrmFTfailed::TfrmFTfailed(Opener open, QWidget* parent)
    : QDialog(parent), ui(new Ui::TfrmFTfailed), open_(std::move(open))
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // Five columns, matching the five cells that LoadList writes per row; column 3, the reason,
    // takes the remaining width.
    const int widths[] = {135, 170, 150, 220, 150};
    for (int c = 0; c < 5; ++c) ui->sgFailed->setColumnWidth(c, widths[c]);
    ui->sgFailed->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    connectReported(ui->btnRetry, &QPushButton::clicked, this, &TfrmFTfailed::btnRetryClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::close);
    connectReported(ui->sgFailed, &QTableWidget::itemActivated, this, &TfrmFTfailed::OpenCurrent);
    runReported([this] { LoadList(); });
}

TfrmFTfailed::~TfrmFTfailed() { delete ui; }

void TfrmFTfailed::LoadList()
{
    failures_ = FullText::Failures(dmData->ADOcnn());
    // Clearing to zero rows first removes the old items before the table is resized for the new
    // list.
    ui->sgFailed->setRowCount(0);
    ui->sgFailed->setRowCount(failures_.size());
    for (int r = 0; r < failures_.size(); ++r) {
        const FullText::Failure& f = failures_[r];
        const QString cells[] = {f.contractCode, f.contractName, f.documentName, f.reason, f.when};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setToolTip(cells[c]);
            ui->sgFailed->setItem(r, c, item);
        }
    }
    // Selecting the first row lets Enter open a document at once.
    if (!failures_.isEmpty()) ui->sgFailed->setCurrentCell(0, 0);
    ui->lblCount->setText(QStringLiteral("共 %1 个文档").arg(failures_.size()));
    // There is nothing to retry when the list is empty.
    ui->btnRetry->setEnabled(!failures_.isEmpty());
}

void TfrmFTfailed::btnRetryClick()
{
    QSet<int> rows;
    // Rows are collected into a set so each selected row is retried once.
    for (const QModelIndex& i : ui->sgFailed->selectionModel()->selectedRows()) rows.insert(i.row());
    if (rows.isEmpty()) {
        ShowMess(QStringLiteral("请选择需要重试的文档！"), MessInfo);
        return;
    }
    for (int r : rows)
        if (r < failures_.size()) FullText::Retry(dmData->ADOcnn(), failures_[r].source, failures_[r].recordId);
    // Reloads so the table shows the failures as they now stand after the retries.
    LoadList();
}

void TfrmFTfailed::OpenCurrent()
{
    const int r = ui->sgFailed->currentRow();
    // Does nothing when there is no current row, the row is out of range, or no opener was given.
    if (r < 0 || r >= failures_.size() || !open_) return;
    const FullText::Failure& f = failures_[r];
    // Copies into a Hit only the fields that identify the document for the opener.
    FullText::Hit hit;
    hit.contractId = f.contractId;
    hit.source = f.source;
    hit.recordId = f.recordId;
    hit.documentName = f.documentName;
    open_(hit);
}
