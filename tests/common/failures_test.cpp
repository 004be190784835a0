/*
 * Checks that `recordFailure` hands every record to the sink that `setFailureSink` installed. Each
 * record carries the area, a message taken from the error or given as text, a severity that
 * defaults to error, and any details. Each test puts back the previous sink it got in return, so
 * later code keeps the usual one.
 */
#include "common/failures.h"

#include "common/errors.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zendrel;

namespace {

TEST(Failures, EveryRecordReachesTheSinkWithItsAreaAndTheErrorsText)
{
    std::vector<FailureRecord> seen;
    const FailureSink previous = setFailureSink([&](const FailureRecord &r) { seen.push_back(r); });

    recordFailure(area::reportSync, std::make_exception_ptr(BackendError(QStringLiteral("sin conexión"), 503)),
                  {{"report_id", "r-1"}});
    recordFailure(area::appUpdate, QStringLiteral("build_number no es un número"), {}, QStringLiteral("warning"));
    // An `exception_ptr` holding an int still produces a record; its message is the generic text
    // checked below.
    recordFailure(area::reportStore, std::make_exception_ptr(42)); // not even an exception type

    setFailureSink(previous);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].area, QStringLiteral("report_sync"));
    EXPECT_EQ(seen[0].message, QStringLiteral("sin conexión"));
    EXPECT_EQ(seen[0].details.dump(), R"({"report_id":"r-1"})");
    EXPECT_EQ(seen[0].severity, QStringLiteral("error"));
    EXPECT_FALSE(seen[0].stack.isEmpty());
    EXPECT_EQ(seen[1].severity, QStringLiteral("warning"));
    EXPECT_EQ(seen[2].message, QStringLiteral("Error desconocido"));

    EXPECT_STREQ(failureCategory(area::reportSync).categoryName(), "zendrel.report_sync");
    // `failureCategory` returns the same object for an area constant and for its plain name.
    EXPECT_EQ(&failureCategory(area::reportSync), &failureCategory("report_sync")) << "one category per area";
}

TEST(Failures, ASinkThatThrowsDoesNotReachTheCaller)
{
    const FailureSink previous = setFailureSink([](const FailureRecord &) { throw std::runtime_error("disco lleno"); });
    // The exception thrown by the sink is caught inside `recordFailure`.
    EXPECT_NO_THROW(recordFailure(area::ui, QStringLiteral("x")));
    setFailureSink(previous);
}

} // namespace
