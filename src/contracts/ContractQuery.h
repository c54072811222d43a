#pragma once
#include "data/SqlParts.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <array>

// The search field that looks through the contracts' texts and documents.
constexpr int kFullTextSearchField = 6;

// The filters of the contract list, and the statement they make.
struct ContractFilter {
    int scope = 0;             // 0 all, 1 own as salesman, 2 listed departments
    QString operName;
    QString deptList;          // stored form 'A','B'
    int searchField = -1;      // 0 code, 1 name, 2 party A, 3 party B, 4 content, 5 irregularities,
                               // 6 full text (fields and documents); -1 none
    QString searchText;        // trimmed by the caller
    QString categoryPath;      // like-code of the chosen category; empty or "\\" for all
    int direction = 0;         // 0 all, 1 receivable, 2 payable
    bool includeArchived = false;
    int projectType = 0;       // 0 status, 1 salesman, 2 department
    QString projectValue;      // empty: the row "全部"
    // The full-text search's statement differs by engine.
    Connection::Engine engine = Connection::Engine::File;
};

// Search texts and category paths are bound values. A search text is matched
// literally (a typed % or _ is not a wildcard), and a category selects itself and
// the categories below it, not a sibling whose name merely begins the same way.
// The full-text field selects the contracts whose own texts or documents hold
// the phrase; an empty phrase selects as no search does.
SqlWithParams BuildContractQuery(const ContractFilter& f);

// What the advanced query dialog holds, trimmed texts; empty means "any".
struct ContractQueryInput {
    QString name, code, type, empName, memo1, memo2, client1, client2, status, dept;
    std::array<QString, 5> zf;
    int archive = 0;  // 0 all, 1 archived only, 2 not archived only
    struct Range {
        bool on = false;  // the row's check box
        bool fromOn = true;
        QDate from;
        bool toOn = true;
        QDate to;
    };
    // signing date, begin date, custom dates 1 … 3
    std::array<Range, 5> ranges;
};

// The statement for the contract list from the dialog's inputs and the
// operator's scope. Every value is bound. Texts match literally: a typed % or _
// is not a wildcard. Name, contents, parties and custom texts match anywhere in
// the column; code, salesman, status and department match at its start; a
// category selects itself and the categories below it.
SqlWithParams BuildAdvancedContractQuery(const ContractQueryInput& in, int scope, const QString& operName,
                                         const QString& deptList);
