#include "shots/Shots.h"

#include "data/DataDm.h"
#include "maintenance/CompanyInfo.h"
#include "maintenance/TDlgSelectPath.h"
#include "maintenance/TFrmDataBack.h"
#include "maintenance/TFrmDataClear.h"
#include "maintenance/TFrmUserInfo.h"
#include "maintenance/TfrmAboutInfo.h"
#include "maintenance/TfrmExcelImport.h"
#include "platform/ProgramFolder.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>

namespace {
CompanyRecord sampleCompany()
{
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
    f.findChild<QCheckBox*>(QStringLiteral("chkContract"))->setChecked(true);
    f.findChild<QCheckBox*>(QStringLiteral("chkCode"))->setChecked(true);
    Shots::save(&f, QStringLiteral("maintenance_dataclear"));
});

REGISTER_SHOT("maintenance_userinfo", [] {
    TFrmUserInfo f;
    f.setInputs(sampleCompany());
    Shots::save(&f, QStringLiteral("maintenance_userinfo"));
    f.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
    Shots::save(&f, QStringLiteral("maintenance_userinfo_other"));
});

REGISTER_SHOT("maintenance_about", [] {
    TfrmAboutInfo f;
    Shots::save(&f, QStringLiteral("maintenance_about"));
});

// The import wizard's four pages on a small sheet with one rejected row.
REGISTER_SHOT("maintenance_excelimport", [] {
    const QString path = ProgramFolder::file(QStringLiteral("temp/import-shot.csv"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(QStringLiteral("合同编号,合同名称,合同金额,签订日期,甲方单位\r\n"
                           "HT-20260101-001,办公设备采购合同,50000,2026-01-01,星光科技有限公司\r\n"
                           "HT-20260102-002,软件维护合同,12000,2026-13-40,远景信息有限公司\r\n"
                           "HT-20260103-003,网络布线工程,8000.5,2026-01-03,华北建设集团\r\n")
                .toUtf8());
    f.close();
    TfrmExcelImport w(QStringLiteral("contract"));
    w.findChild<QLineEdit*>(QStringLiteral("edtSource"))->setText(path);
    Shots::save(&w, QStringLiteral("maintenance_excelimport_0"));
    for (int step = 1; step <= 3; ++step) {
        w.btnNextClick();
        if (w.step() != step) return;
        Shots::save(&w, QStringLiteral("maintenance_excelimport_%1").arg(step));
    }
});
