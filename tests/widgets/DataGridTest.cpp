/*
 * Exercises DataGrid against real Contract rows in the fixture database. Each test inserts rows
 * with addContracts, builds GridColumn lists with col and binds ds, then reads back display text,
 * footer text, model roles, sort marks and signals. The areas covered are empty-date blanking,
 * display formats and footers, row colours, sorting by header clicks, keys, selection and editing,
 * column order and widths, the money format, and the footer visibility rules from a parameter
 * table. The grid holds a pointer to ds, so a test that requeries assigns ds in place and
 * refreshes the grid.
 */
#include "support/Fixture.h"

#include "widgets/DataGrid.h"
#include "widgets/DatasetModel.h"
#include "data/AppState.h"
#include "data/PubUnit.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {
// A null begin becomes SQL NULL in addContracts; every other field is stored as given.
struct ContractRow {
    QString code, name, begin;
    double price;
    bool archived;
    QString memo;
};

class DataGridTest : public KorvanTest {
protected:
    // F_cltID numbers the rows 1, 2, 3… in the order given, and every row gets the same fixed
    // F_date text. ds is requeried by F_ID, so grid rows follow the order of the list.
    void addContracts(const QVector<ContractRow>& rows)
    {
        int id = 1;
        for (const ContractRow& r : rows)
            db().exec(QStringLiteral("insert into Contract(F_cltID,F_code,F_name,F_date,F_beginDate,F_totalPrice,"
                                     "F_GDflag,F_memo1) values(?,?,?,?,?,?,?,?)"),
                      {id++, r.code, r.name, QStringLiteral("1900-08-14"),
                       r.begin.isNull() ? QVariant() : QVariant(r.begin), r.price, r.archived, r.memo});
        ds = db().query(QStringLiteral("select * from Contract order by F_ID"));
    }

    // The field name is read as Latin-1 and the title as UTF-8. The footer type defaults to 0.
    static GridColumn col(const char* field, const char* title, const QString& format = {}, int footerType = 0,
                          const QString& footerValue = {})
    {
        GridColumn c;
        c.fieldName = QString::fromLatin1(field);
        c.title = QString::fromUtf8(title);
        c.displayFormat = format;
        c.footerType = footerType;
        c.footerValue = footerValue;
        return c;
    }

    // Reads through the grid, so formatting and blanking rules apply; the row count comes from ds.
    QStringList columnTexts(int col) const
    {
        QStringList out;
        for (int r = 0; r < ds.rowCount(); ++r) out << grid.displayText(r, col);
        return out;
    }

    // Clicks the middle of the section in viewport coordinates, so the header's own click handling
    // runs as it would for a user.
    void clickTitle(int col)
    {
        QHeaderView* h = grid.view()->horizontalHeader();
        const QPoint at(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    }

    Dataset ds;
    DataGrid grid;
};
}

TEST_F(DataGridTest, EmptyDateRuleAppliesToNamedAndDateFields)
{
    addContracts({{"A", "n1", QString(), 1, false, {}},
                  {"B", "n2", "1900-08-14", 1, false, {}},
                  {"C", "n3", "1901-08-13", 1, false, {}},
                  {"D", "n4", "1901-08-14", 1, false, {}},
                  {"E", "n5", "2026-03-09", 1, false, {}}});
    grid.setColumns({col("F_beginDate", "合同开始日期"), col("F_date", "签订日期"), col("F_code", "合同编号")});
    grid.setDataset(&ds);
    // A grid that names no date field still blanks every "…date" field
    // (every signing date here is the stored empty date).
    EXPECT_EQ(columnTexts(0), (QStringList{"", "", "", "1901-08-14", "2026-03-09"}));
    EXPECT_EQ(columnTexts(1), (QStringList{"", "", "", "", ""}));
    EXPECT_EQ(columnTexts(2), (QStringList{"A", "B", "C", "D", "E"}));
}

