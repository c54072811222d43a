/*
 * Turns a failed or suspicious open of a database file into one sentence naming the file, plus a
 * problem class. Both entry points first check the file's existence, kind and size through
 * fileProblem. DiagnoseOpenFailure then reads the SQLite primary error code and tests the file's
 * size against the smallest page size. For a file the engine rejects as not a database, it also
 * looks at the file header and the byte entropy of the first page. DiagnoseOpenedFile instead asks
 * the open connection for the contract table and its page size. The file is only read, never
 * written.
 */
#include "platform/db/OpenFailure.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QFile>
#include <QFileInfo>
#include <array>
#include <cmath>
#include <sqlcipher/sqlite3.h>

namespace {
// Bits per byte of the first page. An encrypted page reads as noise (close to
// 8); text, zeros and most documents lie far below.
double entropyOfStart(const QString& path)
{
    QFile f(path);
    // An unreadable or empty file scores 0, so DiagnoseOpenFailure takes it for a non-database.
    // Example: 4096 zero bytes give one count with p = 1, so 0 bits; each of the 256 values 16
    // times gives 8 bits.
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray head = f.read(4096);
    if (head.isEmpty()) return 0;
    std::array<int, 256> counts{};
    for (const char c : head) ++counts[static_cast<unsigned char>(c)];
    double bits = 0;
    for (const int n : counts)
        if (n) {
            const double p = double(n) / head.size();
            bits -= p * std::log2(p);
        }
    return bits;
}

bool isPlainSqlite(const QString& path)
{
    QFile f(path);
    // The expected 16 bytes include the terminating NUL of the literal. A file shorter than 16
    // bytes reads fewer bytes and never matches.
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3", 16);
}

OpenDiagnosis said(OpenProblem p, const QString& path, const QString& reason)
{
    // The absolute path names the file the same way whatever the working directory is.
    return {p, QStringLiteral("数据库文件“%1”%2").arg(QFileInfo(path).absoluteFilePath(), reason)};
}

// Every page size the engine uses is a multiple of the smallest one.
constexpr int kSmallestPage = 1024;

bool looksTruncated(const QString& path, int pageSize)
{
    // A page size of 0 or less (unknown) never counts as truncated. Example: 10240 bytes with
    // 4096-byte pages leaves 2048, so the file is damaged.
    return pageSize > 0 && QFileInfo(path).size() % pageSize != 0;
}

OpenDiagnosis fileProblem(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) return said(OpenProblem::Missing, path, QStringLiteral("不存在。"));
    if (info.isDir()) return said(OpenProblem::Folder, path, QStringLiteral("是一个文件夹，不是数据库文件。"));
    if (info.size() == 0) return said(OpenProblem::Empty, path, QStringLiteral("是一个空文件（0 字节），不是数据库。"));
    return {};
}

const QString kDamaged = QStringLiteral("已损坏（文件不完整或数据页损坏）。");
}

OpenDiagnosis DiagnoseOpenedFile(const QString& path, Connection& c)
{
    OpenDiagnosis d = fileProblem(path);
    if (!d.text.isEmpty()) return d;
    if (!c.hasTable(QStringLiteral("Contract")))
        return said(OpenProblem::NotOurs, path, QStringLiteral("是一个数据库，但不是本软件的合同数据库（缺少合同表）。"));
    if (looksTruncated(path, c.scalar(QStringLiteral("PRAGMA page_size")).toInt()))
        return said(OpenProblem::Damaged, path, kDamaged);
    return {};
}

OpenDiagnosis DiagnoseOpenFailure(const QString& path, const DbError& error)
{
    OpenDiagnosis d = fileProblem(path);
    if (!d.text.isEmpty()) return d;
    // Extended result codes carry the primary code in their low byte.
    const int primary = error.code() & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return said(OpenProblem::Locked, path,
                    QStringLiteral("正被其他程序锁定（另一个正在运行的本软件，或备份程序），等待后仍未释放。"));
    if (primary == SQLITE_CORRUPT || looksTruncated(path, kSmallestPage))
        return said(OpenProblem::Damaged, path, kDamaged);
    // The plain SQLite header is tested before entropy, so an unencrypted database is never taken
    // for one with the wrong password. Below 7 bits per byte the start is too regular to be
    // encrypted.
    if (primary == SQLITE_NOTADB) {
        if (isPlainSqlite(path))
            return said(OpenProblem::NotOurs, path, QStringLiteral("是未加密的 SQLite 数据库，不是本软件的数据库。"));
        if (entropyOfStart(path) < 7.0)
            return said(OpenProblem::NotADatabase, path, QStringLiteral("不是数据库文件。"));
        return said(OpenProblem::WrongPassword, path,
                    QStringLiteral("无法用本软件的数据库密码打开：密码不正确，或不是本软件的数据库。"));
    }
    if (primary == SQLITE_CANTOPEN || primary == SQLITE_PERM || primary == SQLITE_READONLY)
        return said(OpenProblem::Other, path, QStringLiteral("无法打开（没有读写权限）。"));
    return said(OpenProblem::Other, path, QStringLiteral("无法打开：%1").arg(error.message()));
}
