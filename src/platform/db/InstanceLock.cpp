#include "platform/db/InstanceLock.h"

#include "platform/db/Connection.h"
#include "platform/db/DbCodes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The side file, read-only: flock needs no write access. Made when missing,
// readable by every user whatever the umask, so that another account sharing
// the folder can lock it too.
int openSide(const QString& databaseFile)
{
    const QByteArray path = QFile::encodeName(InstanceLock::sideFile(databaseFile));
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT) return fd;
        fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::fchmod(fd, 0644);
            return fd;
        }
        if (errno != EEXIST) return -1;  // another process made it meanwhile: open that one
    }
    return -1;
}
}

QString InstanceLock::sideFile(const QString& databaseFile) { return databaseFile + QStringLiteral(".lock"); }

InstanceLock::~InstanceLock()
{
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

std::unique_ptr<InstanceLock> InstanceLock::shared(const QString& databaseFile, int waitMs, Result* result)
{
    auto report = [result](Result r) { if (result) *result = r; };
    if (waitMs < 0) waitMs = Connection::lockWaitMs();
    const int fd = openSide(databaseFile);
    if (fd < 0) {
        report(Result::Failed);
        return nullptr;
    }
    QElapsedTimer waited;
    waited.start();
    // flock locks belong to the open file, not the process: two opens in one
    // process exclude each other just as two processes do.
    while (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK || errno == EINTR;
        if (!held || waited.elapsed() >= waitMs) {
            ::close(fd);
            report(held ? Result::Held : Result::Failed);
            return nullptr;
        }
        QThread::msleep(20);
    }
    report(Result::Taken);
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

std::unique_ptr<InstanceLock> InstanceLock::exclusive(const QString& databaseFile, Result* result)
{
    auto report = [result](Result r) { if (result) *result = r; };
    const int fd = openSide(databaseFile);
    if (fd < 0) {
        report(Result::Failed);
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        report(held ? Result::Held : Result::Failed);
        return nullptr;
    }
    report(Result::Taken);
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

std::unique_ptr<InstanceLock> InstanceLock::forUse(const QString& databaseFile)
{
    Result r = Result::Failed;
    auto lock = shared(databaseFile, -1, &r);
    if (lock) return lock;
    if (r == Result::Held)
        throw DbError(DbCode::Locked, QStringLiteral("数据库正在恢复，请稍后再试。"));
    const QString folder = QFileInfo(databaseFile).absolutePath();
    if (!QFileInfo::exists(sideFile(databaseFile)) && ::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return std::unique_ptr<InstanceLock>(new InstanceLock(-1));
    throw DbError(DbCode::CantOpen, QStringLiteral("无法锁定数据库文件：%1").arg(sideFile(databaseFile)));
}
