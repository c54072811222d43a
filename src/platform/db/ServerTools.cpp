#include "platform/db/ServerConnection.h"

#include "platform/db/ConnInfo.h"
#include "platform/db/DbCodes.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>

// The server's own dump and restore programs, run as child processes. None of
// them ever sees a password on its command line (any user of the machine can
// list command lines): it goes through the child's environment.

namespace {
// The server's program of that name, or a DbError saying how to get it.
QString findTool(const QString& name, const QString& what)
{
    const QString tool = QStandardPaths::findExecutable(name);
    if (tool.isEmpty())
        throw DbError(DbCode::CantOpen, QStringLiteral("找不到数据库服务器的%1 %2，请安装 PostgreSQL 客户端程序（postgresql-client）。")
                                            .arg(what, name));
    return tool;
}

QString restoreTool() { return findTool(QStringLiteral("pg_restore"), QStringLiteral("恢复程序")); }

QString secondsText(int ms) { return QString::number(ms / 1000.0, 'g', 6); }

// The child's environment: ours, with the password when there is one.
QProcessEnvironment toolEnvironment(const QString& password)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!password.isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), password);
    return env;
}

struct ToolRun {
    bool ok = false;
    bool timedOut = false;
    QByteArray out;
    QString error;  // the tool's own words, first line, without the password
};

