/*
 * Tests the main window's full-text search end to end. Each test seeds contracts, scanned pictures
 * and attachment rows through the fixture's connection, stores their page texts with
 * FullText::StoreText, opens TFrmMain and drives the search box, grid, snippet list and worker
 * menu items as a user would. Helpers return the new row's F_ID so one contract's texts, pictures
 * and attachments can be tied together. search() waits for the browser's deferred refresh before
 * it reads QryMain. The fixture's modal and message expectations answer the dialogs that would
 * otherwise block a test.
 */
#include "support/Fixture.h"
#include "TestDocuments.h"

#include "contracts/ContractBrowser.h"
#include "contracts/ContractQuery.h"
#include "contracts/TFrmMain.h"
#include "data/AppState.h"
#include "details/TfrmImageDisp.h"
#include "fulltext/FullTextSearchPanel.h"
#include "fulltext/FullTextStore.h"
#include "fulltext/FullTextWorker.h"
#include "fulltext/FullTextWorkerControl.h"
#include "fulltext/TfrmFTfailed.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using FullText::Source;

// The main window with the search field "全文": the list, the hits beside the
// detail pages, opening a hit, the background reading's menu items and status.
class FullTextWindow : public KorvanTest {
protected:
    void SetUp() override
    {
        KorvanTest::SetUp();
        // The text tables must exist before any test calls StoreText or StoreFailure, which
        // happens before openWindow.
        FullText::EnsureSchema(db());
    }
    void TearDown() override
    {
        // Releases the window, if a test opened one, before the base fixture's own teardown runs;
        // reset on an empty pointer does nothing.
        frm.reset();
        KorvanTest::TearDown();
    }
    // A contract; returns its F_ID.
    qint64 contract(const QString& name, const QString& salesman = QStringLiteral("张三"),
                    const QString& dept = QString(), const QString& status = QStringLiteral("未执行"))
    {
        // n_ numbers this fixture's contracts and feeds F_cltID, the code and the day of the
        // month. The first contract gets F_cltID 1, code HT-1 and day 11.
        ++n_;
        db().exec(QStringLiteral("insert into Contract(F_cltID,F_code,F_name,F_empName,F_dept,F_status,F_date) "
                                 "values(?,?,?,?,?,?,?)"),
                  {n_, QStringLiteral("HT-%1").arg(n_), name, salesman, dept, status,
                   QStringLiteral("2026-01-%1").arg(10 + n_)});
        // F_cltID is unique among the rows this fixture inserts because n_ only grows, so it finds
        // the row just added.
        return db().scalar(QStringLiteral("select F_ID from Contract where F_cltID = ?"), {n_}).toLongLong();
    }
    // Pictures and attachments point at a contract through F_cltID rather than F_ID, so the
    // helpers below translate first.
    int cltId(qint64 contractId)
    {
        return db().scalar(QStringLiteral("select F_cltID from Contract where F_ID = ?"), {contractId}).toInt();
    }
    qint64 picture(qint64 contractId, const QString& name)
    {
        // A small white page is encoded as JPEG in memory, so F_HTimage holds a real image that
        // the viewer can open in EnterOnAHitOpensItsDocument.
        QImage page(40, 56, QImage::Format_RGB32);
        page.fill(Qt::white);
        QByteArray jpeg;
        QBuffer out(&jpeg);
        out.open(QIODevice::WriteOnly);
        page.save(&out, "JPG");
        db().exec(QStringLiteral("insert into t_TPrec(F_cltID,F_FileName,F_FileExt,F_HTimage) values(?,?,'.jpg',?)"),
                  {cltId(contractId), name, jpeg});
        // max(F_ID) is read back as the new row's id. This holds while ids grow with each insert
        // and nothing else inserts in between.
        return db().scalar(QStringLiteral("select max(F_ID) from t_TPrec")).toLongLong();
    }
    qint64 attachment(qint64 contractId, const QString& name)
    {
        db().exec(QStringLiteral("insert into t_FJrec(F_cltID,F_fileName,F_fileExt,F_editDate) values(?,?,'.pdf','2026-02-01')"),
                  {cltId(contractId), name});
        return db().scalar(QStringLiteral("select max(F_ID) from t_FJrec")).toLongLong();
    }
    FullText::PendingDocument doc(Source source, qint64 recordId, qint64 contractId, const QString& name)
    {
        return pendingDocument(source, recordId, contractId, name);
    }
    void store(Source source, qint64 recordId, qint64 contractId, const QString& name, const QList<QPair<int, QString>>& pages)
    {
        // The hash given to StoreText is the SHA-1 of the document's name, so each differently
        // named document gets its own value.
        const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1);
        FullText::StoreText(db(), doc(source, recordId, contractId, name), hash, pages);
    }
    void openWindow()
    {
        frm = std::make_unique<TFrmMain>();
        frm->resize(1280, 800);
        frm->show();
    }
    ContractBrowser& b() { return *frm->browser(); }
    // Found by object name under the browser. The reference is dereferenced without a check, so
    // the panel must exist once the window is open.
    FullTextSearchPanel& panel() { return *b().findChild<FullTextSearchPanel*>(QStringLiteral("FullTextSearchPanel")); }
    FullTextWorkerControl& control() { return *frm->findChild<FullTextWorkerControl*>(QStringLiteral("FullTextWorkerControl")); }
    // Chooses "全文" and types the phrase; returns the names the list then holds.
    QStringList search(const QString& phrase)
    {
        // The full-text field is chosen before the text is set, so the text change is searched as
        // full text.
        b().searchFieldBox()->setCurrentIndex(kFullTextSearchField);
        b().searchTextBox()->setText(phrase);
        // Events are pumped until the deferred refresh has run, for at most 100 turns, so a
        // refresh that never finishes ends the loop instead of hanging the test.
        for (int turn = 0; turn < 100 && b().searchRefreshPending(); ++turn) QCoreApplication::processEvents();
        QStringList names;
        Dataset& ds = b().QryMain();
        for (int r = 0; r < ds.rowCount(); ++r) names << ds.text(r, ds.fieldIndex(QStringLiteral("F_name")));
        // Sorted so the comparison ignores the grid's row order.
        names.sort();
        return names;
    }

    std::unique_ptr<TFrmMain> frm;
    int n_ = 0;
};

