#pragma once
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

// A template split around its band: the first top-level section over the rows
// of a dataset ("{{#frxDM.rows}}…{{/frxDM.rows}}"). Long lists are laid out a
// band at a time, so a report of 100,000 rows never holds all of them as text.
struct TemplateParts {
    QString head;        // before the band's opening tag
    QString band;        // the section's inner text, rendered once per row
    QString tail;        // after the band's closing tag
    QString bandSource;  // the dataset name ("frxDM"); empty when there is no band
    bool hasBand() const { return !bandSource.isEmpty(); }
};

// Checks a template's tags: every section closed in order, no unterminated tag,
// no delimiter change or partial (not supported). False with a Chinese reason
// naming the line.
bool ScanTemplate(const QString& text, TemplateParts* parts, QString* error);

// Paper, orientation, margins and the page header and footer lines, kept in the
// template as <meta name="paper|orientation|margins|page-header|page-footer">.
// In the header and footer, [Page] and [Pages] print the page number and count.
struct ReportPageSetup {
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm{12, 12, 12, 12};  // left, top, right, bottom
    QString header;
    QString footer = QStringLiteral("第 [Page] 页，共 [Pages] 页");

    QPageLayout pageLayout() const;
    static QString paperName(QPageSize::PageSizeId id);
    static QPageSize::PageSizeId paperOf(const QString& name);  // A4 when unknown
};

// Reads the meta settings of a (rendered) template; absent ones keep their defaults.
ReportPageSetup ReadPageSetup(const QString& html);
// The template text with its paper and orientation meta replaced (or added at the top).
QString WritePaperSettings(const QString& text, QPageSize::PageSizeId paper, QPageLayout::Orientation orientation);
