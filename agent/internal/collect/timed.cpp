#include "collect/timed.hpp"

namespace vadrelo::collect::detail {

bool runTimed(std::chrono::milliseconds limit, std::function<void()> work, base::ThreadStarter start) {
    struct state {
        std::mutex mu;
        std::condition_variable cv;
        bool done = false;
        bool ok = false;
    };
    auto st = std::make_shared<state>();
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
        st->ok = ok;
        st->cv.notify_all();
    });
    if (!started) return false;
    std::unique_lock lock(st->mu);
    return st->cv.wait_for(lock, limit, [&] { return st->done; }) && st->ok;
}

struct Ending::State {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    bool ok = false;
};

bool Ending::operator()() const {
    std::unique_lock lock(state_->mu);
    state_->cv.wait(lock, [&] { return state_->done; });
    return state_->ok;
}

bool Ending::Until(std::chrono::steady_clock::time_point deadline) const {
    std::unique_lock lock(state_->mu);
    return state_->cv.wait_until(lock, deadline, [&] { return state_->done; }) && state_->ok;
}

Ending startTimed(std::chrono::milliseconds limit, std::function<void()> work, base::ThreadStarter start) {
    auto st = std::make_shared<Ending::State>();
    const bool started = start([st, limit, start, work = std::move(work)]() mutable {
        const bool ok = runTimed(limit, std::move(work), start);
        std::lock_guard lock(st->mu);
        st->done = true;
        st->ok = ok;
        st->cv.notify_all();
    });
    if (!started) st->done = true;
    return Ending(st);
}

}  // namespace vadrelo::collect::detail