struct SearchRow {
    const char* name;
    const char* phrase;
    QStringList expected;
};

// A hit needs the whole phrase in one contract's texts. 违约责任 matches the scan and the attachment,
// whose page splits it across a line break. It does not match 相近合同, where 违约 and 责任 are far apart.
TEST_F(FullTextWindow, ListHoldsExactlyTheContractsWhoseTextsHoldThePhrase)
{
    const qint64 scanned = contract(QStringLiteral("扫描件合同"));
    const qint64 attached = contract(QStringLiteral("附件合同"));
    const qint64 own = contract(QStringLiteral("自身文字合同"));
    const qint64 near = contract(QStringLiteral("相近合同"));
    contract(QStringLiteral("无文字合同"));
    store(Source::Scan, picture(scanned, QStringLiteral("第一页")), scanned, QStringLiteral("第一页"),
          {{1, QStringLiteral("甲方如违约，违约责任由甲方承担。Delivery by DHL")}});
    store(Source::Attachment, attachment(attached, QStringLiteral("条款.pdf")), attached, QStringLiteral("条款.pdf"),
          {{1, QStringLiteral("第三条")}, {2, QStringLiteral("乙方的违约\n责任另行约定")}});
    store(Source::Contract, own, own, QStringLiteral("合同主要内容"), {{1, QStringLiteral("付款 50% 后发货")}});
    store(Source::Attachment, attachment(near, QStringLiteral("补充.pdf")), near, QStringLiteral("补充.pdf"),
          {{1, QStringLiteral("违约金为合同金额的百分之五，责任人王五")}});
    openWindow();

    // Latin matching ignores case ("delivery" finds "DHL"'s page with "Delivery"), and "50%" is
    // matched as typed, not as a wildcard pattern.
    const SearchRow rows[] = {
        {"a four-character phrase", "违约责任", {QStringLiteral("扫描件合同"), QStringLiteral("附件合同")}},
        {"a shorter phrase finds more", "违约",
         {QStringLiteral("扫描件合同"), QStringLiteral("附件合同"), QStringLiteral("相近合同")}},
        {"Latin words whatever their case", "delivery", {QStringLiteral("扫描件合同")}},
        {"a percent sign is no wildcard", "50%", {QStringLiteral("自身文字合同")}},
        {"a phrase nowhere", "保密条款", {}},
        {"an empty phrase lists every contract",
         "",
         {QStringLiteral("扫描件合同"), QStringLiteral("附件合同"), QStringLiteral("自身文字合同"), QStringLiteral("相近合同"),
          QStringLiteral("无文字合同")}},
    };
    for (const SearchRow& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList expected = row.expected;
        // Sorted the same way search() sorts its result.
        expected.sort();
        EXPECT_EQ(search(QString::fromUtf8(row.phrase)), expected);
    }
}

