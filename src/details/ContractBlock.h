#pragma once
#include "details/ContractPicker.h"

#include <QWidget>

class MoneyEdit;
class QAction;
class QLineEdit;

// The contract block of the manager-side record editors: eleven read-only
// facts of the contract a record is filed under. The contract is chosen only
// with the picker button of `cbeHTcode` (typing there does nothing) or comes
// from the record being modified.
class ContractBlock : public QWidget {
    Q_OBJECT
public:
    explicit ContractBlock(QWidget* parent = nullptr);

    // Which editor the picker is opened for.
    void setTarget(PickTarget target) { target_ = target; }

    // No contract: key -1, every fact empty, the amount 0.
    void clear();
    void setFacts(const ContractFacts& facts);
    const ContractFacts& facts() const { return facts_; }
    qint64 key() const { return facts_.cltId; }

    // Opens the picker; on confirmation shows the chosen contract and emits picked().
    void pick();
    // The save check of every manager-side editor: a contract must be shown.
    // Otherwise says "合同名称不能为空！", focuses the name and returns false; a
    // contract stored without a link key is refused with its own message.
    bool requireContract();

    QLineEdit* codeEdit() const { return code_; }
    QLineEdit* nameEdit() const { return name_; }
    QAction* pickAction() const { return pickAction_; }

signals:
    void picked();

private:
    void show(const ContractFacts& f);

    ContractFacts facts_;
    PickTarget target_ = PickTarget::Receipts;
    QLineEdit* code_;
    QLineEdit* name_;
    QLineEdit* type_;
    QLineEdit* date_;
    MoneyEdit* total_;
    QLineEdit* priceUnit_;
    QLineEdit* begin_;
    QLineEdit* end_;
    QLineEdit* dept_;
    QLineEdit* status_;
    QLineEdit* empName_;
    QAction* pickAction_;
};
