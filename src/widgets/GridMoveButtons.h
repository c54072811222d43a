#pragma once

class DataGrid;
class QAbstractButton;

// The four moving buttons of a list window ("首项", "前项", "后项", "末项")
// over its grid: each move goes to its row and leaves a button enabled only
// where a further move in its direction is possible.
class GridMoveButtons {
public:
    void attach(DataGrid* grid, QAbstractButton* first, QAbstractButton* prior, QAbstractButton* next,
                QAbstractButton* last);
    void set(bool backward, bool forward);
    void first();
    void prior();
    void next();
    void last();

private:
    int rows() const;

    DataGrid* grid_ = nullptr;
    QAbstractButton* first_ = nullptr;
    QAbstractButton* prior_ = nullptr;
    QAbstractButton* next_ = nullptr;
    QAbstractButton* last_ = nullptr;
};
