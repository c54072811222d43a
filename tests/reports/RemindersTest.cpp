/*
 * Checks the reminder dashboard in several ways: which contracts, receipts and reminders land in
 * each of its six lists; how its three day windows are read, clamped and saved in the [set]
 * settings section; how rows are coloured; how pages print; and how it works with the main
 * window's commands and start-up. ReminderRows writes rows as the editors store them, and
 * dayCounts reads a list's f_num day counts. Each test opens a dashboard with FormShow once its
 * rows and settings are in place. The main-window tests open TFrmMain and either catch the
 * dashboard's modal run or find it among the top-level windows.
 */
#include "support/Fixture.h"
#include "ReportTestSupport.h"

#include "contracts/ContractBrowser.h"
#include "contracts/TFrmMain.h"
#include "data/AppState.h"
#include "data/PubUnit.h"
#include "platform/Messages.h"
#include "reports/AwokeReport.h"
#include "reports/AwokeStore.h"
#include "reports/TfrmAwokeGl.h"
#include "widgets/DataGrid.h"
#include "widgets/RowLegend.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QRegularExpression>
#include <algorithm>
#include <functional>

namespace {
// Today is 2026-03-09 (the fixture's clock).
const QString kToday = QStringLiteral("2026-03-09");
// The stored text the tests use for an unset date: a begin date holding it shows blank, and
// neither an end date nor a received date holding it counts as set.
const QString kNoDate = QStringLiteral("1900-08-14");

// A day offset from the fixture's today, as ISO text: day(1) is tomorrow and day(-1) yesterday.
QString day(int offset) { return QDate(2026, 3, 9).addDays(offset).toString(QStringLiteral("yyyy-MM-dd")); }

// Writes contracts, receipts and reminders as the editors would store them.
class ReminderRows {
public:
    // Keeps a reference to the connection, so the connection must outlive these rows.
    explicit ReminderRows(Connection& c) : c_(c) {}

