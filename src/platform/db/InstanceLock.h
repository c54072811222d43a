#pragma once
#include <QString>
#include <memory>

// A lock on a side file of the database (<file>.lock) that tells program
// instances and a restore apart: every instance holds it shared while its
// connection is open; a restore needs it alone before it replaces the file.
// The lock is tied to the open file, so the system drops it when a process
// ends, however it ends.
class InstanceLock {
public:
    enum class Result { Taken, Held, Failed };  // Held: another holder is in the way

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Shared, waiting up to waitMs while a restore holds it alone. Null when it
    // could not be taken (held by a restore, or no side file can be made).
    static std::unique_ptr<InstanceLock> shared(const QString& databaseFile, int waitMs = 5000);
    // Alone, without waiting: Held while any instance has the database open.
    static std::unique_ptr<InstanceLock> exclusive(const QString& databaseFile, Result* result = nullptr);

    static QString sideFile(const QString& databaseFile);

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_;
};
