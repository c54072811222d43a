#include "support/Fixture.h"
#include "NewContractValues.h"

#include "clients/ClientStore.h"
#include "contracts/ContractOperations.h"

#include <QSet>
#include <atomic>
#include <thread>
#include <vector>

// Ten program instances, each with its own connection, saving new contracts
// and new clients at the same moment: every save is stored once, and no link
// key or code is taken twice.
class ConcurrentSaves : public KorvanTest {};

TEST_F(ConcurrentSaves, TenInstancesEachSaveAHundredContractsAndClients)
{
    // Ten writers at once are what the server is for; the file, for one user,
    // is tested with two instances by the contract editor's tests.
    KORVAN_SERVER_ENGINE_ONLY();
    constexpr int instances = 10, saves = 100;
    std::vector<std::unique_ptr<TdmData>> dms;
    for (int i = 0; i < instances; ++i) {
        dms.push_back(std::make_unique<TdmData>());
        dms.back()->attach(secondConnection());
    }
    const int clientsBefore = db().scalar(QStringLiteral("select count(*) from Client")).toInt();
    std::atomic<int> failures{0};
    std::atomic<int> started{0};
    QStringList errors[instances];
    auto run = [&](int instance) {
        TdmData& dm = *dms[instance];
        ++started;
        while (started.load() < instances) std::this_thread::yield();  // all begin together
        for (int i = 0; i < saves; ++i) {
            try {
                // As an editor does: code and key taken on opening, checked again on saving.
                ContractOperations::WriteContract(
                    dm, newContractValues(1, ContractOperations::NextContractCode(dm), QStringLiteral("实例%1-%2").arg(instance).arg(i)),
                    false, 0, true);
                ClientRecord client;
                client.code = NextClientCode(dm);
                client.name = QStringLiteral("客户%1-%2").arg(instance).arg(i);
                if (SaveClient(dm, client, -1, true).status != ClientSaveStatus::Saved) ++failures;
            } catch (const std::exception& e) {
                ++failures;
                errors[instance] << QString::fromUtf8(e.what());
            }
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < instances; ++i) threads.emplace_back(run, i);
    for (std::thread& t : threads) t.join();

    for (const QStringList& e : errors) EXPECT_TRUE(e.isEmpty()) << e.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(failures.load(), 0);
    const Dataset contracts = db().query(QStringLiteral("select F_code, F_cltID from Contract"));
    EXPECT_EQ(contracts.rowCount(), instances * saves);
    QSet<QString> codes;
    QSet<qint64> keys;
    for (int r = 0; r < contracts.rowCount(); ++r) {
        codes << contracts.text(r, 0);
        keys << contracts.integer(r, 1);
    }
    EXPECT_EQ(codes.size(), instances * saves);
    EXPECT_EQ(keys.size(), instances * saves);
    const Dataset clients = db().query(QStringLiteral("select F_Code from Client"));
    EXPECT_EQ(clients.rowCount(), clientsBefore + instances * saves);
    QSet<QString> clientCodes;
    for (int r = 0; r < clients.rowCount(); ++r) clientCodes << clients.text(r, 0);
    EXPECT_EQ(clientCodes.size(), clients.rowCount());
}

// Two users change the same contract: the later save wins as a whole row.
TEST_F(ConcurrentSaves, TheLaterChangeOfOneContractWinsAsAWholeRow)
{
    TdmData first, second;
    first.attach(secondConnection());
    second.attach(secondConnection());
    const auto saved = ContractOperations::WriteContract(
        first, newContractValues(1, QStringLiteral("HT-1"), QStringLiteral("原名")), false, 0, false);
    QVariantMap mine = newContractValues(saved.cltId, QStringLiteral("HT-1"), QStringLiteral("甲改的名"));
    mine[QStringLiteral("status")] = QStringLiteral("甲的状态");
    QVariantMap theirs = newContractValues(saved.cltId, QStringLiteral("HT-1"), QStringLiteral("乙改的名"));
    theirs[QStringLiteral("memo1")] = QStringLiteral("乙的备注");
    ContractOperations::WriteContract(first, mine, true, saved.id, false);
    ContractOperations::WriteContract(second, theirs, true, saved.id, false);
    const Dataset row = db().query(QStringLiteral("select F_name, F_status, F_memo1 from Contract where F_ID = ?"), {saved.id});
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.text(0, 0), QStringLiteral("乙改的名"));
    EXPECT_EQ(row.text(0, 1), QString());  // nothing of the earlier save is mixed in
    EXPECT_EQ(row.text(0, 2), QStringLiteral("乙的备注"));
}
