/*
 * Saves screenshots of full-text search: the main window searching the demo phrase, a tooltip of
 * the first result row, the indexing progress with a problem message, and the list of failed
 * documents. demoTexts stores page text for three unarchived contracts, one entry each from a
 * scan, an attachment and the contract itself. For the scan and attachment it first creates the
 * picture or attachment row the text belongs to. shootFailed records read failures for three more
 * documents and shows them in the failed-documents window.
 */
#include "shots/Shots.h"

#include "access/OperAccess.h"
#include "contracts/ContractBrowser.h"
#include "contracts/ContractQuery.h"
#include "contracts/TFrmMain.h"
#include "data/DataDm.h"
#include "data/DemoData.h"
#include "fulltext/FullTextSearchPanel.h"
#include "fulltext/FullTextStore.h"
#include "fulltext/FullTextWorkerControl.h"
#include "fulltext/TfrmFTfailed.h"
#include "widgets/DataGrid.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>

namespace {
using FullText::Source;

// One stored text: its source, document name, page number and the page's words.
struct DemoText {
    Source source;
    const char* document;
    int page;
    const char* text;
};

// A few contracts of the demo register with words on their pages, some of
// them holding "违约责任"; returns the first contract's F_ID.
qint64 demoTexts()
{
    // Cached for the process, so later shots in the same run reuse the rows instead of inserting
    // them again.
    static qint64 first = -1;
    if (first >= 0) return first;
    Connection& c = dmData->ADOcnn();
    // The full-text tables must exist before any text is stored.
    FullText::EnsureSchema(c);
    if (c.scalar(QStringLiteral("select count(*) from Contract")).toInt() == 0) FillDemoData(c, 300);
    // The three oldest unarchived contracts; with fewer rows only that many texts are stored.
    const Dataset ids = c.query(QStringLiteral("select F_ID, F_cltID from Contract where F_GDflag = 0 order by F_date limit 3"));
    static const DemoText texts[] = {
        {Source::Scan, "签字页", 2,
         "第八条 违约责任：任何一方违反本合同约定的，应向守约方支付合同总价百分之五的违约金，并赔偿由此造成的损失。"},
        {Source::Attachment, "补充协议.pdf", 3,
         "双方同意将交货期延长三十日。延期期间甲方不追究乙方的违约责任，但乙方应每周书面报告进度。"},
        {Source::Contract, "合同主要内容", 1, "设备采购及安装调试，乙方承担运输途中的一切风险及违约责任。"},
    };
    for (int i = 0; i < ids.rowCount() && i < 3; ++i) {
        FullText::PendingDocument d;
        d.source = texts[i].source;
        d.contractId = ids.integer(i, 0);
        // A contract-sourced text points at the contract itself. Scans and attachments replace
        // this with the id of the row inserted for them.
        d.recordId = d.contractId;
        d.name = QString::fromUtf8(texts[i].document);
        if (d.source == Source::Scan) {
            c.exec(QStringLiteral("insert into t_TPrec(F_cltID,F_FileName,F_FileExt) values(?,?,'.jpg')"),
                   {ids.integer(i, 1), d.name});
            // max(F_ID) read right after the insert is taken as the new row's id.
            d.recordId = c.scalar(QStringLiteral("select max(F_ID) from t_TPrec")).toLongLong();
        } else if (d.source == Source::Attachment) {
            c.exec(QStringLiteral("insert into t_FJrec(F_cltID,F_fileName,F_fileExt,F_editDate) values(?,?,'.pdf','2026-12-01')"),
                   {ids.integer(i, 1), QStringLiteral("补充协议")});
            d.recordId = c.scalar(QStringLiteral("select max(F_ID) from t_FJrec")).toLongLong();
        }
        const QString text = QString::fromUtf8(texts[i].text);
        // The key is the SHA-1 of the text's UTF-8 bytes; each document gets one page.
        FullText::StoreText(c, d, QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1),
                            {{texts[i].page, text}});
    }
    // 0 when no contract matched, so the search shot then locates nothing.
    first = ids.isEmpty() ? 0 : ids.integer(0, 0);
    return first;
}

