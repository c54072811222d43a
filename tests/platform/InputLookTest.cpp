/*
 * Tests InputLook, which gives inputs a background colour by kind. Each look must be a light tint
 * of its hue, or a neutral grey, with text as readable as on an enabled input. A locked radio
 * button that is not chosen must not look chosen, and read-only inputs must change colour without
 * any call to InputLook::set.
 */
#include "platform/InputLook.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

namespace {
struct LookCase {
    const char* name;
    InputLook::Kind kind;
    QColor hueOf;  // invalid: a neutral grey
};

// Reference colours give only the hue to match; lightness is checked separately, so the tint
// itself may be much paler.
const LookCase kLooks[] = {
    {"LockedKeepsTheAquaHue", InputLook::Locked, QColor(0x00, 0xff, 0xff)},
    {"GeneratedKeepsTheBlueVioletHue", InputLook::Generated, QColor(163, 149, 242)},
    {"ReadOnlyIsNeutral", InputLook::ReadOnly, QColor()},
};

class InputLooks : public ::testing::TestWithParam<LookCase> {};

TEST_P(InputLooks, LightTintOfItsHueWithTextAsReadableAsAnywhere)
{
    const LookCase& c = GetParam();
    QLineEdit edit;
    edit.setEnabled(false);  // some locked inputs can only be disabled
    InputLook::set(&edit, c.kind);
    // Reads the Disabled group because the edit is disabled, so the tint has to reach that group
    // too.
    const QColor base = edit.palette().color(QPalette::Disabled, QPalette::Base);
    EXPECT_EQ(InputLook::of(&edit), c.kind);
    // A lightness of 0.85 or more keeps the tint pale.
    EXPECT_GE(base.lightnessF(), 0.85) << base.name().toStdString();
    // hslHueF runs from 0 to 1, so 0.01 allows about 3.6 degrees of drift; an invalid reference
    // means the base must have no saturation at all.
    if (c.hueOf.isValid()) EXPECT_NEAR(base.hslHueF(), c.hueOf.hslHueF(), 0.01) << base.name().toStdString();
    else EXPECT_EQ(base.hslSaturation(), 0) << base.name().toStdString();
    // Disabled text must be the same colour as active text, so a locked value reads as well as an
    // editable one.
    EXPECT_EQ(edit.palette().color(QPalette::Disabled, QPalette::Text),
              edit.palette().color(QPalette::Active, QPalette::Text));

    InputLook::set(&edit, InputLook::Normal);
    // Setting Normal must give back the application's own base colour.
    EXPECT_EQ(edit.palette().color(QPalette::Active, QPalette::Base), QApplication::palette(&edit).color(QPalette::Base));
}

INSTANTIATE_TEST_SUITE_P(Rows, InputLooks, ::testing::ValuesIn(kLooks),
                         [](const auto& info) { return std::string(info.param.name); });

// The middle of a radio button's indicator, as painted.
QColor indicatorMiddle(QRadioButton* b)
{
    QStyleOptionButton o;
    o.initFrom(b);
    const QRect r = b->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &o, b);
    // Samples a single pixel at the centre of the indicator rectangle from a grab of the button,
    // so the result is what the style actually painted.
    return b->grab().toImage().pixelColor(r.center());
}

TEST(InputLook, ALockedRadioButtonThatIsNotChosenDoesNotLookChosen)
{
    QGroupBox box;
    auto* chosen = new QRadioButton(QStringLiteral("收款"), &box);
    auto* other = new QRadioButton(QStringLiteral("付款"), &box);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(chosen);
    layout->addWidget(other);
    chosen->setChecked(true);
    box.setEnabled(false);
    InputLook::set(&box, InputLook::Locked);
    // Shown so that the layout places the buttons before they are grabbed.
    box.show();
    const QColor middle = indicatorMiddle(other);
    // Saturation runs from 0 to 255; 20 or less means the unchosen dot shows no coloured fill.
    EXPECT_LE(middle.hslSaturation(), 20) << middle.name().toStdString();
    EXPECT_NE(indicatorMiddle(chosen), middle);
}

TEST(InputLook, ReadOnlyInputsTurnGreyAndBackByThemselves)
{
    QLineEdit line;
    QPlainTextEdit memo;
    for (QWidget* w : {static_cast<QWidget*>(&line), static_cast<QWidget*>(&memo)}) {
        const QColor plain = w->palette().color(QPalette::Base);
        if (auto* l = qobject_cast<QLineEdit*>(w)) l->setReadOnly(true);
        else static_cast<QPlainTextEdit*>(w)->setReadOnly(true);
        // No InputLook::set call comes before this line, so the grey must follow setReadOnly alone
        // and go away again when it is cleared.
        EXPECT_EQ(w->palette().color(QPalette::Base), InputLook::readOnly());
        if (auto* l = qobject_cast<QLineEdit*>(w)) l->setReadOnly(false);
        else static_cast<QPlainTextEdit*>(w)->setReadOnly(false);
        EXPECT_EQ(w->palette().color(QPalette::Base), plain);
    }
    // An input with a look of its own keeps it when it turns read-only.
    QLineEdit code;
    InputLook::set(&code, InputLook::Generated);
    code.setReadOnly(true);
    EXPECT_EQ(code.palette().color(QPalette::Base), InputLook::accent());
}
}
