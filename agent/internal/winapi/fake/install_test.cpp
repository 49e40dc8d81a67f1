// The fake machine's scope checks at its end that everything opened from it was closed.
#include <gtest/gtest.h>

#include <optional>

#include "winapi/fake/install.hpp"
#include "winapi/registry.hpp"

namespace vadrelo::winapi::fake {
namespace {

void addKey(FakeMachine& m) { m.registry.SetString(HKeyLocalMachine, "SOFTWARE\\Vendor", "Name", "x"); }

TEST(FakeMachineScope, ReportsWhatIsStillOpen) {
    FakeMachine m;
    // Filling the registry walks its tree directly and opens no handle, so the report stays empty.
    addKey(m);
    EXPECT_EQ(OpenHandlesReport(m), "");
    {
        FakeMachineScope scope(m);
        Key k = OpenKey(HKeyLocalMachine, "SOFTWARE\\Vendor", ViewNative);
        ASSERT_TRUE(k.IsOpen());
        // Counted by hand, as a fake device operation would do it.
        m.handles.Opened("device set");
        EXPECT_EQ(OpenHandlesReport(m), "  registry key: 1\n  device set: 1\n");
        // Has to come before the scope ends, or its destructor would abort. The key k closes
        // itself, being destroyed before the scope declared above it.
        m.handles.Closed("device set");
    }
    EXPECT_EQ(OpenHandlesReport(m), "");
}

TEST(FakeMachineScopeDeathTest, EndsTheTestWhenAKeyOutlivesIt) {
    // The block runs in a child process, so the abort does not end the test program.
    EXPECT_DEATH(
        {
            FakeMachine m;
            addKey(m);
            std::optional<Key> leaked;
            {
                FakeMachineScope scope(m);
                leaked = OpenKey(HKeyLocalMachine, "SOFTWARE\\Vendor", ViewNative);
            }
        },
        "handles still open when its scope ended:\n  registry key: 1");
}

}  // namespace
}  // namespace vadrelo::winapi::fake