struct ScopeRow {
    const char* name;
    int scope;
    const char* deptList;
    const char* status;  // the project list's row; "" for 全部
    QStringList expected;
};

// A single character filters nothing while being typed. Only Enter searches for it, and two
// characters filter at once.
TEST_F(FullTextWindow, OneCharacterIsLookedForOnEnterNotWhileTyping)
{
    const qint64 id = contract(QStringLiteral("租赁合同"));
    contract(QStringLiteral("采购合同"));
    store(Source::Contract, id, id, QStringLiteral("合同"), {{1, QStringLiteral("租金条款")}});
    openWindow();
    // Both contracts stay listed even though only 租赁合同's text holds 租.
    EXPECT_EQ(search(QStringLiteral("租")).size(), 2);  // still the whole list
    QTest::keyClick(b().searchTextBox(), Qt::Key_Return);
    // After Enter the one-character search runs, and only the contract whose text holds 租 remains.
    EXPECT_EQ(b().QryMain().rowCount(), 1);
    EXPECT_EQ(search(QStringLiteral("租金")), QStringList{QStringLiteral("租赁合同")});
}

// The full-text hits are narrowed by the user scope, the department list and the project list's
// status, like any other search. 戊 matches every filter but has no stored text, so it never
// appears.
TEST_F(FullTextWindow, ScopeAndOtherFiltersApplyToTheHits)
{
    const qint64 holding[] = {
        contract(QStringLiteral("甲"), QStringLiteral("张三"), QStringLiteral("销售部"), QStringLiteral("未执行")),
        contract(QStringLiteral("乙"), QStringLiteral("李四"), QStringLiteral("工程部"), QStringLiteral("执行中")),
        contract(QStringLiteral("丙"), QStringLiteral("王五"), QStringLiteral("财务部"), QStringLiteral("执行中")),
        contract(QStringLiteral("丁"), QStringLiteral("张三"), QStringLiteral("销售部"), QStringLiteral("执行中")),
    };
    contract(QStringLiteral("戊"), QStringLiteral("张三"), QStringLiteral("销售部"), QStringLiteral("执行中"));
    for (qint64 id : holding)
        store(Source::Contract, id, id, QStringLiteral("合同主要内容"), {{1, QStringLiteral("保密条款第七条")}});
    openWindow();
    const ScopeRow rows[] = {
        {"own contracts as salesman", 1, "", "", {QStringLiteral("甲"), QStringLiteral("丁")}},
        {"listed departments", 2, "'销售部'", "", {QStringLiteral("甲"), QStringLiteral("丁")}},
        {"listed departments and a status", 2, "'销售部','工程部'", "执行中", {QStringLiteral("乙"), QStringLiteral("丁")}},
    };
    auto* projects = b().findChild<QTableWidget*>(QStringLiteral("vleList"));
    for (const ScopeRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Per the row names, ScopeFlag 1 keeps the salesman's own contracts for OperName 张三, and 2
        // keeps the contracts of the departments in DeptList.
        AppState().OperName = QStringLiteral("张三");
        AppState().ScopeFlag = row.scope;
        AppState().DeptList = QString::fromUtf8(row.deptList);
        // Selects the project list row whose second column shows the row's status, or 全部 when the
        // status is empty.
        for (int r = 0; r < projects->rowCount(); ++r)
            if (projects->item(r, 1)->text() == (row.status[0] ? QString::fromUtf8(row.status) : QStringLiteral("全部")))
                projects->setCurrentCell(r, 1);
        // Clearing first makes the following search a change of text, even though every row types
        // the same phrase.
        b().searchTextBox()->clear();
        QStringList expected = row.expected;
        expected.sort();
        // Worked case for the third row: the departments 销售部 and 工程部 with status 执行中 keep 乙 and 丁.
        // 甲 is 未执行 and 丙 is in 财务部.
        EXPECT_EQ(search(QStringLiteral("保密条款")), expected);
    }
}