    // A contract; returns its link key F_cltID. End date: a text, or a null QVariant.
    int contract(int direction, bool archived = false, const QVariant& endDate = QVariant(kNoDate))
    {
        // Each contract gets the next number as F_cltID, starting at 1, which also forms its code
        // 'HT-n'; receipts and reminders link to it by that number.
        const int clt = ++n_;
        // direction goes into F_SFflag; the tests use 1 for receivable and -1 for payable. The
        // begin date holds kNoDate and the contract date a fixed day, so only the end date varies.
        c_.exec(QStringLiteral("insert into Contract(F_cltID,F_code,F_name,F_SFflag,F_GDflag,F_endDate,F_beginDate,F_date) "
                               "values(?,?,?,?,?,?,?,?)"),
                {clt, QStringLiteral("HT-%1").arg(clt), QStringLiteral("合同%1").arg(clt), direction, archived ? 1 : 0,
                 endDate, kNoDate, QStringLiteral("2026-01-05")});
        return clt;
    }
    qint64 idOf(int clt)
    {
        // F_cltID is unique per contract here, so the scalar is that contract's key.
        return c_.scalar(QStringLiteral("select F_ID from Contract where F_cltID = ?"), {clt}).toLongLong();
    }
    void receipt(int clt, const QString& due, const QVariant& received = QVariant(kNoDate))
    {
        // A receipt of 1000.0 due on due. received defaults to kNoDate, meaning not yet received,
        // and a null QVariant stores a null.
        c_.exec(QStringLiteral("insert into t_SKrec(F_cltID,F_YSdate,F_SKdate,F_YSprice,F_OLDcode) values(?,?,?,?,?)"),
                {clt, due, received, 1000.0, QStringLiteral("PJ-%1").arg(clt)});
    }
    void reminder(int clt, const QString& when)
    {
        // A reminder with a fixed time text and caption; clt does not have to match a contract.
        c_.exec(QStringLiteral("insert into t_TXrec(F_cltID,F_awokeDate,F_awokeTime,F_caption) values(?,?,?,?)"),
                {clt, when, QStringLiteral("上午9:00"), QStringLiteral("催收款项")});
    }

private:
    Connection& c_;
    int n_ = 0;
};

QVector<int> dayCounts(const Dataset& ds)
{
    QVector<int> out;
    // The column is looked up in lower case, so each list must expose its day count under a name
    // fieldIndex finds that way.
    const int col = ds.fieldIndex(QStringLiteral("f_num"));
    for (int r = 0; r < ds.rowCount(); ++r) out << int(ds.integer(r, col));
    // Sorted so the comparison ignores row order: counts 7, 0, 3 become {0, 3, 7}.
    std::sort(out.begin(), out.end());
    return out;
}

// Key presses and leaving the input, as a user types into a day window.
void typeInto(QSpinBox* box, const QString& text)
{
    // Types into the spin box's inner line edit. selectAll comes first so the keys replace the
    // shown number rather than add to it.
    QLineEdit* edit = box->findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    // The focus-out goes to the spin box itself, where leaving the input is expected to bring the
    // typed value into range.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}
}

class Reminders : public KorvanTest {
protected:
    void SetUp() override
    {
        KorvanTest::SetUp();
        // Created after the base setup, which provides db().
        rows = std::make_unique<ReminderRows>(db());
    }
    // The dashboard as a show leaves it.
    std::unique_ptr<TfrmAwokeGl> dashboard()
    {
        // Each call builds a new dashboard and runs FormShow, so it reads the rows and settings as
        // they are at that moment.
        auto d = std::make_unique<TfrmAwokeGl>();
        d->FormShow();
        return d;
    }
    IniSettings& ini() { return dmData->settings(); }
    std::unique_ptr<ReminderRows> rows;
};

// --- which rows each list holds --------------------------------------------

struct ListCase {
    const char* name;
    // Writes the case's rows and settings before the dashboard opens.
    std::function<void(ReminderRows&, IniSettings&)> setup;
    int list;                 // the list looked at
    QVector<int> days;        // its f_num values, sorted; empty: no row
    bool othersEmpty = true;  // the other five lists hold nothing
};

// Lists by number: 1 and 2 hold receipts due on the receivable and payable side, 3 and 4 contracts
// ending, 5 and 6 reminders. With no [set] value the window is one day, so tomorrow counts and two
// days ahead does not. A window of N covers today through today plus N, both ends included.
const ListCase kListCases[] = {
    {"ReceivableDueToday", [](ReminderRows& r, IniSettings&) { r.receipt(r.contract(1), kToday); }, 1, {0}},
    {"ReceivableDueTomorrowWithNoSetSection", [](ReminderRows& r, IniSettings&) { r.receipt(r.contract(1), day(1)); }, 1, {1}},
    {"TwoDaysAheadIsOutsideTheDefaultWindow", [](ReminderRows& r, IniSettings&) { r.receipt(r.contract(1), day(2)); }, 1, {}},
    {"ReceivedIsGone",
     [](ReminderRows& r, IniSettings&) { r.receipt(r.contract(1), kToday, QStringLiteral("2026-03-08")); }, 1, {}},
    {"DueYesterdayNever",
     [](ReminderRows& r, IniSettings& ini) {
         // Even the largest window, 31 days, does not reach back to yesterday.
         ini.writeInt(QStringLiteral("set"), QStringLiteral("awokeday"), 31);
         r.receipt(r.contract(1), day(-1));
     },
     1, {}},
    {"ActualDateNullNever", [](ReminderRows& r, IniSettings&) { r.receipt(r.contract(1), kToday, QVariant()); }, 1, {}},
    {"PayableDueGoesToList2", [](ReminderRows& r, IniSettings&) { r.receipt(r.contract(-1), day(1)); }, 2, {1}},
    {"WindowOfSevenIncludesBothEnds",
     [](ReminderRows& r, IniSettings& ini) {
         ini.writeInt(QStringLiteral("set"), QStringLiteral("awokeday"), 7);
         // Days 0, 3 and 7 fall in a window of 7; day 8 does not.
         const int c = r.contract(1);
         for (int d : {0, 3, 7, 8}) r.receipt(c, day(d));
     },
     1, {0, 3, 7}},
    {"DateTimeOnTheLastDayCounts",
     [](ReminderRows& r, IniSettings&) { r.receipt(r.contract(1), day(1) + QStringLiteral(" 15:30:00")); }, 1, {1}},
    {"EndDateEmptyNever", [](ReminderRows& r, IniSettings&) { r.contract(1, false, kNoDate); }, 3, {}},
    {"EndDateNullNever", [](ReminderRows& r, IniSettings&) { r.contract(1, false, QVariant()); }, 3, {}},
    {"EndingInExactlyNDays",
     [](ReminderRows& r, IniSettings& ini) {
         // awokeday1 sets the page-2 window: an end date exactly 10 days ahead is listed, and 11
         // is not.
         ini.writeInt(QStringLiteral("set"), QStringLiteral("awokeday1"), 10);
         r.contract(1, false, day(10));
         r.contract(1, false, day(11));
     },
     3, {10}},
    {"PayableEndingToday", [](ReminderRows& r, IniSettings&) { r.contract(-1, false, kToday); }, 4, {0}},
    {"ArchivedContractShowsNothing",
     [](ReminderRows& r, IniSettings&) {
         // An archived contract drops out of every list, so its receipt and reminder due today are
         // not shown either.
         const int c = r.contract(1, true, kToday);
         r.receipt(c, kToday);
         r.reminder(c, kToday);
     },
     1, {}},
    {"ReminderOfReceivable", [](ReminderRows& r, IniSettings&) { r.reminder(r.contract(1), kToday); }, 5, {0}},
    {"ReminderOfPayable", [](ReminderRows& r, IniSettings&) { r.reminder(r.contract(-1), day(1)); }, 6, {1}},
    {"ReminderOfDeletedContractNever", [](ReminderRows& r, IniSettings&) { r.reminder(99, kToday); }, 5, {}},
};

class ReminderLists : public Reminders, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ReminderLists, HoldExactlyTheRowsDue)
{
    const ListCase& c = GetParam();
    c.setup(*rows, ini());
    auto d = dashboard();
    // The chosen list's day counts must match exactly, and with othersEmpty every other list must
    // be empty.
    EXPECT_EQ(dayCounts(d->QryTable(c.list)), c.days);
    if (c.othersEmpty)
        for (int list = 1; list <= AwokeStore::kLists; ++list)
            if (list != c.list) EXPECT_TRUE(d->QryTable(list).isEmpty()) << "list " << list;
    // All six lists must be open after FormShow, whatever they hold.
    for (int list = 1; list <= AwokeStore::kLists; ++list) EXPECT_TRUE(d->listOpen(list));
}

