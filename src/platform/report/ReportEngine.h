#pragma once
#include "platform/report/ReportSource.h"
#include "platform/report/ReportTemplate.h"

#include <QMap>
#include <QString>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QTextDocument;

// What a report is made of: the template text, the datasets by name and the
// variables by name.
//
// In the template (mustache over HTML) each dataset NAME offers
//   NAME.rows      the rows in list order; in a row every field by its name,
//                  _no (1, 2, …), _current (true on the list's current row) and,
//                  for a window's grid, cells (each with text and align)
//   NAME.current   the current row (false when the list is empty)
//   NAME.count     the number of rows;  NAME.any: true when there are rows
//   NAME.sum.FIELD the column sum of a number field, in its display format
//   NAME.columns   the grid's shown columns (title, field, align)
//   NAME.footer    the grid's footer cells (text, align); NAME.hasFooter
// and the variables print as {{name}}; printDate and reportName always exist.
// Every value is HTML-escaped, also inside {{{ }}}.
struct ReportInput {
    QString name;          // the template name, for messages and reportName
    QString fileName;      // where the text came from, for messages
    QString templateText;
    QMap<QString, std::shared_ptr<ReportSource>> sources;
    QMap<QString, QString> variables;
};

// A report laid out on pages. The rows of a list's band are rendered and
// measured one at a time and placed on pages; a page is painted again from its
// rows when it is shown or printed, so memory stays bounded for long lists and
// the first pages can be shown before the last are known.
class PreparedReport {
public:
    PreparedReport();
    ~PreparedReport();
    PreparedReport(const PreparedReport&) = delete;
    PreparedReport& operator=(const PreparedReport&) = delete;

    enum Status { Ok, Cancelled, Failed };
    // progress(done, total) is called between bands; false cancels.
    using Progress = std::function<bool(int done, int total)>;

    // Lays the report out. With a page setup, that one replaces the template's
    // paper, orientation and margins. With maxPages > 0 it stops after that many
    // pages (the designer's preview). Failed gives error() naming the file.
    Status prepare(const ReportInput& input, const ReportPageSetup* setup = nullptr, Progress progress = {},
                   int maxPages = 0);

    // Lays out no more than the first `pages` pages; prepareMore and finish
    // place the rest. Until then pageCount() counts the pages known so far and
    // [Pages] prints as "…".
    Status prepareFirst(const ReportInput& input, const ReportPageSetup* setup = nullptr, int pages = 1,
                        int maxPages = 0);
    // Places up to `rows` more rows; true once every page is known.
    bool prepareMore(int rows = 1000);
    // Places every row left; Cancelled keeps the pages known so far.
    Status finish(Progress progress = {});
    bool complete() const;

    QString error() const;
    int pageCount() const;
    bool truncated() const;  // stopped at maxPages
    const ReportPageSetup& pageSetup() const;
    QSizeF pageSizePoints() const;  // the paper at 96 units per inch

    // Paints page `page` (0-based) with the painter set to 96 units per inch,
    // the paper's top left at the origin.
    void paintPage(QPainter& p, int page);
    // Prints every page (or from..to, 1-based inclusive) on a printer or PDF
    // writer, a page at a time; the rows not placed yet are placed first.
    // progress(done, total) may cancel (false returned).
    bool print(QPagedPaintDevice* device, int fromPage = 0, int toPage = 0, Progress progress = {});
    // Writes the report to a PDF file, whole or not at all. A file whose name
    // differs only in case is replaced instead of doubled. A cancel writes
    // nothing and leaves `error` empty.
    bool writePdf(const QString& fileName, QString* error = nullptr, Progress progress = {});

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The HTML-escaped form of a value: & < > " ' as entities, line breaks as <br/>.
QString ReportEscape(const QString& value);
