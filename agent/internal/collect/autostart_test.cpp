/*
 * Runs the autostart sources against a fake machine and compares the entries and errors they give
 * with the expected ones. A test fills a machine with registry values, files and services,
 * installs it with a FakeMachineScope, builds a fileChecker and then calls one source, or the
 * joined collector that writes into a Diagnostics. Errors gather in the context, so a second run
 * that is checked on its own needs a context of its own.
 */
#include "collect/autostart.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "collect/system_fixture_test.hpp"
#include "parse/lnk_writer_test.hpp"
#include "parse/tasks_writer_test.hpp"
#include "winapi/fake/install.hpp"
#include "winapi/volume.hpp"

namespace vadrelo::collect {
namespace {

using winapi::HKeyCurrentUser;
using winapi::HKeyLocalMachine;

const char* const kRun = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const char* const kApprovedRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
const char* const kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char* const kStartupDir = "C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup";
const char* const kServices = "SYSTEM\\CurrentControlSet\\Services";

struct AutostartTest : ::testing::Test {
    // Windows 10 unless a test sets another version, and 32-bit until it sets is64. Drive N is a
    // network drive, there for the test that expects a folder on it to be skipped.
    AutostartTest() {
        e.major = 10;
        e.windir = "C:\\Windows";
        e.sysdir = "C:\\Windows\\system32";
        m.drives['C'] = {winapi::DriveFixed};
        m.drives['N'] = {winapi::DriveRemote};
    }
    Context ctx{"autostart", Clock::now() + std::chrono::seconds(40)};
    environment e;
    winapi::fake::FakeMachine m;
};

// Plants values of several types in the Run keys of both views and expects six entries. The
// number, the binary value and the value of three spaces are dropped.
TEST_F(AutostartTest, RunKeysBothViewsWithApprovals) {
    m.system.wow64 = true;
    e.is64 = true;
    auto& r = m.registry;
    r.SetString(HKeyLocalMachine, kRun, "Tray", "C:\\Program Files\\App\\tray.exe /min");
    r.SetDWORD(HKeyLocalMachine, kRun, "Number", 1);
    r.SetValue(HKeyLocalMachine, kRun, "Bytes", winapi::RegBinary, {0x41, 0});
    r.SetString(HKeyLocalMachine, kRun, "Blank", "   ");
    // An empty name addresses the key's default value, which is expected back under the name
    // (Default).
    r.SetString(HKeyLocalMachine, kRun, "", "C:\\default.exe");
    r.SetString(HKeyLocalMachine, "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run", "Tray",
                "C:\\Program Files (x86)\\App\\tray.exe", winapi::RegExpandSZ);
    r.SetString(HKeyCurrentUser, kRun, "OneDrive", "\"C:\\Users\\u\\OneDrive.exe\" /background");
    // The approval is matched to its Run value without regard to case, and data starting with 0x03
    // disables the entry. The empty approval after it names no Run value and must do no harm.
    r.SetValue(HKeyCurrentUser, kApprovedRun, "onedrive", winapi::RegBinary, {0x03, 0, 0, 0});
    r.SetValue(HKeyCurrentUser, kApprovedRun, "Empty", winapi::RegBinary, {});
    r.SetString(HKeyCurrentUser, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce", "Once", "once.exe");
    r.SetString(HKeyLocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run", "Pol",
                "pol.exe");
    m.files.AddFile("C:\\Program Files\\App\\tray.exe");
    m.files.SetCompany("C:\\Program Files\\App\\tray.exe", "App a.s.");
    winapi::fake::FakeMachineScope scope(m);

    // The same machine is read as Windows 10 and as 6.1. Approvals count in the first pass only,
    // which is why OneDrive is expected enabled when major == 6.
    for (uint32_t major : {10u, 6u}) {
        SCOPED_TRACE(major);
        e.major = major;
        e.minor = major == 6 ? 1 : 0;
        fileChecker fc(e);
        const Entries got = autostartRegistry(ctx, e, fc);
        struct Want {
            const char* name;
            const char* location;
            const char* source;
            const char* scope;
            bool enabled;
        };
        // The order is part of the check, since got is not sorted: the native HKLM keys, then the
        // HKCU keys, then the 32-bit copy. The two Tray entries are told apart by their location.
        const Want want[] = {
            {"Tray", "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "registry_run", "machine", true},
            {"(Default)", "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "registry_run", "machine", true},
            {"Pol", "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run", "registry_run",
             "machine", true},
            {"OneDrive", "HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "registry_run", "user", major == 6},
            {"Once", "HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce", "registry_runonce", "user", true},
            {"Tray", "HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run", "registry_run", "machine",
             true},
        };
        ASSERT_EQ(got.size(), std::size(want));
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].Name, want[i].name);
            EXPECT_EQ(got[i].Location, want[i].location);
            EXPECT_EQ(got[i].Source, want[i].source);
            EXPECT_EQ(got[i].Scope, want[i].scope);
            EXPECT_EQ(got[i].Enabled, want[i].enabled);
        }
        EXPECT_EQ(got[0].Publisher, "App a.s.");
        EXPECT_EQ(got[0].FileExists, true);
        EXPECT_EQ(got[5].Command, "C:\\Program Files (x86)\\App\\tray.exe");  // unexpanded, as read
    }
}

// Counts the keys to be read: six on 32-bit Windows, eight on 64-bit Windows 10, where 32-bit
// copies of Run and RunOnce follow, and nine on 64-bit 6.0, where the policy key has a copy too.
TEST_F(AutostartTest, SixKeysOn32BitWindows) {
    EXPECT_EQ(runKeys(e).size(), 6u);
    e.is64 = true;
    const auto keys = runKeys(e);
    // The policy key is shared by both views from Windows 7 on: no 32-bit copy of it.
    ASSERT_EQ(keys.size(), 8u);
    EXPECT_EQ(keys[6].approved, "Run32");
    EXPECT_EQ(keys[7].location(), "HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\RunOnce");
    e.major = 6;
    e.minor = 0;
    ASSERT_EQ(runKeys(e).size(), 9u);
    EXPECT_EQ(runKeys(e)[8].location(),
              "HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run");
}

// Checks which Winlogon values are worth an entry. The machine's Shell and Userinit are expected
// when they start anything but the Windows programs, a user's Shell whenever it is not empty, even
// if it names explorer.exe.
TEST_F(AutostartTest, Winlogon) {
    const char* wl = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
    // Each reported value as "root:name=command|facts", facts being the judged program's
    // file_exists (1, 0 or -) and publisher.
    struct Case {
        const char* shell;
        const char* userinit;
        // Null leaves the user's value out of the registry, an empty string plants it empty;
        // neither may give an entry.
        const char* userShell;
        std::vector<std::string> want;
    };
    // Commas separate programs, and empty parts, as after a trailing comma, do not count. In the
    // third case the Shell has no comma, so it is one command whose program is explorer.exe, and
    // the facts are that file's. The Userinit beside it has two parts, and the second,
    // C:\evil.exe, is judged and not found, hence 0.
    const Case cases[] = {
        {"Explorer.exe", "C:\\Windows\\system32\\userinit.exe,", nullptr, {}},
        {"explorer.exe", " userinit.exe , ", "explorer.exe", {"HKCU:Shell=explorer.exe|1Microsoft Corporation"}},
        {"explorer.exe evil.exe",
         "C:\\Windows\\system32\\userinit.exe,C:\\evil.exe,",
         nullptr,
         {"HKLM:Shell=explorer.exe evil.exe|1Microsoft Corporation",
          "HKLM:Userinit=C:\\Windows\\system32\\userinit.exe,C:\\evil.exe,|0"}},
        {"", "", "", {}},
        // The defaults in other spellings.
        {"C:\\Windows\\explorer.exe", "%SystemRoot%\\system32\\userinit.exe,", nullptr, {}},
        {"\"%windir%\\EXPLORER.EXE\"", "C:\\WINDOWS\\System32\\USERINIT.EXE", nullptr, {}},
        {"\\Windows\\explorer.exe", "userinit.exe,,", nullptr, {}},
        // Every program of the list counts: the first that is not the Windows one is judged.
        {"C:\\Windows\\explorer.exe,C:\\evil\\shell.exe",
         "userinit.exe,C:\\evil\\evil.exe",
         nullptr,
         {"HKLM:Shell=C:\\Windows\\explorer.exe,C:\\evil\\shell.exe|0",
          "HKLM:Userinit=userinit.exe,C:\\evil\\evil.exe|1Evil Ltd"}},
        {"C:\\Windows\\system32\\explorer.exe",
         "C:\\Windows\\userinit.exe,",
         nullptr,
         {"HKLM:Shell=C:\\Windows\\system32\\explorer.exe|0", "HKLM:Userinit=C:\\Windows\\userinit.exe,|0"}},
        {"explorer.exe",
         "userinit.exe",
         "C:\\Windows\\explorer.exe,C:\\evil\\evil.exe",
         {"HKCU:Shell=C:\\Windows\\explorer.exe,C:\\evil\\evil.exe|1Evil Ltd"}},
    };
    for (const auto& c : cases) {
        winapi::fake::FakeMachine mm;
        mm.drives = m.drives;
        mm.environment["SystemRoot"] = "C:\\Windows";
        mm.environment["windir"] = "C:\\Windows";
        for (const char* f : {"C:\\Windows\\explorer.exe", "C:\\Windows\\system32\\userinit.exe"}) {
            mm.files.AddFile(f);
            mm.files.SetCompany(f, "Microsoft Corporation");
        }
        mm.files.AddFile("C:\\evil\\evil.exe");
        mm.files.SetCompany("C:\\evil\\evil.exe", "Evil Ltd");
        mm.registry.SetString(HKeyLocalMachine, wl, "Shell", c.shell);
        mm.registry.SetString(HKeyLocalMachine, wl, "Userinit", c.userinit);
        if (c.userShell) mm.registry.SetString(HKeyCurrentUser, wl, "Shell", c.userShell);
        winapi::fake::FakeMachineScope scope(mm);
        e.systemDrive = "C:";
        fileChecker fc(e);
        std::vector<std::string> got;
        for (const auto& a : autostartWinlogon(e, fc)) {
            EXPECT_EQ(a.Source, "winlogon");
            EXPECT_EQ(a.Location.substr(4), std::string("\\") + wl);
            // Three states are kept apart: a dash when no file was judged, 0 when it is missing, 1
            // when it is there. The publisher follows with no separator.
            const std::string facts = a.FileExists ? (*a.FileExists ? "1" : "0") : "-";
            got.push_back(a.Location.substr(0, 4) + ":" + a.Name + "=" + a.Command + "|" + facts + a.Publisher);
        }
        EXPECT_EQ(got, c.want) << c.shell << " | " << c.userinit;
    }
}

// Fills a user's Startup folder with eight files and a subfolder and expects seven entries: the
// subfolder and desktop.ini are left out, whatever the case of its name.
TEST_F(AutostartTest, StartupFolders) {
    using namespace parse::testutil;
    m.registry.SetString(HKeyCurrentUser, kShellFolders, "Startup", kStartupDir);
    m.registry.SetString(HKeyLocalMachine, kShellFolders, "Common Startup", "N:\\Startup");  // network: skipped
    // The approval is matched by the file name with its extension, helper.cmd, although the entry
    // itself is named helper.
    m.registry.SetValue(HKeyCurrentUser,
                        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\StartupFolder",
                        "helper.cmd", winapi::RegBinary, {0x03});
    LinkInfoSpec info;
    info.basePath = "C:\\Program Files\\App\\";
    info.suffix = "app.exe";
    LinkSpec link;
    link.info = linkInfo(info);
    link.strings[3] = u"--autostart";
    const std::string dir = kStartupDir;
    m.files.AddDir(dir + "\\Sub");
    m.files.AddFile(dir + "\\Desktop.INI", "[.ShellClassInfo]");
    m.files.AddFile(dir + "\\App.lnk", shortcut(link));
    // Two shortcuts that yield no target, one with damaged content and one of 2 MiB. They still
    // have to be listed by their own path, with existence left unset.
    m.files.AddFile(dir + "\\Broken.lnk", "not a shortcut");
    m.files.AddSizedFile(dir + "\\Huge.lnk", 2 * 1024 * 1024);
    m.files.AddFile(dir + "\\helper.cmd", "@echo off");
    // The only dot is the first character, so the entry has to keep .hidden whole instead of
    // losing it as an extension.
    m.files.AddFile(dir + "\\.hidden", "");
    m.files.AddFile("C:\\Program Files\\App\\app.exe");
    // No link info: the target comes from the environment-variable block.
    LinkSpec wizard;
    wizard.idList = std::string(10, '\x1');
    // The command keeps %windir% as written. Nothing is planted at the expanded path, so the
    // program is expected as missing, which differs from the unset state of a shortcut without a
    // target.
    wizard.extra = environmentBlock("", u"%windir%\\system32\\migwiz\\migwiz.exe");
    m.files.AddFile(dir + "\\Wizard.lnk", shortcut(wizard));
    m.environment["windir"] = "C:\\Windows";
    // A Czech shortcut with its path only in the ANSI code page.
    m.system.ansiCodePage = 1250;
    LinkInfoSpec czech;
    // Byte 0xFD is ý in code page 1250, so the target has to come out as Výrobce for the file
    // planted below under its UTF-8 name to be found.
    czech.basePath = "C:\\Program Files\\V\xFDrobce\\";
    czech.suffix = "app.exe";
    LinkSpec czechLink;
    czechLink.info = linkInfo(czech);
    m.files.AddFile(dir + "\\Vyrobce.lnk", shortcut(czechLink));
    m.files.AddFile("C:\\Program Files\\Výrobce\\app.exe");
    m.files.SetCompany("C:\\Program Files\\Výrobce\\app.exe", "Výrobce s.r.o.");
    winapi::fake::FakeMachineScope scope(m);
    fileChecker fc(e);
    Entries got = autostartFolders(ctx, e, fc);
    // The order of a folder listing is not part of the check. Names sort by byte value, the dot
    // first, then capitals, then small letters, so helper ends up behind Wizard.
    std::sort(got.begin(), got.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });
    struct Want {
        const char* name;
        std::string command;
        bool enabled;
        std::optional<bool> exists;
    };
    const Want want[] = {
        {".hidden", "\"" + dir + "\\.hidden\"", true, true},
        {"App", "\"C:\\Program Files\\App\\app.exe\" --autostart", true, true},
        // A shortcut without a target is not judged by the shortcut file itself.
        {"Broken", "\"" + dir + "\\Broken.lnk\"", true, std::nullopt},
        {"Huge", "\"" + dir + "\\Huge.lnk\"", true, std::nullopt},
        {"Vyrobce", "\"C:\\Program Files\\Výrobce\\app.exe\"", true, true},
        {"Wizard", "%windir%\\system32\\migwiz\\migwiz.exe", true, false},
        {"helper", "\"" + dir + "\\helper.cmd\"", false, true},
    };
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(got[i].Name, want[i].name);
        EXPECT_EQ(got[i].Command, want[i].command);
        EXPECT_EQ(got[i].Enabled, want[i].enabled);
        EXPECT_EQ(got[i].FileExists, want[i].exists);
        EXPECT_EQ(got[i].Source, "startup_folder");
        EXPECT_EQ(got[i].Scope, "user");
        EXPECT_EQ(got[i].Location, dir);
    }
    EXPECT_EQ(got[4].Publisher, "Výrobce s.r.o.");
    EXPECT_TRUE(ctx.Errors().empty());
}

// A registered folder that refuses to be listed gives no entries and one error. The user's Startup
// value is not planted, and its absence must not add a second error.
TEST_F(AutostartTest, StartupFolderThatCannotBeListed) {
    m.registry.SetString(HKeyLocalMachine, kShellFolders, "Common Startup", "C:\\ProgramData\\Startup");
    m.files.AddDir("C:\\ProgramData\\Startup");
    m.files.FailListing("C:\\ProgramData\\Startup", winapi::ErrorAccessDenied);
    winapi::fake::FakeMachineScope scope(m);
    fileChecker fc(e);
    EXPECT_TRUE(autostartFolders(ctx, e, fc).empty());
    ASSERT_EQ(ctx.Errors().size(), 1u);
    EXPECT_EQ(ctx.Errors()[0].Section, "autostart.startup_folder");
    EXPECT_TRUE(ctx.Errors()[0].Message.starts_with("Složku Po spuštění nelze přečíst: ")) << ctx.Errors()[0].Message;
}

// Plants one service key. Without a start value the Start entry is left out altogether, so a
// caller can test its absence or write one of another type.
void addService(winapi::fake::FakeRegistry& r, const std::string& name, std::optional<uint32_t> start, uint32_t type,
                const std::string& image) {
    const std::string key = std::string(kServices) + "\\" + name;
    if (start) r.SetDWORD(HKeyLocalMachine, key, "Start", *start);
    r.SetDWORD(HKeyLocalMachine, key, "Type", type);
    r.SetString(HKeyLocalMachine, key, "ImagePath", image, winapi::RegExpandSZ);
}

// Offers eight services, of which four are expected. Manual starts at 3, Driver has type 0x1,
// NoStart has no start value, and Unknown has no registry key.
TEST_F(AutostartTest, Services) {
    auto machine = [&] {
        winapi::fake::FakeMachine mm;
        mm.drives = m.drives;
        auto& r = mm.registry;
        addService(r, "AppSvc", 2, 0x10, "\"C:\\Program Files\\App\\svc.exe\" -service");
        r.SetDWORD(HKeyLocalMachine, std::string(kServices) + "\\AppSvc", "DelayedAutostart", 1);
        addService(r, "TextStart", std::nullopt, 0x10, "C:\\t.exe");
        // The start value is text here and not a number, yet the service is expected to be listed.
        r.SetString(HKeyLocalMachine, std::string(kServices) + "\\TextStart", "Start", "2");
        addService(r, "Manual", 3, 0x10, "C:\\m.exe");
        addService(r, "Driver", 2, 0x1, "system32\\drivers\\d.sys");
        addService(r, "NoStart", std::nullopt, 0x20, "C:\\n.exe");
        // The host svchost.exe is not planted, so a publisher can only come from the library named
        // by ServiceDll, which stands in the service's own key here.
        addService(r, "Shared", 2, 0x20, "%SystemRoot%\\system32\\svchost.exe -k netsvcs");
        r.SetString(HKeyLocalMachine, std::string(kServices) + "\\Shared", "ServiceDll",
                    "%SystemRoot%\\System32\\shared.dll", winapi::RegExpandSZ);
        // Two libraries are named: the one below Parameters is missing, the one in the service's
        // key exists. FileExists false in the result thus proves that Parameters was preferred.
        addService(r, "Param", 2, 0x20, "C:\\Windows\\System32\\svchost.exe -k x");
        r.SetString(HKeyLocalMachine, std::string(kServices) + "\\Param\\Parameters", "ServiceDll", "C:\\Gone\\p.dll");
        r.SetString(HKeyLocalMachine, std::string(kServices) + "\\Param", "ServiceDll",
                    "C:\\Windows\\System32\\shared.dll");
        mm.environment["SystemRoot"] = "C:\\Windows";
        mm.files.AddFile("C:\\Windows\\System32\\shared.dll");
        mm.files.SetCompany("C:\\Windows\\System32\\shared.dll", "Microsoft Corporation");
        mm.services.services = {{"AppSvc", "App Service", true}, {"TextStart", "", false},
                                {"Manual", "Manual", false},     {"Driver", "Driver", true},
                                {"NoStart", "No", false},        {"Shared", "Shared Svc", true},
                                {"Param", "Param Svc", false},   {"Unknown", "Not in registry", true}};
        return mm;
    };

    // Without the service manager the registry alone has to carry the list: the same four
    // services, named by their keys, with no running state and one error that gives the reason.
    for (bool managerUp : {true, false}) {
        SCOPED_TRACE(managerUp);
        winapi::fake::FakeMachine mm = machine();
        if (!managerUp) mm.services.error = winapi::SystemError(winapi::ErrorAccessDenied);
        winapi::fake::FakeMachineScope scope(mm);
        Context c("autostart", Clock::now() + std::chrono::seconds(40));
        fileChecker fc(e);
        Entries got = autostartServices(c, e, fc);
        // Sorted by location, because names change between the passes while key paths do not:
        // AppSvc, Param, Shared, TextStart.
        std::sort(got.begin(), got.end(), [](const auto& a, const auto& b) { return a.Location < b.Location; });
        ASSERT_EQ(got.size(), 4u);
        EXPECT_EQ(got[0].Name, managerUp ? "App Service" : "AppSvc");
        EXPECT_EQ(got[0].ServiceStart, "auto_delayed");
        EXPECT_EQ(got[0].ServiceRunning, managerUp ? std::optional<bool>(true) : std::nullopt);
        EXPECT_EQ(got[0].Location, "HKLM\\SYSTEM\\CurrentControlSet\\Services\\AppSvc");
        EXPECT_EQ(got[0].FileExists, false);
        EXPECT_EQ(got[1].Name, managerUp ? "Param Svc" : "Param");  // the Parameters key's library wins
        EXPECT_EQ(got[1].FileExists, false);
        EXPECT_EQ(got[2].Name, managerUp ? "Shared Svc" : "Shared");
        EXPECT_EQ(got[2].ServiceStart, "auto");
        EXPECT_EQ(got[2].Publisher, "Microsoft Corporation");
        EXPECT_EQ(got[2].Command, "%SystemRoot%\\system32\\svchost.exe -k netsvcs");
        EXPECT_EQ(got[3].Name, "TextStart");  // empty display name: the key name
        const std::vector<std::string> wantErrors = managerUp
                                                        ? std::vector<std::string>{}
                                                        : std::vector<std::string>{
                                                              "autostart.services: Stav služeb nelze zjistit: " +
                                                              winapi::SystemError(winapi::ErrorAccessDenied).Text};
        EXPECT_EQ(testutil::entries(c), wantErrors);
    }
}

// Start values 0, 1 and 4 are left out. Per-user services are split by type: 0x60 is the template
// and left out, while 0xE0 and 0xF0 add bit 0x80, which marks an instance, and are kept.
TEST_F(AutostartTest, ServicesKeptByStartTypeAndInstance) {
    struct Case {
        const char* name;
        std::optional<uint32_t> start;
        uint32_t type;
        const char* display;  // as the service manager gives it
        const char* want;     // the entry's name, or null when the service is left out
    } cases[] = {
        {"Boot", 0, 0x10, "Boot", nullptr},
        {"System", 1, 0x20, "System", nullptr},
        {"Disabled", 4, 0x10, "Disabled", nullptr},
        {"CDPUserSvc", 2, 0x60, "Connected Devices User", nullptr},  // the per-user template
        {"CDPUserSvc_b006d", 2, 0xE0, "Connected Devices User_b006d", "Connected Devices User_b006d"},
        {"OneSyncSvc_b006d", 2, 0xF0, "Sync Host_b006d", "Sync Host_b006d"},
        {"Audiosrv", 2, 0x20, "@%SystemRoot%\\system32\\audiosrv.dll,-200", "Windows Audio"},
        {"BadRef", 2, 0x10, "@%SystemRoot%\\system32\\gone.dll,-1", "BadRef"},
    };
    for (const Case& c : cases) {
        addService(m.registry, c.name, c.start, c.type, "C:\\x\\svc.exe");
        m.services.services.push_back({c.name, c.display, true});
    }
    // Only this reference can be resolved. BadRef points to a library with no planted string, so
    // its entry falls back to the key name.
    m.files.SetIndirectString("@%SystemRoot%\\system32\\audiosrv.dll,-200", "Windows Audio");
    winapi::fake::FakeMachineScope scope(m);
    fileChecker fc(e);
    const Entries got = autostartServices(ctx, e, fc);
    std::vector<std::string> names;
    for (const auto& a : got) names.push_back(a.Name);
    std::vector<std::string> want;
    for (const Case& c : cases)
        if (c.want) want.push_back(c.want);
    // Compared without sorting: entries have to come in the order in which the services were
    // planted.
    EXPECT_EQ(names, want);
}

// The host program has to be recognised whatever its case. Host and library carry different
// publishers, so the publisher tells which of the two was judged.
TEST_F(AutostartTest, SvchostIsFoundInAnyCase) {
    addService(m.registry, "Upper", 2, 0x20, "C:\\WINDOWS\\System32\\SVCHOST.EXE -k netsvcs");
    m.registry.SetString(HKeyLocalMachine, std::string(kServices) + "\\Upper\\Parameters", "ServiceDll",
                         "C:\\Lib\\u.dll");
    m.files.AddFile("C:\\Lib\\u.dll");
    m.files.SetCompany("C:\\Lib\\u.dll", "Library s.r.o.");
    m.files.AddFile("C:\\WINDOWS\\System32\\SVCHOST.EXE");
    m.files.SetCompany("C:\\WINDOWS\\System32\\SVCHOST.EXE", "Microsoft Corporation");
    m.services.services = {{"Upper", "Upper", true}};
    winapi::fake::FakeMachineScope scope(m);
    fileChecker fc(e);
    const Entries got = autostartServices(ctx, e, fc);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Publisher, "Library s.r.o.");  // judged by its library
}