TEST_F(DataGridTest, FormatsAlignmentAndFooter)
{
    addContracts({{"A", "甲", "2026-01-01", 1234.5, true, "第一行\n第二行"},
                  {"B", "乙", "2026-01-02", -0.004, false, {}},
                  {"C", "丙", "2026-01-03", 1000000, false, {}}});
    QVector<GridColumn> cols = {col("F_totalPrice", "合同金额", QStringLiteral(",0.00"), 2),
                                col("F_cltID", "序号", {}, 2),
                                col("F_name", "合同名称", {}, 1, QStringLiteral("合计")),
                                col("F_GDflag", "归档"),
                                col("F_memo1", "合同主要内容"),
                                col("F_code", "合同编号")};
    // The expectation below reads alignment 1 as horizontal centre for this column.
    cols[5].alignment = 1;
    grid.setColumns(cols);
    grid.setDataset(&ds);

    // -0.004 rounds to 0.00 with no minus sign. The footer sums the raw values: 1234.5 − 0.004 +
    // 1000000 = 1001234.496, which reads as 1,001,234.50.
    EXPECT_EQ(columnTexts(0), (QStringList{"1,234.50", "0.00", "1,000,000.00"}));
    EXPECT_EQ(columnTexts(1), (QStringList{"1", "2", "3"}));  // a number without a format: its own text
    EXPECT_EQ(columnTexts(3), (QStringList{"√", "", ""}));
    EXPECT_EQ(grid.displayText(0, 4), QStringLiteral("第一行 第二行"));

    EXPECT_EQ(grid.footerText(0), QStringLiteral("1,001,234.50"));
    // The unformatted id column sums to 1+2+3 = 6. Footer type 1 shows its fixed text instead of a
    // sum, and the flag column with type 0 has no footer.
    EXPECT_EQ(grid.footerText(1), QStringLiteral("6"));
    EXPECT_EQ(grid.footerText(2), QStringLiteral("合计"));
    EXPECT_EQ(grid.footerText(3), QString());
    EXPECT_TRUE(grid.findChild<QWidget*>(QStringLiteral("gridFooter"))->isVisibleTo(&grid));

    const QAbstractItemModel* m = grid.view()->model();
    auto align = [&](int c) { return m->data(m->index(0, c), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask; };
    EXPECT_EQ(align(0), Qt::AlignRight);
    EXPECT_EQ(align(2), Qt::AlignLeft);
    EXPECT_EQ(align(5), Qt::AlignHCenter);
    EXPECT_EQ(m->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);

    // An edit of the dataset shows in the footer sum once the row is refreshed.
    ds.setValue(2, ds.fieldIndex(QStringLiteral("F_totalPrice")), 0.5);
    // Row 2 goes from 1000000 to 0.5, so the sum is 1234.5 − 0.004 + 0.5 = 1234.996, shown as
    // 1,235.00. The footer is read again only after refreshRow.
    grid.refreshRow(2);
    EXPECT_EQ(grid.footerText(0), QStringLiteral("1,235.00"));
}

TEST_F(DataGridTest, RowColourCallbackColoursWholeRows)
{
    addContracts({{"A", "甲", {}, 1, true, {}}, {"B", "乙", {}, 1, false, {}}});
    grid.setColumns({col("F_code", "合同编号"), col("F_name", "合同名称")});
    grid.setDataset(&ds);
    const int gd = ds.fieldIndex(QStringLiteral("F_GDflag"));
    grid.setRowColor([&](int row, QColor& text, QColor& back) {
        // Returning false leaves the row to the default colours, so the model gives no foreground
        // for it.
        if (ds.integer(row, gd) == 0) return false;
        text = Qt::red;
        back = Colors::buttonFace();
        return true;
    });
    const QAbstractItemModel* m = grid.view()->model();
    // Row 0 is archived, so both columns of that row take the callback's colours, not just one
    // cell.
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(m->data(m->index(0, c), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
        EXPECT_EQ(m->data(m->index(0, c), Qt::BackgroundRole).value<QBrush>().color(), Colors::buttonFace());
        EXPECT_FALSE(m->data(m->index(1, c), Qt::ForegroundRole).isValid());
    }
}

TEST_F(DataGridTest, TitleClicksCycleSortAndMemoColumnsOnlyMark)
{
    addContracts({{"B", "乙", {}, 1, false, "z"}, {"C", "丙", {}, 1, false, "a"}, {"A", "甲", {}, 1, false, "m"}});
    grid.setColumns({col("F_code", "合同编号"), col("F_memo1", "合同主要内容")});
    grid.setDataset(&ds);
    grid.resize(400, 200);
    grid.show();
    QSignalSpy clicked(&grid, &DataGrid::titleClicked);

    // mark 1 and 2 are the ascending and descending marks that the spec text also shows.
    struct Step { int col; int mark; QStringList codes; QString spec; };
    const Step steps[] = {
        {0, 1, {"A", "B", "C"}, "F_code ASC"},
        {0, 2, {"C", "B", "A"}, "F_code DESC"},
        {0, 1, {"A", "B", "C"}, "F_code ASC"},
        {0, 2, {"C", "B", "A"}, "F_code DESC"},
        {1, 1, {"C", "B", "A"}, "F_code DESC"},  // a memo column is marked, never sorted
        {1, 2, {"C", "B", "A"}, "F_code DESC"},
    };
    // A sortable column toggles between ASC and DESC. Clicking the memo column only toggles its
    // mark: the rows and the spec stay as they were, and the code column's mark clears. Each click
    // emits titleClicked, six in all.
    for (const Step& s : steps) {
        clickTitle(s.col);
        EXPECT_EQ(grid.sortMark(s.col), s.mark);
        EXPECT_EQ(grid.sortMark(1 - s.col), 0);
        EXPECT_EQ(columnTexts(0), s.codes);
        EXPECT_EQ(grid.sortSpec(), s.spec);
    }
    EXPECT_EQ(clicked.count(), 6);

    // A spec given in code may sort by the memo and may use lower-case field names and a trailing
    // comma. Memos z, a, m of B, C, A sorted DESC give B, A, C, and the marks show ASC on the code
    // and DESC on the memo.
    grid.setSortSpec(QStringLiteral("f_memo1 DESC,f_code ASC,"));
    EXPECT_EQ(columnTexts(0), (QStringList{"B", "A", "C"}));
    EXPECT_EQ(grid.sortMark(0), 1);
    EXPECT_EQ(grid.sortMark(1), 2);
    // Reopening drops the sort and its marks.
    ds = db().query(QStringLiteral("select * from Contract order by F_ID"));
    grid.refresh();
    EXPECT_EQ(grid.sortMark(1), 0);
    // After the requery the rows are back in insertion order and no column keeps a mark.
    EXPECT_EQ(columnTexts(0), (QStringList{"B", "C", "A"}));
}

TEST_F(DataGridTest, KeysMoveTheCurrentRowAndEnterActivates)
{
    QVector<ContractRow> rows;
    // Codes C000 to C199, zero-padded so the text of row 42 is C042.
    for (int i = 0; i < 200; ++i) rows.append({QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), "n", {}, 1, false, {}});
    addContracts(rows);
    grid.setColumns({col("F_code", "合同编号")});
    QSignalSpy moved(&grid, &DataGrid::currentRowChanged);
    QSignalSpy activated(&grid, &DataGrid::rowActivated);
    grid.setDataset(&ds);
    grid.resize(300, 200);
    grid.show();
    // Binding the dataset emits one currentRowChanged for row 0 before any key is pressed.
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.takeFirst().at(0).toInt(), 0);

    QTableView* v = grid.view();
    v->setFocus();
    QTest::keyClick(v, Qt::Key_End);
    EXPECT_EQ(grid.currentRow(), 199);
    EXPECT_EQ(ds.recNo(), 199);
    QTest::keyClick(v, Qt::Key_PageUp);
    const int afterPageUp = grid.currentRow();
    // A page up moves by the visible rows of a 200-pixel grid, so only a range is checked, not an
    // exact row.
    EXPECT_LT(afterPageUp, 199);
    EXPECT_GT(afterPageUp, 150);
    QTest::keyClick(v, Qt::Key_Home);
    EXPECT_EQ(grid.currentRow(), 0);
    QTest::keyClick(v, Qt::Key_PageDown);
    EXPECT_GT(grid.currentRow(), 0);
    QList<int> seen;
    for (const auto& args : moved) seen << args.at(0).toInt();
    // Each key emits exactly one currentRowChanged carrying the new row.
    EXPECT_EQ(seen, (QList<int>{199, afterPageUp, 0, grid.currentRow()}));

    QTest::keyClick(v, Qt::Key_Return);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), grid.currentRow());

    grid.setCurrentRow(42);
    EXPECT_EQ(moved.last().at(0).toInt(), 42);
    // setCurrentRow also moves the dataset's current record, so ds.text reads row 42.
    EXPECT_EQ(ds.text(QStringLiteral("F_code")), QStringLiteral("C042"));
}

