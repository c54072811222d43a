#pragma once
#include <QString>
#include <memory>

// A lock on a side file of the database (<file>.lock) that tells program
// instances and a restore apart: every instance holds it shared while its
// connection is open; a restore needs it alone before it replaces the file.
// The lock is tied to the open file, so the system drops it when a process
// ends, however it ends. The side file is opened read-only, so a user who may
// only read it (another account on a shared folder) locks it all the same.
class InstanceLock {
public:
    enum class Result { Taken, Held, Failed };  // Held: another holder is in the way

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Shared, waiting up to waitMs (-1: Connection::lockWaitMs()) while a
    // restore holds it alone. Null when it could not be taken: Held while a
    // restore holds it, Failed when there is no side file and none can be made.
    static std::unique_ptr<InstanceLock> shared(const QString& databaseFile, int waitMs = -1,
                                                Result* result = nullptr);
    // Alone, without waiting: Held while any instance has the database open.
    static std::unique_ptr<InstanceLock> exclusive(const QString& databaseFile, Result* result = nullptr);

    // What an instance or tool takes before it opens the database for anything:
    // the shared lock, waiting Connection::lockWaitMs(). Throws DbError (Locked:
    // "数据库正在恢复，请稍后再试。") while a restore holds the lock. In a folder
    // this user cannot write, where no side file can be made, it goes on
    // without one: such a user can make no journal there, so writes nothing a
    // restore could strand.
    static std::unique_ptr<InstanceLock> forUse(const QString& databaseFile);

    static QString sideFile(const QString& databaseFile);

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_;
};