// Two ways to end without entries: a missing Services key gives the error that the list cannot be
// read, a spent budget the one about the time limit, although service A would qualify.
TEST_F(AutostartTest, ServicesKeyMissingAndBudgetSpent) {
    {
        winapi::fake::FakeMachineScope scope(m);
        fileChecker fc(e);
        EXPECT_TRUE(autostartServices(ctx, e, fc).empty());
        ASSERT_EQ(ctx.Errors().size(), 1u);
        EXPECT_TRUE(ctx.Errors()[0].Message.starts_with("Seznam služeb nelze přečíst: "));
    }
    addService(m.registry, "A", 2, 0x10, "C:\\a.exe");
    m.services.services = {{"A", "A", true}};
    winapi::fake::FakeMachineScope scope(m);
    // A separate context, since ctx already holds the error of the first half.
    Context spent("autostart", Clock::now() - std::chrono::seconds(1));
    fileChecker fc(e);
    EXPECT_TRUE(autostartServices(spent, e, fc).empty());
    EXPECT_EQ(testutil::entries(spent),
              std::vector<std::string>{"autostart.services: Časový limit vypršel, seznam služeb není úplný."});
}

// Builds a minimal task definition with one command. The command goes in unescaped, so a bare & in
// it would damage the XML. The text declares UTF-16 but is planted as a narrow string, and is
// still expected to parse.
std::string taskXML(const std::string& command) {
    return "<?xml version=\"1.0\" encoding=\"UTF-16\"?><Task "
           "xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">"
           "<Actions><Exec><Command>" +
           command + "</Command></Exec></Actions></Task>";
}

