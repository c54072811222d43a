/*
 * Tests the report windows through what the user sees: the preview's exported PDF text, the files
 * under Qr, the designer's state and the shown messages. The fixture adds two clients and puts
 * them in a grid, which PrintReport and DesignReport read. Each modal dialog is answered by a
 * handler that modals.expect registers before the call that opens it. The handler runs while that
 * call is still blocked and returns the dialog's result. Message answers are queued the same way
 * with messages.expect, in the order the code will ask.
 */
#include "reports/ReportTestSupport.h"

#include "clients/TfrmCltMan.h"
#include "contracts/ContractBrowser.h"
#include "contracts/ContractReports.h"
#include "data/AppState.h"
#include "data/DemoData.h"
#include "reports/ReportServices.h"
#include "platform/Messages.h"
#include "platform/report/ReportFiles.h"
#include "reports/ReportPageView.h"
#include "reports/TFrmReportGl.h"
#include "reports/TfrmReportDesign.h"
#include "reports/TfrmReportPreview.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QToolButton>

namespace {

// Gives an empty string when the file cannot be opened, so a comparison against expected text
// fails instead of aborting the test.
QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void writeFile(const QString& path, const QString& text)
{
    // Creates missing parent folders such as Qr first. ASSERT_TRUE in a void helper returns only
    // from the helper, so the calling test goes on after a failed open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

class ReportWindows : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // When the base SetUp skipped the test because pdftotext is missing, no rows are inserted
        // and no grid is built.
        if (IsSkipped()) return;
        // The name holds <, > and &, so later checks can see whether a value reaches the PDF as
        // literal text rather than as markup.
        db().exec(QStringLiteral("insert into Client(F_Code,F_Name,F_LinkMan) values('KH0001','上海<东方>&建设','王建国')"));
        db().exec(QStringLiteral("insert into Client(F_Code,F_Name,F_LinkMan) values('KH0002','杭州西湖软件','李明')"));
        // Ordering by F_Code puts KH0001 before KH0002, which fixes the order of rows in every
        // rendered report.
        showList(QStringLiteral("select F_Code,F_Name,F_LinkMan from Client order by F_Code"),
                 {{"F_Code", "单位编码"}, {"F_Name", "单位名称"}, {"F_LinkMan", "联系人"}});
    }
    // Maps a name into the Qr folder under the test home. An empty name yields the folder itself,
    // which the tests use with entryList.
    QString qr(const QString& file) const { return QDir(home()).filePath(QStringLiteral("Qr/") + file); }

    // Shows the preview of PrintReport, exports its PDF and returns the PDF's text.
    QString previewText(const std::function<void()>& print)
    {
        // Stays empty if no preview opens, so a caller's contains check then fails.
        QString text;
        const QString pdf = home() + QStringLiteral("/out.pdf");
        modals.expect(QStringLiteral("TfrmReportPreview"), [&](QDialog* d) {
            auto* p = qobject_cast<TfrmReportPreview*>(d);
            EXPECT_GT(p->report()->pageCount(), 0);
            EXPECT_FALSE(p->pageView()->pageImage().isNull());
            // The path is queued as the next desktop answer before tbPdfClick runs, so the export
            // lands in out.pdf, which pdfText reads right after.
            desktop.answers.push_back(pdf);
            p->tbPdfClick();
            text = pdfText(pdf);
            return int(QDialog::Rejected);
        });
        // The handler is registered before print() because the preview is modal and runs inside
        // that call.
        print();
        return text;
    }
};

TEST_F(ReportWindows, PrintReportOnAnEmptyListOpensNothing)
{
    // The where 1=0 clause returns no rows but keeps the F_Code column.
    Dataset empty = db().query(QStringLiteral("select F_Code from Client where 1=0"));
    grid->setDataset(&empty);
    PrintReport(QStringLiteral("frCltMan"), grid.get());  // no window, no message expected
    // Restores ds because empty is destroyed at the end of the test while the grid still holds its
    // address.
    grid->setDataset(&ds);
}

TEST_F(ReportWindows, MissingFileUsesTheShippedDefaultAndValuesStayText)
{
    // With no user file, PrintReport must fall back to the shipped default text.
    ASSERT_FALSE(QFile::exists(qr(QStringLiteral("frCltMan.html"))));
    const QString text = previewText([&] { PrintReport(QStringLiteral("frCltMan"), grid.get()); });
    EXPECT_TRUE(text.contains(QStringLiteral("往来单位资料"))) << text.toStdString();
    // pdfText strips white space, so this match shows the name was printed with its raw < > &
    // characters.
    EXPECT_TRUE(text.contains(QStringLiteral("上海<东方>&建设")));
    // After white space is removed, the three cells of the second row read as one run: code, name,
    // then contact.
    EXPECT_TRUE(text.contains(QStringLiteral("KH0002杭州西湖软件李明")));
}

