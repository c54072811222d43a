/*
 * Fills one row per table with a distinct value in each column the schema lets it fill, then
 * checks that reports print those values. FilledRows seeds the rows and records, per table and
 * lower-cased column, the texts a report may show; the tests look those up after rendering.
 * EveryFieldPrinted walks the contract templates and reads the fields each one prints from its
 * tags. ListFieldsPrinted opens each list window through an Opener, reads its grids, and catches
 * the report preview to extract the PDF text. The fixture's SetUp must have run before any window
 * opens, since the windows query the seeded rows.
 */
#include "reports/ReportTestSupport.h"

#include "contracts/ContractBrowser.h"
#include "contracts/ContractQuery.h"
#include "contracts/ContractReports.h"
#include "data/AppState.h"
#include "reports/ReportServices.h"
#include "data/Schema.h"
#include "data/PubUnit.h"
#include "platform/report/ReportFiles.h"

#include "clients/TfrmCltMan.h"
#include "details/managers/RecordManager.h"
#include "reports/ContractFilter.h"
#include "reports/TfrmAwokeGl.h"
#include "reports/TfrmBGdetailTJ.h"
#include "reports/TfrmCltStatCx.h"
#include "reports/TfrmKHSKtotalTJ.h"
#include "reports/TfrmReportPreview.h"
#include "reports/TfrmSKdetailTJ.h"
#include "reports/TfrmSKtotalTJ.h"
#include "reports/TfrmTXdetailTJ.h"
#include "reports/TfrmZXdetailTJ.h"
#include "widgets/DateEdit.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

// One contract whose every column, and one row of each detail list, holds a
// value of its own, printed through every contract template as the main
// window offers it: with no filter, with a search and with a category chosen
// (whose statements spell the columns in lower case).
namespace {

// Each name is loaded as an HTML template resource in InEveryContractTemplate; a name without such
// a resource stops that test at the open.
const char* const kContractTemplates[] = {"frHtXianqing", "frHtShouKuan", "frHtZhiXing", "frHtBianGeng", "frHtList",
                                          "frHTreport1", "frHTreport2", "frHTreport3", "frHTreport4"};
// The dataset each template section reads, and its table.
const QMap<QString, QString> kTableOfSource = {
    {QStringLiteral("frxMain"), QStringLiteral("Contract")},     {QStringLiteral("frxDetail1"), QStringLiteral("t_SKrec")},
    {QStringLiteral("frxDetail2"), QStringLiteral("t_ZXrec")},   {QStringLiteral("frxDetail3"), QStringLiteral("t_TXrec")},
    {QStringLiteral("frxDetail4"), QStringLiteral("t_BGrec")},   {QStringLiteral("frxDetail5"), QStringLiteral("t_TPrec")},
    {QStringLiteral("frxDetail6"), QStringLiteral("t_FJrec")}};

// Its integer value indexes the name table in rowName, so the order must stay None, Search,
// Category.
enum class Filter { None, Search, Category };
struct Case {
    const char* name;
    Filter filter;
};
// One run of InEveryContractTemplate per entry, with the name as the test-name suffix.
const Case kCases[] = {{"NoFilter", Filter::None}, {"Search", Filter::Search}, {"Category", Filter::Category}};

// The fields a template prints inside a dataset's rows or current row: (dataset, field).
QVector<QPair<QString, QString>> printedFields(const QString& text)
{
    QVector<QPair<QString, QString>> out;
    // A stack of the open sections, each kept with its sigil, so inverted '^' sections are pushed
    // and popped but never credited as a dataset.
    QStringList sections;
    // Matches double or triple braces with an optional sigil: '#' and '^' open a section, '/'
    // closes the innermost one, and '&' or no sigil marks a value. For example '{{#frxMain.rows}}'
    // captures '#' and 'frxMain.rows', and '{{{ F_name }}}' captures an empty sigil and 'F_name'.
    static const QRegularExpression tag(QStringLiteral("\\{\\{\\{?\\s*([#^/&]?)\\s*([^}]*?)\\s*\\}?\\}\\}"));
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString sigil = m.captured(1), name = m.captured(2);
        // A value counts only if its name has no dot and no leading underscore. It is credited to
        // the innermost '#' section ending in '.rows' or '.current'; a value outside any such
        // section is dropped.
        if (sigil == QLatin1String("#") || sigil == QLatin1String("^")) sections << sigil + name;
        else if (sigil == QLatin1String("/")) sections.removeLast();
        else if (!name.contains(QLatin1Char('.')) && !name.startsWith(QLatin1Char('_')))
            for (qsizetype i = sections.size() - 1; i >= 0; --i)
                if (sections[i].startsWith(QLatin1Char('#'))
                    && (sections[i].endsWith(QLatin1String(".rows")) || sections[i].endsWith(QLatin1String(".current")))) {
                    // The dataset is the section name up to its first dot: inside
                    // '#frxDetail2.rows', '{{F_code}}' yields (frxDetail2, F_code).
                    out.append({sections[i].mid(1).section(QLatin1Char('.'), 0, 0), name});
                    // Only the innermost matching section counts, so a value inside a detail block
                    // nested in the main block belongs to the detail.
                    break;
                }
    }
    // A field named several times appears several times and is checked again each time.
    return out;
}

