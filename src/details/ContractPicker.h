#pragma once
#include "data/SqlParts.h"

#include <QString>

class Dataset;
class QWidget;

// The facts of a contract a manager-side record editor shows in its contract
// block and files the record under. Empty dates are empty texts.
struct ContractFacts {
    qint64 cltId = -1;  // -1: no contract chosen
    QString code;
    QString name;
    QString type;
    QString date;       // signing date
    double totalPrice = 0;
    QString priceUnit;
    QString beginDate;
    QString endDate;
    QString dept;
    QString status;
    QString empName;

    // From a row of a list holding the contract columns. `dateField` names the
    // signing date: "F_date" in the contract table, "c_date" in the managers'
    // lists (where F_date is the record's own date).
    static ContractFacts fromRow(const Dataset& ds, int row, const QString& dateField = QStringLiteral("F_date"));
};

// Which editor asks for a contract.
enum class PickTarget { Receipts = 1, Execution = 2, Changes = 3, Attachments = 4 };

// The picker's filters: three search texts (trimmed by the caller, matched
// literally anywhere in the column) and a grouping value of the grouping type
// (0 status, 1 salesman, 2 department; an empty value means "全部").
struct ContractPickFilter {
    QString code;
    QString name;
    QString content;
    int groupType = 0;
    QString groupValue;
    // The operator's contract scope: 0 all, 1 own as salesman, 2 listed departments.
    int scope = 0;
    QString operName;
    QString deptList;  // stored form 'A','B'

    // The signed-in operator's scope ("admin" sees all).
    static ContractPickFilter forOperator();
};

// The picker's list: every contract within the scope (archived ones too) in
// code order, narrowed by the filters. All values are bound.
SqlWithParams ContractPickerQuery(const ContractPickFilter& f);
// Narrows a list read with ContractPickerQuery (its texts left empty) by the
// filter's texts, in memory, matching as the statement's like-patterns do.
void NarrowContractPicks(Dataset& list, const ContractPickFilter& f);

// The contract picker "合同档案记录选择". Shows the list; on confirmation with a
// contract chosen fills *facts and returns its F_cltID, otherwise leaves *facts
// as it was and returns `key`. The given key does not preselect a row.
qint64 PickContract(qint64 key, PickTarget target, ContractFacts* facts, QWidget* parent = nullptr);
