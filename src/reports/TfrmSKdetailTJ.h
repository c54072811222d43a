#pragma once
#include "platform/db/Dataset.h"

#include <QDialog>

namespace Ui { class TfrmSKdetailTJ; }
class ContractFilterPanel;
class DataGrid;
class StatListWindow;
struct ContractFilterShape;

// "合同收款明细统计列表": every receipt/payment record with its contract's facts,
// amounts signed by the contract's direction so that sums give receivables
// minus payables.
class TfrmSKdetailTJ : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSKdetailTJ(QWidget* parent = nullptr);
    ~TfrmSKdetailTJ() override;

    // Scope and the record's date first, then the inputs.
    static ContractFilterShape filterShape();

    DataGrid* grid() const;
    ContractFilterPanel* filter() const;
    StatListWindow* shape() const { return shape_; }
    const Dataset& list() const { return QryMain; }

private:
    int compute();

    Ui::TfrmSKdetailTJ* ui;
    StatListWindow* shape_ = nullptr;
    Dataset QryMain;
};