// Seeds the database and keeps expected_ in step with it: fill() writes a table's row and its
// printable texts, and set() changes one column together with its expectation. Values come from
// the shared counter n_, so no two columns get the same text.
class FilledRows : public ReportTest {
public:
    void SetUp() override
    {
        ReportTest::SetUp();
        // When the base fixture skips the test, no row is written.
        if (IsSkipped()) return;
        AppState().CompanyName = QStringLiteral("示例贸易有限公司");
        // Contract is filled first, then each detail table of kTableOfSource (skipping Contract so
        // it gets one row), then Client. n_ carries on across tables, so every column of every
        // table gets its own number.
        fill(QStringLiteral("Contract"));
        for (const QString& t : kTableOfSource) if (t != QLatin1String("Contract")) fill(t);
        fill(QStringLiteral("Client"));
        // With a single contract row, the query yields that row's key, which the tests use to
        // locate the contract.
        contractId_ = db().scalar(QStringLiteral("select F_ID from Contract")).toLongLong();
        // Category tree rows whose F_likecode is the type path fill() gave Contract and Client, so
        // a category filter on type_ has an entry to match. fill() must have run first, or type_
        // and clientType_ are still empty here.
        db().exec(QStringLiteral("insert into t_treecode(F_code,F_name,F_likecode,F_flag) values('Zt','类别',?,'type')"),
                  {type_});
        db().exec(QStringLiteral("insert into t_treecode(F_code,F_name,F_likecode,F_flag) values('Zc','单位类别',?,'clttype')"),
                  {clientType_});
    }

