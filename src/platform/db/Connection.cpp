#include "platform/db/Connection.h"

#include <atomic>

namespace {
std::atomic<int> lockWait{5000};
std::atomic<int> networkWait{30000};
std::atomic<int> toolWait{10 * 60 * 1000};
}

Connection::~Connection() = default;

namespace {
class WholeReader final : public Connection::Reader {
public:
    WholeReader(std::function<Dataset()> fetch) : fetch_(std::move(fetch)) {}
    bool read(Dataset& into, int) override
    {
        if (fetch_) {
            into = fetch_();
            fetch_ = nullptr;
        }
        return false;
    }

private:
    std::function<Dataset()> fetch_;
};
}

std::unique_ptr<Connection::Reader> Connection::openReader(const QString& sql, const QVariantList& params)
{
    return std::make_unique<WholeReader>([this, sql, params] { return fetch(sql, params, {}); });
}

void Connection::requery(Dataset& ds)
{
    ds = fetch(ds.sql(), ds.params(), ds.namedParams());
}

int Connection::lockWaitMs() { return lockWait.load(); }
void Connection::setLockWaitMs(int ms) { lockWait.store(ms < 0 ? 0 : ms); }
int Connection::networkWaitMs() { return networkWait.load(); }
void Connection::setNetworkWaitMs(int ms) { networkWait.store(qMax(1000, ms)); }

QString serverUnreachableText(const QString& reason)
{
    return QStringLiteral("无法连接数据库服务器：%1").arg(reason);
}
int Connection::toolWaitMs() { return toolWait.load(); }
void Connection::setToolWaitMs(int ms) { toolWait.store(ms < 1 ? 1 : ms); }

Connection::Transaction::Transaction(Connection& c, bool immediate) : c_(&c)
{
    c_->beginTransaction(immediate);
}

Connection::Transaction::Transaction(Transaction&& other) noexcept : c_(other.c_), done_(other.done_)
{
    other.done_ = true;
}

Connection::Transaction::~Transaction()
{
    if (!done_) c_->rollbackQuietly();
}

void Connection::Transaction::commit()
{
    c_->commitTransaction();
    done_ = true;
}
