/*
 * Tests for the money and date input widgets, driven by calls and simulated typing. The money
 * tests check that parsing accepts only plain numbers, that the shown text follows a display
 * format, the app-wide money format or percent mode while the stored value keeps full precision,
 * and that letters typed or set from outside are refused. The date tests check how a stored text
 * maps to the tick box and the shown date against a fixed clock, and how an unticked date hides
 * the date field behind a blank field.
 */
#include "widgets/DateEdit.h"
#include "widgets/MoneyEdit.h"
#include "data/AppState.h"
#include "data/DataDm.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

TEST(MoneyEditInput, ReadsOnlyNumbers)
{
    // Empty text and a lone minus sign count as valid and read as zero; grouping commas are
    // accepted, while exponents, a second point or letters are refused.
    const struct { const char* text; bool ok; double value; } cases[] = {
        {"1234.5", true, 1234.5}, {"-0.25", true, -0.25}, {"1,234.5", true, 1234.5}, {"0", true, 0},
        {"", true, 0},            {"-", true, 0},         {"12a", false, 0},         {"1.2.3", false, 0},
        {"1e5", false, 0},        {"abc", false, 0},
    };
    for (const auto& c : cases) {
        // Starts at a value no case expects, so a parse that reports success without writing the
        // value would fail the check.
        double v = -99;
        EXPECT_EQ(MoneyEdit::parse(QString::fromLatin1(c.text), &v), c.ok) << c.text;
        if (c.ok) EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
}

// The widgets are owned by the window, and the window is shown so that focus changes and key
// clicks reach them as for a user.
TEST(MoneyEditInput, ShowsTheFormatUnfocusedAndRefusesText)
{
    QWidget window;
    auto* money = new MoneyEdit(&window);
    auto* other = new QLineEdit(&window);
    money->move(0, 0);
    other->move(0, 40);
    window.show();
    money->setDisplayFormat(QStringLiteral(",0.00"));
    money->setValue(1234.567);
    // With ",0.00" the value 1234.567 shows grouped and rounded to two places, as 1,234.57.
    EXPECT_EQ(money->text(), QStringLiteral("1,234.57"));
    EXPECT_DOUBLE_EQ(money->value(), 1234.567);  // the value keeps its digits

    money->setDisplayFormat(QStringLiteral(",0."));
    money->setValue(-5);
    EXPECT_EQ(money->text(), QStringLiteral("-5"));

    // Typed keys: letters are refused, digits and the sign go in.
    QApplication::setActiveWindow(&window);
    money->setFocus();
    money->selectAll();
    // The x and y are refused, so only "-12.4" reaches the text.
    QTest::keyClicks(money, QStringLiteral("x-12.4y"));
    EXPECT_EQ(money->text(), QStringLiteral("-12.4"));
    EXPECT_DOUBLE_EQ(money->value(), -12.4);
    other->setFocus();
    // Leaving the field shows the ",0." format again, so -12.4 appears as -12 while the value
    // stays -12.4.
    EXPECT_EQ(money->text(), QStringLiteral("-12"));

    // A text put in from elsewhere that is no number leaves the value as it was.
    money->setText(QStringLiteral("zwölf"));
    EXPECT_DOUBLE_EQ(money->value(), -12.4);
    EXPECT_EQ(money->text(), QStringLiteral("-12"));
    money->setText(QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(money->value(), 0);
}

TEST(MoneyEditInput, AmountsFollowTheMoneyFormatAndRatesShowAsPercentages)
{
    // The shared money format is saved and put back at the end; the checks use EXPECT, so the
    // restore line is reached even when one of them fails.
    const QString kept = AppState().MoneyFormat;
    AppState().MoneyFormat = TdmData::NumberFormat(1, 3);
    MoneyEdit money;
    money.setValue(7300);
    // Under this money format 7300 is expected to show grouped with one decimal place.
    EXPECT_EQ(money.text(), QStringLiteral("7,300.0"));
    money.setPercent(true);
    money.setValue(0.06);
    // In percent mode 0.06 shows as "6%" while value() still returns the fraction.
    EXPECT_EQ(money.text(), QStringLiteral("6%"));
    EXPECT_DOUBLE_EQ(money.value(), 0.06);
    AppState().MoneyFormat = kept;
}

TEST(DateEditInput, StoredTextsAndTheTickBox)
{
    // A fixed clock makes the fallback date that an unticked or empty date shows predictable; it
    // is cleared again at the end.
    Clock::setFixed(QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
    DateEdit d;
    d.setStoredText(QStringLiteral("2025-12-31"));
    EXPECT_TRUE(d.isChecked());
    EXPECT_EQ(d.storedText(), QStringLiteral("2025-12-31"));
    d.setStoredText(QStringLiteral("1901-08-13"));
    EXPECT_FALSE(d.isChecked());
    // An unticked date shows the fixed clock's day rather than the stored text.
    EXPECT_EQ(d.date(), QDate(2026, 3, 9));
    EXPECT_EQ(d.storedText(), QStringLiteral("1900-08-14"));
    // When the same text is also passed as the second argument, the box is ticked.
    d.setStoredText(QStringLiteral("1901-08-13"), QStringLiteral("1901-08-13"));
    EXPECT_TRUE(d.isChecked());
    d.setStoredText(QString());
    EXPECT_FALSE(d.isChecked());
    // Ticking the box after an empty text stores the date then shown, which is the fixed clock's
    // day.
    d.checkBox()->click();
    EXPECT_EQ(d.storedText(), QStringLiteral("2026-03-09"));

    // A date not given shows nothing; ticking the box brings its date back.
    d.setStoredText(QStringLiteral("2025-12-31"));
    d.setChecked(false);
    EXPECT_TRUE(d.dateEdit()->isHidden());
    // The blank field is found by its object name "blank", so renaming that child breaks this
    // lookup.
    auto* blank = d.findChild<QLineEdit*>(QStringLiteral("blank"));
    ASSERT_NE(blank, nullptr);
    EXPECT_FALSE(blank->isHidden());
    EXPECT_EQ(blank->text(), QString());
    // Ticking again shows the date field and brings back the stored date from before the untick.
    d.setChecked(true);
    EXPECT_FALSE(d.dateEdit()->isHidden());
    EXPECT_TRUE(blank->isHidden());
    EXPECT_EQ(d.storedText(), QStringLiteral("2025-12-31"));

    // Without a tick box the date is always given.
    DateEdit plain;
    plain.setShowCheckBox(false);
    plain.setDate(QDate(2026, 1, 2));
    EXPECT_EQ(plain.storedText(), QStringLiteral("2026-01-02"));
    Clock::reset();
}
