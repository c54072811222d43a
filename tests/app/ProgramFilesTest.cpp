/*
 * Checks three startup pieces against the fixture's home folder. DeployProgramFiles adds the help
 * files and folders but leaves alone a file the user already has. Naming the application sets the
 * desktop file name without setting a display name. The home folder argument is read in both the
 * split and the joined form.
 */
#include "support/Fixture.h"

#include "app/ProgramFiles.h"
#include "app/Startup.h"
#include "data/AppState.h"
#include "platform/MessageTitle.h"

#include <QGuiApplication>

#include <QDir>
#include <QFile>

class ProgramFiles : public KorvanTest {};

TEST_F(ProgramFiles, HelpFilesAndFoldersAppearWithoutOverwriting)
{
    // Written before deploying; reading it back afterwards shows that deployment skips a
    // readme.txt that is already present.
    QFile own(QDir(home()).filePath(QStringLiteral("readme.txt")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("mine");
    own.close();
    DeployProgramFiles();
    for (const char* f : {"whatisnew.txt", "help.html", "Qr", "temp", "images"})
        EXPECT_TRUE(QFileInfo::exists(QDir(home()).filePath(QString::fromLatin1(f)))) << f;
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), QByteArray("mine"));
}

TEST(StartupNaming, WindowsKeepTheirOwnCaptions)
{
    Startup::nameApplication();
    // Qt appends a display name, once set, to every window's title ("登录窗口 — …"):
    // unset, it falls back to the application name and nothing is appended.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("korvan"));
    EXPECT_EQ(messageTitle(), AppStateRecord::ApplicationTitle);
}

TEST(StartupArguments, HomeFolder)
{
    EXPECT_EQ(Startup::homeArgument({QStringLiteral("korvan"), QStringLiteral("--home"), QStringLiteral("/x")}), QStringLiteral("/x"));
    EXPECT_EQ(Startup::homeArgument({QStringLiteral("korvan"), QStringLiteral("--home=/y")}), QStringLiteral("/y"));
    // A --home with nothing after it gives no folder, only an empty string.
    EXPECT_EQ(Startup::homeArgument({QStringLiteral("korvan"), QStringLiteral("--home")}), QString());
}
