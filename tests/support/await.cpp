#include "support/await.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

namespace zendrel::test {

bool waitUntil(const std::function<bool()> &pred, std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit);
    while (!pred() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return pred();
}

} // namespace zendrel::test
