// For tests of work that hangs: a gate that holds it back until the test lets it go, and a
// thread starter that counts the tasks still running, so that a test can wait until every
// abandoned task has ended before its fake machine goes away.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "base/thread.hpp"

namespace vadrelo::collect::testutil {

// Holds the queries back until the test lets them go, or for 20 s at most, so that work
// that waits for them shows as a failure rather than a hang.
class gate {
public:
    void Wait() {
        std::unique_lock lock(mu_);
        cv_.wait_for(lock, std::chrono::seconds(20), [&] { return open_; });
    }
    void Open() {
        std::lock_guard lock(mu_);
        open_ = true;
        cv_.notify_all();
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool open_ = false;
};

// Background tasks the section started and that have not ended yet, their captured state
// destroyed included. The thread starter is a plain function, hence one count for the
// program.
struct taskCount {
    std::mutex mu;
    std::condition_variable cv;
    int running = 0;
};
inline taskCount& tasks() {
    static taskCount& t = *new taskCount;
    return t;
}

inline bool countedStart(std::function<void()> fn) {
    {
        std::lock_guard lock(tasks().mu);
        ++tasks().running;
    }
    const bool started = base::StartDetached([fn = std::move(fn)]() mutable {
        {
            auto run = std::move(fn);
            run();
        }
        std::lock_guard lock(tasks().mu);
        --tasks().running;
        tasks().cv.notify_all();
    });
    if (!started) {
        std::lock_guard lock(tasks().mu);
        --tasks().running;
    }
    return started;
}

inline int running() {
    std::lock_guard lock(tasks().mu);
    return tasks().running;
}

inline bool allEnded(std::chrono::seconds within) {
    std::unique_lock lock(tasks().mu);
    return tasks().cv.wait_for(lock, within, [] { return tasks().running == 0; });
}

}  // namespace vadrelo::collect::testutil
