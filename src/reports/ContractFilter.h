#pragma once
#include "data/SqlParts.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

class DateEdit;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

// What the contract filter of the statistics lists holds.
struct ContractFilterValues {
    QString name;      // contains, as typed
    QString code;      // begins with
    QString type;      // category path: the category and those below it
    QString salesman;  // begins with
    QString dept;      // begins with
    QString status;    // contains
    QString client1;   // begins with
    QString client2;   // begins with
    QString extra;     // the list's own text input (reminder subject, execution text); contains
    int direction = 0; // 0 全部, 1 收款, 2 付款
    int archive = 0;   // 0 全部, 1 未归档, 2 已归档
    bool fromTicked = false;
    QDate from;
    bool toTicked = false;
    QDate to;
};

// Whose contracts the operator may see.
struct OperatorScope {
    int flag = 0;      // 0 all, 1 own as salesman, 2 listed departments
    QString operName;
    QString deptList;  // stored form 'A','B'
    static OperatorScope current();  // the signed-in operator's
};

// The clauses a filter can add.
enum class FilterClause { Name, Code, Type, Salesman, Dept, Status, Extra, Client1, Client2, Direction, Archive, Scope, From, To };

// How one list uses the filter: the columns its date and salesman inputs
// match, the columns its extra text searches and the order of the clauses.
struct ContractFilterShape {
    QString dateColumn = QStringLiteral("c.F_date");
    QString salesmanColumn = QStringLiteral("c.F_empName");
    QStringList extraColumns;  // the extra text is found in any of them; empty: no extra input
    QVector<FilterClause> order = defaultOrder();
    static QVector<FilterClause> defaultOrder();  // name … archive, scope, from, to
};

// The filter's clauses, each "and … " and ready to follow "Where (1=1) ", with
// their bound values in the same order. Typed %, _ and backslashes match
// literally; an empty input adds nothing; department lists are bound name by
// name (an empty list matches no contract).
SqlWithParams BuildContractFilter(const ContractFilterValues& values, const OperatorScope& scope,
                                  const ContractFilterShape& shape = {});

// The filter panel of the statistics lists: name, code, type (category
// picker), salesman, department, status, party A and B (client picker), an
// optional extra input, direction and archive groups and two ticked dates.
// The salesman and department drop-downs follow the operator scope; the
// salesman and status drop-downs (and the extra one, when it has a list) are
// refilled from the code lists whenever they are entered.
class ContractFilterPanel : public QWidget {
    Q_OBJECT
public:
    explicit ContractFilterPanel(QWidget* parent = nullptr);

    ContractFilterValues values() const;
    // Fills the scope drop-downs and presets the dates (first of the month and
    // today, unticked). Call once the window is built.
    void initialise();

    void setDateLabel(const QString& label);            // "合同日期：" by default
    void setStatusVisible(bool on);
    void setDirectionVisible(bool on);
    // Shows the extra input with its label; a code-list type fills it on entry.
    void setExtraInput(const QString& label, const QString& codeListType = QString());

    DateEdit* fromDate() const { return dtpBeginDate; }
    DateEdit* toDate() const { return dtpEndDate; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pickType();
    void pickClient(QLineEdit* edit);
    void refill(QComboBox* combo, const QString& codeListType);

    QLineEdit* edtHTname;
    QLineEdit* edtHTcode;
    QLineEdit* edtHTtype;
    QToolButton* btnHTtype;
    QComboBox* cbbEmpName;
    QComboBox* cbbDept;
    QLabel* lblStatus;
    QComboBox* cbbStatus;
    QLineEdit* edtClient1;
    QToolButton* btnClient1;
    QLineEdit* edtClient2;
    QToolButton* btnClient2;
    QLabel* lblExtra;
    QComboBox* cbbExtra;
    QString extraCodeList_;
    QGroupBox* rgSFflag;
    QRadioButton* rbSFall;
    QRadioButton* rbSFin;
    QRadioButton* rbSFout;
    QGroupBox* rgGDflag;
    QRadioButton* rbGDall;
    QRadioButton* rbGDno;
    QRadioButton* rbGDyes;
    QLabel* lblDate;
    DateEdit* dtpBeginDate;
    DateEdit* dtpEndDate;
};
