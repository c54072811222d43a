/*
 * Compacts a database and turns a DbError into false; the file overload opens a connection first
 * and also returns false when opening fails.
 */
#include "platform/Compaction.h"

#include "platform/db/Connection.h"

bool CompactDatabase(Connection& c)
{
    try {
        c.compact();
        return true;
    } catch (const DbError&) {
        return false;
    }
}

bool CompactDatabase(const QString& file, const QString& password)
{
    try {
        return CompactDatabase(*Connection::open(file, password));
    } catch (const DbError&) {
        return false;
    }
}
