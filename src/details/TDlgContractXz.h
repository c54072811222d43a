#pragma once
#include "details/ContractPicker.h"
#include "platform/db/Dataset.h"

#include <QDialog>

namespace Ui { class TDlgContractXz; }
class DataGrid;

// "合同档案记录选择": lists the contracts the operator may see, narrowed by three
// search texts and a grouping list, for picking one. Used through PickContract.
class TDlgContractXz : public QDialog {
    Q_OBJECT
public:
    explicit TDlgContractXz(QWidget* parent = nullptr);
    ~TDlgContractXz() override;

    // Loads the stored grid layout and the status grouping list (which runs the list).
    void Prepare();
    // Rebuilds the list from the search texts and the grouping row.
    void RefreshList();
    void NarrowList();
    // Refills the grouping list for the type chosen in cbbListType, then the list.
    void FillGroupList();

    // The filters as the inputs hold them now.
    ContractPickFilter filter() const;
    // The current row's facts; false when the list is empty.
    bool chosen(ContractFacts* facts) const;

    DataGrid* grid() const;
    const Dataset& list() const { return list_; }

private:
    void confirm();
    void gridMenu(const QPoint& pos);

    Ui::TDlgContractXz* ui;
    Dataset list_;
    bool filling_ = false;
};
