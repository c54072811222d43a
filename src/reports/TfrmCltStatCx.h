#pragma once
#include "platform/db/Dataset.h"
#include "reports/ContractStat.h"

#include <QDialog>

namespace Ui { class TfrmCltStatCx; }
class DataGrid;
class QChart;
class QChartView;
class QPieSeries;

// "合同统计分析图表": contracts counted and their amounts summed by type,
// salesman, department or status over a signing period, as a pie chart and as
// a list. Computed on "查询" and whenever an option changes, not at opening.
class TfrmCltStatCx : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCltStatCx(QWidget* parent = nullptr);
    ~TfrmCltStatCx() override;

    ContractStatValues values() const;
    void compute();        // "查询"
    void printUpper();     // "打印" beside "查询": the chart or the list, by the page shown
    void printReport();    // the lower "打印": template "frStatFx" with the list and the chart
    void exportChart();    // the chart as a PNG picture or a PDF file
    void showPage(bool chart);

    DataGrid* grid() const;
    QChartView* chartView() const { return DBChart1; }
    QPieSeries* series() const { return Series1; }
    QString chartTitle() const;
    QString groupingText() const;
    const Dataset& list() const { return QryMain; }
    // Answers "Memo1" (chart title), "Memo2" (grouping caption, unpadded for HTML),
    // "chartImage" and the common variables.
    QString variable(const QString& name) const;

private:
    void setChartTitle(const QString& title);
    void fitPie();  // the pie as large as its labels leave it room to be

    Ui::TfrmCltStatCx* ui;
    QChart* chart_ = nullptr;
    QChartView* DBChart1 = nullptr;
    QPieSeries* Series1 = nullptr;
    QString title_;  // the chart title as text; the chart holds it as HTML
    Dataset QryMain;
};
