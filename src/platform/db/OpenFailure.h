#pragma once
#include <QString>

class Connection;
class DbError;

// Why an existing database file could not be opened, told apart from the file
// itself without changing it: the user reads this before choosing another
// folder, and korvan-admin prints it.
enum class OpenProblem { Missing, Folder, Empty, Locked, NotADatabase, WrongPassword, NotOurs, Damaged, Other };

struct OpenDiagnosis {
    OpenProblem problem = OpenProblem::Other;
    QString text;  // one sentence naming the file and the reason
};

// From the error the open threw and a look at the file's size and first page.
OpenDiagnosis DiagnoseOpenFailure(const QString& path, const DbError& error);
// A file that opened with the password (c is its connection): not ours without
// the contract table, damaged when its size is not a whole number of pages; an
// empty text when it is fine. Throws the DbError of a file that fails while read.
OpenDiagnosis DiagnoseOpenedFile(const QString& path, Connection& c);
