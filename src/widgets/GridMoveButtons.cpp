/*
 * Keeps the four moving buttons of a list window in step with a DataGrid's current row. Each move
 * sets the row and then enables buttons according to whether a further move in their direction is
 * possible. attach must run before any move, because the moves dereference the stored pointers.
 * rows() reads the count from the grid's dataset and gives 0 when there is none.
 */
#include "widgets/GridMoveButtons.h"

#include "widgets/DataGrid.h"

#include <QAbstractButton>

void GridMoveButtons::attach(DataGrid* grid, QAbstractButton* first, QAbstractButton* prior, QAbstractButton* next,
                             QAbstractButton* last)
{
    grid_ = grid;
    first_ = first;
    prior_ = prior;
    next_ = next;
    last_ = last;
}

int GridMoveButtons::rows() const { return grid_ && grid_->dataset() ? grid_->dataset()->rowCount() : 0; }

void GridMoveButtons::set(bool backward, bool forward)
{
    // backward drives the first and prior buttons, and forward drives the next and last buttons.
    first_->setEnabled(backward);
    prior_->setEnabled(backward);
    next_->setEnabled(forward);
    last_->setEnabled(forward);
}

void GridMoveButtons::first()
{
    if (rows() > 0) grid_->setCurrentRow(0);
    set(false, true);
}

void GridMoveButtons::last()
{
    if (rows() > 0) grid_->setCurrentRow(rows() - 1);
    set(true, false);
}

void GridMoveButtons::prior()
{
    const int row = grid_->currentRow();
    // At row 0, or with no current row (-1), this only disables the backward buttons.
    if (row <= 0) {
        set(false, true);
        return;
    }
    grid_->setCurrentRow(row - 1);
    // After a step back only the forward buttons are enabled; the backward ones stay as they were
    // even when the new row is 0.
    next_->setEnabled(true);
    last_->setEnabled(true);
}

void GridMoveButtons::next()
{
    const int row = grid_->currentRow();
    // With no current row, or already on the last row, this only disables the forward buttons.
    if (row < 0 || row >= rows() - 1) {
        set(true, false);
        return;
    }
    grid_->setCurrentRow(row + 1);
    first_->setEnabled(true);
    prior_->setEnabled(true);
}