TEST_F(ReportWindows, PageWidthShowsTheWholeWidthAndFollowsTheWindow)
{
    modals.expect(QStringLiteral("TfrmReportPreview"), [](QDialog* d) {
        auto* p = qobject_cast<TfrmReportPreview*>(d);
        auto* area = d->findChild<QScrollArea*>(QStringLiteral("scrPage"));
        // Picks the page-width zoom before the window is sized.
        p->setZoomText(QStringLiteral("页宽"));
        int before = 0;
        // The second size is wider, so under this zoom the page view must grow, stay inside the
        // viewport and never need a horizontal scroll bar.
        for (const QSize size : {QSize(900, 600), QSize(1300, 700)}) {
            d->resize(size);
            d->show();
            // Lets the resize and layout events run before any width is measured.
            QApplication::processEvents();
            EXPECT_LE(p->pageView()->width(), area->viewport()->width()) << size.width();
            EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << size.width();
            EXPECT_GT(p->pageView()->width(), before) << size.width();
            before = p->pageView()->width();
        }
        return int(QDialog::Rejected);
    });
    PrintReport(QStringLiteral("frCltMan"), grid.get());
}

TEST_F(ReportWindows, TemplateNamesIgnoreCase)
{
    // The file is stored with a mixed-case name. {{frxDM.count}} renders the fixture's two rows as
    // 2, giving the run checked below.
    writeFile(qr(QStringLiteral("frHtShouKuan.html")), QStringLiteral("<h1>自定义往来款项 {{frxDM.count}}</h1>"));
    EXPECT_EQ(ReportFiles::pathOf(QStringLiteral("frHtShoukuan")), qr(QStringLiteral("frHtShouKuan.html")));
    EXPECT_TRUE(ReportFiles::load(QStringLiteral("FRHTSHOUKUAN")).text.contains(QStringLiteral("自定义往来款项")));
    const QString text = previewText([&] { PrintReport(QStringLiteral("frHtShoukuan"), grid.get()); });
    EXPECT_TRUE(text.contains(QStringLiteral("自定义往来款项2"))) << text.toStdString();

    // Saving under another spelling replaces the file; no second one appears.
    QString error;
    // Saving under an all-lowercase name must write to the existing file, so Qr still holds
    // exactly one file with the new text.
    ASSERT_TRUE(ReportFiles::save(QStringLiteral("frhtshoukuan"), QStringLiteral("<p>新</p>"), &error));
    EXPECT_EQ(QDir(qr(QString())).entryList(QDir::Files), QStringList{QStringLiteral("frHtShouKuan.html")});
    EXPECT_EQ(readFile(qr(QStringLiteral("frHtShouKuan.html"))), QStringLiteral("<p>新</p>"));
}

TEST_F(ReportWindows, ATemplateThatCannotBeRenderedIsReportedByFile)
{
    // Opens a rows section and never closes it, so rendering fails.
    writeFile(qr(QStringLiteral("frCltMan.html")), QStringLiteral("<table>{{#frxDM.rows}}<tr><td>{{F_Code}}</td></tr>"));
    // The message is expected to name the file that failed, not only the report.
    messages.expect(QStringLiteral("frCltMan.html"));
    PrintReport(QStringLiteral("frCltMan"), grid.get());
    EXPECT_TRUE(messages.shown().last().contains(QStringLiteral("没有结束标记")));
    // The last message must be an error, not a warning or a note.
    EXPECT_EQ(messages.kinds().last(), int(MessError));

    // An unknown report name also leads to a message that names it.
    messages.expect(QStringLiteral("frNoSuchReport"));
    PrintReport(QStringLiteral("frNoSuchReport"), grid.get());
}

TEST_F(ReportWindows, FirstStartWritesMissingDefaultsAndKeepsTheUsersFiles)
{
    // An upper-case user file already counts as frCltMan's template, so deployDefaults must
    // neither overwrite it nor add a second spelling.
    writeFile(qr(QStringLiteral("FRCLTMAN.HTML")), QStringLiteral("mine"));
    ReportFiles::deployDefaults();
    const QStringList files = QDir(qr(QString())).entryList(QDir::Files);
    // An equal count means each shipped name has exactly one file: the user's file plus every
    // default that was missing.
    EXPECT_EQ(files.size(), ReportFiles::shippedNames().size());  // one file per shipped name
    EXPECT_TRUE(files.contains(QStringLiteral("FRCLTMAN.HTML")));
    EXPECT_FALSE(files.contains(QStringLiteral("frCltMan.html")));
    EXPECT_EQ(readFile(qr(QStringLiteral("FRCLTMAN.HTML"))), QStringLiteral("mine"));
    EXPECT_EQ(readFile(qr(QStringLiteral("frHtList.html"))), ReportFiles::defaultText(QStringLiteral("frHtList")));
}

