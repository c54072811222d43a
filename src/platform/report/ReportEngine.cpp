#include "platform/report/ReportEngine.h"

#include "platform/Clock.h"
#include "platform/report/ReportFiles.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QVarLengthArray>
#include <mstch/mstch.hpp>

namespace {
constexpr double kUnitsPerInch = 96.0;
// Rows rendered and measured at a time.
constexpr int kBatchRows = 200;
// Rows whose column widths decide the widths of the whole list.
constexpr int kSampleRows = 50;
// Row shapes (a row's markup without its texts) kept; more go the slow way.
constexpr int kMaxShapes = 16;
const QString kRowMark = QStringLiteral("\x01\x02row\x02\x01");

std::string u8(const QString& s) { return s.toStdString(); }

// Our values arrive escaped already, so mustache must not escape again; and
// {{{ }}} then cannot turn a value into markup either.
struct EscapeGuard {
    std::function<std::string(const std::string&)> saved = mstch::config::escape;
    EscapeGuard() { mstch::config::escape = [](const std::string& s) { return s; }; }
    ~EscapeGuard() { mstch::config::escape = saved; }
};

QString render(const QString& text, const mstch::node& root)
{
    EscapeGuard guard;
    return QString::fromStdString(mstch::render(u8(text), root));
}

const char* alignName(int a) { return a == 1 ? "center" : a == 2 ? "right" : "left"; }

// The fields a row offers; a band that names its fields gets only those,
// so that a long list formats no value it does not print.
struct RowFields {
    bool all = true;
    QVector<int> fields;
    bool cells = true;
};

mstch::map rowMap(const ReportSource& s, int row, int current, const QVector<ReportColumn>& cols,
                  const RowFields& use = RowFields())
{
    mstch::map m;
    if (use.all)
        for (int f = 0, n = s.fieldCount(); f < n; ++f) m.emplace(u8(s.fieldName(f)), u8(ReportEscape(s.text(row, f))));
    else
        for (int f : use.fields) m.emplace(u8(s.fieldName(f)), u8(ReportEscape(s.text(row, f))));
    m.emplace("_no", std::to_string(row + 1));
    m.emplace("_current", row == current);
    if (!cols.isEmpty() && use.cells) {
        mstch::array cells;
        cells.reserve(cols.size());
        for (int c = 0; c < cols.size(); ++c)
            cells.push_back(mstch::map{{"text", u8(ReportEscape(s.cellText(row, c)))}, {"align", std::string(alignName(cols[c].align))}});
        m.emplace("cells", std::move(cells));
    }
    return m;
}

// A dataset as the template sees it; every part is made only when asked for.
class SourceNode : public mstch::object {
public:
    explicit SourceNode(std::shared_ptr<ReportSource> s) : s_(std::move(s))
    {
        register_methods(this, {{"rows", &SourceNode::rows},       {"current", &SourceNode::current},
                                {"count", &SourceNode::count},     {"any", &SourceNode::any},
                                {"sum", &SourceNode::sum},         {"columns", &SourceNode::columns},
                                {"footer", &SourceNode::footer},   {"hasFooter", &SourceNode::hasFooter}});
    }
    mstch::node rows()
    {
        mstch::array a;
        const auto cols = s_->columns();
        const int cur = s_->currentRow();
        a.reserve(s_->rowCount());
        for (int r = 0, n = s_->rowCount(); r < n; ++r) a.push_back(rowMap(*s_, r, cur, cols));
        return a;
    }
    mstch::node current()
    {
        const int r = s_->currentRow();
        if (r < 0 || r >= s_->rowCount()) return false;
        return rowMap(*s_, r, r, s_->columns());
    }
    mstch::node count() { return std::to_string(s_->rowCount()); }
    mstch::node any() { return s_->rowCount() > 0; }
    mstch::node sum()
    {
        mstch::map m;
        for (int f = 0, n = s_->fieldCount(); f < n; ++f)
            if (s_->summable(f)) m.emplace(u8(s_->fieldName(f)), u8(ReportEscape(s_->sumText(f))));
        return m;
    }
    mstch::node columns()
    {
        mstch::array a;
        for (const ReportColumn& c : s_->columns())
            a.push_back(mstch::map{{"title", u8(ReportEscape(c.title))}, {"field", u8(ReportEscape(c.field))},
                                   {"align", std::string(alignName(c.align))}});
        return a;
    }
    mstch::node footer()
    {
        mstch::array a;
        const auto cols = s_->columns();
        const QStringList texts = s_->footerTexts();
        for (int i = 0; i < texts.size(); ++i)
            a.push_back(mstch::map{{"text", u8(ReportEscape(texts[i]))}, {"align", std::string(alignName(cols.value(i).align))}});
        return a;
    }
    mstch::node hasFooter() { return !s_->footerTexts().isEmpty(); }

private:
    std::shared_ptr<ReportSource> s_;
};

// Names in a report match without regard to case: an engine, a stored list or
// a template may spell a field either way. Each folded name gets one spelling
// for the whole report (the first met), used for the rows' keys and the
// template's tags alike; names are folded once per field, never per cell.
class ReportNames {
public:
    void add(const QString& name)
    {
        if (!name.isEmpty() && !canon_.contains(name.toLower())) canon_.insert(name.toLower(), name);
    }
    QString spell(const QString& name) const { return canon_.value(name.toLower(), name); }

