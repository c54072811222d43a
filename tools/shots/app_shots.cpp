/*
 * Registers screenshots of the splash window, the main window with rights applied, and the
 * start-up prompt for the server password.
 */
#include "shots/Shots.h"

#include "app/TfrmSplash.h"
#include "access/OperAccess.h"
#include "contracts/TFrmMain.h"
#include "platform/Desktop.h"

#include <QInputDialog>
#include <memory>

REGISTER_SHOT("splash", [] {
    TfrmSplash s;
    Shots::save(&s, QStringLiteral("splash"));
});

REGISTER_SHOT("main", [] {
    TFrmMain m;
    m.resize(1200, 760);
    SetLimits(m);
    Shots::save(&m, QStringLiteral("main"));
    m.hide();
});

// Asked at start-up when the database server wants a password.
REGISTER_SHOT("server_password", [] {
    // The unique_ptr owns the prompt, so it is deleted when the shot ends.
    std::unique_ptr<QInputDialog> d(Desktop::makePasswordPrompt(nullptr, QStringLiteral("连接数据库服务器"),
                                                                QStringLiteral("数据库服务器的登录密码：")));
    Shots::save(d.get(), QStringLiteral("server_password"));
});