INSTANTIATE_TEST_SUITE_P(Rows, ReminderLists, ::testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Reminders, RowsRedDueTodayOnButtonFaceWithAKeyAndEmptyDatesBlank)
{
    // A contract ending tomorrow with receipts due today and tomorrow: list 1 gets two rows and
    // list 3 gets one.
    const int c = rows->contract(1, false, day(1));
    rows->receipt(c, kToday);
    rows->receipt(c, day(1));
    auto d = dashboard();
    DataGrid* g = d->grid(1);
    ASSERT_EQ(g->dataset()->rowCount(), 2);
    QAbstractItemModel* m = g->view()->model();
    const int daysCol = g->columnOfField(QStringLiteral("f_num"));
    for (int r = 0; r < 2; ++r) {
        // A row counts as due today when its day-count column shows '0'.
        const bool today = g->displayText(r, daysCol) == QStringLiteral("0");
        const QVariant text = m->data(m->index(r, 0), Qt::ForegroundRole);
        const QVariant back = m->data(m->index(r, 0), Qt::BackgroundRole);
        // Every due row is drawn in red. Only the row due today also gets the button-face
        // background; the other has no background role at all.
        EXPECT_EQ(text.value<QBrush>().color(), QColor(Qt::red));
        if (today) EXPECT_EQ(back.value<QBrush>().color(), Colors::buttonFace());
        else EXPECT_FALSE(back.isValid());
    }
    // The legend explains just that one colour pair.
    auto* key = d->findChild<RowLegend*>();
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(key->entries().size(), 1);
    EXPECT_EQ(key->entries()[0].text, QColor(Qt::red));
    EXPECT_EQ(key->entries()[0].background, Colors::buttonFace());
    // Page 2: the empty begin date shows blank, the end date as its text.
    DataGrid* g3 = d->grid(3);
    ASSERT_EQ(g3->dataset()->rowCount(), 1);
    // The begin date holds kNoDate and shows as an empty string.
    EXPECT_EQ(g3->displayText(0, g3->columnOfField(QStringLiteral("F_beginDate"))), QString());
    EXPECT_EQ(g3->displayText(0, g3->columnOfField(QStringLiteral("F_endDate"))), day(1));
    // Default columns: 80 px, whole rows, several selectable, read-only.
    EXPECT_EQ(g->columns().size(), 10);
    // 80 px, except where a date or number widens to show its value whole.
    for (int i = 0; i < g->columnCount(); ++i)
        if (!g->isWholeValueColumn(i)) EXPECT_EQ(g->columns()[i].width, 80) << i;
    EXPECT_EQ(g->view()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(g->view()->selectionMode(), QAbstractItemView::ExtendedSelection);
}

TEST_F(Reminders, CaptionsAndPages)
{
    auto d = dashboard();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("业务提醒"));
    auto* tabs = d->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    ASSERT_NE(tabs, nullptr);
    // The tab texts are compared exactly, trailing spaces included.
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("合同收(付)款提醒"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("合同截止日提醒  "));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("合同业务提醒    "));
    // Each of the three pages has its own day input, found by object name.
    for (const char* name : {"rseDate", "rseDate1", "rseDate2"}) EXPECT_NE(d->findChild<QSpinBox*>(QLatin1String(name)), nullptr);
}