// Walks one tree that meets the rules of the walk together. Locations are paths below the Tasks
// folder, so a file directly in it is \Top.
TEST_F(AutostartTest, TaskWalk) {
    const std::string tasks = "C:\\Windows\\System32\\Tasks";
    m.files.AddFile(tasks + "\\Top", taskXML("C:\\top.exe"));
    // Microsoft is skipped at the top level alone: Defrag must be missing from the result, while
    // Inner, below Vendor\Microsoft, must be there.
    m.files.AddFile(tasks + "\\Microsoft\\Windows\\Defrag", taskXML("defrag.exe"));
    m.files.AddFile(tasks + "\\Vendor\\Microsoft\\Inner", taskXML("inner.exe"));
    // Text that does not look like a task is dropped. The next file has a bare & and cannot be
    // parsed, but looks like a task, so it stays with an empty command.
    m.files.AddFile(tasks + "\\Vendor\\NotXML", "just text");
    m.files.AddFile(tasks + "\\Vendor\\Damaged",
                    "<Task><Actions><Exec><Command>a & b.exe</Command></Exec></Actions></Task>");
    // 600 KiB is above the limit of 512 KiB, so the file is passed over by its size, without being
    // read and without an error.
    m.files.AddSizedFile(tasks + "\\Vendor\\Big", 600 * 1024);
    std::string deep = tasks;
    // One file at each depth from 1 to 7. L5 still queues L6, but L6 is at depth 6, the limit, and
    // queues nothing, so T7 is never reached.
    for (int i = 1; i <= 7; ++i) {
        deep += "\\L" + std::to_string(i);
        m.files.AddFile(deep + "\\T" + std::to_string(i), taskXML("t.exe"));
    }
    m.files.AddDir(tasks + "\\Locked");
    // This folder alone causes the expected error: it lies below the root, so its failure is noted
    // as unreadable and the walk goes on.
    m.files.FailListing(tasks + "\\Locked", winapi::ErrorAccessDenied);
    // A junction is not entered: it may lead anywhere, or back up the tree.
    m.files.AddDir(tasks + "\\Junction", winapi::FileAttributeDirectory | winapi::FileAttributeReparsePoint);
    m.files.AddFile(tasks + "\\Junction\\Elsewhere", taskXML("elsewhere.exe"));
    winapi::fake::FakeMachineScope scope(m);
    fileChecker fc(e);
    std::vector<std::string> got;
    for (const auto& a : autostartTasks(ctx, e, fc)) got.push_back(a.Location + "=" + a.Command);
    std::sort(got.begin(), got.end());
    const std::vector<std::string> want = {
        "\\L1\\L2\\L3\\L4\\L5\\L6\\T6=t.exe",
        "\\L1\\L2\\L3\\L4\\L5\\T5=t.exe",
        "\\L1\\L2\\L3\\L4\\T4=t.exe",
        "\\L1\\L2\\L3\\T3=t.exe",
        "\\L1\\L2\\T2=t.exe",
        "\\L1\\T1=t.exe",
        "\\Top=C:\\top.exe",
        "\\Vendor\\Damaged=",  // by its name only
        "\\Vendor\\Microsoft\\Inner=inner.exe",
    };
    EXPECT_EQ(got, want);
    EXPECT_EQ(testutil::entries(ctx),
              std::vector<std::string>{
                  "autostart.scheduled_tasks: Některé naplánované úlohy nelze bez práv správce přečíst."});
}

