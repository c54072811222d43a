/*
 * Checks mustache tags and splits a template around its first top-level rows section, and reads
 * and writes page settings kept in meta tags. ScanTemplate walks the tags from left to right with
 * a stack of open sections and reports the first problem it meets. The meta helpers use regular
 * expressions and do not depend on the scanner. ReadPageSetup starts from the ReportPageSetup
 * defaults and overrides only the values it finds and accepts, while WritePaperSettings changes
 * only paper and orientation.
 */
#include "platform/report/ReportTemplate.h"

#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QVector>

namespace {
// A section waiting for its close: tagStart is where its "{{" begins, innerStart is just past its
// closing braces, and line is kept for messages.
struct Open {
    QString name;
    qsizetype tagStart;
    qsizetype innerStart;
    int line;
};

int lineAt(const QString& text, qsizetype pos) { return int(text.left(pos).count(QLatin1Char('\n'))) + 1; }

QString at(int line) { return QStringLiteral("第 %1 行").arg(line); }
}

bool ScanTemplate(const QString& text, TemplateParts* parts, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    QVector<Open> stack;
    TemplateParts out;
    bool bandFound = false;
    qsizetype pos = 0;
    while (true) {
        const qsizetype open = text.indexOf(QLatin1String("{{"), pos);
        if (open < 0) break;
        // A tag opened with three braces must end with three; its content is then not checked at
        // all.
        const bool triple = text.mid(open, 3) == QLatin1String("{{{");
        const QLatin1String closing = triple ? QLatin1String("}}}") : QLatin1String("}}");
        const qsizetype close = text.indexOf(closing, open + (triple ? 3 : 2));
        if (close < 0) return fail(at(lineAt(text, open)) + QStringLiteral("的标记“{{”没有结束的“}}”。"));
        const QString tag = text.mid(open + (triple ? 3 : 2), close - open - (triple ? 3 : 2)).trimmed();
        const qsizetype end = close + closing.size();
        // Empty tags, triple tags and plain variable tags pass without checks; only section,
        // close, delimiter and partial tags are inspected.
        if (!triple && !tag.isEmpty()) {
            const QChar kind = tag.front();
            const QString name = tag.mid(1).trimmed();
            if (kind == QLatin1Char('#') || kind == QLatin1Char('^')) {
                if (name.isEmpty()) return fail(at(lineAt(text, open)) + QStringLiteral("的区段没有名称。"));
                // Both # and ^ sections are pushed; on close, names are compared exactly, with
                // case.
                stack.push_back({name, open, end, lineAt(text, open)});
            } else if (kind == QLatin1Char('/')) {
                if (stack.isEmpty())
                    return fail(at(lineAt(text, open)) + QStringLiteral("的“{{/") + name + QStringLiteral("}}”没有对应的开始标记。"));
                const Open o = stack.takeLast();
                if (o.name != name)
                    return fail(at(lineAt(text, open)) + QStringLiteral("的“{{/") + name + QStringLiteral("}}”与第 ")
                                + QString::number(o.line) + QStringLiteral(" 行的“{{#") + o.name + QStringLiteral("}}”不配对。"));
                // The band is the first section that closes with the stack left empty, was opened
                // with '#' directly after the braces, and is named NAME.rows with a single dot. So
                // "frxDM.rows" gives bandSource "frxDM", while "a.b.rows" and "^frxDM.rows" never
                // become a band. The head excludes the opening tag, the band excludes both tags,
                // and the tail starts after the closing one.
                if (stack.isEmpty() && !bandFound && text.at(o.tagStart + 2) == QLatin1Char('#')
                    && o.name.endsWith(QLatin1String(".rows")) && o.name.count(QLatin1Char('.')) == 1) {
                    bandFound = true;
                    out.bandSource = o.name.left(o.name.size() - 5);
                    out.head = text.left(o.tagStart);
                    out.band = text.mid(o.innerStart, open - o.innerStart);
                    out.tail = text.mid(end);
                }
            } else if (kind == QLatin1Char('=')) {
                return fail(at(lineAt(text, open)) + QStringLiteral("更改了标记符号，报表模板不支持。"));
            } else if (kind == QLatin1Char('>')) {
                return fail(at(lineAt(text, open)) + QStringLiteral("引用了子模板“") + name + QStringLiteral("”，报表模板不支持。"));
            }
        }
        pos = end;
    }
    // Reports the innermost section still open, at the line of its opening tag.
    if (!stack.isEmpty())
        return fail(at(stack.last().line) + QStringLiteral("的区段“{{#") + stack.last().name + QStringLiteral("}}”没有结束标记。"));
    // Without a band, head holds the whole text and bandSource stays empty, so hasBand() is false.
    if (!bandFound) out.head = text;
    // parts is written only on success and may be null when only a check is wanted.
    if (parts) *parts = out;
    return true;
}

QPageLayout ReportPageSetup::pageLayout() const
{
    return QPageLayout(QPageSize(paper), orientation, marginsMm, QPageLayout::Millimeter);
}

namespace {
// The paper names read from and written to templates; an id not listed here maps back to A4.
const struct { const char* name; QPageSize::PageSizeId id; } kPapers[] = {
    {"A4", QPageSize::A4}, {"A3", QPageSize::A3}, {"A5", QPageSize::A5}, {"B5", QPageSize::B5},
    {"Letter", QPageSize::Letter}, {"Legal", QPageSize::Legal},
};

// Both attributes must be double-quoted and adjacent; a meta with another attribute between name
// and content does not match. The first match in the text wins, and its value goes through
// fromHtml so entities become plain characters.
QString metaContent(const QString& html, const QString& name, bool* found)
{
    // <meta name="x" content="y"> in either attribute order.
    const QString n = QRegularExpression::escape(name);
    const QRegularExpression a(QStringLiteral("<meta\\s+name\\s*=\\s*\"%1\"\\s+content\\s*=\\s*\"([^\"]*)\"").arg(n),
                               QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression b(QStringLiteral("<meta\\s+content\\s*=\\s*\"([^\"]*)\"\\s+name\\s*=\\s*\"%1\"").arg(n),
                               QRegularExpression::CaseInsensitiveOption);
    for (const auto& re : {a, b}) {
        const auto m = re.match(html);
        if (m.hasMatch()) {
            *found = true;
            return QTextDocumentFragment::fromHtml(m.captured(1)).toPlainText();
        }
    }
    *found = false;
    return {};
}
}

// An unknown id gives "A4", so a written name can always be read back by paperOf.
QString ReportPageSetup::paperName(QPageSize::PageSizeId id)
{
    for (const auto& p : kPapers)
        if (p.id == id) return QString::fromLatin1(p.name);
    return QStringLiteral("A4");
}

QPageSize::PageSizeId ReportPageSetup::paperOf(const QString& name)
{
    for (const auto& p : kPapers)
        if (name.trimmed().compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) return p.id;
    return QPageSize::A4;
}

ReportPageSetup ReadPageSetup(const QString& html)
{
    ReportPageSetup s;
    bool found = false;
    QString v = metaContent(html, QStringLiteral("paper"), &found);
    if (found) s.paper = ReportPageSetup::paperOf(v);
    v = metaContent(html, QStringLiteral("orientation"), &found);
    // Any value other than "landscape" (in any case) gives portrait.
    if (found) s.orientation = v.trimmed().compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0
                                   ? QPageLayout::Landscape : QPageLayout::Portrait;
    v = metaContent(html, QStringLiteral("margins"), &found);
    if (found) {
        // Needs exactly four comma-separated numbers from 0 to 60 mm, in the order left, top,
        // right, bottom. "10, 15, 10, 20" is accepted; "10,15,10", or a single value of 70, keeps
        // all four defaults.
        const QStringList parts = v.split(QLatin1Char(','));
        if (parts.size() == 4) {
            double m[4];
            bool ok = true;
            for (int i = 0; i < 4; ++i) {
                bool one = false;
                m[i] = parts[i].trimmed().toDouble(&one);
                ok = ok && one && m[i] >= 0 && m[i] <= 60;
            }
            if (ok) s.marginsMm = QMarginsF(m[0], m[1], m[2], m[3]);
        }
    }
    // An empty content still counts as found, so content="" removes the default footer.
    v = metaContent(html, QStringLiteral("page-header"), &found);
    if (found) s.header = v;
    v = metaContent(html, QStringLiteral("page-footer"), &found);
    if (found) s.footer = v;
    return s;
}

QString WritePaperSettings(const QString& text, QPageSize::PageSizeId paper, QPageLayout::Orientation orientation)
{
    QString out = text;
    // A meta already present (name attribute first) has every occurrence replaced; otherwise the
    // tag is put on a new first line. Since orientation is put before paper, a template that has
    // neither ends up with the paper meta first.
    const auto put = [&out](const QString& name, const QString& value) {
        const QString tag = QStringLiteral("<meta name=\"%1\" content=\"%2\">").arg(name, value);
        const QRegularExpression re(QStringLiteral("<meta\\s+name\\s*=\\s*\"%1\"[^>]*>").arg(name),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(out).hasMatch()) out.replace(re, tag);
        else out.prepend(tag + QLatin1Char('\n'));
    };
    put(QStringLiteral("orientation"),
        orientation == QPageLayout::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    put(QStringLiteral("paper"), ReportPageSetup::paperName(paper));
    return out;
}
