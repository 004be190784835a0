/*
 * Picks a main window's starting geometry. fittedWindowGeometry is plain arithmetic over the free
 * area minus the frame, and placeWindow feeds it the window's screen and its real frame once the
 * platform reports one.
 */
#include "ui/window_size.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace zendrel {

QRect fittedWindowGeometry(QSize preferred, QSize minimum, QRect available, QMargins frame)
{
    const QRect inside = available.marginsRemoved(frame);
    // With preferred 1200 and 1000 wide inside, the width is 1000; a minimum of 1100 would win
    // over the area.
    const QSize size(std::max(minimum.width(), std::min(preferred.width(), inside.width())),
                     std::max(minimum.height(), std::min(preferred.height(), inside.height())));
    // A negative room clamps to 0, so the window starts at the area's top-left corner.
    auto start = [](int from, int room, int length) { return from + std::max(0, (room - length) / 2); };
    return QRect(QPoint(start(inside.left(), inside.width(), size.width()), start(inside.top(), inside.height(), size.height())),
                 size);
}

void placeWindow(QWidget *window, QSize preferred, QSize minimum)
{
    window->setMinimumSize(minimum);
    QScreen *screen = window->screen();
    if (!screen) {
        window->resize(preferred);
        return;
    }
    QMargins frame = kWindowFrameAllowance;
    if (QWindow *handle = window->windowHandle(); handle && !handle->frameMargins().isNull())
        frame = handle->frameMargins();
    window->setGeometry(fittedWindowGeometry(preferred, minimum, screen->availableGeometry(), frame));
}

} // namespace zendrel
