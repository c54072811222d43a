#include "shots/Shots.h"

#include "data/DataDm.h"
#include "maintenance/CompanyInfo.h"
#include "maintenance/TDlgSelectPath.h"
#include "maintenance/TFrmDataBack.h"
#include "maintenance/TFrmDataClear.h"
#include "maintenance/TFrmUserInfo.h"
#include "maintenance/TfrmAboutInfo.h"
#include "platform/ProgramFolder.h"

#include <QCheckBox>
#include <QDir>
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
