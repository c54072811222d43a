/*
 * Starts the program. Command-line answers come first, before any application object exists. The
 * application object, icon and program folder follow. Next come a splash window and the data
 * module, whose callbacks let it change, hide or reopen the splash while connecting. After the
 * database connects, the program files are deployed and the main window is built behind the
 * splash. The splash and its callbacks are then dropped, and the main window is shown only after a
 * successful sign-in.
 */
#include "app/Startup.h"

#include "access/OperAccess.h"
#include "app/ProgramFiles.h"
#include "app/TfrmSplash.h"
#include "contracts/TFrmMain.h"
#include "data/AppState.h"
#include "data/DataDm.h"
#include "platform/GuardedApplication.h"
#include "platform/Messages.h"
#include "platform/MessageTitle.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QThread>
#include <cstdio>
#include <memory>

// The resources live in the static core library: name them before the first use.
static void initResources() { Q_INIT_RESOURCE(korvan); }

namespace Startup {
QString homeArgument(const QStringList& args)
{
    for (int i = 1; i < args.size(); ++i) {
        // Both "--home DIR" and "--home=DIR" are accepted, and the first one found wins; mid(7)
        // skips the seven characters of "--home=", so "--home=/tmp/k" gives "/tmp/k". A trailing
        // "--home" with no value is passed over.
        if (args[i] == QLatin1String("--home") && i + 1 < args.size()) return args[i + 1];
        if (args[i].startsWith(QLatin1String("--home="))) return args[i].mid(7);
    }
    return {};
}

QString helpText()
{
    return QStringLiteral(
        "用法: korvan [--home DIR] [--help] [--version]\n"
        "Korvan合同管理软件(企业版)\n\n"
        "  --home DIR   以 DIR 为程序文件夹（config.ini、data/Contract.mdb、Qr、temp、images）\n"
        "  --help       显示本说明并退出\n"
        "  --version    显示版本并退出\n\n"
        "不给 --home 时，程序所在文件夹可写且含有 config.ini 则用它（便携副本），\n"
        "否则用用户自己的数据文件夹（$XDG_DATA_HOME/korvan，通常为 ~/.local/share/korvan）。\n");
}

bool answerCommandLine(const QStringList& args)
{
    // Index 0 is the program name. The value after --home is skipped, so "--home --help" names a
    // folder called "--help" instead of printing help.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--home")) {
            ++i;  // its value is a folder name, whatever it reads
            continue;
        }
        if (args[i] == QLatin1String("--help") || args[i] == QLatin1String("-h")) {
            std::fputs(helpText().toUtf8().constData(), stdout);
            return true;
        }
        if (args[i] == QLatin1String("--version")) {
            std::printf("korvan %s\n", KORVAN_VERSION);
            return true;
        }
    }
    return false;
}

bool prepareProgramFolder(const QString& homeArgument, QString* error)
{
    const ProgramFolder::Choice choice = ProgramFolder::chooseForProcess(homeArgument);
    // Source::None means that no folder could be chosen; the note then carries the reason back to
    // the caller.
    if (choice.source == ProgramFolder::Source::None) {
        if (error) *error = choice.note;
        return false;
    }
    // On success a non-empty note is only printed to standard error.
    if (!choice.note.isEmpty()) std::fprintf(stderr, "%s\n", choice.note.toUtf8().constData());
    if (!ProgramFolder::create(choice.folder, error)) return false;
    ProgramFolder::set(choice.folder);
    return true;
}

void nameApplication()
{
    // The menu entry's name, so that desktops match the windows to it.
    QGuiApplication::setDesktopFileName(QStringLiteral("korvan"));
    setMessageTitle(AppStateRecord::ApplicationTitle);
}

int run(int argc, char** argv)
{
    {
        // Before any window: these answers need no display.
        QStringList args;
        for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
        if (answerCommandLine(args)) return 0;
    }
    GuardedApplication app(argc, argv);
    nameApplication();
    initResources();
    QIcon icon;
    for (const char* size : {"32", "64", "256"})
        icon.addFile(QStringLiteral(":/korvan/icons/korvan-%1.png").arg(QLatin1String(size)));
    QApplication::setWindowIcon(icon);
    QString folderError;
    if (!prepareProgramFolder(homeArgument(app.arguments()), &folderError)) {
        std::fprintf(stderr, "%s\n", folderError.toUtf8().constData());
        // The reason is written to standard error and also shown in a message box, because the
        // program may have been started without a terminal.
        ShowMess(folderError, MessError);
        return 1;
    }

    auto splash = std::make_unique<TfrmSplash>();
    splash->show();
    splash->setStatus(splash->status());

    TdmData dm;
    dmData = &dm;
    // The callbacks capture the local splash pointer by reference. They check it for null because
    // onSplashVisible(false) may already have destroyed the splash.
    dm.onSplashText = [&](const QString& text) { if (splash) splash->setStatus(text); };
    dm.onSplashVisible = [&](bool visible) {
        if (!visible) {
            splash.reset();
        } else if (!splash) {
            splash = std::make_unique<TfrmSplash>();
            splash->show();
        }
    };
    // A failed connection ends the program with exit code 0.
    if (!dm.ConnectDatabase()) return 0;
    DeployProgramFiles();
    // The data module may have hidden the splash during the connection, so it is made again here
    // for the remaining steps.
    if (!splash) {
        splash = std::make_unique<TfrmSplash>();
        splash->show();
    }

    splash->setStatus(QStringLiteral("连接成功，正在登录 ....."));
    // The main window is built while the splash is still up, but it is shown only after the
    // sign-in below.
    TFrmMain mainWindow;
    splash->setStatus(QStringLiteral("连接成功，正在登录 ..."));
    QThread::msleep(20);
    splash->setStatus(QStringLiteral("连接成功，正在登录 ....."));
    splash.reset();
    // With the splash gone, the callbacks are cleared so that later data-module calls cannot
    // reopen it.
    dm.onSplashText = nullptr;
    dm.onSplashVisible = nullptr;

    // Cancelling the sign-in, or failing it too often, ends the program
    // before the main window is ever shown.
    if (!OperLogin(0)) return 0;

    mainWindow.show();
    return app.exec();
}
}
