/*
 * Runs a callable through the given starter and lets a caller wait for its end. Task and waiter
 * share one State by shared_ptr, so a task that outlives its waiter still reports into a live
 * object.
 */
#include "collect/timed.hpp"

#include <algorithm>

namespace vadrelo::collect::detail {

struct Ending::State {
    std::mutex mu;
    std::condition_variable cv;
    std::chrono::steady_clock::time_point deadline;
    bool done = false;
    bool ok = false;
};

bool Ending::operator()() const { return Until(state_->deadline); }

bool Ending::Until(std::chrono::steady_clock::time_point deadline) const {
    std::unique_lock lock(state_->mu);
    // The earlier deadline ends the wait, and the predicate covers a task that finished before the
    // wait began.
    return state_->cv.wait_until(lock, std::min(deadline, state_->deadline), [&] { return state_->done; }) &&
           state_->ok;
}

Ending startTimed(std::chrono::milliseconds limit, std::function<void()> work, base::ThreadStarter start) {
    auto st = std::make_shared<Ending::State>();
    st->deadline = std::chrono::steady_clock::now() + limit;
    const bool started = start([st, work = std::move(work)]() mutable {
        bool ok = false;
        try {
            work();
            ok = true;
        } catch (...) {
            // An unexpected failure reads as "not ok", like a time-out.
        }
        std::lock_guard lock(st->mu);
        st->done = true;
        // Lateness is judged here, so a waiter that calls long afterwards still reads a late task
        // as not ok.
        st->ok = ok && std::chrono::steady_clock::now() <= st->deadline;
        st->cv.notify_all();
    });
    if (!started) {
        // No task shares st here, so no lock is taken; ok stays false.
        st->done = true;
    }
    return Ending(st);
}

bool runTimed(std::chrono::milliseconds limit, std::function<void()> work, base::ThreadStarter start) {
    return startTimed(limit, std::move(work), start)();
}

}  // namespace vadrelo::collect::detail
