#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>
#include <thread>
#include <utility>

namespace zendrel::test {

// Runs `work` with `zone` (an IANA name such as "America/New_York") as the local time zone, so a
// test can put the local day and the UTC day apart whatever machine it runs on. DateTime looks the
// system zone up once per thread, hence the thread of its own; the previous zone comes back after.
template<typename Work>
void inLocalZone(const char *zone, Work work)
{
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", zone);
    tzset();
    std::thread(std::move(work)).join();
    if (hadZone)
        qputenv("TZ", previous);
    else
        qunsetenv("TZ");
    tzset();
}

} // namespace zendrel::test