    // The template with every tag's name (each part of a dotted one) spelled.
    QString tags(const QString& text) const
    {
        QString out;
        out.reserve(text.size());
        qsizetype pos = 0;
        while (true) {
            const qsizetype open = text.indexOf(QLatin1String("{{"), pos);
            if (open < 0) break;
            const bool triple = text.mid(open, 3) == QLatin1String("{{{");
            const qsizetype inner = open + (triple ? 3 : 2);
            const qsizetype close = text.indexOf(triple ? QLatin1String("}}}") : QLatin1String("}}"), inner);
            if (close < 0) break;
            out += QStringView(text).mid(pos, inner - pos);
            qsizetype a = inner, b = close;
            while (a < b && text[a].isSpace()) ++a;
            if (!triple && a < b && QStringLiteral("#^/&").contains(text[a])) ++a;
            while (a < b && text[a].isSpace()) ++a;
            while (b > a && text[b - 1].isSpace()) --b;
            const bool plain = triple || inner == close || !QStringLiteral("!>=").contains(text[inner]);
            out += QStringView(text).mid(inner, a - inner);
            const QString name = text.mid(a, b - a);
            if (plain && name != QLatin1String(".")) {
                QStringList parts = name.split(QLatin1Char('.'));
                for (QString& part : parts) part = spell(part);
                out += parts.join(QLatin1Char('.'));
            } else {
                out += name;
            }
            pos = b;
        }
        out += QStringView(text).mid(pos);
        return out;
    }

private:
    QHash<QString, QString> canon_;
};

// A source whose fields answer to the report's spelling of their names.
class SpelledSource : public ReportSource {
public:
    SpelledSource(std::shared_ptr<ReportSource> s, const ReportNames& names) : s_(std::move(s))
    {
        for (int f = 0, n = s_->fieldCount(); f < n; ++f) names_ << names.spell(s_->fieldName(f));
    }
    int rowCount() const override { return s_->rowCount(); }
    int currentRow() const override { return s_->currentRow(); }
    int fieldCount() const override { return names_.size(); }
    QString fieldName(int field) const override { return names_.value(field); }
    QString text(int row, int field) const override { return s_->text(row, field); }
    bool summable(int field) const override { return s_->summable(field); }
    QString sumText(int field) const override { return s_->sumText(field); }
    QVector<ReportColumn> columns() const override { return s_->columns(); }
    QString cellText(int row, int column) const override { return s_->cellText(row, column); }
    QStringList footerTexts() const override { return s_->footerTexts(); }

private:
    std::shared_ptr<ReportSource> s_;
    QStringList names_;
};

// The input with its field names matched without regard to case (see ReportNames).
ReportInput spelledInput(const ReportInput& in)
{
    ReportNames names;
    for (const char* own : {"rows", "current", "count", "any", "sum", "columns", "footer", "hasFooter", "_no", "_current",
                            "cells", "text", "align", "title", "field", "printDate", "reportName"})
        names.add(QString::fromLatin1(own));
    for (auto it = in.variables.begin(); it != in.variables.end(); ++it) names.add(it.key());
    for (auto it = in.sources.begin(); it != in.sources.end(); ++it) names.add(it.key());
    for (const auto& s : in.sources)
        if (s)
            for (int f = 0, n = s->fieldCount(); f < n; ++f) names.add(s->fieldName(f));
    ReportInput out;
    out.name = in.name;
    out.fileName = in.fileName;
    out.templateText = names.tags(in.templateText);
    out.variables = in.variables;
    for (auto it = in.sources.begin(); it != in.sources.end(); ++it)
        out.sources.insert(it.key(), it.value() ? std::make_shared<SpelledSource>(it.value(), names) : nullptr);
    return out;
}

// Lays documents out at a fixed 96 units per inch, whatever the screen.
QPaintDevice* layoutDevice()
{
    static QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(3780);
        i.setDotsPerMeterY(3780);
        return i;
    }();
    return &image;
}

QFont reportFont(double points)
{
    QFont f;
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei"),
                   QStringLiteral("Noto Sans CJK SC")});
    f.setPointSizeF(points);
    return f;
}

void collectTables(QTextFrame* frame, QVector<QTextTable*>& out)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* t = qobject_cast<QTextTable*>(child)) out << t;
        collectTables(child, out);
    }
}

// The tables of a document in the order they start.
QVector<QTextTable*> tablesInOrder(QTextDocument* doc)
{
    QVector<QTextTable*> all;
    collectTables(doc->rootFrame(), all);
    std::sort(all.begin(), all.end(), [](QTextTable* a, QTextTable* b) { return a->firstPosition() < b->firstPosition(); });
    return all;
}

int countTables(const QString& html)
{
    static const QRegularExpression re(QStringLiteral("<table[\\s>]"), QRegularExpression::CaseInsensitiveOption);
    return int(html.count(re));
}

// A rendered row of plain cells: "<tr …><td …>text</td>…</tr>" whose texts
// hold nothing but characters, entities and line breaks. Such rows are
// measured and painted directly; `shape` is the row with its texts taken out.
bool parseRow(const QString& html, QString* shape, QStringList* texts)
{
    shape->clear();
    texts->clear();
    const int n = int(html.size());
    int i = 0;
    auto skipSpace = [&] { while (i < n && html[i].isSpace()) ++i; };
    auto startsAt = [&](int at, QLatin1String s) { return QStringView(html).mid(at).startsWith(s, Qt::CaseInsensitive); };
    skipSpace();
    if (!startsAt(i, QLatin1String("<tr"))) return false;
    int close = int(html.indexOf(QLatin1Char('>'), i));
    if (close < 0) return false;
    i = close + 1;
    while (true) {
        skipSpace();
        if (startsAt(i, QLatin1String("</tr>"))) {
            i += 5;
            skipSpace();
            if (i != n || texts->isEmpty()) return false;
            break;
        }
        const bool th = startsAt(i, QLatin1String("<th"));
        if (!th && !startsAt(i, QLatin1String("<td"))) return false;
        close = int(html.indexOf(QLatin1Char('>'), i));
        if (close < 0) return false;
        const int contentAt = close + 1;
        const QLatin1String end = th ? QLatin1String("</th>") : QLatin1String("</td>");
        const int endAt = int(html.indexOf(end, contentAt, Qt::CaseInsensitive));
        if (endAt < 0) return false;
        QString text;
        text.reserve(endAt - contentAt);
        for (int k = contentAt; k < endAt; ++k) {
            const QChar c = html[k];
            if (c == QLatin1Char('<')) {
                const int gt = int(html.indexOf(QLatin1Char('>'), k));
                if (gt < 0 || gt > endAt) return false;
                QString tag = html.mid(k + 1, gt - k - 1).remove(QLatin1Char(' ')).toLower();
                if (tag != QLatin1String("br/") && tag != QLatin1String("br")) return false;
                text += QLatin1Char('\n');
                k = gt;
            } else if (c == QLatin1Char('&')) {
                const int semi = int(html.indexOf(QLatin1Char(';'), k));
                if (semi < 0 || semi > endAt || semi - k > 10) return false;
                const QStringView name = QStringView(html).mid(k + 1, semi - k - 1);
                if (name == QLatin1String("amp")) text += QLatin1Char('&');
                else if (name == QLatin1String("lt")) text += QLatin1Char('<');
                else if (name == QLatin1String("gt")) text += QLatin1Char('>');
                else if (name == QLatin1String("quot")) text += QLatin1Char('"');
                else if (name == QLatin1String("nbsp")) text += QChar(0xa0);
                else if (name.startsWith(QLatin1Char('#'))) {
                    bool ok = false;
                    const uint code = name.mid(1).toUInt(&ok);
                    if (!ok || code == 0 || code > 0xffff) return false;
                    text += QChar(char16_t(code));
                } else {
                    return false;
                }
                k = semi;
            } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')) {
                text += QLatin1Char(' ');  // white space in markup, as the HTML reader sees it
            } else {
                text += c;
            }
        }
        *shape += QStringView(html).mid(i, contentAt - i);
        *shape += QChar(1);
        *shape += end;
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString& line : lines) line = line.simplified();
        *texts << lines.join(QLatin1Char('\n'));
        i = endAt + end.size();
    }
    shape->prepend(QStringView(html).left(int(html.indexOf(QLatin1Char('>'))) + 1));
    return true;
}