// A definition that cannot be read is not listed, not even by name, since its content cannot show
// that it is a task. The error says that something is left out, and Open is still found.
TEST_F(AutostartTest, UnreadableTaskFileIsReported) {
    m.files.AddFile("C:\\Windows\\System32\\Tasks\\Open", taskXML("open.exe"));
    m.files.AddFile("C:\\Windows\\System32\\Tasks\\Secret", taskXML("secret.exe"));
    m.files.FailListing("C:\\Windows\\System32\\Tasks\\Secret", winapi::ErrorAccessDenied);
    winapi::fake::FakeMachineScope scope(m);
    fileChecker fc(e);
    const Entries got = autostartTasks(ctx, e, fc);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Name, "Open");
    EXPECT_EQ(testutil::entries(ctx),
              std::vector<std::string>{
                  "autostart.scheduled_tasks: Některé naplánované úlohy nelze bez práv správce přečíst."});
}

// Time is checked before each folder, the root included, so nothing is listed. The root was never
// tried, which is why no error about it joins the one about the time limit.
TEST_F(AutostartTest, TaskWalkOutOfTime) {
    m.files.AddFile("C:\\Windows\\System32\\Tasks\\T", taskXML("t.exe"));
    winapi::fake::FakeMachineScope scope(m);
    Context spent("autostart", Clock::now() - std::chrono::seconds(1));
    fileChecker fc(e);
    EXPECT_TRUE(autostartTasks(spent, e, fc).empty());
    EXPECT_EQ(testutil::entries(spent),
              std::vector<std::string>{
                  "autostart.scheduled_tasks: Časový limit vypršel, seznam naplánovaných úloh není úplný."});
}

