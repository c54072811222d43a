/*
 * Builds a row of four tool buttons that move a DataGrid's current row to the first, previous,
 * next or last record. Each slot works out a target row and passes it to moveTo. moveTo clamps the
 * row to the dataset, sets the grid's current row, refreshes the buttons and emits moved. Until
 * setGrid is given a grid with rows, all four buttons stay disabled.
 */
#include "widgets/RecordNavigator.h"
#include "widgets/Icons.h"

#include "widgets/DataGrid.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

RecordNavigator::RecordNavigator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // The table order fixes buttons_ indices 0 to 3 as first, prior, next and last, which
    // updateButtons relies on.
    const struct { const char* name; const char* tip; const char* icon; void (RecordNavigator::*slot)(); } spec[] = {
        {"nbFirst", "第一条", "go-first", &RecordNavigator::first},
        {"nbPrior", "上一条", "go-previous", &RecordNavigator::prior},
        {"nbNext", "下一条", "go-next", &RecordNavigator::next},
        {"nbLast", "最后一条", "go-last", &RecordNavigator::last},
    };
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(spec[i].name));
        b->setToolTip(QString::fromUtf8(spec[i].tip));
        b->setIcon(Icons::get(spec[i].icon));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, spec[i].slot);
        layout->addWidget(b);
        buttons_[i] = b;
    }
    updateButtons();
}

void RecordNavigator::setGrid(DataGrid* grid)
{
    grid_ = grid;
    updateButtons();
}

void RecordNavigator::first() { moveTo(0); }
void RecordNavigator::prior() { if (grid_) moveTo(grid_->currentRow() - 1); }
void RecordNavigator::next() { if (grid_) moveTo(grid_->currentRow() + 1); }
void RecordNavigator::last() { if (grid_ && grid_->dataset()) moveTo(grid_->dataset()->rowCount() - 1); }

void RecordNavigator::moveTo(int row)
{
    if (!grid_ || !grid_->dataset() || grid_->dataset()->isEmpty()) return;
    // Clamping turns a step past either end into the row already current, which the next check
    // drops, so no signal fires. For example, with 5 rows on row 4, next asks for 5, which is
    // clamped to 4.
    row = qBound(0, row, grid_->dataset()->rowCount() - 1);
    if (row == grid_->currentRow()) return;
    grid_->setCurrentRow(row);
    updateButtons();
    emit moved(row);
}

void RecordNavigator::updateButtons()
{
    const int rows = grid_ && grid_->dataset() ? grid_->dataset()->rowCount() : 0;
    const int row = grid_ ? grid_->currentRow() : -1;
    // With no grid or dataset, rows is 0 and every button is off. With rows present and a current
    // row of -1, only next and last are enabled.
    buttons_[0]->setEnabled(rows > 0 && row > 0);
    buttons_[1]->setEnabled(rows > 0 && row > 0);
    buttons_[2]->setEnabled(rows > 0 && row < rows - 1);
    buttons_[3]->setEnabled(rows > 0 && row < rows - 1);
}
