/*
 * Shows how `withTimeout` races a task against a limit. A value or an error that arrives in time
 * passes through unchanged. A late task makes it throw `TimeoutError` with the given message,
 * while the task itself keeps running to its end.
 */
#include "common/errors.h"
#include "common/timeout.h"
#include "support/await.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
// `*finished` is set only after the sleep, so the flag shows whether the task ran to completion.
QCoro::Task<int> slowValue(std::chrono::milliseconds delay, int value, bool *finished)
{
    co_await zendrel::sleepFor(delay);
    *finished = true;
    co_return value;
}

QCoro::Task<> failing()
{
    co_await zendrel::sleepFor(5ms);
    throw zendrel::BackendError("sin conexión", 503);
}
} // namespace

TEST(WithTimeout, ValueInTimeErrorPassesThroughLateOneTimesOutButCompletes)
{
    bool finished = false;
    EXPECT_EQ(zendrel::test::await(zendrel::withTimeout(slowValue(5ms, 7, &finished), 1s, "tarde")), 7);

    try {
        zendrel::test::await(zendrel::withTimeout(failing(), 1s, "tarde"));
        FAIL() << "no error";
    } catch (const zendrel::BackendError &e) {
        EXPECT_EQ(e.message(), "sin conexión");
    }

    finished = false;
    try {
        zendrel::test::await(zendrel::withTimeout(slowValue(300ms, 1, &finished), 20ms, "No respondió en 20 ms."));
        FAIL() << "no time-out";
    } catch (const zendrel::TimeoutError &e) {
        EXPECT_EQ(e.message(), "No respondió en 20 ms.");
    }
    // Right after the time-out, the 300 ms task is still sleeping.
    EXPECT_FALSE(finished);
    // The task that lost the race is not cancelled.
    EXPECT_TRUE(zendrel::test::waitUntil([&] { return finished; }, 2s));
}