// Selecting a grid row fills the snippet list with that contract's hits. Each row's tooltip lists
// its own hits. Leaving the full-text field empties both.
TEST_F(FullTextWindow, CurrentRowsHitsShowBesideTheDetailsAndInTheRowsTooltip)
{
    const qint64 id = contract(QStringLiteral("采购合同"));
    const qint64 other = contract(QStringLiteral("服务合同"));
    store(Source::Attachment, attachment(id, QStringLiteral("条款.pdf")), id, QStringLiteral("条款.pdf"),
          {{3, QStringLiteral("因不可抗力造成的损失，双方互不承担违约责任。")}});
    // A contract's own texts are pages in field order: page 2 is the main content.
    store(Source::Contract, other, other, QStringLiteral("合同"), {{2, QStringLiteral("不可抗力另议")}});
    openWindow();
    ASSERT_EQ(search(QStringLiteral("不可抗力")).size(), 2);
    QListWidget* list = panel().snippetList();
    EXPECT_TRUE(list->isVisibleTo(frm.get()));

    // Finds the grid row of the contract with the attachment, so the current hits are that
    // contract's hits.
    const int row = b().QryMain().find(b().QryMain().fieldIndex(QStringLiteral("F_ID")), id);
    b().mainGrid()->setCurrentRow(row);
    ASSERT_EQ(panel().currentHits().size(), 1);
    const FullText::Hit& hit = panel().currentHits().first();
    EXPECT_EQ(hit.documentName, QStringLiteral("条款.pdf"));
    EXPECT_EQ(hit.page, 3);
    ASSERT_EQ(list->count(), 1);
    // The label gives the page number stored for the text, here 3, and the matched phrase is
    // wrapped in a span.
    EXPECT_TRUE(list->item(0)->text().contains(QStringLiteral("第 3 页")));
    EXPECT_TRUE(list->item(0)->text().contains(QStringLiteral(">不可抗力</span>")));

    // With exactly two rows, 1 - row is the other contract, whose only text is its main content.
    const QString tip = panel().toolTipForRow(1 - row);
    EXPECT_TRUE(tip.contains(QStringLiteral("合同主要内容"))) << tip.toStdString();
    EXPECT_FALSE(tip.contains(QStringLiteral("条款.pdf")));

    b().searchFieldBox()->setCurrentIndex(1);  // another field: no hits, no tooltip
    EXPECT_TRUE(panel().toolTipForRow(0).isEmpty());
    EXPECT_FALSE(list->isVisibleTo(frm.get()));
}

struct HtmlRow {
    const char* name;
    const char* snippet;
    const char* phrase;
    const char* emphasised;  // what the emphasis holds; nullptr: nothing emphasised
    int page = 2;
    const char* where = "第 2 页";
};

