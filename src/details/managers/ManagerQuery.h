#pragma once
#include "data/SqlParts.h"
#include "widgets/DataGrid.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class QWidget;

// What tells the four detail-record managers apart: their records, search
// fields, grouping types, texts, layout and template names and their editor.
struct ManagerDescription {
    // A search field of `ComboBox1`; an empty column searches nothing.
    struct SearchField {
        QString title;
        QString column;
    };
    // A grouping type beyond status, salesman and department.
    struct GroupType {
        enum Names { Salesmen, ChangeItems };
        QString caption;
        QString column;  // the record's column the grouping value narrows
        Names names = Salesmen;
    };
    // Opens the manager-side editor (mode 0 new, 1 modify) on the manager's
    // list; returns whether its save changed a contract.
    using Editor = std::function<bool(int mode, DataGrid* list, std::function<void()> refreshList, QWidget* parent)>;

    QString className;  // the window's class, also its object name
    QString caption;
    QString table;
    QString alias;
    QStringList recordColumns;  // selected from the record, after the contract's columns
    bool salesmanAsCEmpName = false;  // the contract's salesman listed as c_empName
    QString dateColumn;               // unqualified; the range and the order use it
    QVector<SearchField> searchFields;
    QVector<GroupType> extraGroups;
    QString deleteDateField;
    QString deleteTail;
    QString layoutLoad;
    QString layoutSave;
    QString templateName;
    QString exportTitle;
    QVector<GridColumn> columns;
    QStringList emptyDateFields;
    Editor editor;  // empty: the editor is not available yet

    // The statement up to and including "where (1=1) ".
    QString baseSql() const;
    // The grouping types' captions in `cbbListType` order.
    QStringList groupCaptions() const;

    static const ManagerDescription& receipts();
    static const ManagerDescription& execution();
    static const ManagerDescription& changes();
    static const ManagerDescription& attachments();
};

// The manager's filters as its window holds them.
struct ManagerFilter {
    int scope = 0;  // 0 all contracts, 1 own as salesman, 2 listed departments
    QString operName;
    QString deptList;  // stored form 'A','B'
    bool fromTicked = true;
    QDate from;
    bool toTicked = true;
    QDate to;
    int searchField = -1;  // index into the description's search fields; -1 none
    QString searchText;    // trimmed here
    int groupType = 0;
    QString groupValue;  // empty: "全部"

    // The signed-in operator's scope ("admin" sees all).
    static ManagerFilter forOperator();
};

// The list statement with every value bound: the scope, the date range (a
// to-date counts the whole day), the search text matched literally anywhere in
// its column (an empty text keeps every row whose column is not null) and the
// grouping value; ordered by the record's date.
SqlWithParams ManagerListQuery(const ManagerDescription& d, const ManagerFilter& f);

// The names a grouping type offers; the change items give a statement that
// returns no row (the window adds the twelve items itself).
SqlWithParams ManagerGroupNames(const ManagerDescription& d, int groupType);
// True when the grouping type lists the twelve change items.
bool ManagerGroupIsChangeItems(const ManagerDescription& d, int groupType);
