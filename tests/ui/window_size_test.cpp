/*
 * Tests fittedWindowGeometry, which turns a preferred size, a minimum size, the screen's free area
 * and the frame margins into the window's inner rectangle. It also tests placeWindow, which
 * applies a minimum size and that fitted geometry to a real widget.
 */
#include "ui/window_size.h"

#include "support/test_env.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

using namespace zendrel;

namespace {

struct FitCase {
    const char *name;
    QRect available;
    QSize size;
};

class WindowFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(WindowFitTest, TheWindowAndItsFrameFitTheFreeAreaWhenTheyCan)
{
    const QSize preferred(1280, 800);
    const QSize minimum(960, 560);
    const QMargins frame(8, 32, 8, 8);
    const FitCase c = GetParam();
    const QRect inside = fittedWindowGeometry(preferred, minimum, c.available, frame);
    EXPECT_EQ(inside.size(), c.size);
    const QRect outside = inside.marginsAdded(frame);
    // The frame adds 16 pixels of width (8+8) and 40 of height (32+8); when the area can hold the
    // minimum plus frame, the framed window must lie inside it and be centred horizontally within
    // a pixel.
    if (c.available.width() >= minimum.width() + 16 && c.available.height() >= minimum.height() + 40) {
        EXPECT_TRUE(c.available.contains(outside));
        EXPECT_LE(std::abs((outside.left() - c.available.left()) - (c.available.right() - outside.right())), 1) << "centred";
    } else {
        EXPECT_EQ(outside.topLeft(), c.available.topLeft()) << "too small a screen: the window starts at its corner";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowFitTest,
    ::testing::Values(FitCase{"desktop_1920x1080", QRect(0, 0, 1920, 1040), QSize(1280, 800)},
                      FitCase{"laptop_1366x768", QRect(0, 0, 1366, 728), QSize(1280, 688)},
                      FitCase{"screen_1024x700", QRect(0, 0, 1024, 660), QSize(1008, 620)},
                      FitCase{"screen_1024x640", QRect(0, 0, 1024, 600), QSize(1008, 560)},
                      FitCase{"second_monitor_on_the_right", QRect(1920, 0, 1366, 728), QSize(1280, 688)},
                      FitCase{"smaller_than_supported", QRect(0, 0, 800, 560), QSize(960, 560)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WindowFit, APlacedWindowHasTheMinimumAndFitsItsScreen)
{
    QWidget window;
    placeWindow(&window, QSize(1280, 800), QSize(640, 480));
    EXPECT_EQ(window.minimumSize(), QSize(640, 480));
    const QRect available = window.screen()->availableGeometry();
    // The placed geometry must equal the fitted geometry for the screen's available area, computed
    // without frame margins.
    EXPECT_EQ(window.geometry(), fittedWindowGeometry(QSize(1280, 800), QSize(640, 480), available));
}

} // namespace