// Runs a tool for at most Connection::toolWaitMs(); one that takes longer is
// killed and reported as such.
ToolRun runTool(const QString& tool, const QStringList& args, const QProcessEnvironment& env,
                const QString& password = QString())
{
    const int limit = Connection::toolWaitMs();
    QElapsedTimer clock;
    clock.start();
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(tool, args);
    ToolRun r;
    if (!p.waitForStarted(limit)) {
        r.error = p.errorString();
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    // Reading the output as it comes: a large listing would otherwise fill the pipe.
    while (p.state() != QProcess::NotRunning) {
        const qint64 left = limit - clock.elapsed();
        if (left <= 0) {
            p.kill();
            p.waitForFinished(5000);
            r.timedOut = true;
            r.error = QStringLiteral("%1 超过 %2 秒仍未完成，已停止").arg(QFileInfo(tool).fileName(), secondsText(limit));
            return r;
        }
        p.waitForReadyRead(int(qMin<qint64>(200, left)));
        r.out += p.readAllStandardOutput();
    }
    r.out += p.readAllStandardOutput();
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    r.error = err.isEmpty() ? p.errorString() : err.section(QLatin1Char('\n'), 0, 0);
    r.error.remove(QRegularExpression(QStringLiteral("^pg_(restore|dump): (error: )?")));
    r.error = ConnInfo::scrubbed(r.error, password);
    return r;
}

// ---- what a dump may hold ----

// What prepareSchema makes. A dump of our own database holds them too; the
// restore goes into a database that has them already, so they are left out.
const QSet<QString>& preparedDomains()
{
    static const QSet<QString> names{QStringLiteral("datetext"), QStringLiteral("datetimetext"), QStringLiteral("boolint"),
                                     QStringLiteral("memotext")};
    return names;
}
const QSet<QString>& preparedFunctions()
{
    static const QSet<QString> names{
        QStringLiteral("total"), QStringLiteral("jet_ts"),   QStringLiteral("datediff"),  QStringLiteral("len"),
        QStringLiteral("instr"), QStringLiteral("jet_left"), QStringLiteral("jet_right"), QStringLiteral("mid"),
        QStringLiteral("year"),  QStringLiteral("month"),    QStringLiteral("day"),       QStringLiteral("nz"),
        QStringLiteral("ucase"), QStringLiteral("lcase")};
    return names;
}
constexpr QLatin1String kPreparedExtension("citext");

// The full-text index's trigger functions and triggers, which the data layer
// makes in every database of ours (older ones when they are opened): a dump
// holds them, the restore keeps the functions the database has and restores
// the triggers with their tables.
const QSet<QString>& indexFunctions()
{
    static const QSet<QString> names{QStringLiteral("ft_forget_contract"), QStringLiteral("ft_forget_scan"),
                                     QStringLiteral("ft_forget_attachment")};
    return names;
}
const QSet<QString>& indexTriggers()
{
    static const QSet<QString> names{QStringLiteral("tr_ft_contract_del"), QStringLiteral("tr_ft_contract_upd"),
                                     QStringLiteral("tr_ft_tprec_del"),    QStringLiteral("tr_ft_tprec_upd"),
                                     QStringLiteral("tr_ft_fjrec_del"),    QStringLiteral("tr_ft_fjrec_upd")};
    return names;
}

struct TocEntry {
    QString line;  // as the listing has it, for the use-list
    QString kind;
    QString schema;
    QString tag;
    QString shown;  // kind, schema and name, without the owner
};

// One line of "pg_restore --list": "<id>; <catalog> <oid> <KIND> <schema> <name> <owner>".
bool parseEntry(const QString& line, TocEntry& e)
{
    // Kinds whose names are several words, longest first.
    static const QStringList longKinds{
        QStringLiteral("SEQUENCE OWNED BY"), QStringLiteral("MATERIALIZED VIEW DATA"), QStringLiteral("MATERIALIZED VIEW"),
        QStringLiteral("TABLE DATA"),        QStringLiteral("SEQUENCE SET"),           QStringLiteral("FK CONSTRAINT"),
        QStringLiteral("CHECK CONSTRAINT"),  QStringLiteral("DEFAULT ACL"),            QStringLiteral("EVENT TRIGGER"),
        QStringLiteral("FOREIGN TABLE"),     QStringLiteral("LARGE OBJECT"),           QStringLiteral("ROW SECURITY")};
    static const QRegularExpression head(QStringLiteral("^\\d+; \\d+ \\d+ (.*)$"));
    const QRegularExpressionMatch m = head.match(line);
    if (!m.hasMatch()) return false;
    const QString rest = m.captured(1);
    // The owner is the last word (empty for some entries, leaving a blank).
    const int cut = rest.lastIndexOf(QLatin1Char(' '));
    e.line = line;
    e.shown = cut < 0 ? rest : rest.left(cut);
    e.kind = e.shown.section(QLatin1Char(' '), 0, 0);
    for (const QString& k : longKinds)
        if (e.shown.startsWith(k + QLatin1Char(' '))) {
            e.kind = k;
            break;
        }
    const QString after = e.shown.mid(e.kind.size() + 1);
    e.schema = after.section(QLatin1Char(' '), 0, 0);
    e.tag = after.section(QLatin1Char(' '), 1);
    return true;
}

enum class Verdict { Restore, LeaveOut, Refuse };

// Whether an entry is one of our tables or what belongs to them (their rows,
// key sequences, defaults, constraints and indexes), part of what
// prepareSchema made, or anything else, which a restore of ours never runs.
Verdict judge(const TocEntry& e, const QString& schema, const QSet<QString>& tables)
{
    const bool here = e.schema == schema;
    const QString kind = e.kind;
    auto is = [&](const char* k) { return kind == QLatin1String(k); };
    if (is("TABLE") || is("TABLE DATA")) return here && tables.contains(e.tag) ? Verdict::Restore : Verdict::Refuse;
    if (is("SEQUENCE") || is("SEQUENCE SET") || is("SEQUENCE OWNED BY")) {
        // A key sequence is named after its table.
        if (here)
            for (const QString& t : tables)
                if (e.tag.startsWith(t + QLatin1Char('_'))) return Verdict::Restore;
        return Verdict::Refuse;
    }
    if (is("DEFAULT") || is("CONSTRAINT") || is("FK CONSTRAINT") || is("CHECK CONSTRAINT"))
        return here && tables.contains(e.tag.section(QLatin1Char(' '), 0, 0)) ? Verdict::Restore : Verdict::Refuse;
    if (is("INDEX")) return here ? Verdict::Restore : Verdict::Refuse;
    if (is("ACL")) return Verdict::LeaveOut;  // the restore sets no privileges
    if (is("EXTENSION")) return e.tag == kPreparedExtension ? Verdict::LeaveOut : Verdict::Refuse;
    if (is("SCHEMA")) return e.tag == schema ? Verdict::LeaveOut : Verdict::Refuse;
    if (is("COMMENT"))
        return e.tag == QLatin1String("EXTENSION ") + kPreparedExtension || e.tag == QLatin1String("SCHEMA ") + schema
                   ? Verdict::LeaveOut
                   : Verdict::Refuse;
    if (is("DOMAIN")) return here && preparedDomains().contains(e.tag) ? Verdict::LeaveOut : Verdict::Refuse;
    if (is("FUNCTION") || is("AGGREGATE")) {
        const QString name = e.tag.section(QLatin1Char('('), 0, 0);
        return here && (preparedFunctions().contains(name) || (is("FUNCTION") && indexFunctions().contains(name)))
                   ? Verdict::LeaveOut
                   : Verdict::Refuse;
    }
    if (is("TRIGGER"))
        return here && tables.contains(e.tag.section(QLatin1Char(' '), 0, 0))
                       && indexTriggers().contains(e.tag.section(QLatin1Char(' '), 1))
                   ? Verdict::Restore
                   : Verdict::Refuse;
    return Verdict::Refuse;
}

// The lines of a listing to restore; a DbError naming the first entry that is not ours.
QStringList entriesToRestore(const QByteArray& listing, const QString& schema, const QSet<QString>& tables)
{
    QStringList accepted;
    for (const QString& line : QString::fromUtf8(listing).split(QLatin1Char('\n'))) {
        TocEntry e;
        if (line.startsWith(QLatin1Char(';')) || !parseEntry(line, e)) continue;
        switch (judge(e, schema, tables)) {
        case Verdict::Restore:
            accepted << e.line;
            break;
        case Verdict::LeaveOut:
            break;
        case Verdict::Refuse:
            throw DbError(DbCode::NotADb,
                          QStringLiteral("备份文件中含有不属于本程序数据的内容：%1，未做任何恢复。").arg(e.shown));
        }
    }
    return accepted;
}

// The schema a restore goes into and the tables it has there.
void ourTables(Connection& c, QString& schema, QSet<QString>& tables)
{
    schema = c.scalar(QStringLiteral("select current_schema()")).toString();
    const Dataset ds = c.query(QStringLiteral("select tablename::text from pg_tables where schemaname = current_schema()"));
    for (int r = 0; r < ds.rowCount(); ++r) tables.insert(ds.text(r, 0));
}

// The listing of a dump, or a DbError naming the file and the problem.
QByteArray listingOf(const QString& tool, const QString& file)
{
    const ToolRun list =
        runTool(tool, {QStringLiteral("--list"), QStringLiteral("--"), file}, QProcessEnvironment::systemEnvironment());
    if (list.timedOut) throw DbError(DbCode::Busy, list.error + QStringLiteral("，未做任何恢复。"));
    if (!list.ok)
        throw DbError(DbCode::NotADb, QStringLiteral("文件“%1”不是数据库服务器的备份文件（%2）。")
                                          .arg(QFileInfo(file).fileName(), list.error));
    return list.out;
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

void ServerConnection::backupTo(const QString& target, const std::function<void(int, int)>& progress) const
{
    if (QFileInfo::exists(target)) throw DbError(DbCode::CantOpen, QStringLiteral("备份文件已存在：%1").arg(target));
    const QString tool = findTool(QStringLiteral("pg_dump"), QStringLiteral("备份程序"));
    const ConnInfo::Split info = ConnInfo::splitPassword(path_);
    const QString password = password_.isEmpty() ? info.password : password_;
    // The dump goes to a name this call makes and takes the target's name
    // only when whole; on failure only that file is removed.
    const QFileInfo where(target);
    QString partial;
    {
        QTemporaryFile part(QDir(where.absolutePath()).filePath(where.fileName() + QStringLiteral(".XXXXXX.part")));
        part.setAutoRemove(false);
        if (!part.open())
            throw DbError(DbCode::CantOpen, QStringLiteral("备份失败：无法在文件夹“%1”中写入文件（%2）。")
                                                .arg(QDir::toNativeSeparators(where.absolutePath()), part.errorString()));
        partial = part.fileName();
    }
    if (progress) progress(0, 1);
    const ToolRun r = runTool(tool,
                              {QStringLiteral("--format=custom"), QStringLiteral("--no-owner"),
                               QStringLiteral("--lock-wait-timeout=%1").arg(Connection::lockWaitMs()),
                               QStringLiteral("--file=%1").arg(partial), QStringLiteral("--dbname=%1").arg(info.conninfo)},
                              toolEnvironment(password), password);
    if (!r.ok || !QFile::rename(partial, target)) {
        QFile::remove(partial);
        if (r.timedOut) throw DbError(DbCode::Busy, QStringLiteral("备份失败：%1，未写入任何文件。").arg(r.error));
        const QString why = r.ok ? QStringLiteral("无法写入备份文件：%1").arg(target) : r.error;
        throw DbError(why.contains(QLatin1String("lock")) ? DbCode::Busy : DbCode::CantOpen,
                      QStringLiteral("备份失败：%1").arg(why));
    }
    if (progress) progress(1, 1);
}

QHash<QString, QStringList> ServerConnection::backupTables(const QString& file) const
{
    const QString tool = restoreTool();
    const QString name = QFileInfo(file).fileName();
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The listing proves the dump's format and tells what it holds; reading
    // it whole proves every part is there.
    const QByteArray listing = listingOf(tool, file);
    QString schema;
    QSet<QString> tables;
    ourTables(const_cast<ServerConnection&>(*this), schema, tables);  // reads only
    entriesToRestore(listing, schema, tables);
    auto damaged = [&](const ToolRun& r) {
        if (r.timedOut) return DbError(DbCode::Busy, r.error + QStringLiteral("，未做任何恢复。"));
        return DbError(DbCode::Corrupt, QStringLiteral("文件“%1”已损坏（%2）。").arg(name, r.error));
    };
    const ToolRun whole = runTool(tool, {QStringLiteral("--file=/dev/null"), QStringLiteral("--"), file}, env);
    if (!whole.ok) throw damaged(whole);
    const ToolRun script =
        runTool(tool, {QStringLiteral("--schema-only"), QStringLiteral("--file=-"), QStringLiteral("--"), file}, env);
    if (!script.ok) throw damaged(script);
    return tablesOfScript(QString::fromUtf8(script.out));
}

QString ServerConnection::restoreFrom(const QString& backup, const QString& stamp, const QString& keepFolder)
{
    const QString tool = restoreTool();
    // Only our tables and what belongs to them are restored, into the
    // prepared database as it stands: a dump holding anything else is refused
    // before anything happens.
    QString schema;
    QSet<QString> tables;
    ourTables(*this, schema, tables);
    const QStringList entries = entriesToRestore(listingOf(tool, backup), schema, tables);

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

    // What the restore replaces is first kept as a dump of its own; without it nothing is restored.
    QString database = scalar(QStringLiteral("select current_database()")).toString();
    database.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    const QString when = stamp.isEmpty() ? QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")) : stamp;
    const QString folder = keepFolder.trimmed().isEmpty() ? QFileInfo(backup).absolutePath() : keepFolder.trimmed();
    const QString kept = QDir(folder).filePath(QStringLiteral("%1-before-restore-%2.back").arg(database, when));
    try {
        backupTo(kept);
    } catch (const DbError& e) {
        QString why = e.message();
        if (why.endsWith(QStringLiteral("。"))) why.chop(1);
        throw DbError(e.code(), QStringLiteral("恢复前无法保留原来的数据库（%1），未做任何恢复。").arg(why));
    }

    QTemporaryFile useList(QDir(QDir::tempPath()).filePath(QStringLiteral("korvan-restore-XXXXXX.list")));
    if (!useList.open() || useList.write((entries.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0
        || !useList.flush()) {
        QFile::remove(kept);
        throw DbError(DbCode::CantOpen, QStringLiteral("恢复失败：无法写入临时文件（%1），未做任何恢复。").arg(useList.errorString()));
    }
    const ConnInfo::Split info = ConnInfo::splitPassword(path_);
    const QString password = password_.isEmpty() ? info.password : password_;
    QProcessEnvironment env = toolEnvironment(password);
    // Every lock the restore needs is waited for a bounded time.
    env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c lock_timeout=%1").arg(Connection::lockWaitMs()));
    // One transaction: a restore that fails anywhere leaves the database as it was.
    const ToolRun r = runTool(tool,
                              {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--single-transaction"),
                               QStringLiteral("--exit-on-error"), QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                               QStringLiteral("--use-list=%1").arg(useList.fileName()),
                               QStringLiteral("--dbname=%1").arg(info.conninfo), QStringLiteral("--"), backup},
                              env, password);
    if (!r.ok) {
        // The database is as it was: the copy of it this call made is not needed.
        QFile::remove(kept);
        if (r.timedOut) throw DbError(DbCode::Busy, QStringLiteral("恢复失败：%1，数据库没有任何改变。").arg(r.error));
        throw DbError(r.error.contains(QLatin1String("lock")) ? DbCode::Busy : DbCode::CantOpen,
                      QStringLiteral("恢复失败：%1").arg(r.error));
    }
    // A backup older than the documents' words leaves the words of the data
    // it replaced: they are dropped and read again from the restored data.
    const QString words = QStringLiteral("t_fttext");
    bool wordsRestored = false;
    for (const QString& line : entries) {
        TocEntry e;
        if (parseEntry(line, e) && e.kind == QLatin1String("TABLE") && e.tag == words) wordsRestored = true;
    }
    if (tables.contains(words) && !wordsRestored) {
        try {
            exec(QStringLiteral("delete from %1").arg(words));
        } catch (const DbError&) {
            // The restore stands; the words of the replaced data stay until the index is rebuilt.
        }
    }
    return kept;
}

void ServerConnection::compact()
{
    // Rewriting a large database may rightly outlast any statement bound; a
    // dead network still ends it through the keepalives.
    unbounded_ = true;
    try {
        // Our own tables: the login may not vacuum the server's catalogs, and
        // asking would only bring a warning for each.
        const Dataset tables = query(QStringLiteral("select quote_ident(tablename) from pg_tables where schemaname = current_schema()"));
        QStringList names;
        for (int r = 0; r < tables.rowCount(); ++r) names << tables.text(r, 0);
        if (!names.isEmpty()) execScript(QStringLiteral("VACUUM (ANALYZE) %1").arg(names.join(QStringLiteral(", "))));
    } catch (...) {
        unbounded_ = false;
        throw;
    }
    unbounded_ = false;
}