// --- day windows and settings ----------------------------------------------

TEST_F(Reminders, StoredDayWindowsAreBroughtIntoRange)
{
    // Each stored text and the window shown for it: missing, zero, negative or non-numeric gives
    // 1, anything above 31 gives 31, and values from 1 to 31 stay.
    const struct { const char* stored; int shown; } cases[] = {
        {nullptr, 1}, {"0", 1}, {"40", 31}, {"-3", 1}, {"abc", 1}, {"7", 7}, {"31", 31},
    };
    for (const auto& c : cases) {
        // All three keys get the same text, and a new dashboard is built per case so it rereads
        // them; a null entry writes an empty string.
        for (const char* key : {"awokeday", "awokeday1", "awokeday2"}) {
            if (c.stored) ini().writeString(QStringLiteral("set"), QLatin1String(key), QLatin1String(c.stored));
            else ini().writeString(QStringLiteral("set"), QLatin1String(key), QString());
        }
        auto d = dashboard();
        for (int page = 1; page <= 3; ++page)
            EXPECT_EQ(d->dayInput(page)->value(), c.shown) << (c.stored ? c.stored : "missing") << " page " << page;
    }
}

TEST_F(Reminders, TypedDayWindowsAreBroughtIntoRangeWhenLeft)
{
    auto d = dashboard();
    // Typed text is clamped like stored text: 45 becomes 31, and letters or 0 become 1. Both the
    // value and the shown text are corrected.
    const struct { const char* typed; int value; } cases[] = {{"45", 31}, {"xy", 1}, {"12", 12}, {"0", 1}};
    for (const auto& c : cases) {
        typeInto(d->dayInput(2), QLatin1String(c.typed));
        EXPECT_EQ(d->dayInput(2)->value(), c.value) << c.typed;
        EXPECT_EQ(d->dayInput(2)->text(), QString::number(c.value)) << c.typed;
    }
}

