#pragma once
#include "platform/report/ReportEngine.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class DataGrid;
class DateEdit;
class QWidget;

// Report services of the list windows: print and design a template over a
// window's list, and the period caption.
//
// A window answers the report variables by name while it prints or designs;
// the engine asks for each name of `variableNames` once per preparation.
using ReportVariables = std::function<QString(const QString& name)>;

// The variables every template may use: "sCurKHname" (the company name) and
// "memoDate" (the period of the window's date inputs).
const QStringList& ReportVariableNames();
// Answers "sCurKHname" with the company name and everything else with nothing.
ReportVariables CompanyVariables();

// One print or design request. A window with more than one list, or its own
// variables, fills the sources and names itself; list windows use ListReportJob.
struct ReportJob {
    QString name;  // template name, matched without regard to case
    QMap<QString, std::shared_ptr<ReportSource>> sources;
    ReportVariables variables;  // empty: CompanyVariables()
    QStringList variableNames = ReportVariableNames();
    QWidget* parent = nullptr;
};

// "frxDM" bound to the window's grid (its dataset, display formats, shown
// columns and footer), "frxDD" declared and empty.
ReportJob ListReportJob(const QString& name, DataGrid* list, ReportVariables variables = {}, QWidget* parent = nullptr);

// The template (the shipped default when the file is missing) with the job's
// datasets and the variables' answers.
ReportInput MakeReportInput(const ReportJob& job);

// Prints a list window's report: nothing when the list is empty; otherwise the
// report is prepared (with progress and cancel for long lists) and shown in
// the preview. A template that cannot be rendered is reported, naming its file.
void PrintReport(const QString& name, DataGrid* list, ReportVariables variables = {}, QWidget* parent = nullptr);
// Opens the designer on the list window's template.
void DesignReport(const QString& name, DataGrid* list, ReportVariables variables = {}, QWidget* parent = nullptr);

// The same for a prepared job. PrintReport returns false when it showed nothing.
bool PrintReport(const ReportJob& job);
void DesignReport(const ReportJob& job);

// "统计日期：自 2026年01月01日 至 2026年03月09日": the title ("统计" when blank)
// + "日期：自 " + the from date or "启用系统" + " 至 " + the to date or "记帐最后一天".
// A date counts when its tick box is ticked.
QString PeriodText(const DateEdit* from, const DateEdit* to, const QString& title = QString());
QString PeriodText(const QDate& from, bool fromTicked, const QDate& to, bool toTicked, const QString& title = QString());
