/*
 * Keeps one program-wide pointer to the active fake machine. A scope swaps its machine in and
 * remembers the one before, and the platform operations reach it through Installed(). Scopes must
 * end in reverse order of their start, since each one puts back the pointer it saw. The end of a
 * scope also tallies the open registry keys and other handles and aborts if one remains.
 */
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

namespace {

// A 32-bit program on 64-bit Windows sees System32 redirected, whatever the test forgot.
void redirectSystemFolder(FakeMachine& m) {
    // A redirection the test has set itself is kept.
    if (!m.system.wow64 || m.files.Redirected()) return;
    std::string windows = m.system.windowsDirectory;
    if (windows.empty()) {
        auto it = m.environment.find("SystemRoot");
        if (it != m.environment.end()) windows = it->second;
    }
    while (!windows.empty() && windows.back() == '\\') windows.pop_back();
    // Without a Windows folder from either source, no redirection is set up.
    if (windows.empty()) return;
    m.files.SetRedirection(windows + "\\System32", windows + "\\SysWOW64");
}

}  // namespace

FakeMachineScope::FakeMachineScope(FakeMachine& machine) : machine_(&machine), previous_(nullptr) {
    // Done before the machine is published, so a reader never sees it without the redirection.
    redirectSystemFolder(machine);
    previous_ = current().exchange(&machine);
}

FakeMachineScope::~FakeMachineScope() {
    current().store(previous_);
    const std::string open = OpenHandlesReport(*machine_);
    if (open.empty()) return;
    // A destructor cannot return a failure, so the report goes to stderr before the abort.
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
