#include "support/Fixture.h"

#include "contracts/ContractBrowser.h"
#include "contracts/TFrmMain.h"
#include "platform/Messages.h"
#include "platform/db/DbCodes.h"
#include "widgets/DataGrid.h"
#include "widgets/DatasetModel.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <libpq-fe.h>
#include <list>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// A network that drops without closing, between the program and the server:
// the next step fails within a bound, says the server is unreachable, and a
// commit whose answer never came is reported as of unknown outcome.
namespace {

// A TCP relay of the test's own between the program and the server's port.
// stop() makes every connection it carries go silent without closing (the
// relay's kernel still acknowledges what the program sends, as a router that
// stops forwarding would not, so only the program's own bound can notice);
// connections made after resume() are carried again.
class Relay {
public:
    explicit Relay(int serverPort) : serverPort_(serverPort)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(listener_, 16) != 0
            || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        if (::pipe(wake_) != 0) return;
        thread_ = std::thread([this] { loop(); });
    }
    ~Relay()
    {
        quit_ = true;
        if (thread_.joinable()) {
            (void)!::write(wake_[1], "q", 1);
            thread_.join();
        }
        for (const Pair& p : pairs_) {
            ::close(p.client);
            ::close(p.server);
        }
        ::close(listener_);
        ::close(wake_[0]);
        ::close(wake_[1]);
    }
    int port() const { return port_; }

    // Every connection now carried goes silent for good, and new ones too until resume().
    void stop() { command(Stop); }
    void resume() { command(Resume); }
    // Carries everything up to the client's COMMIT, then goes silent as stop() does:
    // the COMMIT never reaches the server, nor any answer the client.
    void stopAtCommit() { command(AtCommit); }

private:
    enum Command { None, Stop, Resume, AtCommit };
    struct Pair {
        int client;
        int server;
        bool silent;
    };

    void command(Command c)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pending_ = c;
        }
        (void)!::write(wake_[1], "c", 1);
        // Applied by the relay's thread before the caller goes on.
        for (int i = 0; i < 500 && applied_ != c; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        applied_ = None;
    }

    void silenceAll()
    {
        for (Pair& p : pairs_) p.silent = true;
        silent_ = true;
    }

    void loop()
    {
        std::vector<char> buffer(1 << 16);
        while (!quit_) {
            std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
            std::vector<std::pair<Pair*, bool>> owners{{nullptr, false}, {nullptr, false}};
            for (Pair& p : pairs_) {
                if (p.silent) continue;
                fds.push_back({p.client, POLLIN, 0});
                owners.emplace_back(&p, true);
                fds.push_back({p.server, POLLIN, 0});
                owners.emplace_back(&p, false);
            }
            if (::poll(fds.data(), fds.size(), -1) < 0) continue;
            if (fds[0].revents) {
                char c[16];
                (void)!::read(wake_[0], c, sizeof c);
                std::lock_guard<std::mutex> lock(mutex_);
                if (pending_ == Stop) silenceAll();
                if (pending_ == Resume) silent_ = false;
                if (pending_ == AtCommit) atCommit_ = true;
                applied_ = pending_.load();
                pending_ = None;
                continue;
            }
            if (fds[1].revents) {
                const int client = ::accept(listener_, nullptr, nullptr);
                const int server = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                a.sin_port = htons(static_cast<uint16_t>(serverPort_));
                if (client >= 0 && ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                    pairs_.push_back({client, server, silent_});
                } else {
                    ::close(client);
                    ::close(server);
                }
                continue;
            }
            for (size_t i = 2; i < fds.size(); ++i) {
                if (!fds[i].revents) continue;
                auto [pair, fromClient] = owners[i];
                if (pair->silent) continue;
                const int from = fromClient ? pair->client : pair->server;
                const int to = fromClient ? pair->server : pair->client;
                const ssize_t n = ::read(from, buffer.data(), buffer.size());
                if (n <= 0) {
                    ::shutdown(to, SHUT_WR);
                    pair->silent = true;  // nothing more to carry
                    continue;
                }
                // The simple-query message the program sends for COMMIT.
                static const char commit[] = "Q\0\0\0\x0b" "COMMIT";
                if (fromClient && atCommit_
                    && std::search(buffer.data(), buffer.data() + n, commit, commit + sizeof commit - 1)
                           != buffer.data() + n) {
                    silenceAll();
                    atCommit_ = false;
                    break;
                }
                for (ssize_t done = 0; done < n;) {
                    const ssize_t w = ::write(to, buffer.data() + done, static_cast<size_t>(n - done));
                    if (w <= 0) break;
                    done += w;
                }
            }
        }
    }

    int serverPort_;
    int port_ = 0;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::list<Pair> pairs_;  // stable addresses while the loop holds them
    bool silent_ = false;
    bool atCommit_ = false;
    std::mutex mutex_;
    std::atomic<Command> pending_{None};
    std::atomic<Command> applied_{None};
    std::atomic<bool> quit_{false};
};