// hitHtml escapes the document name and the snippet, wraps the phrase found in the snippet in a
// span, and labels the page. Page 0 is labelled as a file-name hit instead of a page.
TEST(FullTextHitText, EmphasisesThePhraseAndEscapesTheRest)
{
    const HtmlRow rows[] = {
        {"Chinese phrase", "双方互不承担违约责任。", "违约责任", "违约责任"},
        {"Latin in another case keeps the snippet's case", "shipped by DHL Express", "dhl", "DHL"},
        {"phrase typed with a space between Chinese characters", "违约责任由甲方承担", "违约 责任", "违约责任"},
        {"markup in the text stays text", "a <b>bold</b> claim", "claim", "claim"},
        {"phrase not in the words shown", "第三条", "违约", nullptr},
        {"a hit on the file's name has no page", "违约通知.pdf", "违约", "违约", 0, "（文件名）"},
    };
    for (const HtmlRow& row : rows) {
        SCOPED_TRACE(row.name);
        FullText::Hit hit;
        hit.source = Source::Scan;
        hit.page = row.page;
        // The angle brackets must come out as entities, which proves the document name is escaped.
        hit.documentName = QStringLiteral("扫描<1>");
        hit.snippet = QString::fromUtf8(row.snippet);
        const QString html = FullTextSearchPanel::hitHtml(hit, QString::fromUtf8(row.phrase));
        EXPECT_TRUE(html.contains(QStringLiteral("扫描&lt;1&gt;"))) << html.toStdString();
        EXPECT_TRUE(html.contains(QString::fromUtf8(row.where)));
        EXPECT_FALSE(html.contains(QStringLiteral("第 0 页")));
        // The markup in the "markup in the text" snippet must appear as text, never as a live tag.
        EXPECT_FALSE(html.contains(QStringLiteral("<b>bold")));
        if (row.emphasised)
            EXPECT_TRUE(html.contains(QStringLiteral(">%1</span>").arg(QString::fromUtf8(row.emphasised)))) << html.toStdString();
        else
            EXPECT_FALSE(html.contains(QStringLiteral("<span"))) << html.toStdString();
    }
}

struct OpenRow {
    const char* name;
    Source source;
    int detailTab;       // CurDetailTab after Enter
    const char* viewer;  // the picture the viewer shows; nullptr: no viewer
};

// Enter on a snippet opens that hit's own record. A scan opens the viewer, an attachment is
// selected in its detail tab, and the contract's own text switches to tab 1.
TEST_F(FullTextWindow, EnterOnAHitOpensItsDocument)
{
    const OpenRow rows[] = {
        {"a scanned page opens in the viewer", Source::Scan, 5, "第二页.jpg"},
        {"an attachment is selected on its page", Source::Attachment, 6, nullptr},
        {"the contract's own text opens the first page", Source::Contract, 1, nullptr},
    };
    const qint64 id = contract(QStringLiteral("租赁合同"));
    // A second picture and attachment exist so the test shows the hit opens its own record, not
    // the first one of the contract.
    picture(id, QStringLiteral("第一页"));
    const qint64 page2 = picture(id, QStringLiteral("第二页"));
    attachment(id, QStringLiteral("其他.pdf"));
    const qint64 file = attachment(id, QStringLiteral("附表.pdf"));
    store(Source::Scan, page2, id, QStringLiteral("第二页"), {{1, QStringLiteral("租金每月支付一次")}});
    store(Source::Attachment, file, id, QStringLiteral("附表.pdf"), {{1, QStringLiteral("租金明细")}});
    store(Source::Contract, id, id, QStringLiteral("合同名称"), {{1, QStringLiteral("租金条款")}});
    openWindow();
    ASSERT_EQ(search(QStringLiteral("租金")).size(), 1);
    QListWidget* list = panel().snippetList();
    // One hit per source: the scan, the attachment and the contract's own text each hold 租金.
    ASSERT_EQ(list->count(), 3);

    for (const OpenRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Starting from another tab makes the tab seen afterwards the result of Enter.
        b().SelectDetailTab(2);  // somewhere else first
        int at = -1;
        for (int i = 0; i < panel().currentHits().size(); ++i)
            if (panel().currentHits()[i].source == row.source) at = i;
        ASSERT_GE(at, 0);
        list->setCurrentRow(at);
        QString shown;
        // The expectation records which file the viewer shows and rejects the dialog so it closes.
        // The name is the picture's name plus the '.jpg' extension stored by picture().
        if (row.viewer)
            modals.expect(QStringLiteral("TfrmImageDisp"), [&shown](QDialog* d) {
                shown = static_cast<TfrmImageDisp*>(d)->fileName();
                return int(QDialog::Rejected);
            });
        QTest::keyClick(list, Qt::Key_Return);
        modals.verifyDone();
        EXPECT_EQ(b().CurDetailTab(), row.detailTab);
        if (row.viewer) EXPECT_EQ(shown, QString::fromUtf8(row.viewer));
        if (row.source == Source::Attachment) {
            Dataset& ds = b().QryDetail(6);
            // The attachment tab's current row must be the hit's record, not 其他.pdf, which was
            // added before it.
            EXPECT_EQ(ds.integer(b().detailGrid(6)->currentRow(), ds.fieldIndex(QStringLiteral("F_ID"))), file);
        }
    }
}