    // A row of the table where each column holds its own value; the texts a
    // report may print for it, by folded column name.
    void fill(const QString& table)
    {
        // Columns that get no value are left out of the insert, so they keep whatever default the
        // table gives them.
        QStringList cols;
        QVariantList values;
        // Names are compared exactly, so the argument must match the schema's spelling.
        for (const Schema::Table& t : Schema::tables()) {
            if (QString::fromLatin1(t.name) != table) continue;
            for (const Schema::Column& c : t.columns) {
                const QString name = QString::fromLatin1(c.name);
                const QString folded = name.toLower();
                // n_ advances for every column, kept or not, so the numbering follows schema
                // order: the seventh column seen overall gets 7.
                ++n_;
                QVariant v;
                QStringList printed;
                // Link and flag columns get fixed values: every table gets F_cltID 7, F_GDflag 0
                // leaves the contract unarchived, and F_SFflag 1 gives the receivable kind the
                // reminder openers rely on. None of these is recorded as printed text.
                if (folded == QLatin1String("f_cltid")) v = 7;
                else if (folded == QLatin1String("f_gdflag")) v = 0;
                else if (folded == QLatin1String("f_sfflag")) v = 1;
                else if (folded == QLatin1String("f_type")
                         && (table == QLatin1String("Contract") || table == QLatin1String("Client"))) {
                    // Contract's F_type path is kept in type_ and Client's in clientType_; SetUp
                    // writes tree codes with these paths.
                    QString& path = table == QLatin1String("Client") ? clientType_ : type_;
                    // The literal holds two backslashes, so with n_ at 7 the path is two
                    // backslashes then 'Zk07w'. mid(2) drops the backslashes, leaving 'Zk07w' as
                    // the text a report prints.
                    path = QStringLiteral("\\\\Zk%1w").arg(n_, 2, 10, QLatin1Char('0'));
                    v = path;
                    printed << path.mid(2);
                } else {
                    switch (c.type) {
                    case Schema::ColType::Text:
                    case Schema::ColType::Memo:
                        // Texts are 'Zk' plus the two-digit counter plus 'w', e.g. 'Zk03w' for n_
                        // 3. The shared 'Zk' prefix lets a search for 'Zk' match any of them.
                        v = QStringLiteral("Zk%1w").arg(n_, 2, 10, QLatin1Char('0'));
                        printed << v.toString();
                        break;
                    case Schema::ColType::Date:
                        // Dates step three days per counter from a fixed base and are stored as
                        // ISO text, so each date column differs and is expected printed in that
                        // form.
                        v = QDate(2025, 1, 1).addDays(n_ * 3).toString(QStringLiteral("yyyy-MM-dd"));
                        printed << v.toString();
                        break;
                    case Schema::ColType::Real:
                        // Reals end in .25 so their two-decimal form is distinctive: n_ 12 gives
                        // 1200.25, expected either as '1200.25' or as FormatFloat renders it with
                        // the ',0.00' mask.
                        v = 100.0 * n_ + 0.25;
                        printed << QString::number(v.toDouble(), 'f', 2) << FormatFloat(QStringLiteral(",0.00"), v.toDouble());
                        break;
                    default: break;  // keys, numbers, flags and contents print as codes or not at all
                    }
                }
                // Columns that fell through to the default branch are skipped entirely.
                if (!v.isValid()) continue;
                cols << name;
                values << v;
                // Only columns with a printable text become expectations; the key is lower-cased
                // because templates and engines spell column names in varying case.
                if (!printed.isEmpty()) expected_[table].insert(folded, printed);
            }
        }
        // One row per table: there is one '?' per kept column, bound to the values in the same
        // order.
        db().exec(QStringLiteral("insert into %1(%2) values(%3)")
                      .arg(table, cols.join(QLatin1Char(',')), QStringList(cols.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                  values);
    }

    // The first printed form of a column's value.
    QString value(const char* table, const char* folded) const
    {
        // An unknown table or column yields an empty string rather than failing.
        return expected_.value(QLatin1String(table)).value(QLatin1String(folded)).value(0);
    }
    // The contract's F_code text, used as the search text by the Search cases.
    QString contractCode() const { return value("Contract", "f_code"); }

    // Gives a column another value, and what a report prints for it.
    void set(const char* table, const char* column, const QString& v)
    {
        // The update has no where clause, so it changes every row of the table, which here is the
        // single filled row.
        db().exec(QStringLiteral("update %1 set %2 = ?").arg(QLatin1String(table), QLatin1String(column)), {v});
        // The expectation becomes just the new text, dropping any second form fill() recorded.
        expected_[QLatin1String(table)][QString::fromLatin1(column).toLower()] = QStringList{v};
    }

    qint64 contractId_ = 0;
    QString type_;
    QString clientType_;
    QHash<QString, QHash<QString, QStringList>> expected_;  // table -> folded column -> printed forms
    // The shared column counter described in fill().
    int n_ = 0;
};

// Runs once per entry of kCases; ListColumnsFindTheirFieldsAndTitles reuses it as a plain fixture.
class EveryFieldPrinted : public FilledRows, public ::testing::WithParamInterface<Case> {};

TEST_P(EveryFieldPrinted, InEveryContractTemplate)
{
    ContractBrowser b;
    // Loads the unfiltered list. A filter then replaces it with a query built from the browser's
    // current filter, so the browser's other filter settings stay as they were.
    b.firstShow();
    if (GetParam().filter != Filter::None) {
        ContractFilter f = b.currentFilter();
        if (GetParam().filter == Filter::Search) {
            // Searches field 0 for the contract's code text.
            f.searchField = 0;
            f.searchText = contractCode();
        } else {
            // The category filter takes the stored path type_, backslashes included.
            f.categoryPath = type_;
        }
        b.showQueryResult(BuildContractQuery(f));
    }
    // Every template below prints with the filled contract as the current row; if the contract
    // cannot be found, the test stops.
    ASSERT_TRUE(b.locateContract(contractId_));
    for (const char* name : kContractTemplates) {
        QFile file(QStringLiteral(":/korvan/reports/%1.html").arg(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QString templateText = QString::fromUtf8(file.readAll());
        // These are the fields the template names inside row or current-row sections.
        auto fields = printedFields(templateText);
        // A list printed as the grid shows it: its shown columns.
        if (templateText.contains(QLatin1String("{{#cells}}")))
            for (const GridColumn& col : b.mainGrid()->columns())
                if (col.visible) fields.append({QStringLiteral("frxMain"), col.fieldName});
        // A template with no recognised field would leave the loop checking nothing, so it fails
        // here instead.
        ASSERT_FALSE(fields.isEmpty()) << name;
        // Renders the template's job for this browser to a PDF named after the template and reads
        // back its text.
        const QString text = pdfText(writePdf(MakeReportInput(ContractReports::makeJob(&b, QString::fromLatin1(name), nullptr)),
                                              QString::fromLatin1(name)));
        int checked = 0;
        for (const auto& [source, field] : fields) {
            // Resolves the section's table through kTableOfSource, then the lower-cased field. A
            // source missing from the map, or a column with no printable value, gives an empty
            // list and is skipped.
            const QStringList printed = expected_.value(kTableOfSource.value(source)).value(field.toLower());
            if (printed.isEmpty()) continue;
            ++checked;
            // Any one printed form suffices, e.g. either the plain or the grouped form of a real.
            const bool found = std::any_of(printed.begin(), printed.end(), [&](const QString& p) { return text.contains(p); });
            EXPECT_TRUE(found) << name << ": " << source.toStdString() << "." << field.toStdString() << " should print "
                               << printed.join(QStringLiteral(" or ")).toStdString();
        }
        // At least one field per template must have had an expected value, so a template whose
        // fields all miss is caught.
        EXPECT_GT(checked, 0) << name;
    }
}

// Test names end with the case name, e.g. NoFilter.
INSTANTIATE_TEST_SUITE_P(Rows, EveryFieldPrinted, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every column of the contract list and its detail lists is bound to a field
// of its dataset and titled, whatever spelling the engine hands back.
TEST_F(EveryFieldPrinted, ListColumnsFindTheirFieldsAndTitles)
{
    ContractBrowser b;
    b.firstShow();
    ContractFilter f = b.currentFilter();
    f.searchField = 1;
    // Searches field 1 for 'Zk', the prefix every filled text starts with, then opens the details
    // so the detail grids have datasets.
    f.searchText = QStringLiteral("Zk");
    b.showQueryResult(BuildContractQuery(f));
    ASSERT_TRUE(b.locateContract(contractId_));
    b.OpenDetail(true);
    // Checks the main list and detail lists 1 to 4 and 6; list 5 is not checked.
    for (int n : {0, 1, 2, 3, 4, 6}) {
        DataGrid* g = n == 0 ? b.mainGrid() : b.detailGrid(n);
        ASSERT_NE(g, nullptr);
        ASSERT_NE(g->dataset(), nullptr);
        for (int c = 0; c < g->columnCount(); ++c) {
            const GridColumn& col = g->columns()[c];
            // Each column's field must exist in its dataset under the spelling the grid uses, and
            // its title must differ from the raw field name.
            EXPECT_GE(g->dataset()->fieldIndex(col.fieldName), 0) << "list " << n << ": " << col.fieldName.toStdString();
            EXPECT_NE(col.title, col.fieldName) << "list " << n << " shows the raw name " << col.fieldName.toStdString();
        }
    }
}

// --- the list windows: managers, statistics, reminders and the client register ---

// A window opened on the filled rows: the lists its report prints and its print command.
struct Shown {
    // Owns the window. lists and print point into it, so they are valid only while window is held.
    std::unique_ptr<QDialog> window;
    QVector<DataGrid*> lists;
    // Runs the window's own print command, which opens the report preview.
    std::function<void()> print;
};
using Opener = std::function<Shown(FilledRows&, Filter)>;

// A window under test: how to open it, which template it prints, and the filters it runs with.
struct WindowCase {
    const char* name;
    const char* templateName;
    QStringList tables;  // where the lists' fields come from, the first that has one wins
    // One test row per filter listed here.
    QVector<Filter> filters;
    Opener open;
};

// Looks up a child by object name; each window must have children with the names used below.
template <class T> T* child(QObject* w, const char* name) { return w->findChild<T*>(QString::fromLatin1(name)); }
void click(QObject* w, const char* name) { child<QToolButton>(w, name)->click(); }

// A record manager over every date; a search for the contract's code.
template <class W> Opener manager()
{
    return [](FilledRows& fx, Filter f) {
        auto w = std::make_unique<W>();
        // Both date bounds are unchecked, so no record is left out by date.
        child<DateEdit>(w.get(), "dtpFromDate")->setChecked(false);
        child<DateEdit>(w.get(), "dtpToDate")->setChecked(false);
        // A search sets the field chooser to index 0 and types the contract's code.
        if (f == Filter::Search) {
            child<QComboBox>(w.get(), "ComboBox1")->setCurrentIndex(0);
            child<QLineEdit>(w.get(), "Edit1")->setText(fx.contractCode());
        }
        // Loads the list with the settings above before the grid is read.
        w->RefreshRecordList();
        // The print lambda captures the raw window pointer before ownership moves into Shown.
        // Moving a unique_ptr leaves the object where it is, so the pointer stays valid while
        // s.window holds it.
        Shown s{nullptr, {w->grid()}, [p = w.get()] { click(p, "tbPrint"); }};
        s.window = std::move(w);
        return s;
    };
}

// A statistics list under the contract filter: a code or the contract's category.
template <class W> Opener filteredList()
{
    return [](FilledRows& fx, Filter f) {
        auto w = std::make_unique<W>();
        // Both dates of the shared filter are unchecked, as in manager().
        w->filter()->fromDate()->setChecked(false);
        w->filter()->toDate()->setChecked(false);
        if (f == Filter::Search) child<QLineEdit>(w.get(), "edtHTcode")->setText(fx.contractCode());
        // The category box takes the contract's stored path type_.
        if (f == Filter::Category) child<QLineEdit>(w.get(), "edtHTtype")->setText(fx.type_);
        // tbQuery runs the query the fields describe before the grid is read.
        click(w.get(), "tbQuery");
        Shown s{nullptr, {w->grid()}, [p = w.get()] { click(p, "tbPrint"); }};
        s.window = std::move(w);
        return s;
    };
}

Shown changeList(FilledRows& fx, Filter f)
{
    auto w = std::make_unique<TfrmBGdetailTJ>();
    // Selects the history option and unchecks all four date bounds; a search uses the change row's
    // contract-name text.
    child<QRadioButton>(w.get(), "rbHistory")->setChecked(true);
    for (const char* d : {"dtpBeginDate", "dtpEndDate", "dtpPZbegin", "dtpPZend"}) child<DateEdit>(w.get(), d)->setChecked(false);
    if (f == Filter::Search) child<QLineEdit>(w.get(), "edtHTname")->setText(fx.value("t_BGrec", "f_htname"));
    click(w.get(), "tbQuery");
    Shown s{nullptr, {w->grid()}, [p = w.get()] { click(p, "tbPrint"); }};
    s.window = std::move(w);
    return s;
}

Shown chartList(FilledRows&, Filter)
{
    auto w = std::make_unique<TfrmCltStatCx>();
    child<DateEdit>(w.get(), "dtpBeginDate")->setChecked(false);
    child<DateEdit>(w.get(), "dtpEndDate")->setChecked(false);
    // Takes no fixture values and has no filter choice. compute() builds the rows, and printing
    // goes through printReport rather than a toolbar button.
    w->compute();
    Shown s{nullptr, {w->grid()}, [p = w.get()] { p->printReport(); }};
    s.window = std::move(w);
    return s;
}

Shown clientRegister(FilledRows& fx, Filter f)
{
    auto w = std::make_unique<TfrmCltMan>();
    if (f == Filter::Search) {
        child<QComboBox>(w.get(), "ComboBox1")->setCurrentIndex(0);
        child<QLineEdit>(w.get(), "Edit1")->setText(fx.value("Client", "f_code"));
    }
    // Category picks the first child of the first top-level node in the client tree and
    // double-clicks it, as a user choosing that category would.
    if (f == Filter::Category) {
        auto* tree = child<QTreeWidget>(w.get(), "TreeView1");
        QTreeWidgetItem* node = tree->topLevelItem(0) ? tree->topLevelItem(0)->child(0) : nullptr;
        // Uses EXPECT rather than ASSERT, because gtest's ASSERT macros return void and cannot
        // appear in a function returning Shown.
        EXPECT_NE(node, nullptr);
        if (node) emit tree->itemDoubleClicked(node, 0);
    }
    Shown s{nullptr, {w->grid()}, [p = w.get()] { click(p, "tbPrint"); }};
    s.window = std::move(w);
    return s;
}

// A reminder page: the receivable side falls due tomorrow, unpaid; the
// contract is receivable, so the payable lists stay empty.
Opener reminders(int page)
{
    // Moves the dates to tomorrow before the dashboard opens, so the receipt, end date and
    // reminder fall inside the dashboard's default one-day window.
    return [page](FilledRows& fx, Filter) {
        const QString tomorrow = QStringLiteral("2026-03-10");
        fx.set("t_SKrec", "F_YSdate", tomorrow);
        fx.set("t_SKrec", "F_SKdate", QStringLiteral("1899-12-30"));
        fx.set("Contract", "F_endDate", tomorrow);
        fx.set("t_TXrec", "F_awokeDate", tomorrow);
        auto w = std::make_unique<TfrmAwokeGl>();
        w->FormShow();
        // Tabs count from 0 while pages count from 1.
        child<QTabWidget>(w.get(), "PageControl1")->setCurrentIndex(page - 1);
        // Page p's receivable list is grid 2p-1: page 1 gives grid 1, page 3 gives grid 5.
        Shown s{nullptr, {w->grid(2 * page - 1)}, [p = w.get()] { p->btnPrintClick(); }};
        s.window = std::move(w);
        return s;
    };
}

// Windows over contracts alone look fields up in Contract only.
const QStringList kContract = {QStringLiteral("Contract")};
// Puts the record table first, then Contract, for fields the list takes from its contract.
QStringList recordsOf(const char* table) { return {QLatin1String(table), QStringLiteral("Contract")}; }
const QVector<Filter> kAll = {Filter::None, Filter::Search, Filter::Category};
// Windows without a category choice run with no filter and with a search.
const QVector<Filter> kSearch = {Filter::None, Filter::Search};

// Four managers with two rows each, three rows for the client register, three for each of five
// statistics lists, two for changes, one for the chart and one per reminder page: 32 test rows in
// all.
const WindowCase kWindows[] = {
    {"Receipts", "frShouKuanMan", recordsOf("t_SKrec"), kSearch, manager<TfrmShouKuanMan>()},
    {"Execution", "frHTZXman", recordsOf("t_ZXrec"), kSearch, manager<TfrmHTZXman>()},
    {"Changes", "frContractBGman", recordsOf("t_BGrec"), kSearch, manager<TfrmContractBGman>()},
    {"Attachments", "frHTFJman", recordsOf("t_FJrec"), kSearch, manager<TfrmHTFJman>()},
    {"Clients", "frCltMan", {QStringLiteral("Client")}, kAll, &clientRegister},
    {"ReceiptDetails", "frSKdetailTj", recordsOf("t_SKrec"), kAll, filteredList<TfrmSKdetailTJ>()},
    {"ReceiptTotals", "frSKtotalTj", recordsOf("t_SKrec"), kAll, filteredList<TfrmSKtotalTJ>()},
    {"ClientTotals", "frKHSKtotalTj", recordsOf("t_SKrec"), kAll, filteredList<TfrmKHSKtotalTJ>()},
    {"ExecutionDetails", "frZXdetailTj", recordsOf("t_ZXrec"), kAll, filteredList<TfrmZXdetailTJ>()},
    {"ReminderDetails", "frTXdetailTj", recordsOf("t_TXrec"), kAll, filteredList<TfrmTXdetailTJ>()},
    {"ChangeDetails", "frBGdetailTJ", recordsOf("t_BGrec"), kSearch, &changeList},
    // The chart's F_name is the group: the contract's category.
    {"Chart", "frStatFx", {}, {Filter::None}, &chartList},
    {"DueReceipts", "frAwokeFx", recordsOf("t_SKrec"), {Filter::None}, reminders(1)},
    {"EndingContracts", "frAwokeFx1", kContract, {Filter::None}, reminders(2)},
    {"DueEntries", "frAwokeFx2", recordsOf("t_TXrec"), {Filter::None}, reminders(3)},
};

struct WindowRow {
    const WindowCase* window;
    Filter filter;
};

// Expands kWindows into one row per filter, in table order. Each row points into the static array,
// which outlives the tests.
std::vector<WindowRow> windowRows()
{
    std::vector<WindowRow> rows;
    for (const WindowCase& w : kWindows)
        for (Filter f : w.filters) rows.push_back({&w, f});
    return rows;
}

// Runs EveryShownColumn and EveryShownColumnByName once per window row.
class ListFieldsPrinted : public FilledRows, public ::testing::WithParamInterface<WindowRow> {
protected:
    // What a list may show for a field: its record's value, else its contract's
    // (c_date and c_empName are the contract's F_date and F_empName).
    QStringList expectedFor(const QString& field) const
    {
        // A c_ field maps straight to Contract: 'c_empName' folds to 'c_empname' and is looked up
        // as 'f_empname'. No other table is tried for it.
        const QString folded = field.toLower();
        if (folded.startsWith(QLatin1String("c_")))
            return expected_.value(QStringLiteral("Contract")).value(QStringLiteral("f_") + folded.mid(2));
        // Otherwise the window's tables are tried in order, so a record table's column wins over a
        // Contract column of the same name.
        for (const QString& t : GetParam().window->tables)
            if (expected_.value(t).contains(folded)) return expected_.value(t).value(folded);
        // When no table has the field, there is no expected value and callers skip the value
        // comparison.
        return {};
    }

    // The PDF text of the window's report, taken from its preview.
    QString printed(const Shown& s, const QString& base)
    {
        QString text;
        bool shown = false;
        // Registered before print runs. It catches the preview by class name, writes its report to
        // a PDF under home() named base plus '.pdf', keeps the text, and closes the preview as
        // rejected.
        modals.expect(QStringLiteral("TfrmReportPreview"), [&](QDialog* d) {
            auto* p = qobject_cast<TfrmReportPreview*>(d);
            const QString file = home() + QLatin1Char('/') + base + QStringLiteral(".pdf");
            QString error;
            EXPECT_TRUE(p->report()->writePdf(file, &error)) << error.toStdString();
            text = pdfText(file);
            shown = true;
            return int(QDialog::Rejected);
        });
        s.print();
        // If print opened no preview, the text stays empty and the caller's emptiness check stops
        // the test.
        EXPECT_TRUE(shown) << "no preview";
        return text;
    }
};

// Each shown column of the window's list is bound to a field of its dataset,
// titled, holds the filled row's value, and the report prints title and value.
TEST_P(ListFieldsPrinted, EveryShownColumn)
{
    const WindowCase& c = *GetParam().window;
    const Shown s = c.open(*this, GetParam().filter);
    ASSERT_FALSE(s.lists.isEmpty());
    for (DataGrid* g : s.lists) {
        ASSERT_NE(g->dataset(), nullptr);
        // A list without rows would leave the value checks nothing to compare, so every list must
        // hold the filled row.
        ASSERT_GT(g->dataset()->rowCount(), 0) << "the filled row is not listed";
    }
    const QString text = printed(s, QString::fromLatin1(c.templateName));
    ASSERT_FALSE(text.isEmpty());
    for (DataGrid* g : s.lists) {
        int checked = 0;
        for (int col = 0; col < g->columnCount(); ++col) {
            const GridColumn& gc = g->columns()[col];
            // Hidden columns are neither checked nor expected in the report.
            if (!gc.visible) continue;
            const std::string field = gc.fieldName.toStdString();
            const int fi = g->dataset()->fieldIndex(gc.fieldName);
            EXPECT_GE(fi, 0) << field << " is not a field of the list";
            EXPECT_NE(gc.title.trimmed(), gc.fieldName) << "the raw name " << field << " as title";
            // Both titles and values pass through squeezed() before being looked for in the PDF
            // text.
            EXPECT_TRUE(text.contains(squeezed(gc.title))) << "title of " << field << ": " << gc.title.toStdString();
            // The grid's display text for row 0, the filled row, in this column.
            const QString shown = g->displayText(0, col);
            // A yes/no field that says no shows nothing (the filled contract is not archived).
            if (fi >= 0 && g->dataset()->field(fi).kind == FieldKind::Bool) continue;
            EXPECT_FALSE(shown.trimmed().isEmpty()) << field << " is blank in the list";
            // Once the blank is reported, the column is skipped, so it is neither counted nor
            // compared.
            if (shown.trimmed().isEmpty()) continue;
            ++checked;
            const QStringList want = expectedFor(gc.fieldName);
            // When the column has an expectation, the shown text must contain one of its forms;
            // columns without one are checked only against the PDF.
            if (!want.isEmpty())
                EXPECT_TRUE(std::any_of(want.begin(), want.end(), [&](const QString& w) { return shown.contains(w); }))
                    << field << " shows " << shown.toStdString() << " instead of " << want.join(QStringLiteral(" or ")).toStdString();
            // Whatever the grid shows must also appear in the report.
            EXPECT_TRUE(text.contains(squeezed(shown))) << field << " should print " << shown.toStdString();
        }
        // Each list needs at least one column with a value.
        EXPECT_GT(checked, 0);
    }
}

// A template the designer made by inserting the list's fields by name, as the
// grid's columns spell them: each prints its value, whatever spelling the
// engine gives the list.
TEST_P(ListFieldsPrinted, EveryShownColumnByName)
{
    const WindowCase& c = *GetParam().window;
    const QString name = QString::fromLatin1(c.templateName);
    // Reminder templates read dataset frxDBD1, the others frxDM.
    const QString source = name.startsWith(QLatin1String("frAwoke"), Qt::CaseInsensitive) ? QStringLiteral("frxDBD1")
                                                                                          : QStringLiteral("frxDM");
    // A window with no tables, the chart, is skipped before it is opened.
    if (c.tables.isEmpty()) GTEST_SKIP() << "the list's fields are computed, none is a stored column";
    const Shown s = c.open(*this, GetParam().filter);
    // Only the first list is used.
    DataGrid* g = s.lists.value(0);
    ASSERT_NE(g, nullptr);
    QStringList fields;
    QString body;
    for (const GridColumn& gc : g->columns())
        if (gc.visible && !expectedFor(gc.fieldName).isEmpty()) {
            fields << gc.fieldName;
            // Each field prints as 'name=[value]': F_code gives '<p>F_code=[{{F_code}}]</p>',
            // which prints as 'F_code=[Zk03w]' when that is its value.
            body += QStringLiteral("<p>%1=[{{%1}}]</p>").arg(gc.fieldName);
        }
    ASSERT_FALSE(fields.isEmpty());
    QString error;
    // Saved under the window's template name, so the window's print command renders this template
    // in place of its stock one. A failed save stops the test.
    ASSERT_TRUE(ReportFiles::save(name, QStringLiteral("{{#%1.rows}}%2{{/%1.rows}}").arg(source, body), &error))
        << error.toStdString();
    // The '-named' suffix gives the PDF a file name different from the one EveryShownColumn
    // writes.
    const QString text = printed(s, name + QStringLiteral("-named"));
    for (const QString& f : fields) {
        const QStringList want = expectedFor(f);
        // Captures the text between the brackets after 'name='. Only the first match counts, that
        // is, the first row; a field missing from the text gives an empty capture.
        const QRegularExpression printedAs(QRegularExpression::escape(f) + QStringLiteral("=\\[([^\\]]*)\\]"));
        const QString got = printedAs.match(text).captured(1);
        // Empty forms are ignored, so an empty expectation cannot pass by matching anything.
        EXPECT_TRUE(std::any_of(want.begin(), want.end(), [&](const QString& w) { return !w.isEmpty() && got.contains(w); }))
            << f.toStdString() << " prints [" << got.toStdString() << "], should print "
            << want.join(QStringLiteral(" or ")).toStdString();
    }
}

std::string rowName(const ::testing::TestParamInfo<WindowRow>& info)
{
    // Indexed by the Filter value, so this order follows the enum.
    const char* const filters[] = {"NoFilter", "Search", "Category"};
    return std::string(info.param.window->name) + "_" + filters[int(info.param.filter)];
}

// Test rows come from windowRows() at registration.
INSTANTIATE_TEST_SUITE_P(Rows, ListFieldsPrinted, ::testing::ValuesIn(windowRows()), rowName);
}
