#pragma once
#include "platform/db/Dataset.h"

#include <QDialog>

namespace Ui { class TfrmSKtotalTJ; }
class ContractFilterPanel;
class DataGrid;
class StatListWindow;

// "合同收款汇总统计列表": receipts and payments totalled one row per contract, for the contracts the filter selects.
class TfrmSKtotalTJ : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSKtotalTJ(QWidget* parent = nullptr);
    ~TfrmSKtotalTJ() override;

    DataGrid* grid() const;
    ContractFilterPanel* filter() const;
    StatListWindow* shape() const { return shape_; }
    const Dataset& list() const { return QryMain; }

private:
    Ui::TfrmSKtotalTJ* ui;
    StatListWindow* shape_ = nullptr;
    Dataset QryMain;
};