TEST_F(ReportWindows, ClientRegisterPrintsAndDesignsItsList)
{
    TfrmCltMan f;
    modals.expect(QStringLiteral("TfrmReportPreview"), [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("报表预览 - frCltMan"));
        // The status line names the report, not the file it came from.
        const QString status = d->findChild<QLabel*>(QStringLiteral("lblStatus"))->text();
        EXPECT_TRUE(status.contains(QStringLiteral("frCltMan"))) << status.toStdString();
        EXPECT_FALSE(status.contains(QLatin1Char('/')) || status.contains(QStringLiteral(".html"))) << status.toStdString();
        // Its toolbar draws from the program's one icon set, with the one print icon.
        for (QToolButton* b : d->findChildren<QToolButton*>())
            if (!b->icon().isNull()) EXPECT_FALSE(b->icon().name().isEmpty()) << b->objectName().toStdString();
        EXPECT_EQ(d->findChild<QToolButton*>(QStringLiteral("tbPrint"))->icon().name(), QStringLiteral("document-print"));
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(f.findChild<QToolButton*>(QStringLiteral("tbPrint"))->icon().name(), QStringLiteral("document-print"));
    // The preview handler above was registered first because the click opens the modal preview.
    f.findChild<QToolButton*>(QStringLiteral("tbPrint"))->click();
    // Registered only after the preview has closed, for the designer that tbSet opens next.
    modals.expect(QStringLiteral("TfrmReportDesign"), [](QDialog* d) {
        auto* r = qobject_cast<TfrmReportDesign*>(d);
        // Choosing the rows entry of frxDM inserts an empty section pair with a blank line between
        // its open and close tags.
        EXPECT_EQ(r->insertTextOf(QStringLiteral("frxDM"), QStringLiteral("每一行（区段）")),
                  QStringLiteral("{{#frxDM.rows}}\n\n{{/frxDM.rows}}"));
        return int(QDialog::Rejected);
    });
    f.findChild<QToolButton*>(QStringLiteral("tbSet"))->click();
}

// --- designer ---

TEST_F(ReportWindows, DesignerSavesRestoresAndAsksBeforeLosingChanges)
{
    const QString file = qr(QStringLiteral("frCltMan.html"));
    const QString shipped = ReportFiles::defaultText(QStringLiteral("frCltMan"));
    modals.expect(QStringLiteral("TfrmReportDesign"), [&](QDialog* d) {
        auto* r = qobject_cast<TfrmReportDesign*>(d);
        EXPECT_EQ(r->windowTitle(), QStringLiteral("报表设计 - frCltMan"));
        // No file exists yet, so the designer opens on the shipped text and starts unmodified.
        EXPECT_EQ(r->templateText(), shipped);
        EXPECT_FALSE(r->isModified());
        EXPECT_GT(r->previewView()->report()->pageCount(), 0);
        EXPECT_EQ(r->insertTextOf(QStringLiteral(" 自定义变量"), QStringLiteral("memoDate")), QStringLiteral("{{memoDate}}"));
        // A label and field pair that insertTextOf does not map gives an empty string, so nothing
        // is inserted.
        EXPECT_EQ(r->insertTextOf(QStringLiteral("合计"), QStringLiteral("F_Code")), QString());

        // An edit shows in the live preview and is saved whole.
        r->setTemplateText(QStringLiteral("<h1>我的客户表 {{frxDM.count}}</h1>"));
        EXPECT_TRUE(r->isModified());
        r->refreshPreview();
        // An empty preview message means the edited template rendered.
        EXPECT_TRUE(r->previewMessage().isEmpty());
        EXPECT_TRUE(r->tbSaveClick());
        EXPECT_EQ(readFile(file), QStringLiteral("<h1>我的客户表 {{frxDM.count}}</h1>"));
        EXPECT_FALSE(r->isModified());

        // A broken edit says why and keeps the last good preview.
        r->setTemplateText(QStringLiteral("{{#frxDM.rows}}"));
        r->refreshPreview();
        EXPECT_TRUE(r->previewMessage().contains(QStringLiteral("没有结束标记")));
        // A failed render leaves a report in place, so the preview keeps showing the last good
        // result.
        EXPECT_NE(r->previewView()->report(), nullptr);

        // "恢复默认" asks, then writes the shipped text back.
        messages.expect(QStringLiteral("恢复默认"), 2);
        r->tbDefaultClick();
        EXPECT_EQ(readFile(file), QStringLiteral("<h1>我的客户表 {{frxDM.count}}</h1>"));
        messages.expect(QStringLiteral("恢复默认"), 1);
        r->tbDefaultClick();
        EXPECT_EQ(readFile(file), shipped);
        EXPECT_FALSE(r->isModified());

        // Closing with a change asks; "否" leaves the file as it was.
        r->setTemplateText(QStringLiteral("<p>不要了</p>"));
        // Answer 2 discards the change, so the dialog closes as Rejected and the file keeps the
        // shipped text.
        messages.expect(QStringLiteral("是否保存"), 2);
        r->reject();
        EXPECT_EQ(r->result(), int(QDialog::Rejected));
        return int(QDialog::Rejected);
    });
    DesignReport(QStringLiteral("frCltMan"), grid.get());
    EXPECT_EQ(readFile(file), shipped);
    // Only frCltMan.html was ever written to Qr.
    EXPECT_EQ(QDir(qr(QString())).entryList(QDir::Files).size(), 1);
}

TEST_F(ReportWindows, DesignerKeepsTheTextWhenQrCannotBeWritten)
{
    // Qr is a file here, so nothing can be written below it.
    QDir(home()).rmdir(QStringLiteral("Qr"));
    // A plain file named Qr takes the folder's place, so any save below it fails.
    writeFile(home() + QStringLiteral("/Qr"), QStringLiteral("not a folder"));
    TfrmReportDesign r;
    // Built directly with a job instead of through DesignReport, so no modal handler is needed.
    r.setJob(ListReportJob(QStringLiteral("frCltMan"), grid.get()));
    r.setTemplateText(QStringLiteral("<p>重要的修改</p>"));
    messages.expect(QStringLiteral("无法保存"));
    // A failed save returns false and keeps both the text and the modified flag.
    EXPECT_FALSE(r.tbSaveClick());
    EXPECT_EQ(r.templateText(), QStringLiteral("<p>重要的修改</p>"));
    EXPECT_TRUE(r.isModified());
    // Closing asks; a save that fails again keeps the window open.
    messages.expect(QStringLiteral("是否保存"), 1).expect(QStringLiteral("无法保存"));
    // Seeding -1 lets the check below prove that reject did not finish the dialog.
    r.setResult(-1);
    r.reject();
    EXPECT_EQ(r.result(), -1);
    EXPECT_EQ(readFile(home() + QStringLiteral("/Qr")), QStringLiteral("not a folder"));
}

// --- report manager ---

TEST_F(ReportWindows, ManagerActsOnlyOnASelectedEntryWithContracts)
{
    QStringList calls;
    bool contracts = false;
    // The three callbacks report whether contracts exist, then record each preview and design
    // request in calls.
    TFrmReportGl m({[&] { return contracts; }, [&](const QString& n) { calls << QStringLiteral("预览 ") + n; },
                    [&](const QString& n) { calls << QStringLiteral("设计 ") + n; }});
    auto* list = m.findChild<QListWidget*>(QStringLiteral("ListBox1"));
    ASSERT_EQ(list->count(), 9);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("当前合同详单"));
    EXPECT_EQ(list->item(8)->text(), QStringLiteral("合同样式四"));
    EXPECT_EQ(m.windowTitle(), QStringLiteral("报表管理器"));

    // Neither button records a call while nothing is selected, nor the next preview while the
    // contracts callback returns false.
    m.btnPreviewClick();  // nothing selected
    m.btnDesignClick();
    list->setCurrentRow(1);
    m.btnPreviewClick();  // no contracts
    contracts = true;
    // Clicking the real buttons also checks that their signals reach the handlers.
    m.findChild<QPushButton*>(QStringLiteral("btnPreview"))->click();
    m.findChild<QPushButton*>(QStringLiteral("btnDesign"))->click();
    // Row 1 maps to frHtShoukuan for both preview and design.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("预览 frHtShoukuan"), QStringLiteral("设计 frHtShoukuan")}));
}

TEST_F(ReportWindows, ManagerPreviewOfTheReceiptsReportFindsItsFile)
{
    FillDemoData(db(), 3);
    writeFile(qr(QStringLiteral("frHtShouKuan.html")),
              QStringLiteral("{{#frxMain.current}}<h1>款项 {{F_code}}</h1>{{/frxMain.current}}"));
    ContractBrowser b;
    // firstShow is called before QryMain is read, and the code comes from its current row.
    b.firstShow();
    const QString code = b.QryMain().text(QStringLiteral("F_code"));
    // templateOf(1) gives the manager's row 1 name, frHtShoukuan. The file is found despite its
    // different letter case.
    const QString text = previewText([&] { ContractReports::preview(&b, TFrmReportGl::templateOf(1), nullptr); });
    // Squeezing the expected text matches how pdfText removed white space.
    EXPECT_TRUE(text.contains(squeezed(QStringLiteral("款项 ") + code))) << text.toStdString();

    // With an empty contract list neither preview nor designer opens.
    b.QryMain() = Dataset();
    ContractReports::preview(&b, TFrmReportGl::templateOf(1), nullptr);
    ContractReports::design(&b, TFrmReportGl::templateOf(1), nullptr);
}
}
