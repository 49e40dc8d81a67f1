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

#include "base/result.hpp"
#include "base/thread.hpp"

namespace vadrelo::collect {

// A value and whether it arrived in time (and without an unexpected failure).
template <class T>
struct Timed {
    T value{};
    bool ok = false;
};

// A result that did not arrive in time holds an empty error.
template <class T, class E>
struct Timed<base::Result<T, E>> {
    base::Result<T, E> value{E{}};
    bool ok = false;
};

namespace detail {

// Runs work in a task of its own and waits at most limit for it; true when it ended in time
// without an exception. The task owns work and all it captures.
bool runTimed(std::chrono::milliseconds limit, std::function<void()> work, base::ThreadStarter start);
// How a task started by startTimed ended: calling it waits until the task has ended or its
// limit has passed, and answers true only for a task that ended within its limit without an
// exception; Until also gives up at a deadline of the caller's. Both answer false at once when
// no task could be started.
class Ending {
public:
    struct State;
    explicit Ending(std::shared_ptr<State> state) : state_(std::move(state)) {}
    bool operator()() const;
    bool Until(std::chrono::steady_clock::time_point deadline) const;

private:
    std::shared_ptr<State> state_;
};

// Starts work in a task of its own at once, with limit counted from now. The task itself
// delivers: no second task waits on its behalf.
Ending startTimed(std::chrono::milliseconds limit, std::function<void()> work, base::ThreadStarter start);

}  // namespace detail

// Runs fn in a task of its own and waits at most limit for it. A task that cannot be started
// reads as not ok, like a time-out.
template <class F, class T = std::invoke_result_t<F&>>
Timed<T> timed(std::chrono::milliseconds limit, F fn, base::ThreadStarter start = base::StartDetached) {
    // Written by the task only; read here only after the task has ended in time.
    auto out = std::make_shared<std::optional<T>>();
    const bool ended = detail::runTimed(
        limit, [out, fn = std::move(fn)]() mutable { out->emplace(fn()); }, start);
    if (!ended || !*out) return {};
    return {std::move(**out), true};
}

// The error of a task whose answer is a Result and that did not answer in time (or failed
// unexpectedly, or could not be started): ERROR_TIMEOUT, which no HRESULT equals.
inline constexpr uint32_t ErrorLate = 1460;
inline base::Error LateError() {
    base::Error e = base::TextError("no answer in time");
    e.Code = ErrorLate;
    return e;
}
inline bool IsLate(const base::Error& e) { return e.Code == ErrorLate; }

namespace detail {

// What a waiter answers: the value and whether it came in time, or for a task whose answer
// is a Result one Result, a late answer being LateError.
template <class T>
struct answerOf {
    using Type = Timed<T>;
    static Type Late() { return {}; }
    static Type Of(const T& v) { return {v, true}; }
};
template <class T>
struct answerOf<base::Result<T>> {
    using Type = base::Result<T>;
    static Type Late() { return LateError(); }
    static Type Of(const Type& v) { return v; }
};

}  // namespace detail

// The answer of a task started by later. Calling it waits for the answer (also when called
// again); Until stops waiting at a deadline of the caller's and then answers not ok.
template <class T>
class Waiter {
public:
    using Answer = typename detail::answerOf<T>::Type;

    Waiter(std::shared_ptr<std::optional<T>> out, detail::Ending ended)
        : out_(std::move(out)), ended_(std::move(ended)) {}

    Answer operator()() const { return answer(ended_()); }
    Answer Until(std::chrono::steady_clock::time_point deadline) const { return answer(ended_.Until(deadline)); }

private:
    // out_ is written by the task only, and read only once the task has ended in time.
    Answer answer(bool ended) const {
        if (!ended || !*out_) return detail::answerOf<T>::Late();
        return detail::answerOf<T>::Of(**out_);
    }

    std::shared_ptr<std::optional<T>> out_;
    detail::Ending ended_;
};

// Starts fn at once and returns its waiter; an answer that comes after limit (counted from
// now) is not ok, as with timed. When no task can be started the waiter answers not ok at once.
template <class F, class T = std::invoke_result_t<F&>>
Waiter<T> later(std::chrono::milliseconds limit, F fn, base::ThreadStarter start = base::StartDetached) {
    auto out = std::make_shared<std::optional<T>>();
    auto ended = detail::startTimed(
        limit, [out, fn = std::move(fn)]() mutable { out->emplace(fn()); }, start);
    return Waiter<T>(out, std::move(ended));
}

}  // namespace vadrelo::collect
