/*
 * Connects list windows to the report engine. A ReportJob names a template and maps dataset names
 * to sources; ListReportJob binds "frxDM" to the window's grid and declares an empty "frxDD".
 * MakeReportInput loads the template and asks the job's callback, or CompanyVariables, for each
 * variable name. PrintReport prepares the report with progress and shows it in a modal preview,
 * and DesignReport opens the modal designer. PeriodText builds the date-range caption.
 */
#include "reports/ReportServices.h"

#include "data/AppState.h"
#include "platform/Messages.h"
#include "platform/report/ReportFiles.h"
#include "reports/TfrmReportDesign.h"
#include "reports/TfrmReportPreview.h"
#include "widgets/DataGrid.h"
#include "widgets/DatasetModel.h"
#include "widgets/DateEdit.h"
#include "widgets/ReportSources.h"

const QStringList& ReportVariableNames()
{
    static const QStringList names = {QStringLiteral("sCurKHname"), QStringLiteral("memoDate")};
    return names;
}

ReportVariables CompanyVariables()
{
    return [](const QString& name) {
        return name == QLatin1String("sCurKHname") ? AppState().CompanyName : QString();
    };
}

namespace {
// A list window's grid as its report prints it: where the grid leaves a date,
// a code or a number to the left, the report centres dates and codes and puts
// numbers to the right; the templates keep such cells on one line.
class ListGridSource : public GridReportSource {
public:
    using GridReportSource::GridReportSource;
    // Only columns the grid leaves left-aligned (0) and whose field the dataset has are changed:
    // numeric fields go right (2), while dates and names ending in "code" are centred (1).
    QVector<ReportColumn> columns() const override
    {
        QVector<ReportColumn> cols = GridReportSource::columns();
        for (ReportColumn& c : cols) {
            if (c.align != 0 || !ds_) continue;
            const int f = ds_->fieldIndex(c.field);
            if (f < 0) continue;
            if (ds_->field(f).isNumeric()) c.align = 2;
            else if (ds_->field(f).isDate() || c.field.endsWith(QLatin1String("code"), Qt::CaseInsensitive)) c.align = 1;
        }
        return cols;
    }
};
}

ReportJob ListReportJob(const QString& name, DataGrid* list, ReportVariables variables, QWidget* parent)
{
    ReportJob job;
    job.name = name;
    // Without a grid dataset, no "frxDM" source is set, but "frxDD" always is.
    if (list && list->dataset()) job.sources.insert(QStringLiteral("frxDM"), std::make_shared<ListGridSource>(list));
    job.sources.insert(QStringLiteral("frxDD"), std::make_shared<EmptyReportSource>());
    job.variables = std::move(variables);
    // Without a given parent, dialogs belong to the list's top-level window.
    job.parent = parent ? parent : (list ? list->window() : nullptr);
    return job;
}

ReportInput MakeReportInput(const ReportJob& job)
{
    ReportInput in;
    in.name = ReportFiles::canonicalName(job.name);
    const ReportFiles::Loaded t = ReportFiles::load(job.name);
    in.templateText = t.text;
    // When the file is not found, the name is the path it would have, so messages and the designer
    // can name it.
    in.fileName = t.found ? t.fileName : ReportFiles::pathOf(job.name);
    in.sources = job.sources;
    // Each name in variableNames is asked exactly once; an empty callback falls back to the
    // company name.
    const ReportVariables answer = job.variables ? job.variables : CompanyVariables();
    for (const QString& v : job.variableNames) in.variables.insert(v, answer(v));
    return in;
}

bool PrintReport(const ReportJob& job)
{
    ReportInput in = MakeReportInput(job);
    // A missing template file is reported with its path and nothing is shown, although
    // MakeReportInput has already produced template text.
    if (!ReportFiles::load(job.name).found) {
        ShowMess(QStringLiteral("报表模板“") + in.fileName + QStringLiteral("”不存在！"), MessError);
        return false;
    }
    auto report = std::make_unique<PreparedReport>();
    // Returns false when preparation does not complete, before any preview is created.
    if (!TfrmReportPreview::prepareShowingProgress(*report, in, nullptr, job.parent)) return false;
    TfrmReportPreview preview(job.parent);
    preview.setReport(std::move(report), std::move(in));
    execModal(&preview);
    return true;
}

void DesignReport(const ReportJob& job)
{
    TfrmReportDesign designer(job.parent);
    designer.setJob(job);
    execModal(&designer);
}

void PrintReport(const QString& name, DataGrid* list, ReportVariables variables, QWidget* parent)
{
    // A missing or empty list prints nothing.
    if (!list || !list->dataset() || list->dataset()->isEmpty()) return;
    // A list read in parts prints every row.
    list->model()->readAll();
    PrintReport(ListReportJob(name, list, std::move(variables), parent));
}

void DesignReport(const QString& name, DataGrid* list, ReportVariables variables, QWidget* parent)
{
    if (list) list->model()->readAll();
    DesignReport(ListReportJob(name, list, std::move(variables), parent));
}

QString PeriodText(const QDate& from, bool fromTicked, const QDate& to, bool toTicked, const QString& title)
{
    const QString head = title.trimmed().isEmpty() ? QStringLiteral("统计") : title;
    const QString fmt = QStringLiteral("yyyy年MM月dd日");
    return head + QStringLiteral("日期：自 ") + (fromTicked ? from.toString(fmt) : QStringLiteral("启用系统"))
        + QStringLiteral(" 至 ") + (toTicked ? to.toString(fmt) : QStringLiteral("记帐最后一天"));
}

QString PeriodText(const DateEdit* from, const DateEdit* to, const QString& title)
{
    // A null date edit counts as unticked, so its bound reads "启用系统" or "记帐最后一天".
    return PeriodText(from ? from->date() : QDate(), from && from->isChecked(), to ? to->date() : QDate(),
                      to && to->isChecked(), title);
}