// The fields a band's tags name. Any other name (a variable, a dataset, a
// dotted name) may stand for anything: then the rows offer every field.
RowFields usedFields(const QString& band, const ReportSource& s)
{
    RowFields use;
    use.all = false;
    use.cells = false;
    QHash<QString, int> byName;
    for (int f = 0, n = s.fieldCount(); f < n; ++f) byName.insert(s.fieldName(f), f);
    static const QRegularExpression tag(QStringLiteral("\\{\\{\\{?\\s*[#^/&]?\\s*([^}\\s]*)\\s*\\}?\\}\\}"));
    for (auto it = tag.globalMatch(band); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (name == QLatin1String("_no") || name == QLatin1String("_current")) continue;
        if (name == QLatin1String("cells") || name == QLatin1String("text") || name == QLatin1String("align")) {
            use.cells = true;
            continue;
        }
        const auto f = byName.constFind(name);
        if (f == byName.constEnd()) return RowFields();
        if (!use.fields.contains(*f)) use.fields << *f;
    }
    return use;
}

// The text layout does not keep a paragraph with the next one; a paragraph
// styled "page-break-after: avoid" starts with an invisible mark instead,
// and is kept with what follows it as a heading is.
const QChar kKeepMark(0x2060);

QString markKeptBlocks(const QString& html)
{
    if (!html.contains(QLatin1String("page-break-after"), Qt::CaseInsensitive)) return html;
    static const QRegularExpression re(
        QStringLiteral("(<(p|div)\\b[^>]*style\\s*=\\s*\"[^\"]*page-break-after\\s*:\\s*avoid[^\"]*\"[^>]*>)"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = html;
    return out.replace(re, QStringLiteral("\\1") + kKeepMark);
}

// A font sized in pixels of the 96-per-inch layout, so that painted text
// scales with the page on every device, as the laid-out documents do.
QFont layoutFont(QFont f)
{
    if (f.pixelSize() <= 0) {
        const double pt = f.pointSizeF() > 0 ? f.pointSizeF() : 10;
        f.setPixelSize(qMax(1, qRound(pt * kUnitsPerInch / 72.0)));
    }
    // The family the list resolves to here, named alone: a printer or PDF
    // painter may resolve the list differently, and text would no longer fit
    // the widths measured with it.
    f.setFamilies({QFontInfo(f).family()});
    return f;
}
}

QString ReportEscape(const QString& value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        case '{': out += QLatin1String("&#123;"); break;  // never a tag when rendered again
        case '}': out += QLatin1String("&#125;"); break;
        case '\r':
            if (i + 1 < value.size() && value.at(i + 1) == QLatin1Char('\n')) ++i;
            out += QLatin1String("<br/>");
            break;
        case '\n': out += QLatin1String("<br/>"); break;
        default:
            if (c.unicode() < 0x20 && c != QLatin1Char('\t')) break;  // control characters print as nothing
            out += c;
        }
    }
    return out;
}

struct PreparedReport::Private {
    QString error;
    ReportPageSetup setup;
    bool truncated = false;
    bool complete = false;
    int maxPages = 0;

    // rendered parts
    QString css;
    QString headHtml, contPrefix, closer, tailHtml;
    QString bandText;
    mstch::map globals;
    std::shared_ptr<ReportSource> band;
    RowFields bandFields;
    int rowCount = 0;

    // geometry, 96 units per inch
    QSizeF paper;
    QRectF body;
    double headerH = 0, footerH = 0;
    // In pixels of the 96-per-inch layout, so that it scales with the page on
    // every device (a point size would follow the device's own resolution).
    QFont headFont = [] {
        QFont f = reportFont(9);
        f.setPixelSize(12);
        return f;
    }();

    // A report without a band in a table is one document, paged by the text layout.
    std::unique_ptr<QTextDocument> whole;

    // A band of table rows: the head (ending with the table's opening and its
    // heading rows), the rows, measured one by one and placed on pages, and
    // the tail. Column widths are fixed from the first rows, so that a row
    // measures the same wherever it falls and every page lines up.
    QVector<QTextLength> widths;
    int headTables = 0;  // tables the head opens; the last one holds the band
    std::unique_ptr<QTextDocument> headDoc;  // head + a sample row, paged
    std::unique_ptr<QTextDocument> contDoc;  // the table's opening, repeated on later pages
    std::unique_ptr<QTextDocument> tailDoc;  // the table's opening + the tail, paged
    std::unique_ptr<QTextDocument> tailFlat;  // the same in one column
    double headRowsTop = 0, contRowsTop = 0, contEmpty = 0, tailHeight = 0;

    struct Column {
        double left = 0, right = 0;          // the cell box
        double textLeft = 0, textWidth = 0;  // where its text goes
        QFont font;
        int align = Qt::AlignLeft;
        bool middle = false;
        bool noWrap = false;  // white-space: nowrap — codes, dates and amounts stay whole
        QBrush background;
        QColor color = Qt::black;
        double border = 0;
        QColor borderColor = Qt::black;
        std::shared_ptr<QFontMetricsF> metrics;
        // Widths of texts met in this column: lists repeat a few values (a
        // currency, a department) on many rows.
        std::shared_ptr<QHash<QString, double>> advances;

