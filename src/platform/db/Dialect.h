#pragma once
#include <QHash>
#include <QString>
#include <QVector>

#include "platform/db/Connection.h"

// Turns the Jet forms our statements are written in into the engine's SQL:
// #yyyy-mm-dd# date literals become date texts, true/false become 1/0 and
// "select top N" becomes a LIMIT clause. Text inside quotes is left alone.
namespace Dialect {
QString translate(const QString& jetSql);

// A statement in the server's SQL. Values go to numbered bindings ($1, $2, …):
// the statement's ? in order, its :names (one slot per name), and the program
// clock where the statement reads date() or now(). Unquoted names are folded to
// lower case by the server; spellings gives back each name as written, so a
// result's columns keep the names the windows know.
struct ServerStatement {
    struct Slot {
        enum Kind { Positional, Named, Today, Now } kind;
        int index = 0;  // Positional: which ? value
        QString name;   // Named: the :name, lower case
    };
    QString text;
    QVector<Slot> bindings;
    QHash<QString, QString> spellings;
};
ServerStatement translateForServer(const QString& jetSql);
// Names as the schema spells them, for result columns a statement does not
// name itself (select *): the server hands every name back in lower case.
void addSpellings(const QStringList& names);
QString spelling(const QString& folded);

// One column of a table as the schema defines it.
struct ColumnDef {
    QString name;
    FieldKind kind;  // Unknown is not used
    int width = 0;   // text: the most characters it holds
    bool key = false;  // the table's generated key
};
// The statements that create a table on an engine. Text compares without
// regard to case; an over-long text is refused by a rule whose name carries
// table, column and width (see friendlyDbMessage).
QString createTableSql(Connection::Engine engine, const QString& table, const QVector<ColumnDef>& columns);

// Escapes a value for use inside a like pattern with ESCAPE '\'.
QString likeEscape(const QString& value);
}
