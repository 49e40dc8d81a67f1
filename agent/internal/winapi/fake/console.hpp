// Fake console for native tests: the console a test describes, and a record of what the
// program did with it. Without an installed console, output is not a console and plain
// writes go to the real standard output and error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vadrelo::winapi::fake {

struct ConsoleFacts {
    bool outIsConsole = false;
    bool inIsConsole = false;
    bool screenInfo = true;  // GetConsoleScreenBufferInfo succeeds
    std::uint16_t attrs = 0x07;
    int width = 80;
    bool processListFound = true;  // GetConsoleProcessList exists
    unsigned attachedProcesses = 2;  // 1: the window was opened for this process
    std::string input;  // what the user types, consumed line by line
    bool outputWritesFail = false;  // plain writes to standard output fail, as on a full disk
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

// Installs a console for its lifetime (scopes nest; the innermost one is active).
class ScopedConsole {
public:
    explicit ScopedConsole(ConsoleFacts facts = {});
    ~ScopedConsole();
    ScopedConsole(const ScopedConsole&) = delete;
    ScopedConsole& operator=(const ScopedConsole&) = delete;

    ConsoleRecord record() const;

    struct State;

private:
    std::shared_ptr<State> state_;
    std::shared_ptr<State> previous_;
};

}  // namespace vadrelo::winapi::fake
