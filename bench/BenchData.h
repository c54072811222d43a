#pragma once
#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace BenchData {
// The demo database of n contracts in the cache folder, made on first use.
QString demoFile(int contracts);
// The demo database the benchmarks run on: the file, or with
// KORVAN_BENCH_SERVER set (a libpq connection string), a database of that
// server made on first use.
std::unique_ptr<Connection> open(int contracts);
bool onServer();

// The floor of an engine: its bare API runs a statement (in the Jet forms,
// through the dialect once) and reads every column of every row, keeping
// nothing. Returns the rows read.
int64_t bareRead(Connection& c, const QString& jetSql, const QStringList& values = {});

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

// Resident set size in MB from the kernel: "VmRSS:" now, "VmHWM:" at its peak.
double statusMB(const char* key);
// Runs the benchmarks chosen on the command line inside a QApplication
// (offscreen unless a platform is set): for benchmarks that make windows.
int runWithWindows(int argc, char** argv);
}
