#pragma once
#include <QString>

// A server's libpq connection string, in either of its forms ("host=… user=…
// password=…" or "postgresql://user:password@host/db?…"), without the secret
// it may hold: for the lines and messages a user reads, and for the command
// lines of the server's own programs, which any user of the machine can list.
namespace ConnInfo {
struct Split {
    QString conninfo;  // the same connection, without its password
    QString password;  // the password it held; empty when none
};
// Parsed with libpq's own parser; a string it cannot read (a plain database
// name, a typing error) keeps its text with any password-looking part removed.
Split splitPassword(const QString& conninfo);
inline QString withoutPassword(const QString& conninfo) { return splitPassword(conninfo).conninfo; }
// The text with every occurrence of password replaced by asterisks (a
// server program's message may echo what it was given).
QString scrubbed(const QString& text, const QString& password);
}
