#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace zendrel {

// Room for the system's title bar and borders while the window has none to measure yet.
inline constexpr QMargins kWindowFrameAllowance{8, 32, 8, 8};

// Where a main window opens in a screen's free area (without the task bar): at `preferred` when
// that fits with its frame, else as large as the area allows, never below `minimum`; centred,
// or at the area's top left when even the minimum does not fit. The result is the inside of
// the window, without its frame.
QRect fittedWindowGeometry(QSize preferred, QSize minimum, QRect available, QMargins frame = kWindowFrameAllowance);

// Sets the window's minimum and places it so on the screen it is on.
void placeWindow(QWidget *window, QSize preferred, QSize minimum);

} // namespace zendrel
