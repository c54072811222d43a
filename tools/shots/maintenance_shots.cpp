/*
 * Saves screenshots of the maintenance windows: backup, path chooser, data clearing, company
 * information on both tabs, about, and the import wizard's four pages. Most shots fill in a few
 * inputs and save the window. The import shot first writes a CSV sheet into the program folder,
 * with the stored heading mapping for contracts as its first row. It then steps the wizard with
 * btnNextClick and saves each page.
 */
#include "shots/Shots.h"

#include "data/DataDm.h"
#include "maintenance/CompanyInfo.h"
#include "maintenance/TDlgSelectPath.h"
#include "maintenance/TFrmDataBack.h"
#include "maintenance/TFrmDataClear.h"
#include "maintenance/TFrmUserInfo.h"
#include "maintenance/TfrmAboutInfo.h"
#include "maintenance/TfrmExcelImport.h"
#include <QFileInfo>
#include "maintenance/ExcelImport.h"
#include "platform/ProgramFolder.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>

namespace {
CompanyRecord sampleCompany()
{
    // Fills every field the company form shows, so no input is blank in the shot.
    CompanyRecord r;
    r.code = QStringLiteral("星光科技有限公司");
    r.address = QStringLiteral("北京市海淀区");
    r.manager = QStringLiteral("王经理");
    r.phone = QStringLiteral("010-12345678");
    r.handPhone = QStringLiteral("13800000000");
    r.homePage = QStringLiteral("www.example.com");
    r.email = QStringLiteral("info@example.com");
    r.enroler = QStringLiteral("李法人");
    r.profile = QStringLiteral("专业从事软件开发与系统集成。\n服务热线：400-000-0000");
    return r;
}
}

REGISTER_SHOT("maintenance_databack", [] {
    TFrmDataBack f;
    f.findChild<QLineEdit*>(QStringLiteral("edtPath"))->setText(ProgramFolder::file(QStringLiteral("backup")));
    Shots::save(&f, QStringLiteral("maintenance_databack"));
});

REGISTER_SHOT("maintenance_selectpath", [] {
    TDlgSelectPath f(QDir::tempPath());
    Shots::save(&f, QStringLiteral("maintenance_selectpath"));
});

REGISTER_SHOT("maintenance_dataclear", [] {
    TFrmDataClear f;
    // Two clearing options are ticked so the shot shows checked boxes.
    f.findChild<QCheckBox*>(QStringLiteral("chkContract"))->setChecked(true);
    f.findChild<QCheckBox*>(QStringLiteral("chkCode"))->setChecked(true);
    Shots::save(&f, QStringLiteral("maintenance_dataclear"));
});

REGISTER_SHOT("maintenance_userinfo", [] {
    TFrmUserInfo f;
    f.setInputs(sampleCompany());
    Shots::save(&f, QStringLiteral("maintenance_userinfo"));
    // The same window is saved again on its second tab.
    f.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
    Shots::save(&f, QStringLiteral("maintenance_userinfo_other"));
});

REGISTER_SHOT("maintenance_about", [] {
    TfrmAboutInfo f;
    Shots::save(&f, QStringLiteral("maintenance_about"));
});

namespace {
// Every stored heading, five of them filled, as a user's sheet made from the
// sample; the second row holds a date the check rejects, the third a value
// right of the headings.
QString importShotSheet()
{
    // Headings come from the stored mapping for contracts; blank headings are skipped and the rest
    // trimmed.
    const QVector<ExcelImport::Mapping> mapping = ExcelImport::LoadMapping(dmData->ADOcnn(), QStringLiteral("contract"));
    QStringList headings;
    for (const ExcelImport::Mapping& m : mapping)
        if (!m.heading.trimmed().isEmpty()) headings << m.heading.trimmed();
    const QStringList filled = {QStringLiteral("合同编号"), QStringLiteral("合同名称"), QStringLiteral("合同金额"),
                                QStringLiteral("签订日期"), QStringLiteral("甲方单位")};
    const QList<QStringList> rows = {
        {QStringLiteral("HT-20260101-001"), QStringLiteral("办公设备采购合同"), QStringLiteral("50000"), QStringLiteral("2026-01-01"), QStringLiteral("星光科技有限公司")},
        {QStringLiteral("HT-20260102-002"), QStringLiteral("软件维护合同"), QStringLiteral("12000"), QStringLiteral("2026-13-40"), QStringLiteral("远景信息有限公司")},
        {QStringLiteral("HT-20260103-003"), QStringLiteral("网络布线工程"), QStringLiteral("8000.5"), QStringLiteral("2026-01-03"), QStringLiteral("华北建设集团")}};
    QString text = headings.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (const QStringList& r : rows) {
        QStringList cells;
        // Each heading takes the row cell at its position in `filled`. A heading not in `filled`
        // gets index -1, and value(-1) gives an empty string. For example, the amount heading is
        // at index 2, so the first row writes 50000 there.
        for (const QString& h : headings) cells << r.value(filled.indexOf(h));
        text += cells.join(QLatin1Char(','));
        // The last row carries a note in a column without heading: the wizard notes it is ignored.
        if (&r == &rows.last()) text += QStringLiteral(",已电话确认");
        text += QStringLiteral("\r\n");
    }
    const QString path = ProgramFolder::file(QStringLiteral("temp/import-shot.csv"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // An empty path means the sheet could not be written, and the shot then saves nothing.
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0) return QString();
    return path;
}
}

// The import wizard's four pages on a small sheet with one rejected row.
REGISTER_SHOT("maintenance_excelimport", [] {
    const QString path = importShotSheet();
    if (path.isEmpty()) return;
    TfrmExcelImport w(QStringLiteral("contract"));
    w.findChild<QLineEdit*>(QStringLiteral("edtSource"))->setText(path);
    Shots::save(&w, QStringLiteral("maintenance_excelimport_0"));
    for (int step = 1; step <= 3; ++step) {
        w.btnNextClick();
        // Each click must bring the wizard to exactly the loop's step. If it stays put, for
        // example when a page refuses to advance, the shot stops and later pages are not saved.
        if (w.step() != step) return;
        Shots::save(&w, QStringLiteral("maintenance_excelimport_%1").arg(step));
    }
});
