#include "platform/db/ServerConnection.h"

#include "platform/db/DbCodes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

// The server's own dump and restore programs, run as child processes.

void ServerConnection::backupTo(const QString& target, const std::function<void(int, int)>& progress) const
{
    if (QFileInfo::exists(target)) throw DbError(DbCode::CantOpen, QStringLiteral("备份文件已存在：%1").arg(target));
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
    if (tool.isEmpty())
        throw DbError(DbCode::CantOpen, QStringLiteral("找不到数据库服务器的备份程序 pg_dump，请安装 PostgreSQL 客户端程序（postgresql-client）。"));
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    QProcess dump;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!password_.isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), password_);
    dump.setProcessEnvironment(env);
    if (progress) progress(0, 1);
    dump.start(tool, {QStringLiteral("--format=custom"), QStringLiteral("--no-owner"),
                      QStringLiteral("--lock-wait-timeout=%1").arg(Connection::lockWaitMs()),
                      QStringLiteral("--file=%1").arg(partial), QStringLiteral("--dbname=%1").arg(path_)});
    const bool finished = dump.waitForFinished(-1);
    if (!finished || dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0 || !QFile::rename(partial, target)) {
        QFile::remove(partial);  // only the copy this call made
        const QString why = QString::fromUtf8(dump.readAllStandardError()).trimmed();
        throw DbError(why.contains(QLatin1String("lock")) ? DbCode::Busy : DbCode::CantOpen,
                      QStringLiteral("备份失败：%1").arg(why.isEmpty() ? dump.errorString() : why));
    }
    if (progress) progress(1, 1);
}

// ---- restore and compaction ----

namespace {
// The server's restore program, or a DbError saying how to get it.
QString restoreTool()
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pg_restore"));
    if (tool.isEmpty())
        throw DbError(DbCode::CantOpen, QStringLiteral("找不到数据库服务器的恢复程序 pg_restore，请安装 PostgreSQL 客户端程序（postgresql-client）。"));
    return tool;
}

struct ToolRun {
    bool ok = false;
    QByteArray out;
    QString error;  // the tool's own words, first line
};

ToolRun runTool(const QString& tool, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(tool, args);
    ToolRun r;
    if (!p.waitForStarted(-1)) {
        r.error = p.errorString();
        return r;
    }
    // Reading the output as it comes: a large listing would otherwise fill the pipe.
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(200);
        r.out += p.readAllStandardOutput();
    }
    r.out += p.readAllStandardOutput();
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    r.error = err.isEmpty() ? p.errorString() : err.section(QLatin1Char('\n'), 0, 0);
    r.error.remove(QRegularExpression(QStringLiteral("^pg_restore: (error: )?")));
    return r;
}

// Table name -> column names from the CREATE TABLE statements of a schema script.
QHash<QString, QStringList> tablesOfScript(const QString& script)
{
    QHash<QString, QStringList> tables;
    static const QRegularExpression create(QStringLiteral("^CREATE TABLE (?:[^ .]+\\.)?\"?([^\" (]+)\"? \\($"));
    QString current;
    for (const QString& line : script.split(QLatin1Char('\n'))) {
        if (current.isEmpty()) {
            const QRegularExpressionMatch m = create.match(line);
            if (m.hasMatch()) {
                current = m.captured(1).toLower();
                tables.insert(current, {});
            }
            continue;
        }
        if (line.startsWith(QLatin1Char(')'))) {
            current.clear();
            continue;
        }
        QString column = line.trimmed().section(QLatin1Char(' '), 0, 0);
        if (column.isEmpty() || column == QLatin1String("CONSTRAINT")) continue;
        if (column.startsWith(QLatin1Char('"'))) column = column.mid(1, column.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        tables[current] << column;
    }
    return tables;
}
}

QHash<QString, QStringList> ServerConnection::backupTables(const QString& file) const
{
    const QString tool = restoreTool();
    const QString name = QFileInfo(file).fileName();
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The listing proves the dump's format; reading it whole proves every part is there.
    const ToolRun list = runTool(tool, {QStringLiteral("--list"), file}, env);
    if (!list.ok)
        throw DbError(DbCode::NotADb,
                      QStringLiteral("文件“%1”不是数据库服务器的备份文件（%2）。").arg(name, list.error));
    const ToolRun whole = runTool(tool, {QStringLiteral("--file=/dev/null"), file}, env);
    if (!whole.ok) throw DbError(DbCode::Corrupt, QStringLiteral("文件“%1”已损坏（%2）。").arg(name, whole.error));
    const ToolRun schema = runTool(tool, {QStringLiteral("--schema-only"), QStringLiteral("--file=-"), file}, env);
    if (!schema.ok) throw DbError(DbCode::Corrupt, QStringLiteral("文件“%1”已损坏（%2）。").arg(name, schema.error));
    return tablesOfScript(QString::fromUtf8(schema.out));
}

QString ServerConnection::restoreFrom(const QString& backup, const QString& stamp)
{
    Q_UNUSED(stamp);
    const QString tool = restoreTool();
    // Another program instance (or any other client) in this database keeps
    // it from being replaced; a session that has just closed may still be
    // listed for a moment.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const int others = scalar(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                                 "and pid <> pg_backend_pid() and backend_type = 'client backend'"))
                               .toInt();
        if (others == 0) break;
        if (waited.elapsed() >= qMin(2000, Connection::lockWaitMs()))
            throw DbError(DbCode::Locked, QStringLiteral("数据库正在被使用！请确定已关闭其它使用该数据库程序！"));
        QThread::msleep(50);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!password_.isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), password_);
    // Every lock the restore needs is waited for a bounded time.
    env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c lock_timeout=%1").arg(Connection::lockWaitMs()));
    // One transaction: a restore that fails anywhere leaves the database as it was.
    const ToolRun r = runTool(tool,
                              {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--single-transaction"),
                               QStringLiteral("--exit-on-error"), QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                               QStringLiteral("--dbname=%1").arg(path_), backup},
                              env);
    if (!r.ok)
        throw DbError(r.error.contains(QLatin1String("lock")) ? DbCode::Busy : DbCode::CantOpen,
                      QStringLiteral("恢复失败：%1").arg(r.error));
    return {};
}

void ServerConnection::compact() { execScript(QStringLiteral("VACUUM (ANALYZE)")); }
