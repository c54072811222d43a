#include "platform/db/ConnInfo.h"

#include <QRegularExpression>
#include <QStringList>
#include <libpq-fe.h>

namespace ConnInfo {
namespace {
// A value in the key=value form: quoted when it is empty or holds a blank,
// a quote or a backslash.
QString quoted(const QString& value)
{
    static const QRegularExpression plain(QStringLiteral("^[^\\s'\\\\]+$"));
    if (plain.match(value).hasMatch()) return value;
    QString v = value;
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// What is left of a string libpq cannot read, with whatever looks like a password taken out.
QString roughlyStripped(const QString& conninfo)
{
    QString s = conninfo;
    // key=value: password=secret, password = 'se cret', password='it\'s'
    s.remove(QRegularExpression(QStringLiteral("password\\s*=\\s*('(?:[^'\\\\]|\\\\.)*'?|\\S*)")));
    // URI: scheme://user:secret@host and ?password=secret / &password=secret
    s.replace(QRegularExpression(QStringLiteral("^(postgres(?:ql)?://[^:@/?]*):[^@/?]*@")), QStringLiteral("\\1@"));
    s.remove(QRegularExpression(QStringLiteral("[?&]password=[^&]*")));
    return s.simplified();
}
}

Split splitPassword(const QString& conninfo)
{
    Split out;
    const QByteArray text = conninfo.trimmed().toUtf8();
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(text.constData(), &error);
    if (!options) {
        PQfreemem(error);
        out.conninfo = roughlyStripped(conninfo);
        return out;
    }
    QStringList parts;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val) continue;
        const QString value = QString::fromUtf8(o->val);
        if (qstrcmp(o->keyword, "password") == 0) out.password = value;
        else parts << QString::fromLatin1(o->keyword) + QLatin1Char('=') + quoted(value);
    }
    PQconninfoFree(options);
    out.conninfo = parts.join(QLatin1Char(' '));
    return out;
}

QString scrubbed(const QString& text, const QString& password)
{
    if (password.isEmpty()) return text;
    QString s = text;
    return s.replace(password, QStringLiteral("******"));
}
}
