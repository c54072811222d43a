/*
 * Tests how a start finds and prepares its program folder. ProgramFolder::choose takes Inputs (a
 * home argument, the executable folder, a per-user folder and a write-access predicate) and
 * returns a Choice of source, folder and note. userFolderFrom derives that per-user folder from
 * the environment, and create makes a folder together with its missing parents. DeployProgramFiles
 * then fills the folder from shipped copies, and answerCommandLine answers --help and --version
 * before any window exists.
 */
#include "support/Fixture.h"

#include "app/ProgramFiles.h"
#include "app/Startup.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <regex>

namespace {
// Makes the parent folders first so nested paths such as Qr/frHtList.html can be written; a
// failing ASSERT only returns from this helper, so a failed open does not stop the calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A file that cannot be opened reads as "<missing>" rather than as empty bytes, so an absent file
// shows up plainly in a failed comparison.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
}

// Which program folder a start picks, on temporary folders. Write access is
// given by the row (the tests run as root, who may write anywhere).
struct FolderCase {
    const char* name;
    const char* homeArgument;  // relative to the temporary folder; "" for none
    // When true, bin/config.ini is written before choosing, which makes the executable folder a
    // portable candidate.
    bool configInExe;
    bool exeWritable;
    bool userFolderKnown;      // false: no HOME and no account home
    ProgramFolder::Source source;
    const char* folder;        // relative to the temporary folder; "" for none
    bool note;
};

class ProgramFolderRules : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ProgramFolderRules, PicksTheFolder)
{
    const FolderCase& c = GetParam();
    QTemporaryDir tmp;
    const QDir root(tmp.path());
    root.mkpath(QStringLiteral("bin"));
    if (c.configInExe) writeFile(root.filePath(QStringLiteral("bin/config.ini")), "[config]\n");
    const QString exe = root.filePath(QStringLiteral("bin"));

    ProgramFolder::Inputs in;
    // An empty homeArgument leaves the input unset; otherwise it is made absolute under the
    // temporary folder, so "mine" becomes <tmp>/mine.
    if (*c.homeArgument) in.homeArgument = root.filePath(QString::fromLatin1(c.homeArgument));
    in.executableFolder = exe;
    if (c.userFolderKnown) in.userFolder = root.filePath(QStringLiteral("user/.local/share/korvan"));
    // Only the executable folder's write access follows the row; every other folder counts as
    // writable. Comparing QDir objects lets a differently spelled path to bin still match.
    in.writable = [&](const QString& f) { return QDir(f) != QDir(exe) || c.exeWritable; };

    const ProgramFolder::Choice got = ProgramFolder::choose(in);
    EXPECT_EQ(got.source, c.source);
    // The expected folder is compared as an absolute path; an empty folder column expects an empty
    // string, as in the None row.
    EXPECT_EQ(got.folder, *c.folder ? QDir(root.filePath(QString::fromLatin1(c.folder))).absolutePath() : QString());
    EXPECT_EQ(!got.note.isEmpty(), c.note) << got.note.toStdString();
    if (c.note && c.source == ProgramFolder::Source::PerUser) {
        // The note names both folders, so the user knows which config.ini was passed over.
        EXPECT_TRUE(got.note.contains(exe)) << got.note.toStdString();
        EXPECT_TRUE(got.note.contains(got.folder)) << got.note.toStdString();
    }
}

