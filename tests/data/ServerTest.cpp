#include "support/Fixture.h"

#include "data/Schema.h"
#include "platform/IniSettings.h"
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

// What only a shared server does: start-up on [config] server, and a server
// that goes away under a running program.
class Server : public KorvanTest {
protected:
    void SetUp() override
    {
        KorvanTest::SetUp();
        if (!onServer()) GTEST_SKIP() << "only a shared server is for this";
    }
    void writeServer(const QString& conninfo)
    {
        IniSettings(ProgramFolder::file(QStringLiteral("config.ini")))
            .writeString(QStringLiteral("config"), QStringLiteral("server"), conninfo);
    }
    QString ourDatabase() { return db().path(); }
    int contracts() { return db().scalar(QStringLiteral("select count(*) from Contract")).toInt(); }
    // Ends this program's session on the server, as a restarted server would.
    void dropSession()
    {
        const qint64 pid = db().scalar(QStringLiteral("select pg_backend_pid()")).toLongLong();
        auto admin = Connection::openServer(serverInfo(QStringLiteral("postgres")));
        admin->scalar(QStringLiteral("select pg_terminate_backend(cast(? as integer))"), {pid});
    }
};

TEST_F(Server, StartsOnTheConfiguredServer)
{
    writeServer(ourDatabase());
    TdmData dm;
    EXPECT_TRUE(dm.ConnectDatabase());
    EXPECT_EQ(dm.ADOcnn().engine(), Connection::Engine::Server);
    EXPECT_EQ(dm.QueryInt(QStringLiteral("select count(*) from OperList where F_Name = 'admin'")), 1);
    EXPECT_TRUE(desktop.dialogTitles.isEmpty());
}

TEST_F(Server, AServerThatCannotServeIsNamedAndTheFileIsOffered)
{
    const struct {
        const char* name;
        QString conninfo;
        const char* reason;
    } cases[] = {
        {"no such database", serverInfo(QStringLiteral("korvan_no_such_db")), "服务器上没有这个数据库"},
        {"server down", QStringLiteral("host=/nonexistent port=1 user=korvan dbname=x"), "数据库服务器没有运行"},
        {"not our schema", serverInfo(QStringLiteral("postgres")), "不是本系统的数据库"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeServer(c.conninfo);
        // The file then chosen is used: the default database of this program folder.
        desktop.answers = {dbFile()};
        QFile::copy(templateFile(), dbFile());
        messages.expect(QString::fromUtf8(c.reason));
        TdmData dm;
        EXPECT_TRUE(dm.ConnectDatabase());
        EXPECT_EQ(dm.ADOcnn().engine(), Connection::Engine::File);
        messages.verifyDone();
    }
}

TEST_F(Server, ALostConnectionIsReportedWritesNothingAndComesBack)
{
    const int before = contracts();
    {
        auto tx = db().transaction(true);
        db().exec(QStringLiteral("insert into Contract(F_cltID, F_name) values(?, ?)"), {900, QStringLiteral("半途")});
        dropSession();
        try {
            tx.commit();
            ADD_FAILURE() << "a commit on a lost connection succeeded";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("数据库未连接"))) << e.message().toStdString();
        }
    }
    // The next action finds the server again; the half-done save is not there.
    EXPECT_EQ(contracts(), before);

    dropSession();
    EXPECT_THROW(db().exec(QStringLiteral("insert into Contract(F_cltID) values(901)")), DbError);
    EXPECT_EQ(contracts(), before);
    db().exec(QStringLiteral("insert into Contract(F_cltID) values(902)"));
    EXPECT_EQ(contracts(), before + 1);
}

