/*
 * Exercises the firmware facts, chassis classes, setup log reading and SMBIOS source choice
 * against fake machines. The tests that need a machine fill a FakeMachine, install it with a
 * FakeMachineScope, and then call the collector, which asks the fake for registry values, files
 * and firmware answers. Recorded errors are compared as whole lists where they matter, so an
 * unexpected extra entry fails the test too. Expected optionals are compared as optionals, which
 * keeps "false" and "no answer" apart.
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

constexpr const char* kBIOSKey = "HARDWARE\\DESCRIPTION\\System\\BIOS";
constexpr const char* kSecureBootKey = "SYSTEM\\CurrentControlSet\\Control\\SecureBoot\\State";

// The firmware code shown branches on major and minor alone; the build is 19045 for major 10 and
// 7601 for anything else, even 5.1. The Windows folder must match the path under which the tests
// add setupact.log.
environment envOf(uint32_t major, uint32_t minor) {
    environment e;
    e.versionKnown = true;
    e.major = major;
    e.minor = minor;
    e.build = major == 10 ? 19045 : 7601;
    e.windir = "C:\\Windows";
    return e;
}

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The form readSMBIOS expects, with the raw buffer header in front of the structures.
std::vector<uint8_t> rawTable(const std::string& table) { return bytes(smbios::RawBuffer(table, 3, 0)); }

// Skips the raw header and decodes the structures directly. The result is taken without a check,
// so the table passed in must be decodable.
smbios::Info info(const std::string& table) { return smbios::ParseTable(table, 3, 0).value(); }

TEST(SystemFirmwareTest, ChassisClasses) {
    struct Case {
        int code;
        const char* want;
    };
    // Covers both ends of the range: 0 and 37 lie just outside and are "unknown", while 1 and 36
    // are the first and last valid codes. Code 2 is inside the range but still "unknown", and 12
    // and 33 have no class of their own.
    const Case cases[] = {
        {0, "unknown"},   {1, "other"},    {2, "unknown"},     {3, "desktop"},  {7, "desktop"}, {9, "notebook"},
        {10, "notebook"}, {12, "other"},   {13, "all_in_one"}, {15, "desktop"}, {17, "server"}, {24, "desktop"},
        {29, "server"},   {30, "tablet"},  {31, "notebook"},   {32, "tablet"},  {33, "other"},  {35, "mini_pc"},
        {36, "mini_pc"},  {37, "unknown"}, {127, "unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(chassisClass(c.code), c.want);
    }
    // The lock bit is cleared by the decoder: 0x89 is a notebook.
    FakeMachine m;
    FakeMachineScope scope(m);
    Context ctx = newContext();
    const auto f = collectFirmware(
        ctx, envOf(10, 0),
        info(StructureBuilder(1, 0x1B).s(4, "Acme").bytes() + StructureBuilder(3, 0x15).b(5, 0x89).bytes()));
    // 0x89 is 0x80 plus 9. Passed on unmasked it would be 137, which chassisClass calls "unknown",
    // so "notebook" shows that the high bit was dropped first.
    EXPECT_EQ(f.Computer.Chassis, "notebook");
}

TEST(SystemFirmwareTest, IdentityFromSMBIOS) {
    FakeMachine m;
    FakeMachineScope scope(m);
    Context ctx = newContext();
    // One structure each for BIOS (type 0), system (1), board (2) and chassis (3). The first
    // argument of s() is the offset of the text field within the structure, for instance 0x19 for
    // the SKU and 0x1A for the family; b() sets a plain byte, here chassis code 3.
    const std::string t =
        StructureBuilder(0, 0x18).s(4, "American Megatrends Inc.").s(5, "F20").s(8, "10/11/2019").bytes() +
        StructureBuilder(1, 0x1B)
            .s(4, "Gigabyte Technology Co., Ltd.")
            .s(5, "B450 AORUS M")
            .s(7, "  to be FILLED by o.e.m. ")
            .s(0x19, "Default string")
            .s(0x1A, "B450 MB")
            .bytes() +
        StructureBuilder(2, 0x0F).s(4, "Gigabyte Technology Co., Ltd.").s(5, "B450 AORUS M").s(6, "x.x").bytes() +
        StructureBuilder(3, 0x15).b(5, 3).bytes();
    const auto f = collectFirmware(ctx, envOf(10, 0), info(t));
    EXPECT_EQ(f.Computer.Manufacturer, "Gigabyte Technology Co., Ltd.");
    EXPECT_EQ(f.Computer.Model, "B450 AORUS M");
    // The input has mixed case and outer spaces, so the placeholder match may depend on neither.
    EXPECT_EQ(f.Computer.Serial, "");  // placeholder
    EXPECT_EQ(f.Computer.SKU, "");
    EXPECT_EQ(f.Computer.Family, "B450 MB");
    EXPECT_EQ(f.Computer.Chassis, "desktop");
    // Compared with a plain false, an absent verdict would fail, so this also demands that a
    // verdict was reached.
    EXPECT_EQ(f.Computer.IsVirtual, false);
    ASSERT_TRUE(f.Baseboard);
    EXPECT_EQ(f.Baseboard->Version, "x.x");  // the board is not judged
    ASSERT_EQ(f.BIOS.Vendor, "American Megatrends Inc.");
    EXPECT_EQ(f.BIOS.Date, "10/11/2019");
    EXPECT_EQ(entries(ctx), std::vector<std::string>{});
}

TEST(SystemFirmwareTest, RegistryFallbacks) {
    FakeMachine m;
    auto& r = m.registry;
    r.SetString(HKeyLocalMachine, kBIOSKey, "SystemManufacturer", "innotek GmbH");
    r.SetString(HKeyLocalMachine, kBIOSKey, "SystemProductName", "VirtualBox");
    r.SetString(HKeyLocalMachine, kBIOSKey, "SystemFamily", "Virtual Machine");
    r.SetString(HKeyLocalMachine, kBIOSKey, "SystemSKU", "0");
    r.SetString(HKeyLocalMachine, kBIOSKey, "BaseBoardManufacturer", "Oracle Corporation");
    r.SetString(HKeyLocalMachine, kBIOSKey, "BIOSVendor", "innotek GmbH");
    r.SetString(HKeyLocalMachine, kBIOSKey, "BIOSReleaseDate", "12/01/2006");
    // The middle piece is blank and must vanish without leaving a second space, while the spaces
    // inside the first piece must survive.
    r.SetMultiString(HKeyLocalMachine, "HARDWARE\\DESCRIPTION\\System", "SystemBiosVersion",
                     {" VBOX   - 1 ", "  ", "Sun\t"});
    r.SetString(HKeyLocalMachine, "HARDWARE\\DESCRIPTION\\System", "SystemBiosDate", "01/01/99");
    FakeMachineScope scope(m);
    Context ctx = newContext();
    // SMBIOS with blank texts where the registry fills in.
    const auto f = collectFirmware(ctx, envOf(10, 0), info(StructureBuilder(1, 0x1B).s(4, "   ").bytes()));
    // The table supplied three spaces here; they count as missing, so the registry text replaces
    // them.
    EXPECT_EQ(f.Computer.Manufacturer, "innotek GmbH");
    EXPECT_EQ(f.Computer.Model, "VirtualBox");
    EXPECT_EQ(f.Computer.Family, "Virtual Machine");
    // The registry gave "0", which is cleared: placeholders are judged after the fallback,
    // whichever source they came from.
    EXPECT_EQ(f.Computer.SKU, "");
    EXPECT_EQ(f.Computer.Chassis, "unknown");
    EXPECT_EQ(f.Computer.IsVirtual, true);
    ASSERT_TRUE(f.Baseboard);
    EXPECT_EQ(f.Baseboard->Manufacturer, "Oracle Corporation");
    EXPECT_EQ(f.BIOS.Version, "VBOX   - 1 Sun");
    EXPECT_EQ(f.BIOS.Date, "12/01/2006");  // BIOSReleaseDate before SystemBiosDate
    EXPECT_EQ(entries(ctx), std::vector<std::string>{});
}

// Windows 10 is used because older versions would answer boot mode or Secure Boot from the version
// number alone. With no source at all, the facts must be absent rather than false, and just the
// missing identity is an error.
TEST(SystemFirmwareTest, NothingKnown) {
    FakeMachine m;
    FakeMachineScope scope(m);
    Context ctx = newContext();
    const auto f = collectFirmware(ctx, envOf(10, 0), std::nullopt);
    EXPECT_EQ(f.Computer.Chassis, "unknown");
    EXPECT_FALSE(f.Computer.IsVirtual.has_value());
    EXPECT_FALSE(f.Baseboard.has_value());
    EXPECT_FALSE(f.BIOS.UEFI.has_value());
    EXPECT_FALSE(f.BIOS.SecureBoot.has_value());
    EXPECT_FALSE(f.BIOS.TPMPresent.has_value());
    EXPECT_EQ(entries(ctx),
              std::vector<std::string>{"system.computer: Výrobce a model počítače se nepodařilo zjistit."});
}

// The fields up to secureBootEnabled are inputs, where an empty optional means the source is not
// set up; the last two are the expected results, where it means no answer.
struct BootCase {
    const char* name;
    environment env;
    std::optional<bool> firmwareQuery;
    std::optional<uint32_t> peFirmwareType;
    const char* setupLog;  // null: no file
    std::optional<uint32_t> secureBootEnabled;
    std::optional<bool> uefi, secureBoot;
};

TEST(SystemFirmwareTest, BootModeAndSecureBoot) {
    // Rows set sources against each other to fix their order. On 5.1 the firmware query says UEFI
    // and PEFirmwareType says 2, yet the version decides. On 10 the query's true beats a
    // PEFirmwareType of 1. In the 6.2 log row Secure Boot is false because of the BIOS answer, not
    // the version, as the last row shows by staying absent on the same version with UEFI.
    const BootCase cases[] = {
        {"xp is never uefi", envOf(5, 1), true, 2, nullptr, std::nullopt, false, false},
        {"7 on BIOS by PEFirmwareType", envOf(6, 1), std::nullopt, 1, nullptr, std::nullopt, false, false},
        {"firmware query wins", envOf(10, 0), true, 1, nullptr, 1, true, true},
        {"PEFirmwareType 2", envOf(10, 0), std::nullopt, 2, nullptr, 0, true, false},
        {"PEFirmwareType other is no answer", envOf(10, 0), std::nullopt, 3, nullptr, std::nullopt, std::nullopt,
         std::nullopt},
        {"setup log EFI", envOf(10, 0), std::nullopt, std::nullopt,
         "2023-01-01 10:00:00, Info IBS Callback_BootEnvironmentDetect: Detected boot environment: EFI\r\n",
         std::nullopt, true, std::nullopt},
        {"setup log BIOS", envOf(6, 2), std::nullopt, std::nullopt, "x\nDetected boot environment: bios\n",
         std::nullopt, false, false},
        {"uefi on 7 without secure boot value", envOf(6, 1), true, std::nullopt, nullptr, std::nullopt, true, false},
        {"uefi on 8 without secure boot value", envOf(6, 2), true, std::nullopt, nullptr, std::nullopt, true,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new machine for each row, so no registry value or log carries over into the next.
        FakeMachine m;
        m.system.uefi = c.firmwareQuery;
        if (c.peFirmwareType)
            m.registry.SetDWORD(HKeyLocalMachine, "SYSTEM\\CurrentControlSet\\Control", "PEFirmwareType",
                                *c.peFirmwareType);
        if (c.setupLog) m.files.AddFile("C:\\Windows\\Panther\\setupact.log", c.setupLog);
        // A stored 0 is an answer and differs from a missing value: on Windows 10 with UEFI, 0
        // gives false and a missing value gives none.
        if (c.secureBootEnabled)
            m.registry.SetDWORD(HKeyLocalMachine, kSecureBootKey, "UEFISecureBootEnabled", *c.secureBootEnabled);
        FakeMachineScope scope(m);
        Context ctx = newContext();
        const auto f = collectFirmware(ctx, c.env, std::nullopt);
        EXPECT_EQ(f.BIOS.UEFI, c.uefi);
        EXPECT_EQ(f.BIOS.SecureBoot, c.secureBoot);
    }
}

TEST(SystemFirmwareTest, TPM) {
    struct Case {
        std::optional<winapi::TPMInfo> tpm;
        std::optional<bool> present;
        const char* version;
    };
    // No answer to the query leaves presence absent, while an answer of "not present" gives false.
    // Version 7 has no text, so the chip is present with an empty version.
    const Case cases[] = {
        {std::nullopt, std::nullopt, ""},        {winapi::TPMInfo{0, false}, false, ""},
        {winapi::TPMInfo{1, true}, true, "1.2"}, {winapi::TPMInfo{2, true}, true, "2.0"},
        {winapi::TPMInfo{7, true}, true, ""},
    };
    for (const auto& c : cases) {
        FakeMachine m;
        m.system.tpm = c.tpm;
        FakeMachineScope scope(m);
        Context ctx = newContext();
        const auto f = collectFirmware(ctx, envOf(10, 0), std::nullopt);
        EXPECT_EQ(f.BIOS.TPMPresent, c.present);
        EXPECT_EQ(f.BIOS.TPMVersion, c.version);
    }
}

TEST(SystemFirmwareTest, SetupLogLines) {
    struct Case {
        const char* line;
        std::optional<bool> want;
    };
    // The leading phrase must match in case, the value need not. The space after the colon is
    // optional and trailing spaces are ignored; an empty or unknown value is no answer.
    const Case cases[] = {
        {"Detected boot environment: EFI", true},         {"Detected boot environment:UEFI  ", true},
        {"Detected boot environment: uefi", true},        {"Detected boot environment: BIOS", false},
        {"Detected boot environment: ", std::nullopt},    {"Detected boot environment: PXE", std::nullopt},
        {"detected boot environment: EFI", std::nullopt}, {"nothing", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(bootEnvironmentOfLine(c.line), c.want);
    }
}

// The log is read up to 64 MiB and lines up to 1 MiB; what lies beyond gives no answer.
TEST(SystemFirmwareTest, LargeSetupLog) {
    const std::string answer = "Detected boot environment: EFI\n";
    const std::string filler(1000, 'x');
    std::string big;
    // Reserved once, as the loop below adds tens of thousands of lines.
    big.reserve((64u << 20) + 4096);
    while (big.size() + filler.size() + 1 < (64u << 20) - answer.size()) big += filler + '\n';
    // Each filler line is 1001 bytes and the loop stops before 64 MiB less the 31 bytes of the
    // answer, so the answer fits whole and ends about 1 KiB or less before the limit.
    const std::string withinLimit = big + answer;
    std::string pastLimit = big;
    // Pads to exactly 64 MiB, so the line break is the first byte past the limit and the answer
    // starts right after it.
    pastLimit.append((64u << 20) - pastLimit.size(), 'y');
    pastLimit += "\n" + answer;
    // One byte over 1 MiB. The answer on the next line is well within the 64 MiB, yet it must not
    // be found, because the search ends at the overlong line.
    const std::string longLine = std::string((1u << 20) + 1, 'z') + "\n" + answer;
    const std::string longestLine = std::string(1u << 20, 'z') + "\n" + answer;

    struct Case {
        const char* name;
        // A pointer, so the table does not hold further copies of the 64 MiB texts.
        const std::string* log;
        std::optional<bool> want;
    };
    const Case cases[] = {
        {"answer at the end of 64 MiB", &withinLimit, true},
        {"answer past 64 MiB", &pastLimit, std::nullopt},
        {"line over 1 MiB before it", &longLine, std::nullopt},
        {"line of exactly 1 MiB", &longestLine, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMachine m;
        m.files.AddFile("C:\\Windows\\Panther\\setupact.log", *c.log);
        FakeMachineScope scope(m);
        EXPECT_EQ(bootEnvironmentFromSetupLog(envOf(10, 0)), c.want);
    }
    // No log file at all is no answer either.
    FakeMachine none;
    FakeMachineScope scope(none);
    EXPECT_EQ(bootEnvironmentFromSetupLog(envOf(10, 0)), std::nullopt);
}

TEST(SystemFirmwareTest, ReadSMBIOS) {
    const std::string table = StructureBuilder(1, 0x1B).s(4, "Acme").s(5, "Box").bytes();
    // An empty optional means the source does not exist, unlike an empty vector, which is a source
    // that answers with nothing. The type comes last with a default, so only the rows about a
    // wrong type name it.
    struct Case {
        const char* name;
        std::optional<std::vector<uint8_t>> firmware;
        std::optional<std::vector<uint8_t>> registry;
        const char* manufacturer;  // null: no Info
        std::vector<std::string> errors;
        uint32_t registryType = winapi::RegBinary;
    };
    // A registry value that is empty or not binary is passed over in silence; an error needs bytes
    // that reach the parser and fail there. The last table gives its length of 6 explicitly
    // because it contains zero bytes, which would otherwise cut the string short.
    const Case cases[] = {
        {"firmware table", rawTable(table), std::nullopt, "Acme", {}},
        {"registry copy not binary", std::nullopt, rawTable(table), nullptr, {}, winapi::RegSZ},
        {"registry copy without type", std::nullopt, rawTable(table), nullptr, {}, 0},
        {"registry copy", std::nullopt, rawTable(table), "Acme", {}},
        {"empty firmware answer falls back", std::vector<uint8_t>{}, rawTable(table), "Acme", {}},
        {"nothing anywhere", std::nullopt, std::nullopt, nullptr, {}},
        {"empty registry value", std::nullopt, std::vector<uint8_t>{}, nullptr, {}},
        {"eleven bytes",
         std::vector<uint8_t>(11, 1),
         std::nullopt,
         nullptr,
         {"system.smbios: Popis hardwaru z BIOSu nelze přečíst: smbios: buffer too short"}},
        {"no structures",
         rawTable(std::string("\x01\x03\x00\x00\x00\x00", 6)),
         std::nullopt,
         nullptr,
         {"system.smbios: Popis hardwaru z BIOSu nelze přečíst: smbios: no structures found"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMachine m;
        m.firmware.smbios = c.firmware;
        if (c.registry)
            m.registry.SetValue(HKeyLocalMachine, "SYSTEM\\CurrentControlSet\\Services\\mssmbios\\Data", "SMBiosData",
                                c.registryType, *c.registry);
        FakeMachineScope scope(m);
        Context ctx = newContext();
        const auto i = readSMBIOS(ctx);
        EXPECT_EQ(i.has_value(), c.manufacturer != nullptr);
        // EXPECT_EQ does not stop the test, so without this guard a missing result would be
        // dereferenced, and a null manufacturer compared.
        if (i && c.manufacturer) {
            EXPECT_EQ(i->SystemManufacturer, c.manufacturer);
        }
        EXPECT_EQ(entries(ctx), c.errors);
    }
}

}  // namespace
}  // namespace vadrelo::collect
