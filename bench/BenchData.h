#pragma once
#include "platform/db/Connection.h"

#include <QString>
#include <memory>

namespace BenchData {
// The demo database of n contracts in the cache folder, made on first use.
QString demoFile(int contracts);
std::unique_ptr<Connection> open(int contracts);

// The main contract list: scope "all", archived contracts hidden, optionally a
// search on the contract name.
QString listSql(bool withSearch);
QString searchPattern();  // a one-character search, as typed into the search box

// Five characters typed into the main window's search box: the field chosen
// (an index of its field box), the text, and the statement counting the
// contracts the list must then show (bound to the like-pattern).
int typedField();
QString typedText();
QString typedPattern();
QString typedCountSql();
}
