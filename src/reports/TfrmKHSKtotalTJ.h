#pragma once
#include "platform/db/Dataset.h"

#include <QDialog>

namespace Ui { class TfrmKHSKtotalTJ; }
class ContractFilterPanel;
class DataGrid;
class StatListWindow;

// "客户合同收款汇总统计列表": receipts and payments totalled one row per party A, party B, currency and direction, for the contracts the filter selects.
class TfrmKHSKtotalTJ : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKHSKtotalTJ(QWidget* parent = nullptr);
    ~TfrmKHSKtotalTJ() override;

    DataGrid* grid() const;
    ContractFilterPanel* filter() const;
    StatListWindow* shape() const { return shape_; }
    const Dataset& list() const { return QryMain; }

private:
    Ui::TfrmKHSKtotalTJ* ui;
    StatListWindow* shape_ = nullptr;
    Dataset QryMain;
};
