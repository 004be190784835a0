#pragma once

#include "common/errors.h"

#include <QObject>
#include <QTimer>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace zendrel {

class TaskDoneNotifier : public QObject {
    Q_OBJECT
signals:
    void done();
};

namespace detail {

template<typename T>
struct RaceState {
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Value> value;
    std::exception_ptr error;
    bool finished = false;
    TaskDoneNotifier notifier;
};

// Runs the task to its end whoever waits for it; the state keeps what it produced.
template<typename T>
QCoro::Task<> runInto(QCoro::Task<T> task, std::shared_ptr<RaceState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->value.emplace(true);
        } else {
            state->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->finished = true;
    emit state->notifier.done();
}

} // namespace detail

// Waits for `task` at most `limit`; past it, fails with TimeoutError(message). The task is not
// cancelled: background work completes even when nobody waits for it any more.
template<typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit, QString message)
{
    auto state = std::make_shared<detail::RaceState<T>>();
    detail::runInto(std::move(task), state);
    if (!state->finished)
        co_await qCoro(&state->notifier, &TaskDoneNotifier::done, limit);
    if (!state->finished)
        throw TimeoutError(std::move(message));
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*state->value);
}

// Starts a task nobody awaits. Its failure goes to onError (QCoro would drop it silently).
template<typename T, typename OnError>
void startDetached(QCoro::Task<T> task, OnError onError)
{
    [](QCoro::Task<T> t, OnError handler) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
            handler(std::current_exception());
        }
    }(std::move(task), std::move(onError));
}

// Suspends the coroutine for `delay` without blocking the event loop.
QCoro::Task<> sleepFor(std::chrono::milliseconds delay);

} // namespace zendrel
