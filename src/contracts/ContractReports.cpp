/*
 * Connects the main window's report commands to report jobs built from the contract browser's
 * grids and datasets. Each preview or design first checks that the contract list has rows, then
 * builds a job whose named sources the templates read. install maps commands 303 … 311 to fixed
 * templates. It maps 302 to the report manager, which receives the same check, preview and design
 * as callbacks.
 */
#include "contracts/ContractReports.h"

#include "contracts/ContractBrowser.h"
#include "contracts/TFrmMain.h"
#include "data/AppState.h"
#include "platform/Messages.h"
#include "reports/TFrmReportGl.h"
#include "widgets/DataGrid.h"
#include "widgets/ReportSources.h"

namespace ContractReports {

namespace {
// The index is the command code minus 303, so this order must follow the codes: 303 is
// frHtXianqing and 311 is frHTreport4.
const char* const kNames[] = {"frHtXianqing", "frHtShouKuan", "frHtZhiXing", "frHtBianGeng", "frHtList",
                              "frHTreport1",  "frHTreport2",  "frHTreport3", "frHTreport4"};

bool hasContracts(ContractBrowser* b) { return b && !b->QryMain().isEmpty(); }
}

QString templateOf(int code)
{
    // Outside 303 … 311 the index would leave the array, so those codes get an empty name.
    if (code < 303 || code > 311) return {};
    return QString::fromLatin1(kNames[code - 303]);
}

ReportJob makeJob(ContractBrowser* b, const QString& name, QWidget* parent)
{
    // The details are opened for the current contract before any source is taken from them.
    b->OpenDetail(true);
    ReportJob job;
    job.name = name;
    job.parent = parent;
    job.sources.insert(QStringLiteral("frxMain"), std::make_shared<GridReportSource>(b->mainGrid()));
    for (int n = 1; n <= 6; ++n) {
        std::shared_ptr<ReportSource> s;
        // A detail shown in a grid is read through that grid. Otherwise its dataset is read
        // directly, using the application's money format.
        if (DataGrid* g = b->detailGrid(n)) s = std::make_shared<GridReportSource>(g);
        else s = std::make_shared<DatasetReportSource>(&b->QryDetail(n), AppState().MoneyFormat);
        job.sources.insert(QStringLiteral("frxDetail%1").arg(n), s);
    }
    job.variables = CompanyVariables();
    return job;
}

void preview(ContractBrowser* b, const QString& name, QWidget* parent)
{
    if (!hasContracts(b)) return;
    PrintReport(makeJob(b, name, parent));
}

void design(ContractBrowser* b, const QString& name, QWidget* parent)
{
    if (!hasContracts(b)) return;
    DesignReport(makeJob(b, name, parent));
}

void install(TFrmMain* f, ContractBrowser* b)
{
    for (int code = 303; code <= 311; ++code)
        f->setCommandHandler(code, [f, b, code] { preview(b, templateOf(code), f); });
    f->setCommandHandler(302, [f, b] {
        TFrmReportGl manager({[b] { return hasContracts(b); }, [f, b](const QString& n) { preview(b, n, f); },
                              [f, b](const QString& n) { design(b, n, f); }},
                             f);
        execModal(&manager);
    });
}
}