using S = ProgramFolder::Source;
// Precedence read from the rows: a home argument wins even over a writable portable copy, and a
// portable copy needs both config.ini and a writable bin. Otherwise the per-user folder is used,
// with a note only when a config.ini was passed over. With no user folder and no portable copy the
// source is None, also with a note.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramFolderRules,
    ::testing::Values(
        FolderCase{"HomeArgumentWinsOverPortable", "mine", true, true, true, S::HomeArgument, "mine", false},
        FolderCase{"HomeArgumentWithoutHome", "mine", false, false, false, S::HomeArgument, "mine", false},
        FolderCase{"WritableExeWithConfigIsPortable", "", true, true, true, S::Portable, "bin", false},
        FolderCase{"WritableExeWithoutConfigIsPerUser", "", false, true, true, S::PerUser, "user/.local/share/korvan", false},
        FolderCase{"ReadOnlyExeWithConfigIsPerUserWithNote", "", true, false, true, S::PerUser, "user/.local/share/korvan", true},
        FolderCase{"ReadOnlyExeWithoutConfigIsPerUser", "", false, false, true, S::PerUser, "user/.local/share/korvan", false},
        FolderCase{"PortableNeedsNoHome", "", true, true, false, S::Portable, "bin", false},
        FolderCase{"NoHomeAndNoPortableCopyIsNone", "", false, true, false, S::None, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Inputs to userFolderFrom as text, where an empty string stands for an unset value; an empty
// expected means no folder can be derived.
struct UserFolderCase {
    const char* name;
    const char* xdgDataHome;
    const char* home;
    const char* accountHome;
    const char* expected;
};

class UserFolderRules : public ::testing::TestWithParam<UserFolderCase> {};

TEST_P(UserFolderRules, FromTheEnvironment)
{
    const UserFolderCase& c = GetParam();
    EXPECT_EQ(ProgramFolder::userFolderFrom(QString::fromLatin1(c.xdgDataHome), QString::fromLatin1(c.home),
                                            QString::fromLatin1(c.accountHome)),
              QString::fromLatin1(c.expected));
}

// The rows give the order: an absolute XDG data home gets korvan appended. Failing that, an
// absolute HOME, and after it the account home, gets .local/share/korvan. Relative values are
// passed over, so "", "home", "/home/acct" yields /home/acct/.local/share/korvan.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserFolderRules,
    ::testing::Values(UserFolderCase{"XdgDataHome", "/x/data", "/home/u", "/home/u", "/x/data/korvan"},
                      UserFolderCase{"Home", "", "/home/u", "/home/acct", "/home/u/.local/share/korvan"},
                      UserFolderCase{"RelativeXdgIgnored", "data", "/home/u", "", "/home/u/.local/share/korvan"},
                      UserFolderCase{"UnsetHomeUsesAccount", "", "", "/home/acct", "/home/acct/.local/share/korvan"},
                      UserFolderCase{"RelativeHomeUsesAccount", "", "home", "/home/acct", "/home/acct/.local/share/korvan"},
                      UserFolderCase{"NothingKnown", "", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramFolderCreate, MakesMissingParentsOrNothing)
{
    QTemporaryDir tmp;
    const QDir root(tmp.path());
    QString error;

    // Both parents a and b are missing, so create() has to make three levels.
    const QString nested = root.filePath(QStringLiteral("a/b/korvan"));
    EXPECT_TRUE(ProgramFolder::create(nested, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(nested).isDir());
    EXPECT_TRUE(ProgramFolder::create(nested, &error)) << "an existing folder is fine";

    // The last step fails (a name longer than the file system takes) after two parents were made:
    // they are taken back, and the message names the folder.
    const QString tooLong = root.filePath(QStringLiteral("p/q/") + QString(300, QLatin1Char('k')));
    error.clear();
    EXPECT_FALSE(ProgramFolder::create(tooLong, &error));
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("p"))));
    EXPECT_TRUE(error.contains(QStringLiteral("无法创建程序文件夹"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QString(300, QLatin1Char('k'))));

    // A file standing where the folder should be.
    writeFile(root.filePath(QStringLiteral("file")), "x");
    error.clear();
    // Fails because a regular file stands where a parent folder is needed; the message names the
    // full target path.
    EXPECT_FALSE(ProgramFolder::create(root.filePath(QStringLiteral("file/korvan")), &error));
    EXPECT_TRUE(error.contains(root.filePath(QStringLiteral("file/korvan")))) << error.toStdString();
    // The blocking file keeps its content, so create() does not replace it.
    EXPECT_EQ(readFile(root.filePath(QStringLiteral("file"))), QByteArray("x"));
}

// First start in a per-user folder: the installed copies come in, a user's own copy stays.
class ShippedFiles : public KorvanTest {};

TEST_F(ShippedFiles, CopiedWhenMissingNeverOverAChangedCopy)
{
    QTemporaryDir shipped;
    const QDir s(shipped.path());
    writeFile(s.filePath(QStringLiteral("readme.txt")), "shipped readme");
    writeFile(s.filePath(QStringLiteral("whatisnew.txt")), "shipped news");
    writeFile(s.filePath(QStringLiteral("sample1.xls")), "shipped workbook");
    writeFile(s.filePath(QStringLiteral("Qr/frHtList.html")), "shipped list");
    writeFile(s.filePath(QStringLiteral("Qr/frCltMan.html")), "shipped clients");

    const QDir h(home());
    writeFile(h.filePath(QStringLiteral("whatisnew.txt")), "my news");
    writeFile(h.filePath(QStringLiteral("Qr/frhtlist.html")), "my list");  // same template, other case

    // Deploys from the shipped folder into home(), which already holds its own whatisnew.txt and a
    // differently cased frhtlist.html.
    DeployProgramFiles(shipped.path());

    EXPECT_EQ(readFile(h.filePath(QStringLiteral("readme.txt"))), QByteArray("shipped readme"));
    EXPECT_EQ(readFile(h.filePath(QStringLiteral("sample1.xls"))), QByteArray("shipped workbook"));
    EXPECT_EQ(readFile(h.filePath(QStringLiteral("Qr/frCltMan.html"))), QByteArray("shipped clients"));
    EXPECT_EQ(readFile(h.filePath(QStringLiteral("whatisnew.txt"))), QByteArray("my news"));
    EXPECT_EQ(readFile(h.filePath(QStringLiteral("Qr/frhtlist.html"))), QByteArray("my list"));
    // A name that matches when case is ignored counts as already present, so no second spelling
    // frHtList.html appears next to the user's copy.
    EXPECT_FALSE(QFileInfo::exists(h.filePath(QStringLiteral("Qr/frHtList.html"))));
    // What the installed copies lack still comes from the program itself.
    EXPECT_TRUE(QFileInfo(h.filePath(QStringLiteral("help.html"))).size() > 0);
    EXPECT_TRUE(QFileInfo::exists(h.filePath(QStringLiteral("Qr/frHtXianqing.html"))));
    // The user may edit what was copied from a read-only installation.
    EXPECT_TRUE(QFileInfo(h.filePath(QStringLiteral("readme.txt"))).permissions() & QFile::WriteOwner);
}

// One start of the program: the arguments after the program name, whether answerCommandLine
// handles them without a window, and text expected in standard output.
struct CommandLineCase {
    const char* name;
    std::vector<const char*> args;
    bool answered;
    const char* printed;  // part of what goes to standard output
};

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, HelpAndVersionNeedNoWindow)
{
    const CommandLineCase& c = GetParam();
    QStringList args{QStringLiteral("korvan")};
    for (const char* a : c.args) args << QString::fromLatin1(a);
    testing::internal::CaptureStdout();
    const bool answered = Startup::answerCommandLine(args);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(answered, c.answered);
    EXPECT_NE(out.find(c.printed), std::string::npos) << out;
    // --version must print exactly the program name, a major.minor number and a newline, and
    // nothing else.
    if (c.answered && args.contains(QStringLiteral("--version")))
        EXPECT_TRUE(std::regex_match(out, std::regex("korvan [0-9]+\\.[0-9]+\n"))) << out;
    // A start that is not answered prints nothing.
    if (!c.answered) EXPECT_EQ(out, "");
}

// In "--home --help" the --help is taken as the folder name, so the start goes on. After "--home
// /x" it is still an option and gets answered.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(CommandLineCase{"Help", {"--help"}, true, "--home DIR"},
                      CommandLineCase{"HelpAfterHome", {"--home", "/x", "--help"}, true, "--version"},
                      CommandLineCase{"Version", {"--version"}, true, "korvan "},
                      CommandLineCase{"FolderNamedLikeAnOption", {"--home", "--help"}, false, ""},
                      CommandLineCase{"PlainStart", {}, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });
