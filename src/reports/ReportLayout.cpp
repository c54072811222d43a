/*
 * Turns a ReportLayout into a mustache template for list reports and reads that template back into
 * the layout. GenerateTemplate writes the layout as compact JSON inside a leading HTML comment,
 * then the page's meta tags, a style block, the title lines and a table whose rows repeat over the
 * source dataset. ReadLayout parses that JSON through fromJson, which rejects unknown or
 * out-of-range values. It accepts the layout only when regenerating the template reproduces the
 * text exactly. Layouts compare equal through their JSON. GuessFormat and AlignOfFormat give a new
 * column its defaults from the field's name.
 */
#include "reports/ReportLayout.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// The template must begin with this marker; ReadLayout takes the JSON from its end up to the first
// kMarkEnd.
const QString kMark = QStringLiteral("<!-- korvan-layout ");
const QString kMarkEnd = QStringLiteral(" -->\n");
// fromJson rejects a whole layout that has a column format outside this list.
const QStringList kFormats = {QStringLiteral("text"), QStringLiteral("code"), QStringLiteral("money"), QStringLiteral("date"),
                              QStringLiteral("percent")};
// fromJson rejects a whole layout whose paper name is not in this list.
const QStringList kPapers = {QStringLiteral("A4"), QStringLiteral("A3"), QStringLiteral("A5"), QStringLiteral("B5"),
                             QStringLiteral("Letter"), QStringLiteral("Legal")};

// Text typed in the visual page is text: markup characters become entities;
// mustache tags ({{printDate}}…) stay tags.
QString html(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        // Line breaks become spaces, so a typed value stays on the one line of its meta tag,
        // heading or cell.
        case '\n': case '\r': out += QLatin1Char(' '); break;
        default: out += c;
        }
    }
    return out;
}

// 1 is centre, 2 is right, and any other value is left.
const char* alignName(int a) { return a == 1 ? "center" : a == 2 ? "right" : "left"; }

// Only "text" cells may wrap; cell gives every other format class "n", which the style block sets
// to nowrap.
bool breaks(const QString& format) { return format == QLatin1String("text"); }

QString cell(const LayoutColumn& c, const QString& content)
{
    return QStringLiteral("<td align=\"%1\"%2>%3</td>")
        .arg(QLatin1String(alignName(c.align)), breaks(c.format) ? QString() : QStringLiteral(" class=\"n\""), content);
}

// For a "percent" field not ending in "rate", the tag sits in a section on the field, so "%"
// prints only when the field has a value: field "share" gives "{{#share}}{{share}}%{{/share}}",
// while "F_rate" gives just "{{F_rate}}".
QString value(const LayoutColumn& c)
{
    const QString tag = QStringLiteral("{{%1}}").arg(c.field);
    // A field named as a rate reaches the report as a percentage already.
    const bool signedBySource = c.field.endsWith(QLatin1String("rate"), Qt::CaseInsensitive);
    if (c.format == QLatin1String("percent") && !signedBySource) return QStringLiteral("{{#%1}}%2%{{/%1}}").arg(c.field, tag);
    return tag;
}

// "v" is the format version; fromJson accepts only 1. Every field written here counts for
// operator== and for ReadLayout's round trip.
QJsonObject toJson(const ReportLayout& l)
{
    QJsonArray cols;
    for (const LayoutColumn& c : l.columns)
        cols.append(QJsonObject{{QStringLiteral("field"), c.field}, {QStringLiteral("title"), c.title},
                                {QStringLiteral("width"), c.width}, {QStringLiteral("align"), c.align},
                                {QStringLiteral("format"), c.format}});
    return QJsonObject{
        {QStringLiteral("v"), 1},
        {QStringLiteral("name"), l.name},
        {QStringLiteral("source"), l.source},
        {QStringLiteral("paper"), l.paper},
        {QStringLiteral("landscape"), l.landscape},
        {QStringLiteral("margins"), QJsonArray{l.margins[0], l.margins[1], l.margins[2], l.margins[3]}},
        {QStringLiteral("header"), l.header},
        {QStringLiteral("footer"), l.footer},
        {QStringLiteral("title"), l.title},
        {QStringLiteral("subtitle"), l.subtitle},
        {QStringLiteral("bodyPt"), l.bodyPt},
        {QStringLiteral("headingPt"), l.headingPt},
        {QStringLiteral("gridColumns"), l.gridColumns},
        {QStringLiteral("numbered"), l.numbered},
        {QStringLiteral("totals"), l.totals},
        {QStringLiteral("columns"), cols},
    };
}

// Accepts only a JSON number without a fraction, within lo..hi inclusive: 12.0 gives 12, while
// 12.5 or a margin of 61 fails. *out is written only on success.
bool inRange(const QJsonValue& v, int lo, int hi, int* out)
{
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    if (d != int(d) || d < lo || d > hi) return false;
    *out = int(d);
    return true;
}

// Fills *l while validating and returns false at the first bad value, leaving *l partly filled.
// Missing strings and booleans read as empty or false. Missing numbers fail, because inRange needs
// a number.
bool fromJson(const QJsonObject& o, ReportLayout* l)
{
    // A missing "v" reads as 0 and is refused.
    if (o.value(QStringLiteral("v")).toInt() != 1) return false;
    l->name = o.value(QStringLiteral("name")).toString();
    l->source = o.value(QStringLiteral("source")).toString();
    l->paper = o.value(QStringLiteral("paper")).toString();
    l->landscape = o.value(QStringLiteral("landscape")).toBool();
    const QJsonArray m = o.value(QStringLiteral("margins")).toArray();
    // The source must be set, because every row, sum and column tag names it.
    if (m.size() != 4 || !kPapers.contains(l->paper) || l->source.isEmpty()) return false;
    for (int i = 0; i < 4; ++i)
        if (!inRange(m[i], 0, 60, &l->margins[i])) return false;
    l->header = o.value(QStringLiteral("header")).toString();
    l->footer = o.value(QStringLiteral("footer")).toString();
    l->title = o.value(QStringLiteral("title")).toString();
    l->subtitle = o.value(QStringLiteral("subtitle")).toString();
    if (!inRange(o.value(QStringLiteral("bodyPt")), 5, 30, &l->bodyPt)) return false;
    if (!inRange(o.value(QStringLiteral("headingPt")), 5, 48, &l->headingPt)) return false;
    l->gridColumns = o.value(QStringLiteral("gridColumns")).toBool();
    l->numbered = o.value(QStringLiteral("numbered")).toBool();
    l->totals = o.value(QStringLiteral("totals")).toBool();
    // A missing or empty "columns" array is accepted and gives a layout without columns.
    l->columns.clear();
    for (const QJsonValue& v : o.value(QStringLiteral("columns")).toArray()) {
        const QJsonObject c = v.toObject();
        LayoutColumn col;
        col.field = c.value(QStringLiteral("field")).toString();
        col.title = c.value(QStringLiteral("title")).toString();
        col.format = c.value(QStringLiteral("format")).toString();
        if (col.field.isEmpty() || !kFormats.contains(col.format)) return false;
        if (!inRange(c.value(QStringLiteral("width")), 0, 100, &col.width)) return false;
        if (!inRange(c.value(QStringLiteral("align")), 0, 2, &col.align)) return false;
        l->columns << col;
    }
    return true;
}
}

// Two layouts are equal exactly when every serialised field matches, including each margin and
// column in order.
bool ReportLayout::operator==(const ReportLayout& o) const { return toJson(*this) == toJson(o); }

QString GenerateTemplate(const ReportLayout& l)
{
    // "--" may not appear inside a comment; JSON reads "\u002d" as "-".
    QString json = QString::fromUtf8(QJsonDocument(toJson(l)).toJson(QJsonDocument::Compact));
    json.replace(QLatin1String("--"), QLatin1String("-\\u002d"));

    QString t = kMark + json + kMarkEnd;
    t += QStringLiteral("<!-- %1：由“报表设计”的可视页生成。手工修改后，此模板只能在“高级”页编辑。 -->\n").arg(html(l.name));
    t += QStringLiteral("<meta name=\"paper\" content=\"%1\">\n").arg(l.paper);
    t += QStringLiteral("<meta name=\"orientation\" content=\"%1\">\n")
             .arg(l.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    // Margins are written in the order left, top, right, bottom.
    t += QStringLiteral("<meta name=\"margins\" content=\"%1,%2,%3,%4\">\n")
             .arg(l.margins[0]).arg(l.margins[1]).arg(l.margins[2]).arg(l.margins[3]);
    t += QStringLiteral("<meta name=\"page-header\" content=\"%1\">\n").arg(html(l.header));
    t += QStringLiteral("<meta name=\"page-footer\" content=\"%1\">\n").arg(html(l.footer));
    // %1 is used twice, for the body and the table; the subtitle is one point larger than the
    // body, so bodyPt 9 gives 10pt.
    t += QStringLiteral("<style>\n"
                        "body { font-size: %1pt; }\n"
                        "h1 { text-align: center; font-size: %2pt; margin-top: 0px; margin-bottom: 2px; }\n"
                        "p.sub { text-align: center; font-size: %3pt; margin-top: 0px; margin-bottom: 4px; }\n"
                        "table.grid { border-collapse: collapse; font-size: %1pt; }\n"
                        "table.grid th { background-color: #e4e4e4; font-weight: bold; border: 1px solid #000000; }\n"
                        "table.grid td { border: 1px solid #000000; }\n"
                        "tr.total td { font-weight: bold; background-color: #f0f0f0; }\n"
                        "td.n, td.right, td.center { white-space: nowrap; }\n"
                        "</style>\n")
             .arg(l.bodyPt).arg(l.headingPt).arg(l.bodyPt + 1);
    // A blank or whitespace-only title or subtitle leaves its line out; a non-blank one is printed
    // untrimmed.
    if (!l.title.trimmed().isEmpty()) t += QStringLiteral("<h1>%1</h1>\n").arg(html(l.title));
    if (!l.subtitle.trimmed().isEmpty()) t += QStringLiteral("<p class=\"sub\">%1</p>\n").arg(html(l.subtitle));

    const QString s = l.source;
    // With numbering, the head, each row and the total row all gain a first cell, so the columns
    // stay aligned.
    const QString no = l.numbered ? QStringLiteral("<th width=\"4%\">序号</th>") : QString();
    const QString noCell = l.numbered ? QStringLiteral("<td align=\"center\" class=\"n\">{{_no}}</td>") : QString();
    const QString noTotal = l.numbered ? QStringLiteral("<td align=\"center\" class=\"n\">合计</td>") : QString();
    t += QStringLiteral("<table class=\"grid\" width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n");
    // The table follows the grid's own columns, rows and footer, so l.columns and l.totals are not
    // used. The footer row appears only when the source's hasFooter is set.
    if (l.gridColumns) {
        t += QStringLiteral("<thead><tr>%2{{#%1.columns}}<th>{{title}}</th>{{/%1.columns}}</tr></thead>\n").arg(s, no);
        t += QStringLiteral("{{#%1.rows}}<tr>%2{{#cells}}<td align=\"{{align}}\" class=\"{{align}}\">{{text}}</td>{{/cells}}</tr>\n"
                            "{{/%1.rows}}")
                 .arg(s, noCell);
        t += QStringLiteral("{{#%1.hasFooter}}<tr class=\"total\">%2{{#%1.footer}}<td align=\"{{align}}\" class=\"{{align}}\">"
                            "{{text}}</td>{{/%1.footer}}</tr>\n{{/%1.hasFooter}}")
                 .arg(s, noTotal);
    } else {
        QString head, row, total;
        // "合计" goes into the first non-money column unless the number column already carries it.
        // Unnumbered with columns code, name and price: code gets "合计", name stays empty and price
        // gets "{{frxDM.sum.price}}".
        bool labelled = l.numbered;
        for (const LayoutColumn& c : l.columns) {
            // A width of 0 writes no width, so the contents decide it.
            head += c.width > 0 ? QStringLiteral("<th width=\"%1%\">%2</th>").arg(c.width).arg(html(c.title))
                                : QStringLiteral("<th>%1</th>").arg(html(c.title));
            row += cell(c, value(c));
            if (c.format == QLatin1String("money")) {
                total += cell(c, QStringLiteral("{{%1.sum.%2}}").arg(s, c.field));
            } else if (!labelled) {
                total += cell(c, QStringLiteral("合计"));
                labelled = true;
            } else {
                total += QStringLiteral("<td></td>");
            }
        }
        t += QStringLiteral("<thead><tr>%1%2</tr></thead>\n").arg(no, head);
        t += QStringLiteral("{{#%1.rows}}<tr>%2%3</tr>\n{{/%1.rows}}").arg(s, noCell, row);
        // With no money columns, the total row holds only its label and empty cells.
        if (l.totals) t += QStringLiteral("<tr class=\"total\">%1%2</tr>\n").arg(noTotal, total);
    }
    t += QStringLiteral("</table>\n");
    return t;
}

// JSON escapes every "--", so the first " -->\n" in the text is the marker's own end.
bool ReadLayout(const QString& text, ReportLayout* layout)
{
    if (!text.startsWith(kMark)) return false;
    const qsizetype end = text.indexOf(kMarkEnd);
    if (end < 0) return false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.mid(kMark.size(), end - kMark.size()).toUtf8(), &error);
    ReportLayout l;
    if (error.error != QJsonParseError::NoError || !doc.isObject() || !fromJson(doc.object(), &l)) return false;
    // Any hand edit, even of whitespace, makes the text unreadable as a layout; *layout is then
    // left as it was.
    if (GenerateTemplate(l) != text) return false;
    *layout = l;
    return true;
}

// The suffix match ignores case and the first match wins: "F_SKprice" gives money, "F_beginDate"
// gives date, and "F_code", "F_ID" and "F_cltID" give code. Anything else, such as "F_SFflag",
// gives text.
QString GuessFormat(const QString& field)
{
    const QString f = field.toLower();
    if (f.endsWith(QLatin1String("price"))) return QStringLiteral("money");
    if (f.endsWith(QLatin1String("date"))) return QStringLiteral("date");
    if (f.endsWith(QLatin1String("code")) || f == QLatin1String("f_id") || f.endsWith(QLatin1String("cltid")))
        return QStringLiteral("code");
    return QStringLiteral("text");
}

// Money and percent align right (2), date is centred (1), and text, code and any other format
// align left (0).
int AlignOfFormat(const QString& format)
{
    if (format == QLatin1String("money") || format == QLatin1String("percent")) return 2;
    if (format == QLatin1String("date")) return 1;
    return 0;
}