TEST_F(FullTextWindow, KeysLeadFromThePhraseToTheListAndItsHits)
{
    const qint64 id = contract(QStringLiteral("租赁合同"));
    store(Source::Contract, id, id, QStringLiteral("合同名称"), {{1, QStringLiteral("租金条款")}});
    openWindow();
    // Focus moves are only reported for the active window.
    QApplication::setActiveWindow(frm.get());
    search(QStringLiteral("租金"));
    QTableView* grid = b().mainGrid()->view();
    b().searchTextBox()->setFocus();
    // Down leads from the phrase to the grid, Tab from the grid to the snippets, and Left back to
    // the grid.
    QTest::keyClick(b().searchTextBox(), Qt::Key_Down);  // from the phrase to the list
    EXPECT_EQ(QApplication::focusWidget(), grid);
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), panel().snippetList());
    QTest::keyClick(panel().snippetList(), Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), grid);
}

// The failures window lists one stored failure with the contract code, contract name, document and
// reason. Enter opens the document. Retry needs a selected row, and it then deletes the failure
// and queues the document again.
TEST_F(FullTextWindow, FailuresWindowListsAFailureRetriesItAndOpensItsDocument)
{
    const qint64 id = contract(QStringLiteral("工程合同"));
    const qint64 file = attachment(id, QStringLiteral("图纸.pdf"));
    // One failure is stored for the attachment with the reason 超过时间限制.
    FullText::StoreFailure(db(), doc(Source::Attachment, file, id, QStringLiteral("图纸.pdf")), QByteArray(20, 'x'),
                           QStringLiteral("超过时间限制"));
    openWindow();
    control().failedAction()->trigger();
    TfrmFTfailed* w = control().failedWindow();
    ASSERT_NE(w, nullptr);
    auto* grid = w->findChild<QTableWidget*>(QStringLiteral("sgFailed"));
    ASSERT_EQ(grid->rowCount(), 1);
    const QString expected[] = {QStringLiteral("HT-1"), QStringLiteral("工程合同"), QStringLiteral("图纸.pdf"),
                                QStringLiteral("超过时间限制")};
    // Columns 0 to 3 are checked by value, and HT-1 is the code of the only contract. Column 4 is
    // only checked as filled.
    for (int c = 0; c < 4; ++c) EXPECT_EQ(grid->item(0, c)->text(), expected[c]) << c;
    EXPECT_FALSE(grid->item(0, 4)->text().isEmpty());

    grid->setCurrentCell(0, 0);
    // Enter only opens the document: the failure is still stored and the attachment tab shows the
    // failed record.
    QTest::keyClick(grid, Qt::Key_Return);  // opens the document; no button takes the key
    EXPECT_EQ(FullText::Failures(db()).size(), 1);
    EXPECT_EQ(b().CurDetailTab(), 6);
    Dataset& ds = b().QryDetail(6);
    EXPECT_EQ(ds.integer(b().detailGrid(6)->currentRow(), ds.fieldIndex(QStringLiteral("F_ID"))), file);

    grid->clearSelection();
    // With nothing selected, Retry shows this message and keeps the failure.
    messages.expect(QStringLiteral("请选择需要重试的文档"));
    w->findChild<QPushButton*>(QStringLiteral("btnRetry"))->click();
    EXPECT_EQ(FullText::Failures(db()).size(), 1);

    grid->selectRow(0);
    w->findChild<QPushButton*>(QStringLiteral("btnRetry"))->click();
    EXPECT_TRUE(FullText::Failures(db()).isEmpty());
    EXPECT_EQ(grid->rowCount(), 0);
    bool pending = false;
    // The retried attachment must be among the next 100 pending documents.
    for (const FullText::PendingDocument& p : FullText::Pending(db(), 100))
        pending = pending || (p.source == Source::Attachment && p.recordId == file);
    EXPECT_TRUE(pending);
    messages.verifyDone();
}