        double advance(const QString& text) const
        {
            if (text.size() > 16) return metrics->horizontalAdvance(text);
            auto it = advances->constFind(text);
            if (it != advances->constEnd()) return *it;
            if (advances->size() > 4000) advances->clear();
            return *advances->insert(text, metrics->horizontalAdvance(text));
        }
        bool oneLine(const QString& text) const
        {
            return !text.contains(QLatin1Char('\n')) && (noWrap || advance(text) <= textWidth);
        }
    };
    struct Shape {
        bool plain = false;  // false: rows of this shape are laid out as documents
        QVector<Column> columns;
        double frame = 0;   // a row's height beyond its text
        double lineH = 0;
    };
    QHash<QString, Shape> shapes;

    QVector<float> heights;  // of the rows measured so far
    struct Page {
        int first = 0, end = 0;  // band rows
        int headPage = -1;       // a page of the head document
        int tailPage = -1;       // a page of the paged tail
        bool tail = false;       // the tail follows the rows
        double top = 0;          // where the rows start
    };
    QVector<Page> pages;
    Page open;      // the page being filled
    double y = 0;   // where the next row goes on it
    int measured = 0;

    // a row laid out as a document, kept for the next paint
    QString cachedRowHtml;
    std::unique_ptr<QTextDocument> cachedRow;

    QStringList bandRows(int first, int end)
    {
        if (end <= first) return {};
        mstch::array rows;
        rows.reserve(end - first);
        const auto cols = band->columns();
        const int cur = band->currentRow();
        for (int r = first; r < end; ++r) rows.push_back(rowMap(*band, r, cur, cols, bandFields));
        mstch::map root = globals;
        root["__band"] = std::move(rows);
        QStringList out = render(QStringLiteral("{{#__band}}") + bandText + kRowMark + QStringLiteral("{{/__band}}"), root)
                              .split(kRowMark);
        out.removeLast();
        return out;
    }

    // Lays a document out: paged at the body's height, or in one long column.
    // `table` is the index of the band's table, whose column widths are fixed.
    std::unique_ptr<QTextDocument> layout(const QString& html, bool paged, int table = -1)
    {
        auto doc = std::make_unique<QTextDocument>();
        doc->documentLayout()->setPaintDevice(layoutDevice());
        doc->setDefaultFont(reportFont(10));
        doc->setDocumentMargin(0);
        doc->setDefaultStyleSheet(css);
        doc->setHtml(markKeptBlocks(html));
        if (table >= 0 && !widths.isEmpty()) {
            const auto tables = tablesInOrder(doc.get());
            if (table < tables.size() && tables[table]->columns() == widths.size()) {
                QTextTableFormat f = tables[table]->format();
                f.setColumnWidthConstraints(widths);
                tables[table]->setFormat(f);
            }
        }
        if (paged) doc->setPageSize(body.size());
        else doc->setTextWidth(body.width());
        doc->documentLayout()->documentSize();  // lays it out now
        if (paged) keepHeadings(doc.get());
        return doc;
    }

    double pageH() const { return body.height(); }
    int pageOf(double y) const { return int(std::floor(y / pageH() + 1e-6)); }
    double topOf(QTextDocument* doc, const QTextBlock& b) const { return doc->documentLayout()->blockBoundingRect(b).top(); }

    // A heading, or a paragraph the template keeps with what follows it.
    static bool isHeading(const QTextBlock& b)
    {
        return b.isValid() && (b.blockFormat().headingLevel() > 0 || b.text().startsWith(kKeepMark));
    }

    // Where the content after a heading starts: the next block with text, or
    // for a table the first row below its repeated heading rows.
    double nextTop(QTextDocument* doc, QTextFrame::iterator it) const
    {
        for (++it; !it.atEnd(); ++it) {
            if (QTextFrame* f = it.currentFrame()) {
                if (auto* t = qobject_cast<QTextTable*>(f)) {
                    const int row = qMin(t->rows() - 1, t->format().headerRowCount());
                    return topOf(doc, t->cellAt(qMax(0, row), 0).firstCursorPosition().block());
                }
                return doc->documentLayout()->frameBoundingRect(f).top();
            }
            const QTextBlock b = it.currentBlock();
            if (b.isValid() && !b.text().trimmed().isEmpty()) return topOf(doc, b);
        }
        return -1;
    }

    // A heading left alone at a page's foot moves to the next page, with what follows it.
    void keepHeadings(QTextDocument* doc) const
    {
        for (int round = 0; round < 50; ++round) {
            bool moved = false;
            for (auto it = doc->rootFrame()->begin(); !it.atEnd(); ++it) {
                const QTextBlock b = it.currentBlock();
                if (!isHeading(b) || b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) continue;
                const double top = topOf(doc, b);
                const double next = nextTop(doc, it);
                if (next < 0 || pageOf(next) <= pageOf(top) || top - pageOf(top) * pageH() < 1) continue;
                QTextBlockFormat f;
                f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                QTextCursor(b).mergeBlockFormat(f);
                doc->documentLayout()->documentSize();
                moved = true;
                break;
            }
            if (!moved) return;
        }
    }

    void measure()
    {
        const QPageLayout pl = setup.pageLayout();
        const QSizeF pts = pl.fullRectPoints().size();
        paper = QSizeF(pts.width() * kUnitsPerInch / 72.0, pts.height() * kUnitsPerInch / 72.0);
        const double mm = kUnitsPerInch / 25.4;
        const QMarginsF m = setup.marginsMm;
        const QFontMetricsF fm(headFont, layoutDevice());
        headerH = setup.header.trimmed().isEmpty() ? 0 : fm.height() * 1.8;
        footerH = setup.footer.trimmed().isEmpty() ? 0 : fm.height() * 1.8;
        body = QRectF(m.left() * mm, m.top() * mm + headerH, paper.width() - (m.left() + m.right()) * mm,
                      paper.height() - (m.top() + m.bottom()) * mm - headerH - footerH);
    }

    QString pageText(QString text, int page) const
    {
        return text.replace(QLatin1String("[Pages]"), complete ? QString::number(pages.size()) : QStringLiteral("…"))
            .replace(QLatin1String("[Page]"), QString::number(page + 1));
    }