// Each capped source stops at its cap, and says so.
TEST_F(AutostartTest, CapsStopSourcesWithAnEntry) {
    struct Case {
        const char* name;
        std::function<void(winapi::fake::FakeMachine&, environment&)> plant;
        std::function<Entries(Context&, const environment&, fileChecker&)> source;
        size_t want;
        const char* error;
    };
    const Case cases[] = {
        {"startup folders of both scopes",
         [](winapi::fake::FakeMachine& mm, environment&) {
             mm.registry.SetString(HKeyCurrentUser, kShellFolders, "Startup", kStartupDir);
             mm.registry.SetString(HKeyLocalMachine, kShellFolders, "Common Startup", "C:\\ProgramData\\Startup");
             for (int i = 0; i < 499; ++i)
                 mm.files.AddFile(std::string(kStartupDir) + "\\u" + std::to_string(i) + ".exe");
             for (int i = 0; i < 5; ++i) mm.files.AddFile("C:\\ProgramData\\Startup\\m" + std::to_string(i) + ".exe");
         },
         autostartFolders, 500, "autostart.startup_folder"},
        {"task definitions",
         [](winapi::fake::FakeMachine& mm, environment&) {
             // 301 files for 300 places: asking for room for the last one marks the sink as
             // capped. With exactly 300 there would be no error.
             for (int i = 0; i < 301; ++i)
                 mm.files.AddFile("C:\\Windows\\System32\\Tasks\\T" + std::to_string(i), taskXML("t.exe"));
         },
         autostartTasks, 300, "autostart.scheduled_tasks"},
        {"job files",
         [](winapi::fake::FakeMachine& mm, environment& env) {
             // Version 5.1 makes autostartTasks hand over to the job files, so this case shares
             // its source function with the one before but takes another path through it.
             env.major = 5;
             env.minor = 1;
             for (int i = 0; i < 301; ++i)
                 mm.files.AddFile("C:\\Windows\\Tasks\\J" + std::to_string(i) + ".job",
                                  parse::testutil::jobFile(u"C:\\j.exe", u"", 0));
         },
         autostartTasks, 300, "autostart.scheduled_tasks"},
        {"services",
         [](winapi::fake::FakeMachine& mm, environment&) {
             for (int i = 0; i < 1001; ++i) {
                 const std::string name = "S" + std::to_string(i);
                 addService(mm.registry, name, 2, 0x10, "C:\\s.exe");
                 mm.services.services.push_back({name, name, true});
             }
         },
         autostartServices, 1000, "autostart.services"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        winapi::fake::FakeMachine mm;
        mm.drives = m.drives;
        // A copy, so that the version set by the job file case does not reach the services case.
        environment env = e;
        c.plant(mm, env);
        winapi::fake::FakeMachineScope scope(mm);
        Context cx("autostart", Clock::now() + std::chrono::seconds(40));
        fileChecker fc(env);
        EXPECT_EQ(c.source(cx, env, fc).size(), c.want);
        EXPECT_EQ(testutil::entries(cx), std::vector<std::string>{std::string(c.error) + ": " + CapMessage});
    }
}

// A flooded Run key neither fills the section nor outlasts its budget: it gets its share,
// says so, and the sources after it keep theirs.
TEST_F(AutostartTest, FloodedRunKeyGetsItsShare) {
    // The machine's Run key has 700 values and gets 500; RunOnce has 700 and gets the other 500 of
    // the 1000 for all Run keys. Nothing is left for the user's 1500 values, which would otherwise
    // push the count of registry_run above 500.
    for (int i = 0; i < 1500; ++i) m.registry.SetString(HKeyCurrentUser, kRun, "V" + std::to_string(i), "C:\\v.exe");
    for (int i = 0; i < 700; ++i) m.registry.SetString(HKeyLocalMachine, kRun, "M" + std::to_string(i), "C:\\m.exe");
    for (int i = 0; i < 700; ++i)
        m.registry.SetString(HKeyLocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                             "O" + std::to_string(i), "C:\\o.exe");
    addService(m.registry, "S", 2, 0x10, "C:\\s.exe");
    m.services.services = {{"S", "S", true}};
    m.files.AddFile("C:\\Windows\\System32\\Tasks\\T", taskXML("t.exe"));
    winapi::fake::FakeMachineScope scope(m);
    model::Diagnostics d;
    collectAutostartOn(ctx, e)(d);
    std::map<std::string, size_t> bySource;
    for (const auto& a : d.Autostart) ++bySource[a.Source];
    EXPECT_EQ(bySource["registry_run"], 500u);      // the machine's Run key, its share of 500
    EXPECT_EQ(bySource["registry_runonce"], 500u);  // then the shares of all Run keys are spent
    EXPECT_EQ(bySource["service"], 1u);
    EXPECT_EQ(bySource["scheduled_task"], 1u);
    EXPECT_EQ(testutil::entries(ctx),
              (std::vector<std::string>{"autostart.registry_run: " + std::string(CapMessage),
                                        "autostart.registry_runonce: " + std::string(CapMessage)}));

    // Out of time inside a key: stopped there, and said so.
    Context spent("autostart", Clock::now() - std::chrono::seconds(1));
    // The flooded machine is still installed, so the empty result is due to the deadline alone.
    // One error is expected although several keys were due to be read.
    fileChecker fc(e);
    EXPECT_TRUE(autostartRegistry(spent, e, fc).empty());
    EXPECT_EQ(
        testutil::entries(spent),
        std::vector<std::string>{"autostart.registry_run: Časový limit vypršel, seznam položek klíčů Run není úplný."});
}

// One program that exists in the native System32 alone tells the two file-system views apart. A
// source judged in the wrong view would turn its 1 into 0, or the Wow entry's 0 into 1.
TEST_F(AutostartTest, EachSourceJudgedInItsOwnView) {
    // A 64-bit program only in the native System32, named by every native source; the
    // 32-bit Run copy names the same path, which its 32-bit program sees in SysWOW64.
    m.system.wow64 = true;
    m.system.windowsDirectory = "C:\\Windows";
    e.is64 = true;
    const std::string only64 = "C:\\Windows\\System32\\only64.exe";
    m.files.AddFile(only64);
    auto& r = m.registry;
    r.SetString(HKeyLocalMachine, kRun, "Native", only64);
    r.SetString(HKeyLocalMachine, "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run", "Wow", only64);
    // Winlogon is redirected: its 32-bit copy holds the default, the native one a payload.
    const std::string wl = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
    // The 32-bit copy's default shell would give no entry at all, so the Shell entry shows both
    // that the native key was read and that its program was judged natively.
    r.SetString(HKeyLocalMachine, wl, "Shell", only64);
    r.SetString(HKeyLocalMachine, "SOFTWARE\\WOW6432Node\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", "Shell",
                "explorer.exe");
    addService(r, "S", 2, 0x10, only64);
    m.services.services = {{"S", "S", true}};
    m.files.AddFile("C:\\Windows\\System32\\Tasks\\T", taskXML(only64));
    winapi::fake::FakeMachineScope scope(m);
    model::Diagnostics d;
    collectAutostartOn(ctx, e)(d);
    std::vector<std::string> got;
    for (const auto& a : d.Autostart)
        got.push_back(a.Name + ":" + (a.FileExists == std::optional<bool>(true) ? "1" : "0"));
    EXPECT_EQ(got, (std::vector<std::string>{"Native:1", "Wow:0", "Shell:1", "S:1", "T:1"}));
}

// Version 5.2 is below 6, so the job files are read. Judged through the redirected view, the
// program would be looked for in SysWOW64 and reported missing.
TEST_F(AutostartTest, JobFilesOfSixtyFourBitXPNameNativePaths) {
    e.major = 5;
    e.minor = 2;
    e.is64 = true;
    m.system.wow64 = true;
    m.system.windowsDirectory = "C:\\Windows";
    m.files.AddFile("C:\\Windows\\Tasks\\Native.job",
                    parse::testutil::jobFile(u"C:\\Windows\\system32\\only64.exe", u"", 0));
    m.files.AddFile("C:\\Windows\\system32\\only64.exe");
    winapi::fake::FakeMachineScope scope(m);
    fileChecker fc(e);
    const Entries got = autostartTasks(ctx, e, fc);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].FileExists, true);
}

