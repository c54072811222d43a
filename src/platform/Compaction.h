#pragma once
#include <QString>

class Connection;

// Compacts the database in use in place (rebuilds it without free space and
// refreshes the engine's figures). True on success. Fails, leaving the
// database as it was, while another program instance holds a lock on it that
// compaction needs; the connection stays usable either way.
bool CompactDatabase(Connection& c);

// The same for a database file opened with the password for the purpose.
bool CompactDatabase(const QString& file, const QString& password);
