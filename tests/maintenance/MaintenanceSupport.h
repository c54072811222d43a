#pragma once
#include "support/Fixture.h"

#include "data/Schema.h"
#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <functional>

// Small helpers shared by the maintenance tests.
namespace MaintenanceSupport {
// Number of rows of a table, or of those matching a condition.
inline int count(Connection& c, const QString& table, const QString& where = QString())
{
    return c.scalar(QStringLiteral("select count(*) from %1%2").arg(table, where.isEmpty() ? QString() : QStringLiteral(" where ") + where))
        .toInt();
}

inline bool hasClient(Connection& c, const QString& name)
{
    return c.scalar(QStringLiteral("select count(*) from Client where F_Name = ?"), {name}).toInt() > 0;
}

inline void addClient(Connection& c, const QString& name)
{
    c.exec(QStringLiteral("insert into Client(F_Code,F_Name) values(?,?)"), {name, name});
}

inline QByteArray bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString& file, const QByteArray& data)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// The files of a folder whose names end with the text.
inline QStringList filesEndingWith(const QString& folder, const QString& tail)
{
    return QDir(folder).entryList({QStringLiteral("*") + tail}, QDir::Files);
}

// Makes the next delete from table fail, as a damaged or guarded table would.
inline void refuseDeletes(Connection& c, const QString& table)
{
    if (KorvanTest::onServer()) {
        c.execScript(QStringLiteral("create function keep_rows() returns trigger language plpgsql as "
                                    "$$ begin raise exception '选项不能删除'; end $$; "
                                    "create trigger keep_rows before delete on %1 for each row execute function keep_rows();")
                         .arg(table));
    } else {
        c.exec(QStringLiteral("create trigger keep_rows before delete on %1 begin select raise(abort, '选项不能删除'); end")
                   .arg(table));
    }
}

// Runs fn on what a backup file holds: the database file itself, or on the
// test server a scratch database of our schema the dump is restored into.
inline void withBackup(const QString& backup, const std::function<void(Connection&)>& fn)
{
    if (!KorvanTest::onServer()) {
        fn(*Connection::open(backup, Schema::databasePassword()));
        return;
    }
    static int serial = 0;
    const QString name = QStringLiteral("korvan_s_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
    auto admin = Connection::openServer(KorvanTest::serverInfo(QStringLiteral("postgres")));
    admin->execScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(name));
    struct Drop {
        Connection& admin;
        QString name;
        ~Drop() { admin.execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name)); }
    } drop{*admin, name};
    auto c = Connection::openServer(KorvanTest::serverInfo(name));
    Schema::create(*c);
    QTemporaryDir kept;  // the scratch database's own copy, not the test's
    c->restoreFrom(backup, QString(), kept.path());
    fn(*c->reopen());
}

inline bool backupHasClient(const QString& backup, const QString& name)
{
    bool found = false;
    withBackup(backup, [&](Connection& c) { found = hasClient(c, name); });
    return found;
}

// korvan-admin's arguments for a command on the test's database: the file
// (given first, as the file commands take it) or --server and the database's
// connection string.
inline QStringList adminArgs(const Connection& c, const QString& command, const QStringList& rest)
{
    if (c.engine() == Connection::Engine::Server)
        return QStringList{QStringLiteral("--server"), c.path(), command} + rest;
    return QStringList{command, c.path()} + rest;
}
}