TEST_F(Reminders, RefreshUsesTheDayWindowAsTyped)
{
    // Due in five days, so outside the default one-day window until 5 is typed. Refresh then takes
    // the typed value without the dashboard being reopened.
    rows->receipt(rows->contract(1), day(5));
    auto d = dashboard();
    EXPECT_TRUE(d->QryTable(1).isEmpty());
    typeInto(d->dayInput(1), QStringLiteral("5"));
    d->findChild<QPushButton*>(QStringLiteral("btnRefresh"))->click();
    EXPECT_EQ(dayCounts(d->QryTable(1)), QVector<int>{5});
}

TEST_F(Reminders, EveryCloseWritesTheFourSettings)
{
    // A junk page-2 window is shown as 1 and written back as '1'.
    ini().writeString(QStringLiteral("set"), QStringLiteral("awokeday1"), QStringLiteral("junk"));
    auto d = dashboard();
    d->findChild<QCheckBox*>(QStringLiteral("chkAwokeFlag"))->setChecked(true);
    // 45 on page 1 is written clamped to 31, and page 3 stores 9.
    typeInto(d->dayInput(1), QStringLiteral("45"));
    typeInto(d->dayInput(3), QStringLiteral("9"));
    d->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();

    // A new IniSettings reads the file, so the close must have written the values to disk.
    IniSettings file(ini().path());
    EXPECT_TRUE(file.readBool(QStringLiteral("set"), QStringLiteral("awokeflag")));
    EXPECT_EQ(file.readString(QStringLiteral("set"), QStringLiteral("awokeday")), QStringLiteral("31"));
    EXPECT_EQ(file.readString(QStringLiteral("set"), QStringLiteral("awokeday1")), QStringLiteral("1"));
    EXPECT_EQ(file.readString(QStringLiteral("set"), QStringLiteral("awokeday2")), QStringLiteral("9"));
}

TEST_F(Reminders, DayWindowIsBoundNotPasted)
{
    for (int list = 1; list <= AwokeStore::kLists; ++list) {
        // Each list's SQL must end in a '<= ?' placeholder with no digit after any '<=', so the
        // day window is passed as a bound value rather than written into the text.
        const QString sql = AwokeStore::listSql(list);
        EXPECT_TRUE(sql.trimmed().endsWith(QLatin1String("<= ?"))) << sql.toStdString();
        EXPECT_FALSE(sql.contains(QRegularExpression(QStringLiteral("<=\\s*\\d")))) << sql.toStdString();
    }
}

// --- report settings, printing, layouts ------------------------------------

TEST_F(Reminders, ReportSettingsOnlyForAdminInAnyCase)
{
    // Names equal to admin after trimming, in any case, show the button; 'administrator' and
    // 'clerk' do not.
    const struct { const char* name; bool shown; } cases[] = {{"admin", true}, {"Admin", true}, {" ADMIN ", true},
                                                             {"clerk", false}, {"administrator", false}};
    for (const auto& c : cases) {
        AppState().OperName = QLatin1String(c.name);
        auto d = dashboard();
        // Uses isVisibleTo the dashboard, since the dashboard itself is never shown here.
        EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("btnReportSet"))->isVisibleTo(d.get()), c.shown) << c.name;
    }
}

TEST_F(Reminders, AListThatFailsIsReportedOnceAndTheOthersAreBuilt)
{
    rows->receipt(rows->contract(1), kToday);
    // Dropping the reminder table makes lists 5 and 6 fail to open while lists 1 to 4 still build.
    db().exec(QStringLiteral("drop table t_TXrec"));
    // One error message is expected in all, not one per failed list.
    messages.expect(QStringLiteral("打开操作失败，请检查数据连接"));
    auto d = dashboard();
    EXPECT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.kinds().value(0), int(MessError));
    for (int list = 1; list <= 4; ++list) EXPECT_TRUE(d->listOpen(list)) << list;
    EXPECT_FALSE(d->listOpen(5));
    EXPECT_FALSE(d->listOpen(6));
    EXPECT_EQ(d->QryTable(1).rowCount(), 1);

    // Page 3 has neither list open: print and report settings do nothing.
    d->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(2);
    // Page 3 has both lists closed, so print and report settings open nothing; no modal handler is
    // registered for them.
    d->btnPrintClick();
    d->btnReportSetClick();
    // Page 1 previews its report.
    d->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(0);
    // On page 1, print opens the preview and report settings opens the designer; both are rejected
    // at once.
    modals.expect(QStringLiteral("TfrmReportPreview"), [](QDialog*) { return int(QDialog::Rejected); });
    d->btnPrintClick();
    modals.expect(QStringLiteral("TfrmReportDesign"), [](QDialog*) { return int(QDialog::Rejected); });
    d->btnReportSetClick();
}

