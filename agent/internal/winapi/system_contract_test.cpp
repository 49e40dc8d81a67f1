// System facts: natively over a fake machine shaped like the Wine prefixes, under Wine over
// Win32. Checks the relations every machine satisfies and the fixed locale answers.
#include <gtest/gtest.h>

#include <string>

#include "base/ascii.hpp"
#include "winapi/dll.hpp"
#include "winapi/fake_machine_test.hpp"
#include "winapi/system.hpp"

namespace vadrelo::winapi {
namespace {

// The parameter says whether the machine is 64-bit. Only the native SetUp reads it, to shape the
// fake; the tests compare the answers with each other, so the same bodies hold on real Windows.
class SystemContract : public FakeMachineTest<::testing::TestWithParam<bool>> {
protected:
    void SetUp() override {
#ifndef _WIN32
        auto& s = machine_.system;
        s.version = OSVersion{10, 0, 19045, "", true};
        s.wow64 = GetParam();
        s.nativeArch = GetParam() ? "x64" : "x86";
        s.logicalProcessors = 4;
        s.physicalCores = 2;
        s.memory = MemoryStatus{8ull << 30, 3ull << 30};
        s.uptimeSeconds = 1234;
        s.uiLanguage = 0x0409;
        s.locales = {{0x0405, { "cs", "CZ" }}, {0x041B, { "sk", "SK" }}, { 0x0409, { "en", "US" } }};
        s.computerName = "FAKEPC";
        s.uefi = true;
        s.tpm = TPMInfo{2, true};
        s.windowsDirectory = "C:\\windows";
        s.systemDirectory = "C:\\windows\\system32";
        // An 8-byte header whose bytes 4 to 7 give the table length, 4, followed by one 4-byte
        // structure of type 127, the end-of-table mark.
        machine_.firmware.smbios = std::vector<uint8_t>{0, 2, 8, 0, 4, 0, 0, 0, 127, 4, 0, 0};
        if (GetParam()) machine_.environment["PROCESSOR_ARCHITEW6432"] = "AMD64";
        Install();
#endif
    }
};

#ifdef _WIN32
// A real machine has one bitness, so a single case runs here, against two on the fake.
INSTANTIATE_TEST_SUITE_P(Win32, SystemContract, ::testing::Values(Is64BitOS()));
#else
INSTANTIATE_TEST_SUITE_P(Fake, SystemContract, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "x64" : "x86"; });
#endif

TEST_P(SystemContract, VersionOfAWorkstation) {
    Preload();
    SetQuietErrorMode();
    auto v = Version();
    ASSERT_TRUE(v.has_value());
    // 5 covers the XP generation, 6 Vista to 8.1, and 10 both Windows 10 and 11.
    EXPECT_TRUE(v->Major == 5 || v->Major == 6 || v->Major == 10) << v->Major;
    EXPECT_GT(v->Build, 0u);
    EXPECT_TRUE(v->Workstation);
}

TEST_P(SystemContract, BitnessAndArchitecture) {
    // A WOW64 process is told the native architecture in its environment.
    EXPECT_EQ(Is64BitOS(), !Getenv("PROCESSOR_ARCHITEW6432").empty());
    // Holds because the program is 32-bit: on 64-bit Windows it can run only under WOW64.
    EXPECT_EQ(IsWow64(), Is64BitOS());
    EXPECT_EQ(NativeArch(), Is64BitOS() ? "x64" : "x86");
}

TEST_P(SystemContract, ProcessorsAndMemory) {
    const int logical = LogicalProcessors();
    EXPECT_GE(logical, 1);
    EXPECT_GE(PhysicalCores(), 0);
    // Zero cores, meaning unknown, passes as well.
    EXPECT_LE(PhysicalCores(), logical);
    auto m = Memory();
    ASSERT_TRUE(m.has_value());
    EXPECT_GT(m->TotalBytes, 0u);
    EXPECT_LE(m->AvailableBytes, m->TotalBytes);
    const uint64_t up = UptimeSeconds();
    // The second reading is taken later, so uptime may stand still or grow but not go back.
    EXPECT_LE(up, UptimeSeconds());
}

TEST_P(SystemContract, SMBIOSHeaderMatchesItsLength) {
    auto raw = SMBIOSRaw();
    if (!raw) GTEST_SKIP() << "no firmware table";
    // Guards the reads of bytes 4 to 7 below.
    ASSERT_GE(raw->size(), 8u);
    // The top byte is widened to unsigned first, since shifting it by 24 as an int could reach the
    // sign bit. The fake's 4, 0, 0, 0 gives 4, equal to 12 - 8.
    const uint32_t length = (*raw)[4] | (*raw)[5] << 8 | (*raw)[6] << 16 | static_cast<uint32_t>((*raw)[7]) << 24;
    EXPECT_EQ(length, raw->size() - 8);
}

TEST_P(SystemContract, LocaleNames) {
    struct Case {
        uint16_t id;
        const char* language;
        const char* country;
    } cases[] = {{0x0405, "cs", "CZ"}, {0x041B, "sk", "SK"}, {0x0409, "en", "US"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto n = LocaleNames(c.id);
        EXPECT_EQ(n.Language, c.language);
        EXPECT_EQ(n.Country, c.country);
    }
    EXPECT_NE(UILanguage(), 0);
}

TEST_P(SystemContract, NamesAndDirectories) {
    EXPECT_FALSE(ComputerName().empty());
    UserDisplayName();  // may be empty; must not fail
    const std::optional<bool> uefi = FirmwareIsUEFI();
    // Two absent answers also compare equal, so an unknown firmware type passes.
    EXPECT_EQ(FirmwareIsUEFI(), uefi) << "the firmware type changed between two calls";
    const std::optional<TPMInfo> tpm = TPMVersion();
    if (tpm && tpm->Present) {
        EXPECT_TRUE(tpm->Version == 1 || tpm->Version == 2) << "TPM version " << tpm->Version;
    } else if (tpm) {
        EXPECT_EQ(tpm->Version, 0u) << "a missing TPM has no version";
    }
#ifndef _WIN32
    // The fake's facts are known, so exact values are checked here, where a real machine only has
    // to be consistent.
    EXPECT_EQ(uefi, std::optional<bool>(true));
    ASSERT_TRUE(tpm.has_value());
    EXPECT_TRUE(tpm->Present);
    EXPECT_EQ(tpm->Version, 2u);
#endif
    const std::string windir = WindowsDirectory();
    ASSERT_GE(windir.size(), 3u);
    EXPECT_EQ(windir[1], ':');
    // Compared in lower case because Windows may spell the folder System32.
    EXPECT_EQ(base::ascii::Lower(SystemDirectory()), base::ascii::Lower(windir) + "\\system32");
}

}  // namespace
}  // namespace vadrelo::winapi
