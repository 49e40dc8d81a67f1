// Slow work in tasks of its own, waited for with a time limit. A task that overruns is
// abandoned, not stopped: it owns its state through shared_ptr, so its late result lands in
// an object nobody reads any more.
#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "base/thread.hpp"

namespace vadrelo::collect {

// A value and whether it arrived in time (and without an unexpected failure).
template <class T>
struct Timed {
    T value{};
    bool ok = false;
};

namespace detail {

template <class T>
struct timedState {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    std::optional<T> value;  // empty when the function failed
};

}  // namespace detail

// Runs fn in a task of its own and waits at most limit for it. A task that cannot be
// started reads as not ok, like a time-out.
template <class F, class T = std::invoke_result_t<F&>>
Timed<T> timed(std::chrono::milliseconds limit, F fn, base::ThreadStarter start = base::StartDetached) {
    auto state = std::make_shared<detail::timedState<T>>();
    const bool started = start([state, fn = std::move(fn)]() mutable {
        std::optional<T> v;
        try {
            v.emplace(fn());
        } catch (...) {
            // An unexpected failure reads as "not ok", like a time-out.
        }
        std::lock_guard lock(state->mu);
        state->value = std::move(v);
        state->done = true;
        state->cv.notify_all();
    });
    if (!started) return {};

    std::unique_lock lock(state->mu);
    if (!state->cv.wait_for(lock, limit, [&] { return state->done; })) return {};
    if (!state->value) return {};
    return {std::move(*state->value), true};
}

// Starts fn at once in a task of its own; the returned waiter blocks until its answer is
// there or limit (counted from now) has passed, and returns it (also when called again). An
// answer that came after the limit is not ok, as with timed. The task itself delivers: no
// second task waits on its behalf. When no task can be started the waiter answers not ok at
// once.
template <class F, class T = std::invoke_result_t<F&>>
std::function<Timed<T>()> later(std::chrono::milliseconds limit, F fn,
                                base::ThreadStarter start = base::StartDetached) {
    struct shared {
        std::mutex mu;
        std::condition_variable cv;
        bool done = false;
        bool inTime = false;
        std::optional<T> value;  // empty when the function failed
    };
    auto state = std::make_shared<shared>();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const bool started = start([state, deadline, fn = std::move(fn)]() mutable {
        std::optional<T> v;
        try {
            v.emplace(fn());
        } catch (...) {
            // An unexpected failure reads as "not ok", like a time-out.
        }
        std::lock_guard lock(state->mu);
        state->value = std::move(v);
        state->inTime = std::chrono::steady_clock::now() <= deadline;
        state->done = true;
        state->cv.notify_all();
    });
    if (!started) return [] { return Timed<T>{}; };
    return [state, deadline]() -> Timed<T> {
        std::unique_lock lock(state->mu);
        state->cv.wait_until(lock, deadline, [&] { return state->done; });
        if (!state->done || !state->inTime || !state->value) return {};
        return {*state->value, true};
    };
}

}  // namespace vadrelo::collect
