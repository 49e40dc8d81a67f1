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

// Runs work in a task of its own and waits at most limit for it; true when it ended in time
// without an exception. The task owns work and all it captures.
bool runTimed(std::chrono::milliseconds limit, std::function<void()> work, base::ThreadStarter start);
// Starts runTimed(limit, work) in a task of its own at once; the returned waiter blocks until
// it has answered and returns the answer (false at once when no task could be started).
std::function<bool()> startTimed(std::chrono::milliseconds limit, std::function<void()> work,
                                 base::ThreadStarter start);

}  // namespace detail

// Runs fn in a task of its own and waits at most limit for it. A task that cannot be started
// reads as not ok, like a time-out.
template <class F, class T = std::invoke_result_t<F&>>
Timed<T> timed(std::chrono::milliseconds limit, F fn, base::ThreadStarter start = base::StartDetached) {
    // Written by the task only; read here only after the task has ended in time.
    auto out = std::make_shared<std::optional<T>>();
    const bool ended = detail::runTimed(limit, [out, fn = std::move(fn)]() mutable { out->emplace(fn()); }, start);
    if (!ended || !*out) return {};
    return {std::move(**out), true};
}

// Starts timed(limit, fn) at once; the returned waiter blocks until its answer is there
// and returns it (also when called again). When no task can be started the waiter answers
// not ok at once.
template <class F, class T = std::invoke_result_t<F&>>
std::function<Timed<T>()> later(std::chrono::milliseconds limit, F fn, base::ThreadStarter start = base::StartDetached) {
    auto out = std::make_shared<std::optional<T>>();
    auto ended = detail::startTimed(limit, [out, fn = std::move(fn)]() mutable { out->emplace(fn()); }, start);
    return [out, ended = std::move(ended)]() -> Timed<T> {
        if (!ended() || !*out) return {};
        return {**out, true};
    };
}

}  // namespace vadrelo::collect
