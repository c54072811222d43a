/*
 * Sets up the contention and failure conditions that save tests run against, on either engine.
 * WriteLockHold starts a transaction on a second connection and, on the server, locks every schema
 * table inside it. failEvery installs a BEFORE trigger, named fail_<event>_<table> in lower case,
 * that raises the given text.
 */
#include "support/WriteLock.h"

#include "data/Schema.h"

#include <QStringList>

WriteLockHold::WriteLockHold(Connection& other)
{
    // The transaction comes first, so the table lock below is taken inside it and is held until
    // tx_ is committed or reset.
    tx_.emplace(other.transaction(true));
    if (other.engine() != Connection::Engine::Server) return;
    QStringList tables;
    for (const Schema::Table& t : Schema::tables()) tables << QString::fromLatin1(t.name);
    other.execScript(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(tables.join(QLatin1Char(','))));
}

void failEvery(Connection& c, const QString& event, const QString& table, const QString& message)
{
    QString text = message;
    // Doubling single quotes lets the text sit inside the SQL string literal of the trigger.
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString name = QStringLiteral("fail_%1_%2").arg(event, table).toLower();
    if (c.engine() == Connection::Engine::File) {
        c.execScript(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, '%4'); END")
                         .arg(name, event, table, text));
        return;
    }
    // The server engine needs a trigger function to raise from; the name is shared by the function
    // and the trigger.
    c.execScript(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN RAISE EXCEPTION '%2'; END $f$;"
                                "CREATE TRIGGER %1 BEFORE %3 ON %4 FOR EACH ROW EXECUTE FUNCTION %1()")
                     .arg(name, text, event, table));
}