// The parts of a libpq connection string, by keyword.
QHash<QString, QString> conninfoParts(const QString& conninfo)
{
    QHash<QString, QString> parts;
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    PQfreemem(error);
    if (!options) return parts;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val) parts.insert(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
    PQconninfoFree(options);
    return parts;
}

// The relay gives up a silent connection within the statement bound plus the
// network bound; set low here, the test proves only that it is bounded.
constexpr int kNetworkWaitMs = 2000;
constexpr int kLockWaitMs = 500;
constexpr qint64 kBoundedMs = 15000;

class NetworkLoss : public KorvanTest {
protected:
    void SetUp() override
    {
        KorvanTest::SetUp();
        KORVAN_SERVER_ENGINE_ONLY();
        savedNetwork_ = Connection::networkWaitMs();
        savedLock_ = Connection::lockWaitMs();
        Connection::setNetworkWaitMs(kNetworkWaitMs);
        Connection::setLockWaitMs(kLockWaitMs);
        const auto ours = conninfoParts(db().path());
        relay_ = std::make_unique<Relay>(ours.value(QStringLiteral("port"), QStringLiteral("5432")).toInt());
        ASSERT_GT(relay_->port(), 0);
        // Our own connection string with the relay's address (the login, the
        // database and the password file stay).
        QStringList parts{QStringLiteral("host=127.0.0.1"), QStringLiteral("port=%1").arg(relay_->port())};
        for (auto it = ours.cbegin(); it != ours.cend(); ++it)
            if (it.key() != QLatin1String("host") && it.key() != QLatin1String("hostaddr") && it.key() != QLatin1String("port"))
                parts << QStringLiteral("%1='%2'").arg(it.key(), QString(it.value()).replace(QLatin1Char('\''), QStringLiteral("\\'")));
        viaRelay_ = parts.join(QLatin1Char(' '));
    }
    void TearDown() override
    {
        if (relay_) {
            Connection::setNetworkWaitMs(savedNetwork_);
            Connection::setLockWaitMs(savedLock_);
        }
        KorvanTest::TearDown();
        relay_.reset();
    }

    // A connection of the program's through the relay.
    std::unique_ptr<Connection> openViaRelay() { return Connection::openServer(viaRelay_); }
    int contracts() { return db().scalar(QStringLiteral("select count(*) from Contract")).toInt(); }

    std::unique_ptr<Relay> relay_;
    QString viaRelay_;

private:
    int savedNetwork_ = 0;
    int savedLock_ = 0;
};

// What is under way when the network goes silent, and what the user is told.
struct SilenceCase {
    const char* name;
    std::function<void(Connection&, Relay&)> step;  // silences the relay and takes the failing step
    const char* says;
    const char* neverSays;
};

const SilenceCase kSilenceCases[] = {
    {"QueryAfterIdle",
     [](Connection& c, Relay& r) {
         r.stop();
         c.scalar(QStringLiteral("select count(*) from Contract"));
     },
     "未保存任何数据", nullptr},
    {"WriteInATransaction",
     [](Connection& c, Relay& r) {
         auto tx = c.transaction(true);
         r.stop();
         c.exec(QStringLiteral("insert into Contract(F_cltID, F_name) values(801, '半途')"));
     },
     "未保存任何数据", nullptr},
    {"KeyOfTheNewRow",
     [](Connection& c, Relay& r) {
         c.exec(QStringLiteral("insert into Client(F_code, F_name) values('0801', '断网')"));
         r.stop();
         c.lastInsertId();
     },
     "无法连接数据库服务器", nullptr},
    {"CommitAfterSilence",
     [](Connection& c, Relay& r) {
         auto tx = c.transaction(true);
         c.exec(QStringLiteral("insert into Contract(F_cltID, F_name) values(802, '半途')"));
         r.stop();
         tx.commit();
     },
     "无法确认数据是否已保存，请刷新后核对。", "未保存任何数据"},
    {"CommitOnTheWay",
     [](Connection& c, Relay& r) {
         auto tx = c.transaction(true);
         c.exec(QStringLiteral("insert into Contract(F_cltID, F_name) values(803, '半途')"));
         r.stopAtCommit();
         tx.commit();
     },
     "无法确认数据是否已保存，请刷新后核对。", "未保存任何数据"},
};

class SilentNetwork : public NetworkLoss, public ::testing::WithParamInterface<SilenceCase> {};

