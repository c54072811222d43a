#pragma once
#include "support/Fixture.h"

#include "data/Schema.h"
#include "platform/db/Connection.h"

#include <QDir>
#include <QFile>
#include <QString>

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
}
