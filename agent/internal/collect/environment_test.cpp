#include "collect/environment.hpp"

#include <gtest/gtest.h>

#include "winapi/fake/install.hpp"
#include "winapi/fake/regfile.hpp"

namespace vadrelo::collect {
namespace {

using winapi::HKeyCurrentUser;
using winapi::HKeyLocalMachine;
using winapi::OSVersion;
using winapi::fake::FakeMachine;
using winapi::fake::FakeMachineScope;

environment versioned(uint32_t major, uint32_t minor, uint32_t build, bool known = true, bool workstation = true) {
    environment e;
    e.versionKnown = known;
    e.version = OSVersion{known ? major : 0, known ? minor : 0, known ? build : 0, "", known && workstation};
    e.major = major;
    e.minor = minor;
    e.build = build;
    return e;
}

TEST(Preflight, FamilyFollowsVersionAndProductType) {
    struct Case {
        environment e;
        const char* family;
        bool browser;
    } cases[] = {
        {versioned(5, 1, 2600), "xp", false},
        {versioned(5, 2, 3790), "xp", false},
        {versioned(6, 0, 6002), "vista", true},
        {versioned(6, 1, 7601), "7", true},
        {versioned(6, 2, 9200), "8", true},
        {versioned(6, 3, 9600), "8.1", true},
        {versioned(10, 0, 21999), "10", true},
        {versioned(10, 0, 22000), "11", true},
        {versioned(6, 1, 7601, true, false), "server", true},
        {versioned(10, 0, 22000, true, false), "server", true},
        // The version call failed: the registry numbers decide, and a server looks like its
        // workstation release.
        {versioned(6, 1, 7601, false), "7", true},
        {versioned(10, 0, 22631, false), "11", true},
        {versioned(5, 0, 2195), "unknown", false},
        {versioned(6, 4, 9841), "unknown", true},
        {versioned(10, 1, 0), "unknown", true},
        {versioned(0, 0, 0, false), "unknown", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.e.major) + "." + std::to_string(c.e.minor) + "." + std::to_string(c.e.build));
        const Preflight p = preflightOf(c.e, 0x0405);
        EXPECT_EQ(p.OSFamily, c.family);
        EXPECT_EQ(p.CanOpenBrowser, c.browser);
    }
}

TEST(Preflight, LocaleFromThePrimaryLanguage) {
    struct Case {
        uint16_t id;
        const char* locale;
    } cases[] = {{0x041B, "sk"}, {0x081B, "sk"}, {0x0405, "cs"}, {0x0409, "cs"}, {0x0000, "cs"}, {0x001B, "sk"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(preflightOf(versioned(10, 0, 19045), c.id).Locale, c.locale);
    }
}

TEST(Preflight, ElevationFromTheEnvironment) {
    environment e = versioned(10, 0, 19045);
    e.elevated = true;
    e.elevatedOK = true;
    const Preflight p = preflightOf(e, 0);
    EXPECT_TRUE(p.Elevated);
    EXPECT_TRUE(p.ElevatedKnown);
}

TEST(DecimalOrZero, DigitsOnlyUpToTheLimit) {
    struct Case {
        const char* text;
        int want;
    } cases[] = {
        {"22000", 22000},
        {" 7601 ", 7601},
        {"\t19045\r\n", 19045},
        {"007", 7},
        {"", 0},
        {"   ", 0},
        {"7601a", 0},
        {"76 01", 0},
        {"-1", 0},
        {"+1", 0},
        {"1073741824", 1073741824},
        {"1073741825", 0},
        {"9999999999", 0},
        {"99999999999999999999999", 0},
        {"0x10", 0},
        {"1.0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decimalOrZero(c.text), c.want);
    }
}

constexpr const char* kCurrentVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

TEST(RegistryVersion, NumbersTextAndFallbacks) {
    struct Case {
        const char* name;
        const char* reg;  // values of the CurrentVersion key, or nullptr for no key
        RegistryVersion want;
    } cases[] = {
        {"numbers",
         "\"CurrentMajorVersionNumber\"=dword:0000000a\n\"CurrentMinorVersionNumber\"=dword:00000000\n"
         "\"CurrentVersion\"=\"6.3\"\n\"CurrentBuildNumber\"=\"19045\"\n",
         {10, 0, 19045}},
        {"major only", "\"CurrentMajorVersionNumber\"=dword:0000000a\n\"CurrentBuild\"=\"22631\"\n", {10, 0, 22631}},
        {"text", "\"CurrentVersion\"=\"6.1\"\n\"CurrentBuildNumber\"=\"7601\"\n", {6, 1, 7601}},
        {"build fallback",
         "\"CurrentVersion\"=\"5.1\"\n\"CurrentBuildNumber\"=\"x\"\n\"CurrentBuild\"=\"2600\"\n",
         {5, 1, 2600}},
        {"no dot", "\"CurrentVersion\"=\"6\"\n\"CurrentBuildNumber\"=\"7601\"\n", {0, 0, 7601}},
        {"three parts", "\"CurrentVersion\"=\"6.1.2\"\n", {6, 0, 0}},
        {"empty key", "", {0, 0, 0}},
        {"no key", nullptr, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMachine m;
        if (c.reg != nullptr) {
            const std::string text = std::string("REGEDIT4\n[HKEY_LOCAL_MACHINE\\") + kCurrentVersion + "]\n" + c.reg;
            const auto imported = winapi::fake::ImportReg(m.registry, text);
            ASSERT_TRUE(imported.ok()) << imported.error().String();
        }
        FakeMachineScope scope(m);
        const RegistryVersion v = registryVersion();
        EXPECT_EQ(v.major, c.want.major);
        EXPECT_EQ(v.minor, c.want.minor);
        EXPECT_EQ(v.build, c.want.build);
        EXPECT_EQ(m.registry.OpenHandles(), 0u);
    }
}

constexpr const char* kShell = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char* kUserShell = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

TEST(ShellFolder, ShellFoldersFirstThenExpandedUserShellFolders) {
    FakeMachine m;
    m.environment["USERPROFILE"] = "C:\\Users\\jana";
    m.registry.SetString(HKeyCurrentUser, kShell, "AppData", "C:\\Users\\jana\\AppData\\Roaming\\\\");
    m.registry.SetString(HKeyCurrentUser, kShell, "Local AppData", "   ");
    m.registry.SetString(HKeyCurrentUser, kUserShell, "Local AppData", "%USERPROFILE%\\AppData\\Local\\",
                         winapi::RegExpandSZ);
    m.registry.SetString(HKeyCurrentUser, kUserShell, "AppData", "%USERPROFILE%\\Elsewhere", winapi::RegExpandSZ);
    m.registry.SetDWORD(HKeyCurrentUser, kShell, "Desktop", 1);
    FakeMachineScope scope(m);
    EXPECT_EQ(shellFolder(HKeyCurrentUser, "AppData"), "C:\\Users\\jana\\AppData\\Roaming");
    EXPECT_EQ(shellFolder(HKeyCurrentUser, "Local AppData"), "C:\\Users\\jana\\AppData\\Local");
    EXPECT_EQ(shellFolder(HKeyCurrentUser, "Desktop"), "");
    EXPECT_EQ(shellFolder(HKeyCurrentUser, "Missing"), "");
    EXPECT_EQ(shellFolder(HKeyLocalMachine, "AppData"), "");
}

FakeMachine windows10() {
    FakeMachine m;
    m.system.version = OSVersion{10, 0, 19045, "", true};
    m.system.wow64 = true;
    m.system.windowsDirectory = "c:\\Windows\\";
    m.system.systemDirectory = "c:\\Windows\\system32";
    m.environment["USERPROFILE"] = "C:\\Users\\jana\\";
    m.environment["SystemRoot"] = "D:\\WINNT";
    m.registry.SetString(HKeyCurrentUser, kShell, "Local AppData", "C:\\Users\\jana\\AppData\\Local");
    m.registry.SetString(HKeyCurrentUser, kShell, "AppData", "C:\\Users\\jana\\AppData\\Roaming");
    m.environment["ProgramFiles"] = "C:\\Program Files (x86)";
    m.environment["ProgramW6432"] = "C:\\Program Files\\";
    m.registry.SetString(HKeyLocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "CommonFilesDir",
                         "C:\\Program Files\\Common Files");
    m.registry.SetString(HKeyLocalMachine, "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion",
                         "CommonFilesDir", "C:\\Program Files (x86)\\Common Files");
    return m;
}

TEST(Environment, GatheredFromTheSystem) {
    FakeMachine m = windows10();
    FakeMachineScope scope(m);
    const environment e = gatherEnvironment();
    EXPECT_EQ(m.calls.preload.load(), 1);
    EXPECT_EQ(m.calls.quietErrorMode.load(), 1);
    EXPECT_TRUE(e.versionKnown);
    EXPECT_EQ(e.major, 10u);
    EXPECT_EQ(e.build, 19045u);
    EXPECT_TRUE(e.is64);
    EXPECT_EQ(e.windir, "c:\\Windows");
    EXPECT_EQ(e.sysdir, "c:\\Windows\\system32");
    EXPECT_EQ(e.systemDrive, "C:");
    EXPECT_EQ(e.profile, "C:\\Users\\jana");
    EXPECT_EQ(e.localAppData, "C:\\Users\\jana\\AppData\\Local");
    EXPECT_EQ(e.appData, "C:\\Users\\jana\\AppData\\Roaming");
    // The native folders: from the variable, else from the native registry view.
    EXPECT_EQ(e.programFilesNative, "C:\\Program Files");
    EXPECT_EQ(e.commonFilesNative, "C:\\Program Files\\Common Files");
    EXPECT_FALSE(e.isServer());
}

TEST(Environment, FallbacksWhenTheSystemCannotSay) {
    FakeMachine m = windows10();
    m.system.version.reset();
    m.system.windowsDirectory.clear();
    m.system.systemDirectory.clear();
    m.registry.SetString(HKeyLocalMachine, kCurrentVersion, "CurrentVersion", "6.1");
    m.registry.SetString(HKeyLocalMachine, kCurrentVersion, "CurrentBuildNumber", "7601");
    {
        FakeMachineScope scope(m);
        const environment e = gatherEnvironment();
        EXPECT_FALSE(e.versionKnown);
        EXPECT_EQ(e.major, 6u);
        EXPECT_EQ(e.minor, 1u);
        EXPECT_EQ(e.build, 7601u);
        EXPECT_FALSE(e.isServer());
        EXPECT_EQ(e.windir, "D:\\WINNT");
        EXPECT_EQ(e.sysdir, "D:\\WINNT\\System32");
        EXPECT_EQ(e.systemDrive, "D:");
    }
    m.environment.erase("SystemRoot");
    FakeMachineScope scope(m);
    const environment e = gatherEnvironment();
    EXPECT_EQ(e.windir, "");
    EXPECT_EQ(e.sysdir, "");
    EXPECT_EQ(e.systemDrive, "C:");
}

TEST(ReadFileLimited, LimitIsInclusive) {
    FakeMachine m;
    m.files.AddFile("C:\\exact.txt", std::string(10, 'x'));
    m.files.AddFile("C:\\over.txt", std::string(11, 'x'));
    FakeMachineScope scope(m);
    const auto exact = readFileLimited("C:\\exact.txt", 10);
    ASSERT_TRUE(exact.ok()) << exact.error().String();
    EXPECT_EQ(*exact, std::string(10, 'x'));
    const auto over = readFileLimited("C:\\over.txt", 10);
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error().String(), "file too large");
    const auto missing = readFileLimited("C:\\missing.txt", 10);
    const auto direct = winapi::ReadFileBytes("C:\\missing.txt", 11);
    ASSERT_FALSE(missing.ok());
    ASSERT_FALSE(direct.ok());
    EXPECT_EQ(missing.error().String(), direct.error().String());
    EXPECT_EQ(missing.error().Code, direct.error().Code);
}

TEST(Environment, GatheredOnceForEveryCaller) {
    FakeMachine m = windows10();
    FakeMachineScope scope(m);
    const environment* first = &env();
    const environment* second = &env();
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace vadrelo::collect
