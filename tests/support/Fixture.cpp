/*
 * Builds each test's database by cloning a seeded template, so the schema is created only once per
 * process. On the file engine the template is a file in a static temporary folder that each test
 * copies; on a server it is a database named after the process id, cloned with CREATE DATABASE …
 * TEMPLATE into one new database per test. SetUp points the program folder at the test's own
 * temporary directory, pins the clock, attaches a fresh connection to a new TdmData and resets the
 * signed-in state. TearDown first checks that every scripted message and modal was used, then
 * releases the data module, resets the clock and drops the server database. The maintenance
 * connection and both templates are function-local statics: they are made on first use and live
 * until the process ends.
 */
#include "support/Fixture.h"

#include "data/AppState.h"
#include "data/Schema.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

// The empty file name marks the first call. The creating connection c is destroyed at the end of
// the block, before any test copies the file.
QString KorvanTest::templateFile()
{
    static QTemporaryDir dir;
    static QString file;
    if (file.isEmpty()) {
        file = dir.filePath(QStringLiteral("template.mdb"));
        auto c = Connection::open(file, Schema::databasePassword(), Connection::OpenMode::Create);
        Schema::create(*c);
    }
    return file;
}

bool KorvanTest::onServer() { return !qEnvironmentVariableIsEmpty("KORVAN_TEST_SERVER"); }

QString KorvanTest::serverInfo(const QString& database)
{
    return QString::fromLocal8Bit(qgetenv("KORVAN_TEST_SERVER")) + QStringLiteral(" dbname=") + database;
}

namespace {
// The server's maintenance connection, and the seeded template database of
// this test program (one per process: programs run side by side).
Connection& serverAdmin()
{
    // Opened on first use against the server's postgres database, because a database cannot be
    // created or dropped from a connection to itself.
    static std::unique_ptr<Connection> admin = Connection::openServer(KorvanTest::serverInfo(QStringLiteral("postgres")));
    return *admin;
}

QString serverTemplate()
{
    static QString name;
    if (name.isEmpty()) {
        // The process id keeps test programs that run side by side from sharing a template. The
        // DROP clears one left behind by an earlier run that had the same id.
        const QString candidate = QStringLiteral("korvan_tpl_%1").arg(QCoreApplication::applicationPid());
        serverAdmin().execScript(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(candidate));
        // template1 carries the citext the administrator made, as in an office's set-up.
        serverAdmin().execScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE template1").arg(candidate));
        auto c = Connection::openServer(KorvanTest::serverInfo(candidate));
        Schema::create(*c);
        // The name is stored only after Schema::create succeeds, so a throw leaves it empty and
        // the next call drops and rebuilds the template.
        name = candidate;
    }
    return name;
}
}

namespace {
// The login may end only its own sessions: an autovacuum worker (the
// administrator's) in the database makes a forced drop fail until it is done.
void dropServerDatabase(const QString& name)
{
    // Up to 51 attempts with 50 pauses of 100 ms between them, about five seconds in all; the 51st
    // failure rethrows.
    for (int attempt = 0;; ++attempt) {
        try {
            serverAdmin().execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
            return;
        } catch (const DbError&) {
            if (attempt == 50) throw;
            QThread::msleep(100);
        }
    }
}
}

void KorvanTest::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    ProgramFolder::set(dir_.path());
    QDir(dir_.path()).mkpath(QStringLiteral("data"));
    Clock::setFixed(QDateTime(QDate(2026, 3, 9), QTime(10, 0, 0)));
    std::unique_ptr<Connection> connection;
    if (onServer()) {
        static int serial = 0;
        const QString tpl = serverTemplate();
        // serial counts this process's tests, so the third test of process 4242 gets
        // korvan_t_4242_3 and no two tests share a database.
        serverDatabase_ = QStringLiteral("korvan_t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        serverAdmin().execScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(serverDatabase_, tpl));
        connection = Connection::openServer(serverInfo(serverDatabase_));
    } else {
        // QFile::copy does not create folders, which is why the data folder is made above.
        ASSERT_TRUE(QFile::copy(templateFile(), dbFile()));
        connection = Connection::open(dbFile(), Schema::databasePassword());
    }
    dm_ = std::make_unique<TdmData>();
    // dmData is set before reloadSettings and attach run, so anything they reach through the
    // global pointer already sees this module.
    dmData = dm_.get();
    dm_->reloadSettings();
    dm_->attach(std::move(connection));
    // A default record first, so nothing a previous test set on AppState carries over.
    AppState() = AppStateRecord{};
    AppState().OperName = QStringLiteral("admin");
    AppState().CanApprove = true;
    for (int i = 1; i <= 11; ++i) AppState().Captions[i] = QStringLiteral("字段%1").arg(i);
    AppState().Captions[12] = AppState().Captions[13] = AppState().Captions[14] = QStringLiteral("2");
}

void KorvanTest::TearDown()
{
    messages.verifyDone();
    modals.verifyDone();
    // The module and its connection go before the drop, so the drop does not meet this test's own
    // session.
    dm_.reset();
    dmData = nullptr;
    Clock::reset();
    if (!serverDatabase_.isEmpty()) dropServerDatabase(serverDatabase_);
}

QString KorvanTest::dbFile() const { return QDir(dir_.path()).filePath(QStringLiteral("data/Contract.mdb")); }

std::unique_ptr<Connection> KorvanTest::secondConnection() const
{
    if (!serverDatabase_.isEmpty()) return Connection::openServer(serverInfo(serverDatabase_));
    return Connection::open(dbFile(), Schema::databasePassword());
}