TEST_F(Reminders, SaveLayoutAsksFirstThenStoresTheColumns)
{
    // Stores a two-column layout under 'awokegl2', the layout name list 2 reads.
    for (const char* f : {"F_code", "f_num"})
        db().exec(QStringLiteral("insert into cfg_Grid(F_name,F_FieldName,F_Caption,F_Width,F_Visible,F_Order,F_Alignment) "
                                 "values('awokegl2',?,?,80,1,0,-1)"),
                  {QLatin1String(f), QLatin1String(f)});
    auto d = dashboard();
    // The stored layout replaced the default columns of list 2 only.
    EXPECT_EQ(d->grid(2)->columnCount(), 2);
    EXPECT_EQ(d->grid(1)->columnCount(), 10);
    // Renames the first column in the grid only; the stored caption stays the field name until
    // saved.
    d->grid(2)->setColumnTitle(0, QStringLiteral("编号"));
    // N2 in list 2's context menu is the save-layout action.
    QAction* save = d->contextMenu(2)->findChild<QAction*>(QStringLiteral("N2"));
    ASSERT_NE(save, nullptr);
    const QString stored = QStringLiteral("select F_Caption from cfg_Grid where F_name = 'awokegl2' and F_FieldName = 'F_code'");
    // Answering the confirmation with 2 leaves the stored caption unchanged; answering with 1
    // saves the new title.
    messages.expect(QStringLiteral("真的要保存当前网格设置吗？"), 2);
    save->trigger();
    EXPECT_EQ(db().scalar(stored).toString(), QStringLiteral("F_code"));
    messages.expect(QStringLiteral("真的要保存当前网格设置吗？"), 1);
    save->trigger();
    EXPECT_EQ(db().scalar(stored).toString(), QStringLiteral("编号"));
}

class ReminderReport : public ReportTest {};

TEST_F(ReminderReport, PagesPrintBothListsWithHeadingsAndDayCounts)
{
    ReminderRows r(db());
    // a is receivable and ends tomorrow, b is payable and ends today. The receipts put one row on
    // each side of page 1, and the only reminder is a's, so page 3's payable list is empty.
    const int a = r.contract(1, false, day(1));
    const int b = r.contract(-1, false, kToday);
    r.receipt(a, kToday);
    r.receipt(b, day(1));
    r.reminder(a, kToday);
    TfrmAwokeGl d;
    d.FormShow();
    const struct { int page; const char* title; const char* upper; const char* lower; } pages[] = {
        {1, "合同收(付)款提醒", "应收款提醒列表", "应付款提醒列表"},
        {2, "合同截止日提醒", "客户合同到期提醒列表", "供应商合同到期提醒列表"},
        {3, "合同事务提醒", "客户合同事务列表", "供应商合同事务列表"},
    };
    for (const auto& p : pages) {
        // Each page prints its receivable grid 2p-1 above its payable grid 2p.
        const ReportJob job = AwokePageJob(p.page, d.grid(p.page * 2 - 1), d.grid(p.page * 2));
        const ReportInput in = MakeReportInput(job);
        const QString text = pdfText(writePdf(in, QStringLiteral("awoke%1").arg(p.page)));
        for (const char* s : {p.title, p.upper, p.lower})
            EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << p.page << " " << s;
        // Every page carries the day-count heading, and no template tag may survive rendering.
        EXPECT_TRUE(text.contains(QStringLiteral("天数"))) << p.page;
        EXPECT_FALSE(text.contains(QStringLiteral("{{"))) << p.page;
    }
    // Page 1 prints both contracts' codes.
    const QString page1 = pdfText(writePdf(MakeReportInput(AwokePageJob(1, d.grid(1), d.grid(2))), QStringLiteral("p1")));
    EXPECT_TRUE(page1.contains(QStringLiteral("HT-%1").arg(a)));
    EXPECT_TRUE(page1.contains(QStringLiteral("HT-%1").arg(b)));
    // Page 3 has no payable reminder: it says so instead of an empty table.
    const QString page3 = pdfText(writePdf(MakeReportInput(AwokePageJob(3, d.grid(5), d.grid(6))), QStringLiteral("p3")));
    EXPECT_TRUE(page3.contains(QStringLiteral("没有需要提醒的供应商合同事务。")));
}

