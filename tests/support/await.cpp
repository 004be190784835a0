#include "support/await.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace zendrel::test {

bool waitUntil(const std::function<bool()> &pred, std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit);
    // The timed processEvents() ignores WaitForMoreEvents and would spin, taking a core from the
    // threads being waited for; the untimed one sleeps until an event, and the tick bounds the
    // sleep for conditions that change without one.
    QTimer tick;
    tick.start(10);
    while (!pred() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return pred();
}

} // namespace zendrel::test
