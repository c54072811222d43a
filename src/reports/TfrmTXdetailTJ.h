#pragma once
#include "platform/db/Dataset.h"

#include <QDialog>

namespace Ui { class TfrmTXdetailTJ; }
class ContractFilterPanel;
class DataGrid;
class StatListWindow;

// "合同提醒统计列表": every reminder entry with its contract's facts, by contract
// code and entry date.
class TfrmTXdetailTJ : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTXdetailTJ(QWidget* parent = nullptr);
    ~TfrmTXdetailTJ() override;

    DataGrid* grid() const;
    ContractFilterPanel* filter() const;
    StatListWindow* shape() const { return shape_; }
    const Dataset& list() const { return QryMain; }

private:
    Ui::TfrmTXdetailTJ* ui;
    StatListWindow* shape_ = nullptr;
    Dataset QryMain;
};