// --- with the main window ---------------------------------------------------

class RemindersOnMain : public Reminders {
protected:
    void TearDown() override
    {
        // The main window is hidden and destroyed before the base teardown runs.
        if (frm) {
            frm->hide();
            frm.reset();
        }
        Reminders::TearDown();
    }
    void showMain()
    {
        frm = std::make_unique<TFrmMain>();
        frm->show();
    }
    // The start-up dashboard, when one is open.
    TfrmAwokeGl* startupDashboard() const
    {
        // Finds the start-up dashboard among the visible top-level windows; a closed one is not
        // returned.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TfrmAwokeGl*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
    // Valid only after showMain().
    ContractBrowser& b() { return *frm->browser(); }
    std::unique_ptr<TFrmMain> frm;
};

TEST_F(RemindersOnMain, Command402LocatesAPayableContractAndCloses)
{
    // Both sides have a receipt due today; the payable one lands in list 2.
    const int rec = rows->contract(1);
    const int pay = rows->contract(-1);
    rows->receipt(rec, kToday);
    rows->receipt(pay, kToday);
    showMain();
    // With no [set] section, no start-up dashboard opens.
    EXPECT_EQ(startupDashboard(), nullptr);  // no [set] section: not at start-up
    ASSERT_TRUE(frm->commandAvailable(402));
    b().mainGrid()->setCurrentRow(0);
    int result = -1;
    // Command 402 runs the dashboard as a modal. The handler shows it, activates list 2's only row
    // as a double click would, and returns the dialog's result.
    modals.expect(QStringLiteral("TfrmAwokeGl"), [&](QDialog* dlg) {
        auto* d = static_cast<TfrmAwokeGl*>(dlg);
        d->FormShow();
        EXPECT_FALSE(d->startupMode());
        EXPECT_EQ(d->QryTable(2).rowCount(), 1);
        d->grid(2)->setCurrentRow(0);
        emit d->grid(2)->rowActivated(0);  // double click
        result = d->result();
        return result;
    });
    EXPECT_TRUE(frm->runCommand(402));
    // Activating a row accepts the dashboard and moves the browser to the payable contract.
    EXPECT_EQ(result, int(QDialog::Accepted));
    EXPECT_EQ(b().QryMain().integer(QStringLiteral("F_ID")), rows->idOf(pay));
}

TEST_F(RemindersOnMain, AContractOutsideTheFilteredListIsSaidAndTheDashboardStays)
{
    const int rec = rows->contract(1);
    const int pay = rows->contract(-1);
    rows->receipt(pay, kToday);
    showMain();
    // With receivable contracts only, the payable contract is absent from the browser's list.
    frm->findChild<QRadioButton*>(QStringLiteral("rbReceive"))->click();  // receivable contracts only
    ASSERT_EQ(b().QryMain().rowCount(), 1);
    modals.expect(QStringLiteral("TfrmAwokeGl"), [&](QDialog* dlg) {
        auto* d = static_cast<TfrmAwokeGl*>(dlg);
        d->FormShow();
        d->grid(2)->setCurrentRow(0);
        // Locating through the context action N3 shows one info message and does not accept the
        // dialog.
        messages.expect(QStringLiteral("无法定位"), 1);
        d->contextMenu(2)->findChild<QAction*>(QStringLiteral("N3"))->trigger();
        EXPECT_EQ(messages.kinds().value(0), int(MessInfo));
        EXPECT_NE(d->result(), int(QDialog::Accepted));
        return int(QDialog::Rejected);
    });
    frm->runCommand(402);
    // The browser stays on the receivable contract it had.
    EXPECT_EQ(b().QryMain().integer(QStringLiteral("F_ID")), rows->idOf(rec));
}

TEST_F(RemindersOnMain, StartupWithNothingDueClosesAtOnceAndWritesTheSettings)
{
    // Start-up display is switched on, but nothing falls inside the one-day window.
    ini().writeBool(QStringLiteral("set"), QStringLiteral("awokeflag"), true);
    rows->receipt(rows->contract(1), day(3));  // outside the window of 1 day
    showMain();
    EXPECT_EQ(startupDashboard(), nullptr);
    IniSettings file(ini().path());
    // The settings are still written, with the missing window as '1', and the flag stays on.
    EXPECT_EQ(file.readString(QStringLiteral("set"), QStringLiteral("awokeday")), QStringLiteral("1"));
    EXPECT_TRUE(file.readBool(QStringLiteral("set"), QStringLiteral("awokeflag")));
    EXPECT_TRUE(AppState().ShowReminders);
}

TEST_F(RemindersOnMain, StartupWithOneRowStaysOnTopAndLocatingKeepsItOpen)
{
    // One payable reminder due today is enough for the start-up dashboard, whoever the operator
    // is.
    ini().writeBool(QStringLiteral("set"), QStringLiteral("awokeflag"), true);
    const int c = rows->contract(-1);
    rows->contract(1);
    rows->reminder(c, kToday);  // one row anywhere: page 3, payable side
    AppState().OperName = QStringLiteral("clerk");  // whatever the permissions
    showMain();
    TfrmAwokeGl* d = startupDashboard();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->startupMode());
    // At start-up the dashboard is a non-modal window kept on top.
    EXPECT_FALSE(d->isModal());
    EXPECT_TRUE(d->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(d->QryTable(6).rowCount(), 1);

    d->grid(6)->setCurrentRow(0);
    emit d->grid(6)->rowActivated(0);
    // Activating a row here moves the browser and sets the result to accepted, yet the start-up
    // dashboard stays open.
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    EXPECT_EQ(b().QryMain().integer(QStringLiteral("F_ID")), rows->idOf(c));
}

TEST_F(RemindersOnMain, CompactionAndClosingTheMainWindowCloseTheStartupDashboardFirst)
{
    ini().writeBool(QStringLiteral("set"), QStringLiteral("awokeflag"), true);
    rows->receipt(rows->contract(1), kToday);
    showMain();
    TfrmAwokeGl* d = startupDashboard();
    ASSERT_NE(d, nullptr);
    // Unchecks the flag on the open start-up dashboard. Command 504 compacts the database and must
    // close the dashboard first, which writes the flag as off.
    d->findChild<QCheckBox*>(QStringLiteral("chkAwokeFlag"))->setChecked(false);
    messages.expect(QStringLiteral("压缩数据库成功"));
    frm->runCommand(504);
    EXPECT_EQ(startupDashboard(), nullptr);
    // Read with a default of true, so a missing key fails just as a true one would.
    EXPECT_FALSE(IniSettings(ini().path()).readBool(QStringLiteral("set"), QStringLiteral("awokeflag"), true));

    // Again at the next start, then the main window closes.
    ini().writeBool(QStringLiteral("set"), QStringLiteral("awokeflag"), true);
    // Destroys the main window and builds a new one, as at the next start.
    frm.reset();
    showMain();
    d = startupDashboard();
    ASSERT_NE(d, nullptr);
    typeInto(d->dayInput(2), QStringLiteral("6"));
    // Answering the exit prompt with 1 lets the close go ahead. The dashboard closes with it and
    // saves the typed page-2 window.
    messages.expect(QStringLiteral("真的要退出"), 1);
    frm->close();
    EXPECT_EQ(startupDashboard(), nullptr);
    EXPECT_EQ(IniSettings(ini().path()).readString(QStringLiteral("set"), QStringLiteral("awokeday1")), QStringLiteral("6"));
}
