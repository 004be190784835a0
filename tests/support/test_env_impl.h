/*
 * Drives a QCoro task to completion from plain test code by spinning the event loop until the task
 * finishes or the limit passes, then returns its value or rethrows its exception.
 */
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace zendrel::test {

template<typename T>
T await(QCoro::Task<T> task, std::chrono::milliseconds limit)
{
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    // For a void task the optional holds true, so one variable serves both kinds of task.
    std::optional<Value> value;
    std::exception_ptr error;
    bool done = false;
    auto runner = [](QCoro::Task<T> t, std::optional<Value> *out, std::exception_ptr *err, bool *flag) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                out->emplace(true);
            } else {
                out->emplace(co_await std::move(t));
            }
        } catch (...) {
            *err = std::current_exception();
        }
        *flag = true;
    };
    // A QCoro task starts eagerly, so a task that never suspends has already set done before the
    // loop begins.
    runner(std::move(task), &value, &error, &done);
    QDeadlineTimer deadline(limit);
    // Each pass waits up to 20 ms for events rather than spinning, and checks done again after
    // every batch.
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    if (!done)
        throw std::runtime_error("task did not finish in time");
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}

} // namespace zendrel::test
