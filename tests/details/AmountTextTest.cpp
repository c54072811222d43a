/*
 * Checks that one receivable contract's amount is formatted identically, with grouping and one
 * decimal, in the main grid, the contract summary text, the receipt manager and its editor, the
 * contract picker and the totals report, and that footers sum in the same format. A second test
 * checks that the manager's and picker's grouping lists show a fixed first entry followed by the
 * status names from t_code, and that only the manager shows a footer. The fixture swaps the
 * process-wide money format in SetUp and restores it in TearDown, so the format does not leak into
 * other tests.
 */
#include "support/Fixture.h"

#include "clients/TfrmCltMan.h"
#include "contracts/ContractBrowser.h"
#include "contracts/TFrmMain.h"
#include "data/AppState.h"
#include "details/ContractSummary.h"
#include "details/TDlgContractXz.h"
#include "details/managers/RecordManager.h"
#include "reports/TfrmSKtotalTJ.h"
#include "widgets/DataGrid.h"
#include "widgets/MoneyEdit.h"

#include <QTableWidget>
#include <QToolButton>

namespace {
// Converts UTF-8 source literals so the Chinese names and labels compare equal to the QStrings the
// windows produce.
QString u(const char* s) { return QString::fromUtf8(s); }

// One receivable contract of 7300 with one receipt this month, shown with a
// money format of one decimal: every window that shows the contract's amount
// must read "7,300.0".
class AmountText : public KorvanTest {
protected:
    void SetUp() override
    {
        // Runs the base setup first so the database exists before the two inserts; the receipt of
        // 2500.5 is what the manager's footer must show as 2,500.5.
        KorvanTest::SetUp();
        // Keeps the process-wide money format so TearDown can put it back and later tests do not
        // inherit one decimal.
        kept_ = AppState().MoneyFormat;
        AppState().MoneyFormat = TdmData::NumberFormat(1, 3);
        // The name and status are bound as parameters so their UTF-8 text reaches the table
        // unchanged; the total 7300 is the amount every window must show as 7,300.0.
        db().exec(QStringLiteral("insert into Contract(F_cltID,F_code,F_name,F_date,F_totalPrice,F_SFflag,F_status) "
                                 "values(1,'HT-1',?,'2026-03-02',7300,1,?)"),
                  {u("合同一"), u("执行中")});
        db().exec(QStringLiteral("insert into t_SKrec(F_cltID,F_date,F_SKprice) values(1,'2026-03-05',2500.5)"));
    }
    void TearDown() override
    {
        AppState().MoneyFormat = kept_;
        KorvanTest::TearDown();
    }
    static QString cell(const DataGrid* g, const char* field, int row = 0)
    {
        // Looks the column up by field name, so the check follows the field wherever the grid
        // places it, and reads the formatted display text rather than the stored number.
        return g->displayText(row, g->columnOfField(QLatin1String(field)));
    }
    static QStringList shownNames(const QTableWidget* list)
    {
        QStringList out;
        // Walks rows then columns, skipping hidden columns and empty cells, so the result lists
        // the visible names in display order.
        for (int r = 0; r < list->rowCount(); ++r)
            for (int c = 0; c < list->columnCount(); ++c)
                if (!list->isColumnHidden(c) && list->item(r, c)) out << list->item(r, c)->text();
        return out;
    }

    QString kept_;
};
}

TEST_F(AmountText, OneContractsAmountReadsTheSameInEveryWindow)
{
    // Each entry starts with the window's label, so a failing check names the window whose text
    // differed.
    QStringList seen;  // "window: text"
    auto see = [&](const char* window, const QString& text) { seen << u(window) + QStringLiteral(": ") + text; };

    TFrmMain main;
    main.show();
    ContractBrowser* b = main.browser();
    ASSERT_EQ(b->QryMain().rowCount(), 1);
    see("main grid", cell(b->mainGrid(), "F_totalPrice"));
    // The contract box of the editors opened from the main window.
    for (const QString& line : ContractSummaryText(b->QryMain(), 0).split(QLatin1Char('\n')))
        if (line.contains(u("合同金额:"))) see("contract box", line.section(QLatin1Char(':'), 1));

    TfrmShouKuanMan manager;
    ASSERT_EQ(manager.list().rowCount(), 1);
    see("manager", cell(manager.grid(), "F_totalprice"));
    // The contract block of the editor the manager opens.
    modals.expect(QStringLiteral("TfrmShouKuanEdit1"), [&](QDialog* d) {
        // Reads the editor's amount while it is modal, then rejects the dialog so nothing is
        // saved.
        see("manager editor", d->findChild<MoneyEdit*>(QStringLiteral("ceTotalPrice"))->text());
        return int(QDialog::Rejected);
    });
    // The click opens the editor modally; the handler registered above answers it.
    manager.findChild<QToolButton*>(QStringLiteral("tbEdit"))->click();

    TDlgContractXz picker;
    picker.Prepare();
    see("picker", cell(picker.grid(), "F_totalPrice"));

    TfrmSKtotalTJ totals;
    // The report's rows are read only after its query button has been clicked.
    totals.findChild<QToolButton*>(QStringLiteral("tbQuery"))->click();
    ASSERT_EQ(totals.list().rowCount(), 1);
    see("totals", cell(totals.grid(), "F_totalPrice"));

    // Each window's text must end in the same value; the count of six proves none of the six
    // readings was skipped.
    for (const QString& s : seen) EXPECT_TRUE(s.endsWith(QStringLiteral(": 7,300.0"))) << s.toStdString();
    EXPECT_EQ(seen.size(), 6);

    // Footers hold the sums of the amounts, in the same format.
    EXPECT_EQ(manager.grid()->footerText(manager.grid()->columnOfField(QStringLiteral("F_SKprice"))),
              QStringLiteral("2,500.5"));
    // The totals report holds this one contract, so its footer sum equals the contract's amount.
    EXPECT_EQ(totals.grid()->footerText(totals.grid()->columnOfField(QStringLiteral("F_totalPrice"))),
              QStringLiteral("7,300.0"));
}

TEST_F(AmountText, GroupingListsShowNamesAndFootersOnlyWhatTheyHold)
{
    // The expected list is a fixed first entry followed by every status name from t_code in F_ID
    // order.
    QStringList names{u("全部")};
    const Dataset statuses = db().query(QStringLiteral("select F_name from t_code where F_type = 'status' order by F_ID"));
    for (int r = 0; r < statuses.rowCount(); ++r) names << statuses.text(r, 0);
    // More than one entry means at least one status exists, so the comparison checks more than the
    // fixed entry.
    ASSERT_GT(names.size(), 1);
    TfrmShouKuanMan manager;
    TDlgContractXz picker;
    picker.Prepare();
    // Both windows name their grouping list vleList, so one lookup serves each; the class name
    // labels a failure.
    for (QWidget* w : {static_cast<QWidget*>(&manager), static_cast<QWidget*>(&picker)}) {
        const auto* list = w->findChild<QTableWidget*>(QStringLiteral("vleList"));
        EXPECT_EQ(shownNames(list), names) << w->metaObject()->className();
    }
    // The manager sums its amounts; the client register has nothing to sum.
    EXPECT_TRUE(manager.grid()->footerShown());
    TfrmCltMan clients;
    EXPECT_FALSE(clients.grid()->footerShown());
}
