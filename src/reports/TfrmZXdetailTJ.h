/*
 * Declares the contract execution list dialog: the constructor builds grid, filter and list
 * window, and the accessors expose the grid, filter panel, window and the rows read.
 */
#pragma once
#include "platform/db/Dataset.h"

#include <QDialog>

namespace Ui { class TfrmZXdetailTJ; }
class ContractFilterPanel;
class DataGrid;
class StatListWindow;

// "合同执行情况统计列表": every execution record with its contract's facts, by
// execution date.
class TfrmZXdetailTJ : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZXdetailTJ(QWidget* parent = nullptr);
    ~TfrmZXdetailTJ() override;

    DataGrid* grid() const;
    ContractFilterPanel* filter() const;
    StatListWindow* shape() const { return shape_; }
    const Dataset& list() const { return QryMain; }

private:
    Ui::TfrmZXdetailTJ* ui;
    StatListWindow* shape_ = nullptr;
    Dataset QryMain;
};
