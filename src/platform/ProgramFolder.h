#pragma once
#include <QString>
#include <functional>

// The program folder: config.ini, data/, Qr/, temp/, images/ and the help files.
// Chosen at start (see choose()); set() records the choice for the whole process.
namespace ProgramFolder {
QString path();                        // absolute, without a trailing separator
void set(const QString& folder);
QString file(const QString& relative); // path() joined with a relative path
QString defaultDataFolder();           // path()/data/ with its trailing separator

// Where the program folder is, in this order: the folder named by --home; the
// executable's folder when it is writable and holds config.ini (a portable
// copy); otherwise the user's own data folder (~/.local/share/korvan).
enum class Source { HomeArgument, Portable, PerUser, None };

struct Inputs {
    QString homeArgument;      // --home DIR, empty when not given
    QString executableFolder;
    QString userFolder;        // the per-user folder, empty when none can be found
    // Whether the current user may write into the folder; the real check by default.
    std::function<bool(const QString&)> writable;
};

struct Choice {
    QString folder;            // absolute; empty when Source::None
    Source source = Source::None;
    QString note;              // a line for standard error, empty when nothing to say
};

Choice choose(const Inputs& in);
// choose() on this process: its arguments' --home, its executable, its environment.
Choice chooseForProcess(const QString& homeArgument);

// The per-user folder from the environment: $XDG_DATA_HOME/korvan, else
// $HOME/.local/share/korvan, else the account's home from the password
// database; empty when none of them is known.
QString userFolderFrom(const QString& xdgDataHome, const QString& home, const QString& accountHome);
QString userFolder();

// Creates the folder (and its missing parents); on failure removes the parents
// it made and returns false with a Chinese reason naming the folder.
bool create(const QString& folder, QString* error);

// The installed copies of the files a program folder starts with
// (<prefix>/share/korvan beside <prefix>/bin); empty when there is none.
QString shippedFolder();
}
