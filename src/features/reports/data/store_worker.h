#pragma once

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace zendrel {

namespace detail {
template<typename R>
struct WorkOutcome {
    std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> value;
    std::exception_ptr error;
};
} // namespace detail

// One dedicated thread that runs jobs one after another in the order they were given. The
// awaiting coroutine resumes on its own thread (which needs an event loop) with the job's value
// or its exception.
class StoreWorker {
public:
    StoreWorker();
    // Waits for the queued jobs, so nothing handed over is dropped at exit.
    ~StoreWorker();
    StoreWorker(const StoreWorker &) = delete;
    StoreWorker &operator=(const StoreWorker &) = delete;

    template<typename F>
    QCoro::Task<std::invoke_result_t<F &>> run(F work);

private:
    QThreadPool m_pool;
};

template<typename F>
QCoro::Task<std::invoke_result_t<F &>> StoreWorker::run(F work)
{
    using R = std::invoke_result_t<F &>;
    // The outcome travels in a shared box: QFuture would copy a large result and would wrap
    // foreign exceptions into QUnhandledException.
    auto box = std::make_shared<detail::WorkOutcome<R>>();
    QFuture<void> done = QtConcurrent::run(&m_pool, [box, job = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<R>) {
                job();
                box->value.emplace(true);
            } else {
                box->value.emplace(job());
            }
        } catch (...) {
            box->error = std::current_exception();
        }
    });
    co_await done;
    if (box->error)
        std::rethrow_exception(box->error);
    if constexpr (!std::is_void_v<R>)
        co_return std::move(*box->value);
}

} // namespace zendrel
