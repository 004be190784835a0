#pragma once

#include "common/timeout.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace zendrel::test {

// Spins the event loop until pred() is true or the limit passes; returns pred(). Tests and
// benchmarks only.
bool waitUntil(const std::function<bool()> &pred, std::chrono::milliseconds limit = std::chrono::seconds(5));

// Runs the event loop until the task ends and returns its value or rethrows its failure. Past
// the limit it throws; the task runs on and its outcome is dropped safely.
template<typename T>
T await(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    auto state = std::make_shared<zendrel::detail::RaceState<T>>();
    zendrel::detail::runInto(std::move(task), state);
    if (!waitUntil([&] { return state->finished; }, limit))
        throw std::runtime_error("task did not finish in time");
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

// A task started without waiting, so a test can drive the screen meanwhile: `finished`, then
// `value` or `error` (a failure is kept, never lost).
template<typename T>
using Started = std::shared_ptr<zendrel::detail::RaceState<T>>;

template<typename T>
Started<T> start(QCoro::Task<T> task)
{
    auto state = std::make_shared<zendrel::detail::RaceState<T>>();
    zendrel::detail::runInto(std::move(task), state);
    return state;
}

} // namespace zendrel::test
