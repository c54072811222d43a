#pragma once
#include "platform/db/Connection.h"

#include <QDialog>
#include <memory>

namespace Ui { class TfrmSKdetailTJ; }
class ContractFilterPanel;
class DataGrid;
class QTimer;
class StatListWindow;
struct ContractFilterShape;

// "合同收款明细统计列表": every receipt/payment record with its contract's facts,
// amounts signed by the contract's direction so that sums give receivables
// minus payables. A long list shows its first rows at once and reads the
// rest a part at a time while the window is idle, or at once when a command
// needs every row; the count and the footer sums come from one statement
// over the whole list meanwhile.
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
    // Whether rows of the list are still to be read.
    bool reading() const { return bool(reader_); }

    // Rows read before the list is first shown, and then at a time while idle.
    static constexpr int kFirstRows = 500;
    static constexpr int kIdleRows = 10000;
    void setReadParts(int firstRows, int idleRows);

private:
    int compute();
    bool readRows(int maxRows);

    Ui::TfrmSKdetailTJ* ui;
    StatListWindow* shape_ = nullptr;
    Dataset QryMain;
    std::unique_ptr<Connection::Reader> reader_;
    QTimer* idle_ = nullptr;
    int firstRows_ = kFirstRows;
    int idleRows_ = kIdleRows;
};
