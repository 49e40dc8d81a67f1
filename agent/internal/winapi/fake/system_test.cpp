/*
 * Checks the size limits of the firmware table and the nesting of installed machines. The tests
 * seed a machine, open a scope on it and then ask through the public operations.
 */
#include "winapi/fake/system.hpp"

#include <gtest/gtest.h>

#include "winapi/fake/install.hpp"

namespace vadrelo::winapi::fake {
namespace {

TEST(FakeFirmware, TableSizeBoundsOfTheWindowsCall) {
    struct Case {
        size_t size;
        // An empty table counts as absent; 1 MiB (1,048,576 bytes) passes and one byte more does
        // not.
        bool present;
    } cases[] = {{0, false}, {8, true}, {1u << 20, true}, {(1u << 20) + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        FakeMachine m;
        m.firmware.smbios = std::vector<uint8_t>(c.size, 0);
        FakeMachineScope scope(m);
        EXPECT_EQ(SMBIOSRaw().has_value(), c.present);
    }
}

TEST(FakeMachineScope, NestsAndRestores) {
    FakeMachine outer, inner;
    outer.system.computerName = "OUTER";
    inner.environment["computername"] = "INNER";
    // Seeding alone has no effect until a scope is opened.
    EXPECT_EQ(ComputerName(), "");
    FakeMachineScope a(outer);
    {
        FakeMachineScope b(inner);
        EXPECT_EQ(ComputerName(), "INNER");  // from COMPUTERNAME, names without case
    }
    EXPECT_EQ(ComputerName(), "OUTER");
}

}  // namespace
}  // namespace vadrelo::winapi::fake