    // --- the band ---

    // The widths of the table's columns as the first rows lay them out.
    void fixWidths()
    {
        const QStringList sample = bandRows(0, qMin(rowCount, kSampleRows));
        auto doc = layout(contPrefix + sample.join(QString()) + closer, false);
        const auto tables = tablesInOrder(doc.get());
        if (tables.isEmpty()) return;
        QTextTable* t = tables.first();
        const int n = t->columns();
        QVector<double> left(n, -1), right(n, -1);
        for (int r = t->rows() - 1; r >= 0; --r)
            for (int c = 0; c < n; ++c) {
                const QTextTableCell cell = t->cellAt(r, c);
                if (cell.columnSpan() != 1 || left[c] >= 0) continue;
                const QRectF br = doc->documentLayout()->blockBoundingRect(cell.firstCursorPosition().block());
                left[c] = br.left();
                right[c] = br.right();
            }
        for (int c = 0; c < n; ++c)
            if (left[c] < 0) return;  // a column never alone in a cell: widths stay free
        QVector<double> edge(n + 1);
        const double gap = n > 1 ? qMax(0.0, left[1] - right[0]) : 8;
        edge[0] = left[0] - gap / 2;
        edge[n] = right[n - 1] + gap / 2;
        for (int c = 1; c < n; ++c) edge[c] = (right[c - 1] + left[c]) / 2;
        widths.clear();
        for (int c = 0; c < n; ++c) widths << QTextLength(QTextLength::FixedLength, edge[c + 1] - edge[c]);
    }

    // The first data row's top in a document whose band table has that row.
    double rowTop(QTextDocument* doc, QTextTable* t, int row, double frame) const
    {
        double top = 1e12;
        for (int c = 0; c < t->columns(); ++c)
            top = qMin(top, topOf(doc, t->cellAt(row, c).firstCursorPosition().block()));
        return top - frame / 2;
    }

    Shape makeShape(const QString& shapeHtml, int cells)
    {
        Shape s;
        QString proto = shapeHtml;
        proto.replace(QChar(1), QLatin1String("X"));
        auto doc = layout(contPrefix + proto + closer, false, 0);
        const auto tables = tablesInOrder(doc.get());
        if (tables.isEmpty() || !contDoc) return s;
        QTextTable* t = tables.first();
        const int row = t->rows() - 1;
        if (t->columns() != cells) return s;
        for (int c = 0; c < cells; ++c)
            if (t->cellAt(row, c).columnSpan() != 1 || t->cellAt(row, c).rowSpan() != 1) return s;
        const double pitch = doc->documentLayout()->documentSize().height() - contEmpty;
        const QTextTableFormat tf = t->format();
        double lineH = 0;
        for (int c = 0; c < cells; ++c) {
            const QTextTableCell cell = t->cellAt(row, c);
            const QTextBlock b = cell.firstCursorPosition().block();
            const QRectF br = doc->documentLayout()->blockBoundingRect(b);
            lineH = qMax(lineH, br.height());
            Column col;
            col.textLeft = br.left();
            col.textWidth = br.width();
            const QTextCharFormat cf = b.begin().fragment().charFormat();
            col.font = layoutFont(cf.font().resolve(doc->defaultFont()));
            col.metrics = std::make_shared<QFontMetricsF>(col.font, layoutDevice());
            col.advances = std::make_shared<QHash<QString, double>>();
            col.align = int(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask);
            col.noWrap = b.blockFormat().nonBreakableLines();
            if (col.align & Qt::AlignJustify || !col.align) col.align = Qt::AlignLeft;
            if (cf.foreground().style() != Qt::NoBrush) col.color = cf.foreground().color();
            const QTextTableCellFormat f = cell.format().toTableCellFormat();
            col.middle = f.verticalAlignment() == QTextCharFormat::AlignMiddle;
            col.background = f.background();
            col.border = f.hasProperty(QTextFormat::TableCellTopBorder) ? f.topBorder() : tf.border();
            const QBrush bb = f.hasProperty(QTextFormat::TableCellTopBorderBrush) ? f.topBorderBrush() : tf.borderBrush();
            if (bb.style() != Qt::NoBrush) col.borderColor = bb.color();
            s.columns << col;
        }
        for (int c = 0; c < cells; ++c) {
            Column& col = s.columns[c];
            const double gapL = c > 0 ? col.textLeft - (s.columns[c - 1].textLeft + s.columns[c - 1].textWidth)
                                      : (cells > 1 ? s.columns[1].textLeft - (col.textLeft + col.textWidth) : 8);
            const double gapR = c + 1 < cells ? s.columns[c + 1].textLeft - (col.textLeft + col.textWidth) : gapL;
            col.left = col.textLeft - gapL / 2;
            col.right = col.textLeft + col.textWidth + gapR / 2;
        }
        s.lineH = lineH;
        s.frame = qMax(0.0, pitch - lineH);
        s.plain = pitch > 0;
        return s;
    }

    const Shape* shapeOf(const QString& key, int cells)
    {
        auto it = shapes.find(key);
        if (it == shapes.end()) {
            if (shapes.size() >= kMaxShapes) return nullptr;
            it = shapes.insert(key, makeShape(key + QStringLiteral("</tr>"), cells));
        }
        return it->plain ? &*it : nullptr;
    }

    static int textFlags(const Column& c) { return c.align | Qt::AlignTop | Qt::TextWordWrap; }

    static double textHeight(const Column& c, const QString& text)
    {
        if (c.oneLine(text)) return c.metrics->height();
        return c.metrics->boundingRect(QRectF(0, 0, c.textWidth, 1e6), textFlags(c), text).height();
    }

    QTextDocument* rowDoc(const QString& html)
    {
        if (!cachedRow || cachedRowHtml != html) {
            cachedRow = layout(contPrefix + html + closer, false, 0);
            cachedRowHtml = html;
        }
        return cachedRow.get();
    }

    double rowHeight(const QString& html)
    {
        QString key;
        QStringList texts;
        if (parseRow(html, &key, &texts))
            if (const Shape* s = shapeOf(key, int(texts.size()))) {
                double h = 0;
                for (int c = 0; c < texts.size(); ++c) h = qMax(h, textHeight(s->columns[c], texts[c]));
                return h + s->frame;
            }
        return qMax(1.0, rowDoc(html)->documentLayout()->documentSize().height() - contEmpty);
    }

