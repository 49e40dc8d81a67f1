#include "winapi/fake/install.hpp"

#include <algorithm>
#include <atomic>

namespace vadrelo::winapi::fake {
namespace {

std::atomic<FakeMachine*>& current() {
    static std::atomic<FakeMachine*> m{nullptr};
    return m;
}

}  // namespace

bool EnvLess::operator()(std::string_view a, std::string_view b) const {
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return fold(x) < fold(y); });
}

FakeMachineScope::FakeMachineScope(FakeMachine& machine) : previous_(current().exchange(&machine)) {}

FakeMachineScope::~FakeMachineScope() { current().store(previous_); }

FakeMachine& Installed() {
    static FakeMachine empty;
    FakeMachine* m = current().load();
    return m != nullptr ? *m : empty;
}

}  // namespace vadrelo::winapi::fake