TEST_P(SilentNetwork, FailsWithinTheBoundAndSaysTheServerIsUnreachable)
{
    const SilenceCase& row = GetParam();
    auto c = openViaRelay();
    ASSERT_EQ(c->scalar(QStringLiteral("select 1")).toInt(), 1);
    QElapsedTimer waited;
    waited.start();
    try {
        row.step(*c, *relay_);
        ADD_FAILURE() << "a step on a silent network succeeded";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), DbCode::NotConnected) << e.message().toStdString();
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("无法连接数据库服务器"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(row.says))) << e.message().toStdString();
        if (row.neverSays) EXPECT_FALSE(e.message().contains(QString::fromUtf8(row.neverSays))) << e.message().toStdString();
    }
    EXPECT_LT(waited.elapsed(), kBoundedMs);
    // The steps after it on the dead network fail at once, not each after a wait.
    waited.restart();
    EXPECT_THROW(c->scalar(QStringLiteral("select 1")), DbError);
    EXPECT_LT(waited.elapsed(), kNetworkWaitMs);
}

INSTANTIATE_TEST_SUITE_P(Rows, SilentNetwork, ::testing::ValuesIn(kSilenceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetworkLoss, ACommitTheServerAnswersWithRollbackIsAFailureAndSavesNothing)
{
    const int before = contracts();
    {
        auto tx = db().transaction(true);
        db().exec(QStringLiteral("insert into Contract(F_cltID, F_name) values(810, '前一步')"));
        EXPECT_THROW(db().exec(QStringLiteral("insert into no_such_table values(1)")), DbError);
        try {
            tx.commit();
            ADD_FAILURE() << "a commit of an aborted transaction succeeded";
        } catch (const DbError& e) {
            EXPECT_NE(e.code(), DbCode::NotConnected);
            EXPECT_TRUE(e.message().contains(QStringLiteral("未保存任何数据"))) << e.message().toStdString();
        }
    }
    EXPECT_EQ(contracts(), before);
}

TEST_F(NetworkLoss, AKeyThatCannotBeReadIsAFailureNotZero)
{
    auto fresh = secondConnection();  // no row inserted on it yet
    EXPECT_THROW(fresh->lastInsertId(), DbError);
}

// The main window on a connection through the relay when the network goes
// silent: the failing command's message says the server is unreachable and
// asks whether to connect again.
struct ReconnectCase {
    const char* name;
    bool networkBack;     // new connections are carried again
    int contractsListed;  // rows in the list afterwards, beyond those before
};

const ReconnectCase kReconnectCases[] = {
    {"NetworkBackListReadAgain", true, 1},
    {"StillUnreachableDeclined", false, 0},
};

class ReconnectOffer : public NetworkLoss, public ::testing::WithParamInterface<ReconnectCase> {};

TEST_P(ReconnectOffer, AfterTheFailureTheUserIsOfferedToReconnect)
{
    const ReconnectCase& row = GetParam();
    dmData->attach(openViaRelay());
    db().exec(QStringLiteral("insert into Contract(F_cltID, F_code, F_name) values(820, 'HT-820', '在列')"));
    auto frm = std::make_unique<TFrmMain>();
    frm->show();
    QAbstractItemModel* list = frm->browser()->mainGrid()->model();
    const int listed = list->rowCount();
    ASSERT_GT(listed, 0);
    // Saved by another user meanwhile: only a list read anew shows it.
    secondConnection()->exec(QStringLiteral("insert into Contract(F_cltID, F_code, F_name) values(821, 'HT-821', '新')"));

    relay_->stop();
    if (row.networkBack) relay_->resume();
    messages.expect(QStringLiteral("真的要保存当前网格设置吗"), 1);
    messages.expect(ConnectionLoss::question(), 1);
    if (!row.networkBack) messages.expect(QStringLiteral("无法连接数据库服务器"), 2);
    QElapsedTimer waited;
    waited.start();
    EXPECT_TRUE(frm->runCommand(206));
    EXPECT_LT(waited.elapsed(), 2 * kBoundedMs);
    messages.verifyDone();
    const QStringList shown = messages.shown();
    ASSERT_GE(shown.size(), 2);
    EXPECT_TRUE(shown[1].contains(QStringLiteral("无法连接数据库服务器"))) << shown[1].toStdString();
    EXPECT_EQ(messages.kinds()[1], MessQuestion);
    EXPECT_EQ(list->rowCount(), listed + row.contractsListed);
    EXPECT_TRUE(frm->isVisible());
    frm.reset();
}

INSTANTIATE_TEST_SUITE_P(Rows, ReconnectOffer, ::testing::ValuesIn(kReconnectCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
