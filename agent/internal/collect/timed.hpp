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

// The answer of a task started by later. Calling it waits for the answer (also when called
// again); Until stops waiting at a deadline of the caller's and then answers not ok.
template <class T>
class Waiter {
public:
    struct State {
        std::mutex mu;
        std::condition_variable cv;
        bool done = false;
        Timed<T> result;
    };
    explicit Waiter(std::shared_ptr<State> state) : state_(std::move(state)) {}

    Timed<T> operator()() const {
        std::unique_lock lock(state_->mu);
        state_->cv.wait(lock, [&] { return state_->done; });
        return state_->result;
    }
    Timed<T> Until(std::chrono::steady_clock::time_point deadline) const {
        std::unique_lock lock(state_->mu);
        if (!state_->cv.wait_until(lock, deadline, [&] { return state_->done; })) return {};
        return state_->result;
    }

private:
    std::shared_ptr<State> state_;
};

// Starts timed(limit, fn) at once and returns its waiter. When no task can be started the
// waiter answers not ok at once.
template <class F, class T = std::invoke_result_t<F&>>
Waiter<T> later(std::chrono::milliseconds limit, F fn, base::ThreadStarter start = base::StartDetached) {
    auto state = std::make_shared<typename Waiter<T>::State>();
    const bool started = start([state, limit, start, fn = std::move(fn)]() mutable {
        Timed<T> r = timed(limit, std::move(fn), start);
        std::lock_guard lock(state->mu);
        state->result = std::move(r);
        state->done = true;
        state->cv.notify_all();
    });
    if (!started) state->done = true;
    return Waiter<T>(state);
}

}  // namespace vadrelo::collect
