#include "platform/report/ReportEngine.h"

#include "platform/Clock.h"
#include "platform/report/ReportFiles.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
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
#include <mstch/mstch.hpp>

namespace {
constexpr double kUnitsPerInch = 96.0;
// Rows laid out at once at first; then a little more than a page holds.
// Qt's table layout grows faster than the rows, so bands stay short.
constexpr int kBandRows = 60;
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

mstch::map rowMap(const ReportSource& s, int row, int current, const QVector<ReportColumn>& cols)
{
    mstch::map m;
    for (int f = 0, n = s.fieldCount(); f < n; ++f) m.emplace(u8(s.fieldName(f)), u8(ReportEscape(s.text(row, f))));
    m.emplace("_no", std::to_string(row + 1));
    m.emplace("_current", row == current);
    if (!cols.isEmpty()) {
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

QTextTable* largestTable(QTextDocument* doc)
{
    QVector<QTextTable*> all;
    collectTables(doc->rootFrame(), all);
    QTextTable* best = nullptr;
    for (QTextTable* t : all)
        if (!best || t->rows() > best->rows()) best = t;
    return best;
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

    // rendered parts
    QString css;
    QString headHtml, contPrefix, closer, tailHtml;
    QString bandText;
    mstch::map globals;
    std::shared_ptr<ReportSource> band;

    struct Segment {
        int first = 0, end = 0;  // band rows
        bool head = true, tail = true;
        int firstPage = 0, pages = 1;
    };
    QVector<Segment> segments;
    int pageCount = 0;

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

    // the segment laid out last, kept for the next page
    int cachedSegment = -1;
    std::unique_ptr<QTextDocument> cached;

    QStringList bandRows(int first, int end)
    {
        if (end <= first) return {};
        mstch::array rows;
        rows.reserve(end - first);
        const auto cols = band->columns();
        const int cur = band->currentRow();
        for (int r = first; r < end; ++r) rows.push_back(rowMap(*band, r, cur, cols));
        mstch::map root = globals;
        root["__band"] = std::move(rows);
        QStringList out = render(QStringLiteral("{{#__band}}") + bandText + kRowMark + QStringLiteral("{{/__band}}"), root)
                              .split(kRowMark);
        out.removeLast();
        return out;
    }

    QString segmentHtml(const Segment& s, const QStringList* rows = nullptr)
    {
        QString html = s.head ? headHtml : contPrefix;
        if (rows) html += rows->join(QString());
        else html += bandRows(s.first, s.end).join(QString());
        html += s.tail ? tailHtml : closer;
        return html;
    }

    std::unique_ptr<QTextDocument> layout(const QString& html)
    {
        auto doc = std::make_unique<QTextDocument>();
        doc->documentLayout()->setPaintDevice(layoutDevice());
        doc->setDefaultFont(reportFont(10));
        doc->setDocumentMargin(0);
        doc->setDefaultStyleSheet(css);
        doc->setHtml(html);
        doc->setPageSize(body.size());
        doc->documentLayout()->documentSize();  // lays it out now
        return doc;
    }

    QTextDocument* segmentDoc(int index)
    {
        if (cachedSegment != index) {
            cached = layout(segmentHtml(segments[index]));
            cachedSegment = index;
        }
        return cached.get();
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
        return text.replace(QLatin1String("[Pages]"), QString::number(pageCount))
            .replace(QLatin1String("[Page]"), QString::number(page + 1));
    }
};

PreparedReport::PreparedReport() : d(std::make_unique<Private>()) {}
PreparedReport::~PreparedReport() = default;

QString PreparedReport::error() const { return d->error; }
int PreparedReport::pageCount() const { return d->pageCount; }
bool PreparedReport::truncated() const { return d->truncated; }
const ReportPageSetup& PreparedReport::pageSetup() const { return d->setup; }
QSizeF PreparedReport::pageSizePoints() const { return d->paper; }

PreparedReport::Status PreparedReport::prepare(const ReportInput& given, const ReportPageSetup* setup, Progress progress,
                                               int maxPages)
{
    const ReportInput in = spelledInput(given);
    Private& p = *d;
    p = Private();
    const QString where = in.fileName.isEmpty() ? in.name : in.fileName;
    auto fail = [&](const QString& why) {
        p.error = QStringLiteral("报表模板“") + where + QStringLiteral("”无法生成报表：") + why;
        p.segments.clear();
        p.pageCount = 0;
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

    const int n = p.band ? p.band->rowCount() : 0;
    qsizetype tableAt = p.headHtml.lastIndexOf(QLatin1String("<table"), -1, Qt::CaseInsensitive);
    if (tableAt >= 0 && p.headHtml.indexOf(QLatin1String("</table"), tableAt, Qt::CaseInsensitive) >= 0) tableAt = -1;
    if (!p.band || tableAt < 0) {
        // One piece: no band, or a band outside a table.
        Private::Segment s;
        if (p.band) {
            s.first = 0;
            s.end = n;
        }
        auto doc = p.layout(p.segmentHtml(s));
        s.pages = qMax(1, doc->pageCount());
        p.segments << s;
        p.pageCount = s.pages;
        if (maxPages > 0 && p.pageCount > maxPages) {
            p.pageCount = maxPages;
            p.truncated = true;
        }
        return Ok;
    }

    p.contPrefix = p.headHtml.mid(tableAt);
    p.closer = QStringLiteral("</table>");
    int prefixRows = 0;
    {
        auto doc = p.layout(p.contPrefix + p.closer);
        if (QTextTable* t = largestTable(doc.get())) prefixRows = t->rows();
    }

    int first = 0;
    bool head = true;
    int want = kBandRows;
    while (true) {
        if (progress && !progress(first, n)) {
            p.segments.clear();
            p.pageCount = 0;
            return Cancelled;
        }
        const int end = qMin(n, first + want);
        const bool last = end == n;
        Private::Segment s{first, end, head, last, p.pageCount, 1};
        const QStringList rows = p.bandRows(first, end);
        auto doc = p.layout(p.segmentHtml(s, &rows));
        const int pages = qMax(1, doc->pageCount());
        if (last) {
            s.pages = pages;
            p.segments << s;
            p.pageCount += pages;
            break;
        }
        // Rows on the chunk's last page start the next chunk, so that every
        // page but the report's last is full.
        int carry = end;
        QTextTable* t = largestTable(doc.get());
        const int tableRows = t ? t->rows() - prefixRows : 0;
        const int perRow = end > first && tableRows % (end - first) == 0 ? tableRows / (end - first) : 0;
        if (perRow > 0) {
            const double pageH = p.body.height();
            for (int i = end - first - 1; i >= 0; --i) {
                const QTextBlock b = t->cellAt(prefixRows + i * perRow, 0).firstCursorPosition().block();
                const double y = doc->documentLayout()->blockBoundingRect(b).top();
                if (int(y / pageH) < pages - 1) break;
                carry = first + i;
            }
        }
        if (perRow <= 0 || carry == first) {
            if (perRow <= 0 || want >= n) {
                // Rows that cannot be told apart: lay the rest out as one piece.
                want = n;
                continue;
            }
            want *= 2;
            continue;
        }
        s.end = carry;
        s.tail = false;
        s.pages = pages - 1;
        if (carry == end) s.pages = pages;  // no row on the last page
        p.segments << s;
        p.pageCount += s.pages;
        const int perPage = s.pages > 0 ? (carry - first) / s.pages : 0;
        want = qBound(20, perPage * 5 / 4 + 4, 2000);
        first = carry;
        head = false;
        if (maxPages > 0 && p.pageCount >= maxPages) {
            p.truncated = true;
            break;
        }
    }
    if (maxPages > 0 && p.pageCount > maxPages) {
        p.pageCount = maxPages;
        p.truncated = true;
    }
    if (progress) progress(n, n);
    return Ok;
}

void PreparedReport::paintPage(QPainter& painter, int page)
{
    Private& p = *d;
    if (page < 0 || page >= p.pageCount || p.segments.isEmpty()) return;
    int si = int(p.segments.size()) - 1;
    while (si > 0 && p.segments[si].firstPage > page) --si;
    const Private::Segment& s = p.segments[si];
    QTextDocument* doc = p.segmentDoc(si);
    const int k = page - s.firstPage;
    const double h = p.body.height();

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
    painter.translate(p.body.left(), p.body.top() - k * h);
    const QRectF clip(0, k * h, p.body.width(), h);
    painter.setClipRect(clip);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = clip;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    doc->documentLayout()->draw(&painter, ctx);
    painter.restore();
}

bool PreparedReport::print(QPagedPaintDevice* device, int fromPage, int toPage)
{
    if (!device || d->pageCount == 0) return false;
    const int from = fromPage > 0 ? fromPage - 1 : 0;
    const int to = toPage > 0 ? qMin(toPage, d->pageCount) - 1 : d->pageCount - 1;
    device->setPageLayout(QPageLayout(QPageSize(d->setup.paper), d->setup.orientation, QMarginsF(0, 0, 0, 0)));
    if (auto* printer = dynamic_cast<QPrinter*>(device)) printer->setFullPage(true);
    QPainter painter;
    if (!painter.begin(device)) return false;
    const double scale = device->logicalDpiX() / kUnitsPerInch;
    for (int i = from; i <= to; ++i) {
        if (i > from) device->newPage();
        painter.save();
        painter.scale(scale, scale);
        paintPage(painter, i);
        painter.restore();
    }
    return painter.end();
}

bool PreparedReport::writePdf(const QString& fileName, QString* error)
{
    const QString target = FileNameInFolder(fileName);
    QSaveFile file(target);
    auto fail = [&] {
        if (error) *error = QStringLiteral("文件“") + target + QStringLiteral("”无法写入，请检查路径是否正确！");
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) return fail();
    {
        QPdfWriter writer(&file);
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("Korvan"));
        writer.setTitle(QFileInfo(target).completeBaseName());
        if (!print(&writer)) {
            file.cancelWriting();
            return fail();
        }
    }
    if (!file.commit()) return fail();
    return true;
}
