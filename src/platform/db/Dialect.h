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
    QHash<QString, QString> spellings;  // an alias's spelling wins over other uses of the word
    // What the file engine names each result column (see selectItemNames).
    QStringList itemNames;
    bool itemsKnown = false;
};
ServerStatement translateForServer(const QString& jetSql);

// The names the file engine gives a select's result columns, item by item: an
// alias as written, an expression as written (its text, trimmed); an empty
// name for a plain column, which keeps its table's own spelling. False when
// the items cannot be matched to the columns one by one (a * in the list, or
// no select at all). The server names expressions by their function only, so
// it takes these names to agree with the file engine.
bool selectItemNames(const QString& engineSql, QStringList* names);

// The program's own spelling of a table's column, for an engine that hands
// names back folded to lower case. The data layer, which knows the tables,
// sets the speller; names are matched without regard to case; empty when the
// table or column is not the program's.
using ColumnSpeller = QString (*)(const QString& table, const QString& column);
void setColumnSpeller(ColumnSpeller speller);
QString columnSpelling(const QString& table, const QString& column);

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
