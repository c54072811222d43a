#pragma once
#include <QString>
#include <QStringList>

// Whether a file is a sound database of ours: it opens with the database
// password, passes the engine's integrity check and holds every table and
// column of the schema. Used before a restore and by korvan-admin check.
struct DatabaseCheck {
    enum class Status { Ok, CannotOpen, Damaged, Incomplete };
    Status status = Status::Ok;
    // CannotOpen: the engine's reason; Damaged: the first problem and how many;
    // Incomplete: the missing tables and columns.
    QString detail;
    int problems = 0;  // Damaged: how many problems the check listed
    QStringList report;  // Damaged by the integrity check: every problem it listed, a line each

    bool ok() const { return status == Status::Ok; }
    // One Chinese sentence naming the file and what is wrong with it.
    QString text(const QString& file) const;

    static DatabaseCheck of(const QString& file);
};
