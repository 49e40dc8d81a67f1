/*
 * Runs collectCPU, supports64Bit and collectMemory against a fake machine. Each collector test
 * fills a FakeMachine, holds a FakeMachineScope on it during the call, and then compares both the
 * returned model and the failure entries left in the Context. SMBIOS input is built structure by
 * structure with StructureBuilder and parsed by smbios::ParseTable before it reaches
 * collectMemory.
 */
#include <gtest/gtest.h>

#include "collect/system.hpp"
#include "collect/system_fixture_test.hpp"
#include "smbios/table_builder.hpp"
#include "winapi/fake/install.hpp"

namespace vadrelo::collect {
namespace {

using testutil::entries;
using testutil::newContext;

using smbios::StructureBuilder;
using winapi::HKeyLocalMachine;
using winapi::fake::FakeMachine;
using winapi::fake::FakeMachineScope;

constexpr const char* kProcessorKey = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";

// Covers name clean-up, the clock limit and the reconciling of core counts. A wantMHz of 0 stands
// for a clock that was not taken over, whether the value was missing, zero or too large.
TEST(SystemCPUTest, Processor) {
    struct Case {
        const char* name;
        const char* processorName;
        std::optional<uint32_t> mhz;
        int logical, physical;
        bool is64;
        const char* wantName;
        int wantMHz, wantLogical, wantPhysical;
    };
    // The two clock rows sit on either side of the limit, 99999 and 100000. The two rows with 8
    // physical cores differ only in the logical count: 4 lowers the physical count, while 0 is
    // unknown and leaves it at 8.
    const Case cases[] = {
        {"spaces collapsed", "  Intel(R) Core(TM)   i5-2400\tCPU  @ 3.10GHz ", 3100, 4, 4, true,
         "Intel(R) Core(TM) i5-2400 CPU @ 3.10GHz", 3100, 4, 4},
        {"mhz 0 left out", "AMD Ryzen 5 5600X 6-Core Processor", 0, 12, 6, true, "AMD Ryzen 5 5600X 6-Core Processor",
         0, 12, 6},
        {"mhz 100000 left out", "X", 100000, 1, 1, true, "X", 0, 1, 1},
        {"mhz 99999 kept", "X", 99999, 1, 0, true, "X", 99999, 1, 0},
        {"physical lowered to logical", "X", std::nullopt, 4, 8, true, "X", 0, 4, 4},
        {"logical unknown keeps physical", "X", std::nullopt, 0, 8, true, "X", 0, 0, 8},
        {"name from identifier", "", 2800, 1, 1, false, "x86 Family 15 Model 2 Stepping 9", 2800, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMachine m;
        m.registry.SetString(HKeyLocalMachine, kProcessorKey, "ProcessorNameString", c.processorName);
        // The padding checks that key.Text hands back trimmed text, since collectCPU does no
        // trimming of the vendor itself.
        m.registry.SetString(HKeyLocalMachine, kProcessorKey, "VendorIdentifier", " GenuineIntel ");
        m.registry.SetString(HKeyLocalMachine, kProcessorKey, "Identifier", "x86 Family 15 Model 2 Stepping 9");
        // Without a value in the row, the registry value is not created at all, which differs from
        // a stored 0.
        if (c.mhz) m.registry.SetDWORD(HKeyLocalMachine, kProcessorKey, "~MHz", *c.mhz);
        m.system.logicalProcessors = c.logical;
        m.system.physicalCores = c.physical;
        FakeMachineScope scope(m);
        Context ctx = newContext();
        environment e;
        e.is64 = c.is64;
        const model::CPU cpu = collectCPU(ctx, e);
        EXPECT_EQ(cpu.Name, c.wantName);
        EXPECT_EQ(cpu.Vendor, "GenuineIntel");
        EXPECT_EQ(cpu.MHz, c.wantMHz);
        EXPECT_EQ(cpu.LogicalCores, c.wantLogical);
        EXPECT_EQ(cpu.PhysicalCores, c.wantPhysical);
        // A missing or rejected clock and an empty processor name are not failures, so no row may
        // leave an entry.
        EXPECT_EQ(entries(ctx), std::vector<std::string>{});
    }
}

// Answer lists supported first and known second. The last row therefore carries a yes that is not
// known, and the result has to be empty instead of true.
TEST(SystemCPUTest, Supports64Bit) {
    struct Case {
        const char* name;
        bool is64;
        cpuid::Answer processor;
        std::optional<bool> want;
    } cases[] = {
        {"64-bit Windows", true, {false, false}, true},
        {"64-bit Windows, processor says no", true, {false, true}, true},
        {"32-bit Windows on a 64-bit processor", false, {true, true}, true},
        {"32-bit Windows on a 32-bit processor", false, {false, true}, false},
        {"32-bit Windows, processor cannot tell", false, {true, false}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(supports64Bit(c.is64, c.processor), c.want);
    }
}

// Without the registry key the name stays empty, since its fallback Identifier comes from the same
// key. The core counts and the 64-bit answer have other sources and must survive, with a single
// entry for the failed key.
TEST(SystemCPUTest, MissingKey) {
    FakeMachine m;
    m.system.logicalProcessors = 2;
    m.system.physicalCores = 1;
    FakeMachineScope scope(m);
    Context ctx = newContext();
    environment e;
    e.is64 = true;
    const model::CPU cpu = collectCPU(ctx, e);
    EXPECT_EQ(cpu.Name, "");
    EXPECT_EQ(cpu.LogicalCores, 2);
    EXPECT_EQ(cpu.Supports64Bit, true);
    EXPECT_EQ(entries(ctx),
              std::vector<std::string>{
                  "system.cpu: Údaje o procesoru nelze přečíst: The system cannot find the file specified."});
}

// Builds one SMBIOS memory device (type 17) with its size in MB at 0x0C. Memory type 26 and speed
// 2666 are fixed, and the tests read them back as DDR4 and 2666 MHz. The strings are parameters so
// that a case can leave the locator empty or pass a placeholder maker.
std::string device(uint16_t size, const char* locator, const char* bank, const char* manufacturer, const char* part) {
    return StructureBuilder(17, 0x28)
        .w(0x0C, size)
        .s(0x10, locator)
        .s(0x11, bank)
        .b(0x12, 26)
        .w(0x15, 2666)
        .s(0x17, manufacturer)
        .s(0x1A, part)
        .bytes();
}

TEST(SystemMemoryTest, TotalsAndModules) {
    FakeMachine m;
    // Available memory is one byte short of 5121 MB, so the division has to round down to 5120.
    m.system.memory = winapi::MemoryStatus{16ULL << 30, (5ULL << 30) + 1048575};
    FakeMachineScope scope(m);
    Context ctx = newContext();
    // The array structure gives its capacity in KB: 32 << 20 KB is 32768 MB. Of the four devices
    // after it, one is an empty slot, one has no locator and must be named by its bank, and the
    // last two carry placeholder makers and part numbers.
    const std::string t = StructureBuilder(16, 0x17).b(5, 3).d(7, 32u << 20).w(0x0D, 4).bytes() +
                          device(8192, "DIMM_A1", "BANK 0", "Kingston", "KHX2666C16/8G") +
                          device(0, "DIMM_A2", "BANK 1", "", "") + device(8192, "", "BANK 2", "Unknown", "  ") +
                          device(4096, "DIMM_B2", "BANK 3", "0000", "Undefined");
    const model::Memory mem = collectMemory(ctx, smbios::ParseTable(t, 3, 0).value());
    EXPECT_EQ(mem.TotalMB, 16384);
    EXPECT_EQ(mem.AvailableMB, 5120);
    EXPECT_EQ(mem.SlotsTotal, 4);
    EXPECT_EQ(mem.MaxCapacityMB, 32768);
    // The empty DIMM_A2 is skipped, so the indexes shift: Modules[1] is the BANK 2 device and
    // Modules[2] is DIMM_B2.
    ASSERT_EQ(mem.Modules.size(), 3u);
    EXPECT_EQ(mem.Modules[0].Slot, "DIMM_A1");
    EXPECT_EQ(mem.Modules[0].SizeMB, 8192);
    EXPECT_EQ(mem.Modules[0].Type, "DDR4");
    EXPECT_EQ(mem.Modules[0].SpeedMHz, 2666);
    EXPECT_EQ(mem.Modules[0].Manufacturer, "Kingston");
    EXPECT_EQ(mem.Modules[0].PartNumber, "KHX2666C16/8G");
    EXPECT_EQ(mem.Modules[1].Slot, "BANK 2");
    EXPECT_EQ(mem.Modules[1].Manufacturer, "");
    EXPECT_EQ(mem.Modules[1].PartNumber, "");
    EXPECT_EQ(mem.Modules[2].Manufacturer, "");
    EXPECT_EQ(mem.Modules[2].PartNumber, "");
    EXPECT_EQ(entries(ctx), std::vector<std::string>{});
}

// As on an HP Z600: four DIMMs in the system memory array and the 2 MB firmware flash in
// an array of its own.
TEST(SystemMemoryTest, FlashDeviceIsNoModule) {
    FakeMachine m;
    m.system.memory = winapi::MemoryStatus{32ULL << 30, 8ULL << 30};
    FakeMachineScope scope(m);
    Context ctx = newContext();
    // Two arrays with their own handles: 0x1000 is system memory with 48 << 20 KB, or 49152 MB, in
    // 4 slots; 0x2000 is flash with 2048 KB in one slot. Each device names its array by the handle
    // at offset 4.
    std::string t = StructureBuilder(16, 0x17, 0x1000).b(5, 3).d(7, 48u << 20).w(0x0D, 4).bytes() +
                    StructureBuilder(16, 0x17, 0x2000).b(5, 5).d(7, 2048).w(0x0D, 1).bytes();
    for (const char* slot : {"DIMM1", "DIMM2", "DIMM3", "DIMM4"}) {
        t += StructureBuilder(17, 0x28).w(4, 0x1000).w(0x0C, 8192).s(0x10, slot).b(0x12, 24).bytes();
    }
    // Bit 15 of the size switches the unit from MB to KB, so this is 2048 KB. The next device
    // gives its size as 2 MB directly. Neither size is zero, so the empty-slot check alone would
    // let both through as modules.
    t += StructureBuilder(17, 0x28).w(4, 0x2000).w(0x0C, 0x8000 | 2048).s(0x10, "SYSTEM ROM").b(0x12, 9).bytes();
    t += StructureBuilder(17, 0x28).w(4, 0x2000).w(0x0C, 2).s(0x10, "BIG ROM").b(0x12, 9).bytes();
    const model::Memory mem = collectMemory(ctx, smbios::ParseTable(t, 2, 6).value());
    std::vector<std::string> slots;
    for (const auto& mod : mem.Modules) slots.push_back(mod.Slot);
    EXPECT_EQ(slots, (std::vector<std::string>{"DIMM1", "DIMM2", "DIMM3", "DIMM4"}));
    // The flash array must add neither its slot nor its capacity: 4 slots, not 5, and 49152 MB,
    // not 49154.
    EXPECT_EQ(mem.SlotsTotal, 4);
    EXPECT_EQ(mem.MaxCapacityMB, 49152);
}

// With neither source, TotalMB is a plain 0 while the optional fields stay empty. Only the failed
// Windows call leaves an entry; an absent table is not reported here.
TEST(SystemMemoryTest, UnknownTotalsAndNoTable) {
    FakeMachine m;
    FakeMachineScope scope(m);
    Context ctx = newContext();
    const model::Memory mem = collectMemory(ctx, std::nullopt);
    EXPECT_EQ(mem.TotalMB, 0);
    EXPECT_FALSE(mem.AvailableMB.has_value());
    EXPECT_FALSE(mem.SlotsTotal.has_value());
    EXPECT_FALSE(mem.MaxCapacityMB.has_value());
    EXPECT_TRUE(mem.Modules.empty());
    EXPECT_EQ(entries(ctx), std::vector<std::string>{"system.memory: Velikost paměti se nepodařilo zjistit."});
}

// The value 0x80000000 in the 32-bit capacity field refers the reader to the 64-bit field at 0x0F,
// which counts bytes. All ones there come to about 2^44 MB, above the 2^40 limit, so the capacity
// is dropped while the slot count is kept.
TEST(SystemMemoryTest, ImplausibleCapacityLeftOut) {
    FakeMachine m;
    m.system.memory = winapi::MemoryStatus{1ULL << 30, 0};
    FakeMachineScope scope(m);
    Context ctx = newContext();
    const std::string t = StructureBuilder(16, 0x17).b(5, 3).d(7, 0x80000000u).w(0x0D, 2).q(0x0F, ~0ULL).bytes();
    const model::Memory mem = collectMemory(ctx, smbios::ParseTable(t, 3, 0).value());
    EXPECT_EQ(mem.SlotsTotal, 2);
    EXPECT_FALSE(mem.MaxCapacityMB.has_value());
    // Windows did answer here, so 0 available is a known value and not an empty one.
    EXPECT_EQ(mem.AvailableMB, 0);
}

}  // namespace
}  // namespace vadrelo::collect
