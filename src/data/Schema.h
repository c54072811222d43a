#pragma once
#include <QString>
#include <QVector>

#include "platform/db/Connection.h"

// The tables and columns of the database, defined once. Used to create a new
// database, and by korvan-admin to verify an existing one.
namespace Schema {
enum class ColType { AutoId, Integer, Real, Text, Memo, Date, DateTime, Bool, Blob };

struct Column {
    const char* name;
    ColType type;
    int width = 0;  // text: the most characters it holds
};

struct Table {
    const char* name;
    QVector<Column> columns;
};

const QVector<Table>& tables();
// Every CREATE TABLE statement, and one table's (as the file stores it), for an engine.
QString createSql(Connection::Engine engine = Connection::Engine::File);
QString tableSql(const Table& t, Connection::Engine engine = Connection::Engine::File);

// Creates all tables and the seed rows in an empty database, in one transaction.
void create(Connection& c);
void seed(Connection& c);

// Adds indexes later versions made to an older database: at once when the file
// can be written, else not at all (every list works without them, only slower).
void addMissingIndexes(Connection& c);

// Rebuilds tables an older version made with narrower columns, keeping every
// row and key: at once when the file can be written, else not at all.
void widenColumns(Connection& c);

// The names of tables or columns missing from an existing database; empty when complete.
QStringList missingParts(Connection& c);

// Database password of the data file.
QString databasePassword();
}