TEST_F(Server, AsksForThePasswordTheServerWantsAndNeverStoresIt)
{
    // The suite's login over TCP, its password file set aside: the server
    // wants a password and only the user can give it.
    const QString passfile = QRegularExpression(QStringLiteral("passfile=(\\S+)")).match(ourDatabase()).captured(1);
    QFile stored(passfile);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << qPrintable(passfile);
    const QString password = QString::fromUtf8(stored.readAll()).trimmed().section(QLatin1Char(':'), 4);
    ASSERT_FALSE(password.isEmpty());
    writeServer(ourDatabase() + QStringLiteral(" passfile=") + QDir(home()).filePath(QStringLiteral("no-pgpass")));

    desktop.answers = {password};
    {
        TdmData dm;
        EXPECT_TRUE(dm.ConnectDatabase());
        EXPECT_EQ(dm.QueryInt(QStringLiteral("select count(*) from OperList where F_Name = 'admin'")), 1);
    }
    EXPECT_EQ(desktop.dialogTitles, QStringList{QStringLiteral("连接数据库服务器")});
    QFile ini(ProgramFolder::file(QStringLiteral("config.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains(password.toUtf8()));

    // A wrong password is named, and the folder prompt then offers the file.
    desktop.answers = {QStringLiteral("wrong"), QString()};
    messages.expect(QStringLiteral("用户名或密码不正确"));
    TdmData refused;
    EXPECT_FALSE(refused.ConnectDatabase());
}

namespace {
// A cluster of this test's own (the suite's is shared by programs running
// side by side), stopped and started again at will, removed at the end.
class PrivateCluster {
public:
    PrivateCluster() : dir_(QDir::temp().filePath(QStringLiteral("korvan-pgstop-%1").arg(QCoreApplication::applicationPid())))
    {
        conninfo_ = QString::fromUtf8(script({QStringLiteral("start"), dir_})).trimmed();
    }
    ~PrivateCluster() { script({QStringLiteral("stop"), dir_}); }
    QString info(const QString& database) const { return conninfo_ + QStringLiteral(" dbname=") + database; }
    bool started() const { return !conninfo_.isEmpty(); }
    void pause() { script({QStringLiteral("pause"), dir_}); }
    void resume() { script({QStringLiteral("resume"), dir_}); }

private:
    static QByteArray script(const QStringList& arguments)
    {
        QProcess p;
        p.start(QStringLiteral(KORVAN_SOURCE_DIR "/scripts/pgcluster.sh"), arguments);
        p.waitForFinished(60000);
        return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
    }
    QString dir_;
    QString conninfo_;
};
}

TEST_F(Server, AStoppedServerIsReportedWritesNothingAndReLoginWorksWhenItIsBack)
{
    PrivateCluster cluster;
    ASSERT_TRUE(cluster.started());
    Connection::openServer(cluster.info(QStringLiteral("postgres")))
        ->execScript(QStringLiteral("CREATE DATABASE korvan TEMPLATE template0"));
    Schema::create(*Connection::openServer(cluster.info(QStringLiteral("korvan"))));
    writeServer(cluster.info(QStringLiteral("korvan")));
    TdmData dm;
    ASSERT_TRUE(dm.ConnectDatabase());
    ASSERT_TRUE(dm.ExecSql(QStringLiteral("insert into Contract(F_cltID, F_name) values(1, '停机前')")));

    cluster.pause();
    messages.expect(QStringLiteral("数据库未连接"));
    EXPECT_FALSE(dm.ExecSql(QStringLiteral("insert into Contract(F_cltID, F_name) values(2, '停机时')")));
    messages.verifyDone();

    cluster.resume();
    TdmData again;  // signing in anew
    ASSERT_TRUE(again.ConnectDatabase());
    EXPECT_EQ(again.QueryInt(QStringLiteral("select count(*) from Contract")), 1);
    // The running program finds the server again at its next action.
    EXPECT_TRUE(dm.ExecSql(QStringLiteral("insert into Contract(F_cltID, F_name) values(3, '恢复后')")));
    EXPECT_EQ(again.QueryInt(QStringLiteral("select count(*) from Contract")), 2);
}