void settle()
{
    // Runs pending events a fixed 20 times, letting work queued by the previous step finish before
    // the next one.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}
}

REGISTER_SHOT("fulltext_search", [] {
    const qint64 first = demoTexts();
    TFrmMain m;
    m.resize(1280, 800);
    SetLimits(m);
    m.show();
    ContractBrowser* b = m.browser();
    // The full-text field is chosen before the text is entered, so entering the phrase searches
    // page texts rather than a contract column.
    b->searchFieldBox()->setCurrentIndex(kFullTextSearchField);
    b->searchTextBox()->setText(QStringLiteral("违约责任"));
    settle();
    b->locateContract(first);
    Shots::save(&m, QStringLiteral("fulltext_search"));
    // The tooltip of the first row, as a tooltip label shows it.
    if (auto* panel = b->findChild<FullTextSearchPanel*>(QStringLiteral("FullTextSearchPanel"))) {
        // A plain label with tooltip flags and palette roles gives the tooltip's look without
        // hovering over the row.
        QLabel tip(panel->toolTipForRow(0));
        tip.setWindowFlags(Qt::ToolTip);
        tip.setMargin(4);
        tip.setAutoFillBackground(true);
        tip.setBackgroundRole(QPalette::ToolTipBase);
        tip.setForegroundRole(QPalette::ToolTipText);
        Shots::save(&tip, QStringLiteral("fulltext_tooltip"));
    }
    m.hide();
});

REGISTER_SHOT("fulltext_progress", [] {
    TFrmMain m;
    m.resize(1280, 800);
    SetLimits(m);
    m.show();
    if (auto* control = m.findChild<FullTextWorkerControl*>(QStringLiteral("FullTextWorkerControl"))) {
        control->showProgress(37, 120);
        control->showProblem(QStringLiteral("数据库暂时无法访问，稍后继续识别"));
    }
    Shots::save(&m, QStringLiteral("fulltext_progress"));
    m.hide();
});

namespace {
void shootFailed()
{
    Connection& c = dmData->ADOcnn();
    demoTexts();
    // The three newest contracts by date, archived or not.
    const Dataset ids = c.query(QStringLiteral("select F_ID, F_cltID from Contract order by F_date desc limit 3"));
    const char* reasons[] = {"读取超过时间限制（120 秒）", "PDF 文件已加密，无法读取文字", "图片无法识别：不是有效的图像文件"};
    const char* names[] = {"施工图纸.pdf", "报价单.pdf", "签字页"};
    for (int i = 0; i < ids.rowCount(); ++i) {
        FullText::PendingDocument d;
        // The first two documents are attachments and the third a scan, in step with the names and
        // reasons arrays.
        d.source = i == 2 ? Source::Scan : Source::Attachment;
        d.contractId = ids.integer(i, 0);
        d.name = QString::fromUtf8(names[i]);
        if (d.source == Source::Scan) {
            c.exec(QStringLiteral("insert into t_TPrec(F_cltID,F_FileName,F_FileExt) values(?,?,'.jpg')"), {ids.integer(i, 1), d.name});
            d.recordId = c.scalar(QStringLiteral("select max(F_ID) from t_TPrec")).toLongLong();
        } else {
            c.exec(QStringLiteral("insert into t_FJrec(F_cltID,F_fileName,F_fileExt,F_editDate) values(?,?,'.pdf','2026-12-01')"),
                   {ids.integer(i, 1), d.name});
            d.recordId = c.scalar(QStringLiteral("select max(F_ID) from t_FJrec")).toLongLong();
        }
        // Each failure gets its own 20-byte key, the length of the SHA-1 keys above, filled with a
        // different letter per document.
        FullText::StoreFailure(c, d, QByteArray(20, char('a' + i)), QString::fromUtf8(reasons[i]));
    }
    // The window's hit callback does nothing here.
    TfrmFTfailed w([](const FullText::Hit&) {});
    Shots::save(&w, QStringLiteral("fulltext_failed"));
}
}

REGISTER_SHOT("fulltext_failed", shootFailed);