    void paintRow(QPainter& painter, const QString& html, double top, double h)
    {
        QString key;
        QStringList texts;
        if (parseRow(html, &key, &texts))
            if (const Shape* s = shapeOf(key, int(texts.size()))) {
                for (int c = 0; c < texts.size(); ++c) {
                    const Column& col = s->columns[c];
                    const QRectF box(col.left, top, col.right - col.left, h);
                    if (col.background.style() != Qt::NoBrush) painter.fillRect(box, col.background);
                    const QString& text = texts[c];
                    if (text.isEmpty()) continue;
                    const bool one = col.oneLine(text);
                    double textTop = top + s->frame / 2;
                    if (col.middle) textTop = top + (h - (one ? col.metrics->height() : textHeight(col, text))) / 2;
                    if (painter.font() != col.font) painter.setFont(col.font);
                    if (painter.pen().color() != col.color || painter.pen().style() != Qt::SolidLine) painter.setPen(col.color);
                    if (one) {
                        // One line: placed directly, without a text layout per cell.
                        double x = col.textLeft;
                        if (col.align & (Qt::AlignRight | Qt::AlignHCenter)) {
                            const double room = col.textWidth - col.advance(text);
                            x += col.align & Qt::AlignRight ? room : room / 2;
                        }
                        painter.drawText(QPointF(x, textTop + col.metrics->ascent()), text);
                    } else {
                        painter.drawText(QRectF(col.textLeft, textTop, col.textWidth, h), textFlags(col), text);
                    }
                }
                // Cell borders as the lines between cells, each drawn once.
                QVarLengthArray<QLineF, 32> lines;
                bool same = true;
                for (const Column& col : s->columns)
                    same = same && col.border == s->columns[0].border && col.borderColor == s->columns[0].borderColor;
                if (same && s->columns[0].border > 0) {
                    const double left = s->columns.first().left, right = s->columns.last().right;
                    lines << QLineF(left, top, right, top) << QLineF(left, top + h, right, top + h);
                    for (const Column& col : s->columns) lines << QLineF(col.left, top, col.left, top + h);
                    lines << QLineF(right, top, right, top + h);
                    painter.setPen(QPen(s->columns[0].borderColor, s->columns[0].border));
                    painter.drawLines(lines.constData(), int(lines.size()));
                } else {
                    for (const Column& col : s->columns) {
                        if (col.border <= 0) continue;
                        painter.setPen(QPen(col.borderColor, col.border));
                        painter.setBrush(Qt::NoBrush);
                        painter.drawRect(QRectF(col.left, top, col.right - col.left, h));
                    }
                }
                return;
            }
        drawDoc(painter, rowDoc(html), contRowsTop, contRowsTop + h, top);
    }

    // Paints the part [from, to) of a document at `at` on the body.
    void drawDoc(QPainter& painter, QTextDocument* doc, double from, double to, double at) const
    {
        if (to <= from) return;
        painter.save();
        painter.translate(0, at - from);
        const QRectF clip(0, from, body.width(), to - from);
        painter.setClipRect(clip, Qt::IntersectClip);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = clip;
        ctx.palette.setColor(QPalette::Text, Qt::black);
        doc->documentLayout()->draw(&painter, ctx);
        painter.restore();
    }

    // Sets up the band: widths, the head with its page breaks, the repeated
    // table opening and the tail. False when the head does not end in the
    // band's table as the rows expect (then the report is one document).
    bool startBand()
    {
        fixWidths();
        contDoc = layout(contPrefix + closer, false, 0);
        contEmpty = contDoc->documentLayout()->documentSize().height();
        const QStringList first = bandRows(0, 1);
        const QString firstRow = first.value(0);
        // The rows start below the table's own rows; a row's text sits in the
        // middle of its frame (padding and borders), as in a row of plain cells.
        int prefixRows = 0;
        {
            const auto tables = tablesInOrder(contDoc.get());
            if (tables.isEmpty()) return false;
            prefixRows = tables.first()->rows();
        }
        double frame = 0;
        {
            QString key;
            QStringList texts;
            const Shape* s = parseRow(firstRow, &key, &texts) ? shapeOf(key, int(texts.size())) : nullptr;
            if (!s && !widths.isEmpty()) {
                key = QStringLiteral("<tr>");
                for (int c = 0; c < widths.size(); ++c) key += QStringLiteral("<td>\x01</td>");
                s = shapeOf(key, int(widths.size()));
            }
            if (s) frame = s->frame;
        }
        {
            auto doc = layout(contPrefix + firstRow + closer, false, 0);
            const auto tables = tablesInOrder(doc.get());
            if (tables.isEmpty() || tables.first()->rows() <= prefixRows) return false;
            contRowsTop = rowTop(doc.get(), tables.first(), prefixRows, frame);
        }

        // The head with the first row, so that the table's heading and a
        // heading before it never end a page without a row below them.
        headTables = countTables(headHtml);
        if (headTables < 1) return false;
        for (int round = 0; round < 2; ++round) {
            headDoc = layout(headHtml + firstRow + closer, true, headTables - 1);
            const auto tables = tablesInOrder(headDoc.get());
            if (tables.size() < headTables) return false;
            QTextTable* t = tables[headTables - 1];
            if (t->rows() <= prefixRows) return false;
            headRowsTop = rowTop(headDoc.get(), t, prefixRows, frame);
            const double tableTop = headHtml.trimmed().startsWith(QLatin1String("<table"), Qt::CaseInsensitive)
                                        ? headRowsTop : headDoc->documentLayout()->frameBoundingRect(t).top();
            if (round == 1 || pageOf(tableTop) == pageOf(headRowsTop) || tableTop - pageOf(tableTop) * pageH() < 1) break;
            // Move the table, with the heading right before it, to the next page.
            QTextBlock before;
            for (auto it = t->parentFrame()->begin(); !it.atEnd(); ++it) {
                if (it.currentFrame() == t) break;
                const QTextBlock b = it.currentBlock();
                if (b.isValid() && !b.text().trimmed().isEmpty()) before = b;
            }
            if (isHeading(before) && pageOf(topOf(headDoc.get(), before)) == pageOf(tableTop)) {
                QTextBlockFormat f;
                f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                QTextCursor(before).mergeBlockFormat(f);
            } else {
                QTextTableFormat f = t->format();
                f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                t->setFormat(f);
            }
            headDoc->documentLayout()->documentSize();
            headRowsTop = rowTop(headDoc.get(), t, prefixRows, frame);
            break;
        }

        tailFlat = layout(contPrefix + tailHtml, false, 0);
        tailHeight = tailFlat->documentLayout()->documentSize().height() - contRowsTop;

        const int rowsPage = pageOf(headRowsTop);
        for (int k = 0; k < rowsPage; ++k) {
            Page pg;
            pg.headPage = k;
            pages << pg;
        }
        open = Page();
        open.headPage = rowsPage;
        open.top = headRowsTop - rowsPage * pageH();
        y = open.top;
        heights.reserve(rowCount);
        return true;
    }

