// A fake machine with an attached console, installed for the scope's lifetime: for tests of
// the console and the printer that need nothing else of a machine.
#pragma once

#include "winapi/fake/install.hpp"

namespace vadrelo::winapi::fake {

class ConsoleMachine {
public:
    explicit ConsoleMachine(ConsoleFacts facts = {}) : scope_(machine_) { machine_.console.Attach(std::move(facts)); }

    ConsoleRecord Record() const { return machine_.console.Record(); }

private:
    FakeMachine machine_;
    FakeMachineScope scope_;
};

}  // namespace vadrelo::winapi::fake
