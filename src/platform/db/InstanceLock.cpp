#include "platform/db/InstanceLock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
int openSide(const QString& databaseFile)
{
    const QByteArray path = QFile::encodeName(InstanceLock::sideFile(databaseFile));
    return ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
}
}

QString InstanceLock::sideFile(const QString& databaseFile) { return databaseFile + QStringLiteral(".lock"); }

InstanceLock::~InstanceLock()
{
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

std::unique_ptr<InstanceLock> InstanceLock::shared(const QString& databaseFile, int waitMs)
{
    const int fd = openSide(databaseFile);
    if (fd < 0) return nullptr;
    QElapsedTimer waited;
    waited.start();
    // flock locks belong to the open file, not the process: two opens in one
    // process exclude each other just as two processes do.
    while (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited.elapsed() >= waitMs) {
            ::close(fd);
            return nullptr;
        }
        QThread::msleep(20);
    }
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
