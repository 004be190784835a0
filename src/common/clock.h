#pragma once

#include "common/date_time.h"

#include <functional>

namespace zendrel {

// Where "now" comes from. Tests replace it with ScopedClock so nothing depends on the day they run.
class Clock {
public:
    static DateTime nowUtc();
    static DateTime nowLocal() { return nowUtc().toLocal(); }
    static QDate today() { return nowLocal().date(); }

    static void set(std::function<DateTime()> source);
    static void reset();
};

class ScopedClock {
public:
    explicit ScopedClock(DateTime fixed) { Clock::set([fixed] { return fixed; }); }
    explicit ScopedClock(std::function<DateTime()> source) { Clock::set(std::move(source)); }
    ~ScopedClock() { Clock::reset(); }
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;
};

} // namespace zendrel