// No worker exists until SignedIn. The worker's progress and problem signals drive two status
// labels. The pause item toggles its text and the paused label, and the pause is still in force
// after the window is closed and opened again.
TEST_F(FullTextWindow, WorkerStartsAtSignInPausesResumesAndShowsProgress)
{
    openWindow();
    EXPECT_EQ(control().worker(), nullptr);  // nothing is read before sign-in
    frm->SignedIn(QStringLiteral("admin"));
    ASSERT_NE(control().worker(), nullptr);
    EXPECT_FALSE(control().worker()->isPaused());
    QAction* pause = control().pauseAction();
    EXPECT_EQ(pause->text(), QStringLiteral("暂停识别"));

    // The worker's signals are emitted directly here. progress(3, 10) shows "3/10", progress(0, 0)
    // hides the label, and an empty problem text hides the problem label.
    emit control().worker()->progress(3, 10);
    EXPECT_TRUE(control().progressLabel()->isVisibleTo(frm.get()));
    EXPECT_EQ(control().progressLabel()->text(), QStringLiteral("正在识别文档 3/10"));
    emit control().worker()->problem(QStringLiteral("数据库被占用，稍后再试"));
    EXPECT_TRUE(control().problemLabel()->isVisibleTo(frm.get()));
    emit control().worker()->problem(QString());
    EXPECT_FALSE(control().problemLabel()->isVisibleTo(frm.get()));
    emit control().worker()->progress(0, 0);
    EXPECT_FALSE(control().progressLabel()->isVisibleTo(frm.get()));

    // While paused, the progress label stays visible with the paused text in place of a count.
    pause->trigger();
    EXPECT_TRUE(control().worker()->isPaused());
    EXPECT_EQ(pause->text(), QStringLiteral("继续识别"));
    EXPECT_TRUE(control().progressLabel()->isVisibleTo(frm.get()));
    EXPECT_EQ(control().progressLabel()->text(), QStringLiteral("识别已暂停"));

    // A restart keeps the pause.
    messages.expect(QStringLiteral("真的要退出"), 1);
    // Closing raises the exit question, which the message expectation answers. The worker is gone
    // afterwards.
    frm->close();
    EXPECT_EQ(control().worker(), nullptr);
    openWindow();
    frm->SignedIn(QStringLiteral("admin"));
    ASSERT_NE(control().worker(), nullptr);
    EXPECT_TRUE(control().worker()->isPaused());
    EXPECT_TRUE(control().progressLabel()->isVisibleTo(frm.get()));
    // Resuming hides the progress label and restores the pause item's text.
    control().pauseAction()->trigger();
    EXPECT_FALSE(control().worker()->isPaused());
    EXPECT_EQ(control().pauseAction()->text(), QStringLiteral("暂停识别"));
    EXPECT_FALSE(control().progressLabel()->isVisibleTo(frm.get()));
    messages.verifyDone();
}

// While the backup dialog is open, no worker runs. Once the dialog closes, a worker is running
// again.
TEST_F(FullTextWindow, BackupWindowRunsWithTheReadingStoppedAndStartsItAgain)
{
    openWindow();
    frm->SignedIn(QStringLiteral("admin"));
    ASSERT_NE(control().worker(), nullptr);
    // A restore from that window needs the database alone (a server refuses
    // to replace a database another session holds).
    bool workerDuring = true;
    // The callback records whether a worker exists while the dialog is still up.
    modals.expect(QStringLiteral("TFrmDataBack"), [this, &workerDuring](QDialog*) {
        workerDuring = control().worker() != nullptr;
        return int(QDialog::Rejected);
    });
    // The command opens the TFrmDataBack dialog expected above and reports that it ran.
    EXPECT_TRUE(frm->runCommand(503));
    modals.verifyDone();
    EXPECT_FALSE(workerDuring);
    EXPECT_NE(control().worker(), nullptr);
}
