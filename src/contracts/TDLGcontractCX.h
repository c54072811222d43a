#pragma once
#include "contracts/ContractQuery.h"

#include <QDialog>
#include <QString>
#include <array>

namespace Ui { class TDLGcontractCX; }
class DateEdit;
class QCheckBox;

// The advanced contract query dialog "合同查询对话框".
class TDLGcontractCX : public QDialog {
    Q_OBJECT
public:
    explicit TDLGcontractCX(QWidget* parent = nullptr);
    ~TDLGcontractCX() override;

    // Shows the dialog; the statement when it was closed with "查询", else an empty one.
    SqlWithParams Query();
    ContractQueryInput input() const;

private:
    void FormShow();
    void rangeToggled(int row);
    bool eventFilter(QObject* watched, QEvent* event) override;

    Ui::TDLGcontractCX* ui;
    std::array<QCheckBox*, 5> rangeBoxes_{};
    std::array<DateEdit*, 5> fromEdits_{};
    std::array<DateEdit*, 5> toEdits_{};
};