TEST_F(DataGridTest, MultiSelectionAndEditing)
{
    addContracts({{"A", "甲", {}, 1, false, {}}, {"B", "乙", {}, 2, false, {}}, {"C", "丙", {}, 3, false, {}}});
    QVector<GridColumn> cols = {col("F_code", "合同编号"), col("F_totalPrice", "合同金额", {}, 2)};
    cols[1].readOnly = false;
    grid.setColumns(cols);
    grid.setDataset(&ds);
    grid.setMultiSelect(true);
    QItemSelectionModel* sel = grid.view()->selectionModel();
    sel->select(grid.view()->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The current row 0 stays selected and row 2 is added, so both are returned in row order.
    EXPECT_EQ(grid.selectedRows(), (QList<int>{0, 2}));

    QAbstractItemModel* m = grid.view()->model();
    EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);  // not editable until asked
    grid.setEditable(true);
    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);  // read-only column
    // setData parses the text into the dataset, and the footer sums 1 + 12.5 + 3 = 16.5, shown as
    // 16.50.
    ASSERT_TRUE(m->setData(m->index(1, 1), QStringLiteral("12.5")));
    EXPECT_DOUBLE_EQ(ds.number(1, ds.fieldIndex(QStringLiteral("F_totalPrice"))), 12.5);
    EXPECT_EQ(grid.footerText(1), QStringLiteral("16.50"));
}

