/*
 * Reads and writes the company's particulars in the SysInfo table and checks two of its texts.
 * load reads the nine kColumns of the first row into the record fields in column order, so F_Name
 * lands in address and F_Mem in profile. save writes the same nine columns in the same order,
 * updating the existing row or inserting one. HomePageUrl and IsEmailAddress are pure text helpers
 * that touch no database.
 */
#include "maintenance/CompanyInfo.h"

#include "platform/db/Connection.h"

#include <QRegularExpression>

namespace {
// The column order here is the order of the fields array in load and of the values list in save;
// all three must stay aligned.
const QString kColumns = QStringLiteral("F_Code,F_Name,F_Manager,F_Phone,F_HandPhone,F_HomePage,F_Email,F_Enroler,F_Mem");
}

CompanyRecord CompanyRecord::load(Connection& c)
{
    CompanyRecord r;
    // Only row 0 is read, so with several rows the one with the lowest F_ID is used.
    const Dataset ds = c.query(QStringLiteral("Select %1 from SysInfo order by F_ID").arg(kColumns));
    if (ds.isEmpty()) return r;
    QString* fields[] = {&r.code, &r.address, &r.manager, &r.phone, &r.handPhone,
                         &r.homePage, &r.email, &r.enroler, &r.profile};
    for (int i = 0; i < 9; ++i) *fields[i] = ds.text(0, i);
    return r;
}

void CompanyRecord::save(Connection& c) const
{
    const QVariantList values = {code.trimmed(),  address.trimmed(),  manager.trimmed(),
                                 phone.trimmed(), handPhone.trimmed(), homePage.trimmed(),
                                 email.trimmed(), enroler.trimmed(),   profile.trimmed()};
    auto tx = c.transaction(true);
    // The update has no WHERE, so it sets every SysInfo row; changes() is 0 only when the table
    // has no row, and only then is one inserted.
    c.exec(QStringLiteral("Update SysInfo Set F_Code = ?,F_Name = ?,F_Manager = ?,F_Phone = ?,F_HandPhone = ?,"
                          "F_HomePage = ?,F_Email = ?,F_Enroler = ?,F_Mem = ? "),
           values);
    if (c.changes() == 0)
        c.exec(QStringLiteral("insert into SysInfo(%1) values(?,?,?,?,?,?,?,?,?)").arg(kColumns), values);
    // Commit is the last step, so an exception from either exec leaves the transaction
    // uncommitted.
    tx.commit();
}

namespace CompanyInfo {
QString HomePageUrl(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    // "http:\\www.x.com" and "https:x.com" are addresses typed loosely: given
    // "//", so that nothing opens them as a local file.
    static const QRegularExpression web(QStringLiteral("^(https?):[/\\\\]*"), QRegularExpression::CaseInsensitiveOption);
    if (const auto m = web.match(t); m.hasMatch()) return m.captured(1) + QStringLiteral("://") + t.mid(m.capturedEnd());
    // "ftp://…" keeps its scheme; a host with a port ("www.a.com:8080") has none.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return scheme.match(t).hasMatch() ? t : QStringLiteral("http://") + t;
}

bool IsEmailAddress(const QString& text)
{
    for (const QChar ch : text) {
        const bool ok = (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) || (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
                        || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char('@')
                        || ch == QLatin1Char('-') || ch == QLatin1Char('.') || ch == QLatin1Char('_');
        if (!ok) return false;
    }
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    // The character loop allows '@' anywhere, so this test only requires at least one; the parts
    // are split at the first.
    if (at < 0 || text.contains(QStringLiteral(".."))) return false;
    const QString before = text.left(at);
    const QString after = text.mid(at + 1);
    if (before.isEmpty() || after.size() < 4) return false;
    const qsizetype dot = after.indexOf(QLatin1Char('.'));
    // More than two characters after the first dot of the domain.
    return dot >= 0 && after.size() - dot - 1 >= 3;
}
}
