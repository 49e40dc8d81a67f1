// Fake console for native tests: the console a test describes, and a record of what the
// program did with it.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace vadrelo::winapi::fake {

struct ConsoleFacts {
    bool outIsConsole = false;
    bool inIsConsole = false;
    bool screenInfo = true;  // GetConsoleScreenBufferInfo succeeds
    std::uint16_t attrs = 0x07;
    int width = 80;
    bool processListFound = true;    // GetConsoleProcessList exists
    unsigned attachedProcesses = 2;  // 1: the window was opened for this process
    std::string input;               // what the user types, consumed line by line
    bool outputWritesFail = false;   // plain writes to standard output fail, as on a full disk
};

struct ConsoleRecord {
    std::string screen;  // console writes; every attribute change appears as "{XX}" (hex)
    std::string out;     // plain bytes to standard output
    std::string err;     // plain bytes to standard error
    std::string title;
    int discards = 0;   // input flushes
    int lineReads = 0;  // lines read from input
    std::string input;  // input left unread
};

// The fake machine's console and standard streams. Until a test attaches it, output is not
// a console and plain writes go to the real standard output and error.
class Console {
public:
    struct State {
        ConsoleFacts facts;
        ConsoleRecord record;
    };

    Console() = default;
    // Machines are built and then moved into place before the program runs.
    Console(Console&& other) noexcept : state_(other.take()) {}
    Console& operator=(Console&& other) noexcept {
        auto taken = other.take();
        std::lock_guard lock(mu_);
        state_ = std::move(taken);
        return *this;
    }

    // The console the test describes, with an empty record.
    void Attach(ConsoleFacts facts = {}) {
        std::lock_guard lock(mu_);
        state_ = State{std::move(facts), {}};
    }
    // What the program did with it so far; empty when nothing is attached.
    ConsoleRecord Record() const {
        std::lock_guard lock(mu_);
        if (!state_) return {};
        ConsoleRecord r = state_->record;
        r.input = state_->facts.input;
        return r;
    }
    // Runs f with the attached state, or with null, under the console's lock.
    template <class F>
    auto With(F&& f) {
        std::lock_guard lock(mu_);
        return f(state_ ? &*state_ : nullptr);
    }

private:
    std::optional<State> take() {
        std::lock_guard lock(mu_);
        return std::exchange(state_, std::nullopt);
    }

    mutable std::mutex mu_;
    std::optional<State> state_;
};

}  // namespace vadrelo::winapi::fake