// No Tasks folder is planted, so listing the root itself fails. That gives the error that the
// tasks cannot be read, in place of the milder one about some of them.
TEST_F(AutostartTest, TaskRootMissing) {
    winapi::fake::FakeMachineScope scope(m);
    fileChecker fc(e);
    EXPECT_TRUE(autostartTasks(ctx, e, fc).empty());
    ASSERT_EQ(ctx.Errors().size(), 1u);
    EXPECT_TRUE(ctx.Errors()[0].Message.starts_with("Naplánované úlohy nelze přečíst: ")) << ctx.Errors()[0].Message;
}

// Four files in the Tasks folder give three entries. Damaged.JOB shows that the extension is
// matched in any case and that a job that cannot be parsed is still listed; desktop.ini has the
// wrong extension.
TEST_F(AutostartTest, JobFilesOnXP) {
    e.major = 5;
    e.minor = 1;
    m.files.AddFile("C:\\Windows\\Tasks\\Backup.job",
                    parse::testutil::jobFile(u"C:\\Program Files\\Backup\\b.exe", u"/now", 0));
    m.files.AddFile("C:\\Windows\\Tasks\\Damaged.JOB", "short");
    // A last argument of 0x4 makes the job a disabled one, where 0 above leaves it enabled.
    m.files.AddFile("C:\\Windows\\Tasks\\Off.job", parse::testutil::jobFile(u"off.exe", u"", 0x4));
    m.files.AddFile("C:\\Windows\\Tasks\\desktop.ini", "");
    // A task definition in the newer folder must be ignored before version 6.
    m.files.AddFile("C:\\Windows\\System32\\Tasks\\NotOnXP", taskXML("x.exe"));
    winapi::fake::FakeMachineScope scope(m);
    fileChecker fc(e);
    Entries got = autostartTasks(ctx, e, fc);
    std::sort(got.begin(), got.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].Name, "Backup");
    EXPECT_EQ(got[0].Command, "\"C:\\Program Files\\Backup\\b.exe\" /now");
    EXPECT_EQ(got[0].Enabled, true);
    // Job entries carry the folder alone; unlike task definitions, they do not add the file name
    // to the location.
    EXPECT_EQ(got[0].Location, "C:\\Windows\\Tasks");
    EXPECT_EQ(got[1].Name, "Damaged");
    // Without a readable job there is no command, and the enabled flag is unset instead of false.
    EXPECT_EQ(got[1].Command, "");
    EXPECT_FALSE(got[1].Enabled.has_value());
    EXPECT_EQ(got[2].Enabled, false);
    EXPECT_TRUE(ctx.Errors().empty());
}

// Plants one entry for each source to check the order in which the collector joins them, so the
// list is compared unsorted.
TEST_F(AutostartTest, JoinedInSourceOrder) {
    m.registry.SetString(HKeyLocalMachine, kRun, "A", "a.exe");
    // A shell other than explorer.exe, as the default would give no Winlogon entry.
    m.registry.SetString(HKeyLocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", "Shell",
                         "other.exe");
    m.registry.SetString(HKeyCurrentUser, kShellFolders, "Startup", kStartupDir);
    m.files.AddFile(std::string(kStartupDir) + "\\f.exe");
    addService(m.registry, "S", 2, 0x10, "C:\\s.exe");
    m.services.services = {{"S", "S", true}};
    m.files.AddFile("C:\\Windows\\System32\\Tasks\\T", taskXML("t.exe"));
    winapi::fake::FakeMachineScope scope(m);
    model::Diagnostics d;
    collectAutostartOn(ctx, e)(d);
    std::vector<std::string> sources;
    for (const auto& a : d.Autostart) sources.push_back(a.Source);
    EXPECT_EQ(sources,
              (std::vector<std::string>{"registry_run", "winlogon", "startup_folder", "service", "scheduled_task"}));
}

}  // namespace
}  // namespace vadrelo::collect
