/*
 * Exercises a segmented choice widget. A parameterised test sets a starting selection from code
 * and clicks one segment with the mouse. It then checks three things: the resulting index, the
 * indices each selectionChanged emission carried, and that only the selected segment's button is
 * checked. A second test sets the choice by text and by an out-of-range index, and expects
 * code-driven changes to emit nothing.
 */
#include "ui/segmented_button.h"

#include "support/test_env.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zendrel;

namespace {

// before and after are selected indices, where -1 means nothing is chosen; signalled lists, in
// order, the index carried by each selectionChanged emission, so an empty list means the click
// emitted nothing.
struct SegmentCase {
    const char *name;
    bool allowEmpty;
    int before;
    int clicked;
    int after;
    QList<int> signalled;
};

// Cases print by name in test listings.
void PrintTo(const SegmentCase &c, std::ostream *os) { *os << c.name; }

class SegmentedButtonTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentedButtonTest, ClicksChangeTheChoice)
{
    const auto c = GetParam();
    SegmentedButton choice({QStringLiteral("Sí"), QStringLiteral("No")}, c.allowEmpty);
    choice.show();
    choice.setSelectedIndex(c.before);
    // The spy is attached only after the starting selection is set, so only the click's emissions
    // are recorded.
    QSignalSpy spy(&choice, &SegmentedButton::selectionChanged);

    QTest::mouseClick(choice.segment(c.clicked), Qt::LeftButton);

    EXPECT_EQ(choice.selectedIndex(), c.after);
    QList<int> signalled;
    for (const auto &args : spy)
        signalled.append(args.at(0).toInt());
    EXPECT_EQ(signalled, c.signalled);
    // With after at -1 no segment may stay checked, because no index equals -1.
    for (int i = 0; i < choice.count(); ++i)
        EXPECT_EQ(choice.segment(i)->isChecked(), i == c.after) << "segment " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentedButtonTest,
    ::testing::Values(SegmentCase{"choose_from_none", true, -1, 0, 0, {0}},
                      SegmentCase{"switch_choice", false, 0, 1, 1, {1}},
                      SegmentCase{"chosen_again_clears_when_allowed", true, 1, 1, -1, {-1}},
                      SegmentCase{"chosen_again_stays_when_not_allowed", false, 1, 1, 1, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SegmentedButton, SettingTheChoiceFromCodeDoesNotSignal)
{
    SegmentedButton period({QStringLiteral("Hoy"), QStringLiteral("Semana"), QStringLiteral("Mes"), QStringLiteral("Rango")});
    QSignalSpy spy(&period, &SegmentedButton::selectionChanged);
    period.setSelectedText(QStringLiteral("Semana"));
    EXPECT_EQ(period.selectedIndex(), 1);
    EXPECT_EQ(period.selectedText(), QStringLiteral("Semana"));
    // Four segments take indices 0 to 3, so index 7 clears the selection to -1 rather than keeping
    // "Semana".
    period.setSelectedIndex(7);
    EXPECT_EQ(period.selectedIndex(), -1);
    EXPECT_EQ(spy.count(), 0);
}

} // namespace