TEST_F(DataGridTest, WithoutColumnsEveryFieldShowsAndUnknownFieldsStayBlank)
{
    ds = db().query(QStringLiteral("select F_type, F_name from t_code where F_type = 'status' order by F_ID"));
    grid.setDataset(&ds);
    // With no column list, the grid makes one column per query field, titled with the field name.
    ASSERT_EQ(grid.columnCount(), 2);
    EXPECT_EQ(grid.columns()[1].title, QStringLiteral("F_name"));
    EXPECT_EQ(grid.displayText(0, 1), QStringLiteral("未执行"));

    grid.setColumns({col("F_name", "名称"), col("F_nothing", "无")});
    EXPECT_EQ(grid.displayText(0, 0), QStringLiteral("未执行"));
    // A column whose field is not in the query shows blank text and does not fail.
    EXPECT_EQ(grid.displayText(0, 1), QString());
    grid.setColumnVisible(1, false);
    EXPECT_TRUE(grid.view()->isColumnHidden(1));
    grid.setTitleText(0, QStringLiteral("状态"));
    EXPECT_EQ(grid.view()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("状态"));
}

TEST_F(DataGridTest, DraggedColumnsAndWidthsAreKeptInTheColumnList)
{
    addContracts({{"A", "甲", "2026-01-01", 5, false, {}}});
    QVector<GridColumn> cols = {col("F_code", "合同编号"), col("F_name", "合同名称"), col("F_totalPrice", "合同金额", {}, 2)};
    grid.setColumns(cols);
    grid.setDataset(&ds);
    QHeaderView* h = grid.view()->horizontalHeader();
    // moveSection reorders the column list itself and visual indexes are reset to match, so
    // display text and footers follow the new positions.
    h->moveSection(0, 2);  // as a drag of the first title to the end does
    QStringList titles;
    for (const GridColumn& c : grid.columns()) titles << c.title;
    EXPECT_EQ(titles, (QStringList{"合同名称", "合同金额", "合同编号"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(h->visualIndex(i), i);
    EXPECT_EQ(grid.displayText(0, 2), QStringLiteral("A"));
    EXPECT_EQ(grid.footerText(1), QStringLiteral("5.00"));
    h->resizeSection(0, 177);
    // A drag-resize is written back to the column's own width.
    EXPECT_EQ(grid.columns()[0].width, 177);
    EXPECT_EQ(grid.columnWidth(0), 177);
}

TEST_F(DataGridTest, CodesAndAmountsStartWideEnoughUntilALayoutIsStoredOrTheUserNarrowsThem)
{
    addContracts({{QStringLiteral("HT-20190105-001"), QStringLiteral("一个很长很长很长很长的合同名称"), {}, 1369612.5, false, {}},
                  {QStringLiteral("HT-20190105-002"), QStringLiteral("乙"), {}, 88.0, false, {}}});
    QVector<GridColumn> cols{col("F_code", "合同编号"), col("F_name", "合同名称"),
                             col("F_totalPrice", "合同金额", QStringLiteral(",0.00"), 2)};
    // Every column starts 40 pixels wide, too narrow for its content.
    for (GridColumn& c : cols) c.width = 40;
    grid.setColumns(cols);
    grid.setDataset(&ds);
    const QFontMetrics fm = grid.view()->fontMetrics();
    // Codes and amounts are whole-value columns and are widened to fit their text; a name column
    // keeps its width.
    EXPECT_TRUE(grid.isWholeValueColumn(0));
    EXPECT_FALSE(grid.isWholeValueColumn(1));
    EXPECT_TRUE(grid.isWholeValueColumn(2));
    EXPECT_GT(grid.columnWidth(0), fm.horizontalAdvance(QStringLiteral("HT-20190105-001")));
    EXPECT_EQ(grid.columns()[1].width, 40) << "names are not widened to their content";
    // The amount column must also fit its footer: 1369612.5 + 88 = 1369700.5.
    EXPECT_GT(grid.columnWidth(2), fm.horizontalAdvance(grid.footerText(2)));  // the total, 1,369,700.50

    grid.view()->horizontalHeader()->resizeSection(2, 30);  // the user narrows the amounts
    grid.refresh();
    // A width the user sets survives refresh and is not widened again.
    EXPECT_EQ(grid.columnWidth(2), 30);

    grid.setColumns(cols);  // as a stored layout applies them
    grid.markLayoutStored();
    grid.refresh();
    // After markLayoutStored, refresh keeps the stored 40 pixels even for codes.
    EXPECT_EQ(grid.columnWidth(0), 40);
}

TEST_F(DataGridTest, AmountsReadInTheMoneyFormatWhateverTheLayoutCarries)
{
    addContracts({{"A", "甲", {}, 1234.5, false, {}}, {"B", "乙", {}, 1000000, false, {}}});
    const QString kept = AppState().MoneyFormat;
    // Both amount columns below show one decimal, whether their layout gives another format or
    // none, and the footer follows the same format. AppState is reset by SetUp in any case.
    AppState().MoneyFormat = TdmData::NumberFormat(1, 3);
    // A layout stored with another format, one with none, and a footer summing them.
    grid.setColumns({col("F_totalPrice", "合同金额", QStringLiteral(",0.00##"), 2), col("F_totalPrice", "金额")});
    grid.setDataset(&ds);
    EXPECT_EQ(columnTexts(0), (QStringList{"1,234.5", "1,000,000.0"}));
    EXPECT_EQ(columnTexts(1), columnTexts(0));
    EXPECT_EQ(grid.footerText(0), QStringLiteral("1,001,234.5"));
    AppState().MoneyFormat = kept;
}

namespace {
// mode is passed to setFooterVisible; the other fields set the footer of the code and amount
// columns and give the expected outcome.
struct FooterCase {
    const char* name;
    int mode;             // setFooterVisible
    int codeFooterType;   // on F_code
    const char* codeFooterText;
    int amountFooterType;  // on F_totalPrice
    bool shown;
    const char* amountFooter;
};

// The sums are 1234.5 + 1000000 = 1001234.5. Mode 1 sums amounts even with footer type 0; mode -1
// shows the footer only when some column gives it content; mode 0 hides it even though footerText
// is still computed.
const FooterCase kFooterCases[] = {
    {"CarriedFooterSumsAmounts", 1, 0, "", 0, true, "1,001,234.50"},
    {"CarriedFooterKeepsItsFixedText", 1, 1, "合  计", 0, true, "1,001,234.50"},
    {"LayoutSumStaysWithoutACarriedFooter", -1, 0, "", 2, true, "1,001,234.50"},
    {"NothingToSumNoFooter", -1, 0, "", 0, false, ""},
    {"BlankFixedTextIsNothing", -1, 1, "  ", 0, false, ""},
    {"NeverShownStaysHidden", 0, 1, "合  计", 2, false, "1,001,234.50"},
    {"RepeatedAmountIsNotSummed", 1, 0, "", kNoFooter, false, ""},
};

// Combines the grid fixture with one FooterCase per instantiation.
class FooterRow : public DataGridTest, public ::testing::WithParamInterface<FooterCase> {};
}

TEST_P(FooterRow, ShowsOnlyWhenItHoldsSomething)
{
    const FooterCase& c = GetParam();
    addContracts({{"A", "甲", {}, 1234.5, false, {}}, {"B", "乙", {}, 1000000, false, {}}});
    grid.setFooterVisible(c.mode);
    grid.setColumns({col("F_code", "合同编号", {}, c.codeFooterType, QString::fromUtf8(c.codeFooterText)),
                     col("F_name", "合同名称"), col("F_totalPrice", "合同金额", {}, c.amountFooterType)});
    grid.setDataset(&ds);
    EXPECT_EQ(grid.footerShown(), c.shown);
    EXPECT_EQ(grid.footerText(2), QString::fromUtf8(c.amountFooter));
    // The name column has no footer in any case.
    EXPECT_EQ(grid.footerText(1), QString());
}

// Test names come from each case's name field.
INSTANTIATE_TEST_SUITE_P(Cases, FooterRow, ::testing::ValuesIn(kFooterCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataGridTest, CarriedFooterHidesWhenItsAmountColumnIsHidden)
{
    addContracts({{"A", "甲", {}, 5, false, {}}});
    grid.setFooterVisible(1);
    grid.setColumns({col("F_code", "合同编号"), col("F_totalPrice", "合同金额")});
    grid.setDataset(&ds);
    EXPECT_TRUE(grid.footerShown());
    grid.setColumnVisible(1, false);
    // The footer that mode 1 shows depends on its amount column being visible.
    EXPECT_FALSE(grid.footerShown());
}

TEST_F(DataGridTest, AmountTextsAndRatesReadAsNumbers)
{
    addContracts({{"A", "甲", {}, 1, false, {}}, {"B", "乙", {}, 1, false, {}}});
    db().exec(QStringLiteral("update Contract set F_ZF1 = '7300', F_SZ3 = 0.06 where F_code = 'A'"));
    db().exec(QStringLiteral("update Contract set F_ZF1 = '7300', F_SZ3 = 0.125 where F_code = 'B'"));
    ds = db().query(QStringLiteral("select * from Contract order by F_ID"));
    grid.setColumns({col("F_ZF1", "变更前"), col("F_SZ3", "税率"), col("F_SZ3", "数量")});
    grid.setDataset(&ds);
    // Only the rows said to hold amounts read as amounts (the first here).
    grid.setAmountTextRows({QStringLiteral("F_ZF1")}, [](int row) { return row == 0; });
    EXPECT_EQ(columnTexts(0), (QStringList{"7,300.00", "7300"}));
    // The same field under two titles renders differently, so the percent form follows the column,
    // not the field.
    EXPECT_EQ(columnTexts(1), (QStringList{"6%", "12.5%"}));
    EXPECT_EQ(columnTexts(2), (QStringList{"0.06", "0.125"}));
    const QAbstractItemModel* m = grid.view()->model();
    auto align = [&](int r) { return m->data(m->index(r, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask; };
    EXPECT_EQ(align(0), Qt::AlignRight);
    EXPECT_EQ(align(1), Qt::AlignLeft);
}

TEST_F(DataGridTest, DatesHeldAsTextShowWhole)
{
    // As an imported sheet gives them: a date that failed its check stays whole.
    ds = db().query(QStringLiteral("select '2026-13-45 (无效)' as F_beginDate, 'x' as F_name"));
    QVector<GridColumn> cols{col("F_beginDate", "开始日期"), col("F_name", "合同名称")};
    cols[0].width = 30;
    grid.setColumns(cols);
    grid.setDataset(&ds);
    EXPECT_TRUE(grid.isWholeValueColumn(0));
    // The invalid date text is shown whole, and its column grows past the stored 30 pixels.
    EXPECT_GT(grid.columnWidth(0), grid.view()->fontMetrics().horizontalAdvance(grid.displayText(0, 0)));
}

TEST_F(DataGridTest, NameColumnTakesTheFreeWidth)
{
    addContracts({{"HT-1", "甲", "2026-01-01", 5, false, {}}});
    QVector<GridColumn> cols{col("F_code", "合同编号"), col("F_name", "合同名称"), col("F_beginDate", "开始日期")};
    for (GridColumn& c : cols) c.width = 90;
    grid.setColumns(cols);
    grid.setDataset(&ds);
    grid.resize(800, 300);
    grid.show();
    QCoreApplication::processEvents();
    // The space left by the code and date columns goes to the name column, and the check needs it
    // to be more than the name's own 90 pixels.
    const int free = grid.view()->viewport()->width() - grid.columnWidth(0) - grid.columnWidth(2);
    EXPECT_GT(free, 90);
    EXPECT_EQ(grid.columnWidth(1), free);
    EXPECT_EQ(grid.columns()[1].width, 90) << "the column's own width stays for a narrow grid";

    grid.resize(200, 300);
    QCoreApplication::processEvents();
    // In a narrow grid the name falls back to its own width instead of shrinking.
    EXPECT_EQ(grid.columnWidth(1), 90);

    // A stored layout keeps its widths as stored.
    grid.resize(800, 300);
    grid.setColumns(cols);
    grid.markLayoutStored();
    grid.refresh();
    QCoreApplication::processEvents();
    // A stored layout is not stretched, even with free width available.
    EXPECT_EQ(grid.columnWidth(1), 90);
}

TEST_F(DataGridTest, WithoutANameTheTextCutMostTakesTheFreeWidth)
{
    addContracts({{"HT-1", "甲", {}, 5, false, QStringLiteral("消防工程：按合同约定完成第二阶段的全部安装调试工作")}});
    QVector<GridColumn> cols{col("F_code", "合同编号"), col("F_FZR1", "负责人"), col("F_memo1", "执行情况")};
    for (GridColumn& c : cols) c.width = 80;
    grid.setColumns(cols);
    grid.setDataset(&ds);
    grid.resize(900, 300);
    grid.show();
    QCoreApplication::processEvents();
    // With no name column, the memo, whose text is cut off, takes the free width; the person
    // column keeps its 80 pixels.
    EXPECT_EQ(grid.columnWidth(1), 80);
    EXPECT_GT(grid.columnWidth(2), grid.view()->fontMetrics().horizontalAdvance(grid.displayText(0, 2)));
}
