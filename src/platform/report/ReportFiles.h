#pragma once
#include <QString>
#include <QStringList>

// The path of `path`, or of the file in the same folder whose name differs
// from it only in case, so that a save replaces that file instead of doubling it.
QString FileNameInFolder(const QString& path);

// Report templates: mustache-HTML files Qr/<name>.html in the program folder,
// found by name without regard to case. A default for every shipped name is in
// the program's resources (":/korvan/reports/<name>.html").
namespace ReportFiles {

// The shipped template names.
const QStringList& shippedNames();
// The shipped name spelled as shipped ("frHtShoukuan" → "frHtShouKuan"); the
// name itself when it is not shipped.
QString canonicalName(const QString& name);
QString folder();                       // <program folder>/Qr
QString pathOf(const QString& name);    // the existing file in Qr, or Qr/<name>.html
bool hasDefault(const QString& name);
QString defaultText(const QString& name);  // empty when none is shipped

struct Loaded {
    QString text;
    QString fileName;       // the file read, or the resource of the default
    bool fromDefault = false;
    bool found = false;     // false: neither a file nor a default exists
};
// The template in Qr, or the shipped default when the file is missing or unreadable.
Loaded load(const QString& name);

// Writes the template whole or not at all; false with a Chinese reason.
bool save(const QString& name, const QString& text, QString* error);

// Writes the defaults missing from Qr (first start); keeps every existing file.
void deployDefaults();
}
