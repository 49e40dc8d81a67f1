#include "winapi/fake/install.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "base/ascii.hpp"

namespace vadrelo::winapi::fake {
namespace {

std::atomic<FakeMachine*>& current() {
    static std::atomic<FakeMachine*> m{nullptr};
    return m;
}

}  // namespace

bool EnvLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return base::ascii::ToUpper(x) < base::ascii::ToUpper(y);
    });
}

FakeMachineScope::FakeMachineScope(FakeMachine& machine)
    : machine_(&machine), previous_(current().exchange(&machine)) {}

FakeMachineScope::~FakeMachineScope() {
    current().store(previous_);
    const std::string open = OpenHandlesReport(*machine_);
    if (open.empty()) return;
    std::fprintf(stderr, "fake machine: handles still open when its scope ended:\n%s", open.c_str());
    std::fflush(stderr);
    std::abort();
}

std::string OpenHandlesReport(const FakeMachine& machine) {
    std::string out;
    if (const size_t keys = machine.registry.OpenHandles(); keys != 0)
        out += "  registry key: " + std::to_string(keys) + "\n";
    for (const auto& [kind, count] : machine.handles.Outstanding())
        out += "  " + kind + ": " + std::to_string(count) + "\n";
    return out;
}

FakeMachine& Installed() {
    // Never destroyed: tasks abandoned by a test may still read it while the test program ends.
    static FakeMachine& empty = *new FakeMachine;
    FakeMachine* m = current().load();
    return m != nullptr ? *m : empty;
}

}  // namespace vadrelo::winapi::fake