    void closePage()
    {
        pages << open;
        open = Page();
        open.first = open.end = measured;
        open.top = contRowsTop;
        y = contRowsTop;
    }

    bool pagesFull() const { return maxPages > 0 && pages.size() >= maxPages; }

    // Measures up to `count` more rows and places them on pages.
    void step(int count)
    {
        if (complete) return;
        const int end = qMin(rowCount, measured + count);
        for (int a = measured; a < end && !pagesFull(); a = measured) {
            const QStringList rows = bandRows(a, qMin(end, a + kBatchRows));
            for (const QString& html : rows) {
                const double h = rowHeight(html);
                // A row goes on the next page unless it is the first on its page.
                if (y + h > pageH() + 0.01 && open.end > open.first) {
                    closePage();
                    if (pagesFull()) break;
                }
                heights << float(h);
                y += h;
                open.end = ++measured;
            }
        }
        if (pagesFull()) {
            truncated = true;
            complete = true;
            return;
        }
        if (measured < rowCount) return;
        if (y + tailHeight <= pageH() + 0.01) {
            open.tail = true;
            pages << open;
        } else {
            pages << open;
            tailDoc = layout(contPrefix + tailHtml, true, 0);
            for (int k = 0, n = qMax(1, tailDoc->pageCount()); k < n; ++k) {
                Page pg;
                pg.tailPage = k;
                pages << pg;
            }
        }
        if (maxPages > 0 && pages.size() > maxPages) {
            pages.resize(maxPages);
            truncated = true;
        }
        complete = true;
    }

    void paintBody(QPainter& painter, int page)
    {
        const double h = pageH();
        if (whole) {
            drawDoc(painter, whole.get(), page * h, (page + 1) * h, 0);
            return;
        }
        const Page& pg = pages[page];
        if (pg.tailPage >= 0) {
            drawDoc(painter, tailDoc.get(), pg.tailPage * h, (pg.tailPage + 1) * h, 0);
            return;
        }
        if (pg.headPage >= 0) {
            const double from = pg.headPage * h;
            drawDoc(painter, headDoc.get(), from, pg.headPage == pageOf(headRowsTop) ? headRowsTop : from + h, 0);
        } else {
            drawDoc(painter, contDoc.get(), 0, contRowsTop, 0);
        }
        double at = pg.top;
        const QStringList rows = bandRows(pg.first, pg.end);
        for (int r = pg.first; r < pg.end; ++r) {
            const double rh = heights.value(r);
            if (at + rh > h + 0.01) {  // a row taller than a page keeps off the footer
                painter.save();
                painter.setClipRect(QRectF(0, 0, body.width(), h));
                paintRow(painter, rows[r - pg.first], at, rh);
                painter.restore();
            } else {
                paintRow(painter, rows[r - pg.first], at, rh);
            }
            at += rh;
        }
        if (pg.tail) drawDoc(painter, tailFlat.get(), contRowsTop, contRowsTop + tailHeight, at);
    }
};

PreparedReport::PreparedReport() : d(std::make_unique<Private>()) {}
PreparedReport::~PreparedReport() = default;

QString PreparedReport::error() const { return d->error; }
int PreparedReport::pageCount() const { return int(d->pages.size()); }
bool PreparedReport::truncated() const { return d->truncated; }
bool PreparedReport::complete() const { return d->complete; }
const ReportPageSetup& PreparedReport::pageSetup() const { return d->setup; }
QSizeF PreparedReport::pageSizePoints() const { return d->paper; }

