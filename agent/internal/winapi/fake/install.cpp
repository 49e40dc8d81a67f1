#include "winapi/fake/install.hpp"

#include <algorithm>
#include <atomic>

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

FakeMachineScope::FakeMachineScope(FakeMachine& machine) : previous_(current().exchange(&machine)) {}

FakeMachineScope::~FakeMachineScope() { current().store(previous_); }

FakeMachine& Installed() {
    // Never destroyed: tasks abandoned by a test may still read it while the test program ends.
    static FakeMachine& empty = *new FakeMachine;
    FakeMachine* m = current().load();
    return m != nullptr ? *m : empty;
}

}  // namespace vadrelo::winapi::fake
