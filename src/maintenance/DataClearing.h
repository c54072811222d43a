#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

class Connection;

// The tables data clearing can empty: thirteen boxes, each with its statements,
// run in this order.
namespace DataClearing {
struct Box {
    QString objectName;  // the check box of the window
    QString caption;
    QStringList statements;
};
const QVector<Box>& Boxes();

// Boxes 1..6 hold the records under contracts; they go with the contracts (box 0).
constexpr int kContracts = 0;
constexpr int kFirstDetail = 1;
constexpr int kLastDetail = 6;

// Runs the statements of the ticked boxes (one flag per box) in one
// transaction: all or nothing. Clearing the contracts clears their records too,
// whether or not those were ticked, since new contracts would take the same link
// keys and inherit them. Throws DbError (after the busy wait when another
// instance writes), with no table changed.
void Clear(Connection& c, QVector<bool> ticked);
}
