/*
 * Classifies a database file by trying it in stages and stopping at the first that fails: opening
 * it with the schema's password, a diagnosis of the opened file, the engine's integrity check,
 * then the schema's list of missing parts. Each stage fills status, detail and problems of the
 * returned value, and text() turns them into one sentence naming the file.
 */
#include "data/DatabaseCheck.h"

#include "data/Schema.h"
#include "platform/db/Connection.h"
#include "platform/db/OpenFailure.h"

#include <QFileInfo>
#include <QStringList>

DatabaseCheck DatabaseCheck::of(const QString& file)
{
    DatabaseCheck r;
    std::unique_ptr<Connection> c;
    try {
        // An open that throws ends the check as CannotOpen, with the failure diagnosis as detail.
        c = Connection::open(file, Schema::databasePassword());
    } catch (const DbError& e) {
        r.status = Status::CannotOpen;
        r.detail = DiagnoseOpenFailure(file, e).text;
        return r;
    }
    try {
        const OpenDiagnosis d = DiagnoseOpenedFile(file, *c);
        if (!d.text.isEmpty()) {
            // Only the Damaged kind of diagnosis maps to Damaged; any other kind with text is
            // CannotOpen.
            r.status = d.problem == OpenProblem::Damaged ? Status::Damaged : Status::CannotOpen;
            r.problems = 1;
            r.detail = d.text;
            return r;
        }
        const Dataset ds = c->query(QStringLiteral("PRAGMA integrity_check"));
        // The engine puts several problems into one row, a line each.
        QStringList lines;
        // Rows "a\nb" and "c" give three lines, so problems is 3 and detail is "a".
        for (int i = 0; i < ds.rowCount(); ++i) lines << ds.text(i, 0).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Only a result of exactly one line "ok" passes; an empty result is reported as Damaged
        // too.
        if (lines != QStringList{QStringLiteral("ok")}) {
            r.status = Status::Damaged;
            r.problems = static_cast<int>(lines.size());
            r.detail = lines.value(0);
            r.report = lines;
            return r;
        }
        const QStringList missing = Schema::missingParts(*c);
        // Incomplete leaves problems at 0; detail joins the missing parts with ", ".
        if (!missing.isEmpty()) {
            r.status = Status::Incomplete;
            r.detail = missing.join(QStringLiteral(", "));
        }
    } catch (const DbError& e) {
        // A file cut short often fails while being read rather than in the check.
        r.status = Status::Damaged;
        r.problems = 1;
        r.detail = e.message();
    }
    return r;
}

QString DatabaseCheck::text(const QString& file) const
{
    const QString name = QFileInfo(file).fileName();
    switch (status) {
    case Status::Ok:
        return QStringLiteral("文件“%1”是完好的数据库。").arg(name);
    case Status::CannotOpen:
        return detail;  // already names the file and the reason
    case Status::Damaged:
        return QStringLiteral("文件“%1”已损坏（%2）。").arg(name, detail);
    case Status::Incomplete:
        return QStringLiteral("文件“%1”不是完整的本系统数据库，缺少：%2。").arg(name, detail);
    }
    return {};
}