PreparedReport::Status PreparedReport::prepareFirst(const ReportInput& given, const ReportPageSetup* setup, int pages,
                                                    int maxPages)
{
    const ReportInput in = spelledInput(given);
    Private& p = *d;
    p = Private();
    p.maxPages = maxPages;
    const QString where = in.fileName.isEmpty() ? in.name : in.fileName;
    auto fail = [&](const QString& why) {
        p.error = QStringLiteral("报表模板“") + where + QStringLiteral("”无法生成报表：") + why;
        p.pages.clear();
        p.complete = false;
        return Failed;
    };

    TemplateParts parts;
    QString why;
    if (!ScanTemplate(in.templateText, &parts, &why)) return fail(why);

    p.globals.clear();
    for (auto it = in.variables.begin(); it != in.variables.end(); ++it) p.globals[u8(it.key())] = u8(ReportEscape(it.value()));
    p.globals["printDate"] = u8(Clock::today().toString(QStringLiteral("yyyy年MM月dd日")));
    p.globals["reportName"] = u8(ReportEscape(in.name));
    for (auto it = in.sources.begin(); it != in.sources.end(); ++it)
        if (it.value()) p.globals[u8(it.key())] = std::make_shared<SourceNode>(it.value());

    try {
        p.band = parts.hasBand() ? in.sources.value(parts.bandSource) : nullptr;
        if (p.band) {
            p.headHtml = render(parts.head, p.globals);
            p.tailHtml = render(parts.tail, p.globals);
            p.bandText = parts.band;
            p.bandFields = usedFields(parts.band, *p.band);
        } else {
            // A band over an unknown dataset prints nothing, as mustache would.
            p.headHtml = render(in.templateText, p.globals);
        }
    } catch (const std::exception& e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }

    // Styles apply on every page, also those that do not repeat the head.
    static const QRegularExpression styleRe(QStringLiteral("<style[^>]*>(.*?)</style>"),
                                            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    for (auto it = styleRe.globalMatch(p.headHtml); it.hasNext();) p.css += it.next().captured(1) + QLatin1Char('\n');

    p.setup = setup ? *setup : ReadPageSetup(p.headHtml);
    if (setup) {  // header and footer lines stay the template's own
        const ReportPageSetup own = ReadPageSetup(p.headHtml);
        p.setup.header = own.header;
        p.setup.footer = own.footer;
    }
    p.measure();
    if (p.body.width() < 50 || p.body.height() < 50) return fail(QStringLiteral("页边距太大，纸张上没有可打印的地方。"));

    p.rowCount = p.band ? p.band->rowCount() : 0;
    qsizetype tableAt = p.headHtml.lastIndexOf(QLatin1String("<table"), -1, Qt::CaseInsensitive);
    if (tableAt >= 0 && p.headHtml.indexOf(QLatin1String("</table"), tableAt, Qt::CaseInsensitive) >= 0) tableAt = -1;
    if (p.rowCount > 0 && tableAt >= 0) {
        p.contPrefix = p.headHtml.mid(tableAt);
        p.closer = QStringLiteral("</table>");
        try {
            if (p.startBand()) {
                while (!p.complete && p.pages.size() < pages) p.step(kBatchRows);
                return Ok;
            }
        } catch (const std::exception& e) {
            return fail(QString::fromLocal8Bit(e.what()));
        }
        p.pages.clear();
        p.widths.clear();
    }

    // One piece: no band, no rows, or a band outside a table.
    QString html = p.headHtml;
    if (p.band) html += p.bandRows(0, p.rowCount).join(QString()) + p.tailHtml;
    p.whole = p.layout(html, true);
    const int n = qMax(1, p.whole->pageCount());
    p.pages.resize(maxPages > 0 ? qMin(n, maxPages) : n);
    p.truncated = maxPages > 0 && n > maxPages;
    p.complete = true;
    return Ok;
}

bool PreparedReport::prepareMore(int rows)
{
    d->step(rows);
    return d->complete;
}

PreparedReport::Status PreparedReport::finish(Progress progress)
{
    if (d->complete) return Ok;
    while (!d->complete) {
        if (progress && !progress(d->measured, d->rowCount)) return Cancelled;
        d->step(kBatchRows);
    }
    if (progress) progress(d->rowCount, d->rowCount);
    return Ok;
}

PreparedReport::Status PreparedReport::prepare(const ReportInput& input, const ReportPageSetup* setup, Progress progress,
                                               int maxPages)
{
    const Status s = prepareFirst(input, setup, 1, maxPages);
    if (s != Ok) return s;
    const Status done = finish(progress);
    if (done == Cancelled) {
        d->pages.clear();
        d->complete = false;
    }
    return done;
}

void PreparedReport::paintPage(QPainter& painter, int page)
{
    Private& p = *d;
    if (page < 0 || page >= p.pages.size()) return;

    painter.save();
    painter.fillRect(QRectF(QPointF(0, 0), p.paper), Qt::white);
    painter.setPen(Qt::black);
    painter.setFont(p.headFont);
    const QPen rule(Qt::black, 0.6);
    if (p.headerH > 0) {
        const QRectF r(p.body.left(), p.body.top() - p.headerH, p.body.width(), p.headerH * 0.8);
        painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, p.pageText(p.setup.header, page));
        painter.setPen(rule);
        painter.drawLine(QPointF(r.left(), r.bottom()), QPointF(r.right(), r.bottom()));
        painter.setPen(Qt::black);
    }
    if (p.footerH > 0) {
        const QRectF r(p.body.left(), p.body.bottom() + p.footerH * 0.2, p.body.width(), p.footerH * 0.8);
        painter.setPen(rule);
        painter.drawLine(QPointF(r.left(), r.top()), QPointF(r.right(), r.top()));
        painter.setPen(Qt::black);
        painter.drawText(r, Qt::AlignHCenter | Qt::AlignVCenter, p.pageText(p.setup.footer, page));
    }
    // Rows are placed inside the body and documents clip themselves: no clip
    // here, which a PDF would repeat with every change of pen or font.
    painter.translate(p.body.left(), p.body.top());
    p.paintBody(painter, page);
    painter.restore();
}

bool PreparedReport::print(QPagedPaintDevice* device, int fromPage, int toPage, Progress progress)
{
    if (!device || pageCount() == 0) return false;
    if (finish(progress) != Ok) return false;
    const int from = fromPage > 0 ? fromPage - 1 : 0;
    const int to = toPage > 0 ? qMin(toPage, pageCount()) - 1 : pageCount() - 1;
    device->setPageLayout(QPageLayout(QPageSize(d->setup.paper), d->setup.orientation, QMarginsF(0, 0, 0, 0)));
    if (auto* printer = dynamic_cast<QPrinter*>(device)) printer->setFullPage(true);
    QPainter painter;
    if (!painter.begin(device)) return false;
    const double scale = device->logicalDpiX() / kUnitsPerInch;
    for (int i = from; i <= to; ++i) {
        if (progress && !progress(i - from, to - from + 1)) {
            painter.end();
            return false;
        }
        if (i > from) device->newPage();
        painter.save();
        painter.scale(scale, scale);
        paintPage(painter, i);
        painter.restore();
    }
    return painter.end();
}

bool PreparedReport::writePdf(const QString& fileName, QString* error, Progress progress)
{
    const QString target = FileNameInFolder(fileName);
    QSaveFile file(target);
    auto fail = [&] {
        if (error) *error = QStringLiteral("文件“") + target + QStringLiteral("”无法写入，请检查路径是否正确！");
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) return fail();
    bool cancelled = false;
    {
        QPdfWriter writer(&file);
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("Korvan"));
        writer.setTitle(QFileInfo(target).completeBaseName());
        const Progress counted = progress ? Progress([&](int done, int total) {
            if (!progress(done, total)) cancelled = true;
            return !cancelled;
        }) : Progress();
        if (!print(&writer, 0, 0, counted)) {
            file.cancelWriting();
            if (cancelled) {
                if (error) error->clear();
                return false;
            }
            return fail();
        }
    }
    if (!file.commit()) return fail();
    return true;
}
