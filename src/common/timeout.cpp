/*
 * Sleeps by awaiting a single-shot timer that lives in the coroutine frame.
 */
#include "common/timeout.h"

#include <QCoro/QCoroTimer>

namespace zendrel {

QCoro::Task<> sleepFor(std::chrono::milliseconds delay)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
}

} // namespace zendrel
