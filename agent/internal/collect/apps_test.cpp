/*
 * Tests the application list against a fake machine whose registry each test fills before it opens
 * a scope on it. Most tests go through run, which collects the section and applies the result to
 * empty diagnostics, so they see the list as the program would deliver it; some call storeApps
 * directly to look at Store packages alone. Errors are read from the context, and a context whose
 * deadline has already passed stands for a scan that ran out of time. The last test checks the
 * version ordering by itself, without a machine.
 */
#include "collect/apps.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "collect/system_fixture_test.hpp"
#include "winapi/fake/install.hpp"

namespace vadrelo::collect {
namespace {

using winapi::HKeyCurrentUser;
using winapi::HKeyLocalMachine;

const std::string kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// On 64-bit Windows the 32-bit view of the machine's SOFTWARE key is kept under WOW6432Node, so
// entries written here are the ones the "machine_32bit" row should find.
const std::string kUninstall32 = "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const std::string kPackages =
    "Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel\\Repository\\Packages\\";

// Calls the returned function at once on fresh diagnostics. Errors are not part of the result;
// they stay in ctx for the test to check.
std::vector<model::Application> run(Context& ctx, const environment& e) {
    model::Diagnostics d;
    collectApplicationsOn(ctx, e)(d);
    return d.Applications;
}

// Version 10 switches the Store part on, and windir is what storeApps compares package folders
// with. Tests that need another system change e before they collect.
struct AppsTest : ::testing::Test {
    AppsTest() {
        e.major = 10;
        e.windir = "C:\\Windows";
        m.drives['C'] = {winapi::DriveFixed};
    }
    // Writes the smallest entry that gets listed: a display name is enough, and an empty version
    // leaves DisplayVersion out.
    void app(winapi::Root root, const std::string& base, const std::string& key, const std::string& name,
             const std::string& version = "1.0") {
        m.registry.SetString(root, base + key, "DisplayName", name);
        if (!version.empty()) m.registry.SetString(root, base + key, "DisplayVersion", version);
    }
    Context ctx{"applications", Clock::now() + std::chrono::seconds(30)};
    environment e;
    winapi::fake::FakeMachine m;
};

TEST_F(AppsTest, UninstallEntryFields) {
    auto& r = m.registry;
    const std::string k = kUninstall + "7-Zip";
    // The padding here and in the version and publisher is deliberate: the expected values below
    // have none.
    r.SetString(HKeyLocalMachine, k, "DisplayName", "  7-Zip 23.01 (x64)  ");
    r.SetString(HKeyLocalMachine, k, "DisplayVersion", " 23.01 ");
    r.SetString(HKeyLocalMachine, k, "Publisher", "Igor Pavlov ");
    r.SetString(HKeyLocalMachine, k, "InstallDate", "20231105");
    r.SetDWORD(HKeyLocalMachine, k, "EstimatedSize", 5637);
    r.SetString(HKeyLocalMachine, k, "UninstallString", "\"C:\\Program Files\\7-Zip\\Uninstall.exe\"");
    winapi::fake::FakeMachineScope scope(m);
    const auto apps = run(ctx, e);
    ASSERT_EQ(apps.size(), 1u);
    const auto& a = apps[0];
    EXPECT_EQ(a.Name, "7-Zip 23.01 (x64)");
    EXPECT_EQ(a.Version, "23.01");
    EXPECT_EQ(a.Publisher, "Igor Pavlov");
    EXPECT_EQ(a.InstallDate, "2023-11-05");
    EXPECT_EQ(a.SizeKB, 5637);
    EXPECT_EQ(a.Scope, "machine");
    EXPECT_EQ(a.Kind, "desktop");
    EXPECT_EQ(a.HasUninstaller, true);
    EXPECT_TRUE(ctx.Errors().empty());
}

// Tests both edges of the accepted range: 1 and 2^40 - 1 are kept, while 0 and 2^40 are not. A
// rejected size must not remove the program, so all six entries are still expected.
TEST_F(AppsTest, SizeOnlyWithinItsBounds) {
    struct Case {
        const char* key;
        std::optional<uint64_t> estimated;
        int64_t want;  // 0: not set
    } cases[] = {
        {"A", 0, 0},
        {"B", 1, 1},
        {"C", (uint64_t(1) << 40) - 1, (int64_t(1) << 40) - 1},
        {"D", uint64_t(1) << 40, 0},
        {"E", ~uint64_t(0), 0},
        {"F", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        app(HKeyLocalMachine, kUninstall, c.key, c.key);
        // Written as a QWORD because 2^40 does not fit the 32 bits of a DWORD.
        if (c.estimated) m.registry.SetQWORD(HKeyLocalMachine, kUninstall + c.key, "EstimatedSize", *c.estimated);
    }
    winapi::fake::FakeMachineScope scope(m);
    const auto apps = run(ctx, e);
    ASSERT_EQ(apps.size(), std::size(cases));
    // Entries are matched by name, so the test does not depend on the order in which subkeys are
    // listed.
    for (const auto& a : apps) {
        SCOPED_TRACE(a.Name);
        for (const Case& c : cases) {
            if (a.Name == c.key) {
                EXPECT_EQ(a.SizeKB, c.want);
            }
        }
    }
}

TEST_F(AppsTest, StorePackagesWithinTheirCaps) {
    // The number is part of the package name, so no two of these packages merge and each one
    // counts towards the cap.
    const auto pkg = [&](int i) {
        const std::string full = "Contoso.App" + std::to_string(i) + "_1.0.0.0_x64__abc";
        m.registry.SetString(HKeyCurrentUser, kPackages + full, "DisplayName", "App " + std::to_string(i));
        m.registry.SetString(HKeyCurrentUser, kPackages + full, "PackageRootFolder",
                             "C:\\Program Files\\WindowsApps\\" + full);
    };
    // One more than MaxStorePackages, so the last new name must be turned away.
    for (int i = 0; i < 301; ++i) pkg(i);
    {
        winapi::fake::FakeMachineScope scope(m);
        EXPECT_EQ(storeApps(ctx, e).size(), 300u);
    }
    // The list as a whole stays within 5000 with the Store apps after the desktop ones.
    for (int i = 0; i < 4998; ++i)
        app(HKeyLocalMachine, kUninstall, "K" + std::to_string(i), "Desk " + std::to_string(i));
    // The 4998 desktop programs leave room for two of the 300 Store apps, which makes 5000 with a
    // Store app at the end.
    winapi::fake::FakeMachineScope scope(m);
    const auto apps = run(ctx, e);
    ASSERT_EQ(apps.size(), 5000u);
    EXPECT_EQ(apps.back().Kind, "store");
    // With the deadline already past, the scan stops before its first package and leaves exactly
    // one message.
    Context spent("applications", Clock::now() - std::chrono::seconds(1));
    EXPECT_TRUE(storeApps(spent, e).empty());
    EXPECT_EQ(testutil::entries(spent),
              std::vector<std::string>{"applications: Časový limit vypršel, seznam programů není úplný."});
}

// Each row is one Uninstall entry with the values it holds, and says whether it is listed and, if
// so, which uninstaller flag and size come out.
TEST_F(AppsTest, WhichEntriesAreListed) {
    struct Case {
        const char* key;
        std::vector<std::pair<const char*, std::string>> texts;
        std::vector<std::pair<const char*, uint32_t>> numbers;
        bool listed;
        // Empty in the rows that are not listed, where there is no application to compare it with.
        std::optional<bool> uninstaller;
        int64_t size;
    };
    // Some rows come in pairs that differ in one point: SystemComponent 1 hides an entry and 0
    // does not, and a key of KB with seven digits marks an update where five digits do not. "Huge"
    // is the largest DWORD, 4294967295, still well below 2^40 and so kept. "SizeText" stores its
    // size as text and must still be read as 2048.
    const Case cases[] = {
        {"Plain", {{"DisplayName", "Plain"}}, {}, true, false, 0},
        {"Blank", {{"DisplayName", "   "}}, {}, false, std::nullopt, 0},
        {"NoName", {{"Publisher", "X"}}, {}, false, std::nullopt, 0},
        {"Component", {{"DisplayName", "Component"}}, {{"SystemComponent", 1}}, false, std::nullopt, 0},
        {"NotComponent", {{"DisplayName", "NotComponent"}}, {{"SystemComponent", 0}}, true, false, 0},
        {"KB2347290", {{"DisplayName", "Hotfix for Windows"}}, {}, false, std::nullopt, 0},
        {"KB12345", {{"DisplayName", "Five digits"}}, {}, true, false, 0},
        {"Sec", {{"DisplayName", "Security Update for X (KB1234567)"}}, {}, false, std::nullopt, 0},
        {"Child", {{"DisplayName", "Child"}, {"ParentKeyName", "Office"}}, {}, false, std::nullopt, 0},
        {"Typed", {{"DisplayName", "Typed"}, {"ReleaseType", "Security Update"}}, {}, false, std::nullopt, 0},
        {"MSI", {{"DisplayName", "MSI"}}, {{"WindowsInstaller", 1}, {"EstimatedSize", 0}}, true, true, 0},
        {"Quiet", {{"DisplayName", "Quiet"}, {"QuietUninstallString", "q.exe /S"}}, {}, true, true, 0},
        {"Huge", {{"DisplayName", "Huge"}}, {{"EstimatedSize", 0xFFFFFFFF}}, true, false, 0xFFFFFFFF},
        {"SizeText", {{"DisplayName", "SizeText"}, {"EstimatedSize", "2048"}}, {}, true, false, 2048},
    };
    for (const auto& c : cases) {
        // A new machine and context for each row, so that the count below is 0 or 1 for that entry
        // alone.
        winapi::fake::FakeMachine mm;
        for (const auto& [n, v] : c.texts) mm.registry.SetString(HKeyLocalMachine, kUninstall + c.key, n, v);
        for (const auto& [n, v] : c.numbers) mm.registry.SetDWORD(HKeyLocalMachine, kUninstall + c.key, n, v);
        winapi::fake::FakeMachineScope scope(mm);
        Context cx("applications", Clock::now() + std::chrono::seconds(30));
        const auto apps = run(cx, e);
        ASSERT_EQ(apps.size(), c.listed ? 1u : 0u) << c.key;
        if (!c.listed) continue;
        EXPECT_EQ(apps[0].HasUninstaller, c.uninstaller) << c.key;
        EXPECT_EQ(apps[0].SizeKB, c.size) << c.key;
    }
}

// The same program appears five times and four entries remain: a different version or scope makes
// a separate entry, a different subkey name does not.
TEST_F(AppsTest, ScopesAndDuplicates) {
    e.is64 = true;
    m.system.wow64 = true;
    app(HKeyLocalMachine, kUninstall, "{A}", "Reader", "9.0");
    app(HKeyLocalMachine, kUninstall, "{A-copy}", "Reader", "9.0");  // same name, version and scope: once
    app(HKeyLocalMachine, kUninstall, "{A-new}", "Reader", "10.0");
    app(HKeyLocalMachine, kUninstall32, "{A}", "Reader", "9.0");
    app(HKeyCurrentUser, kUninstall, "Portable", "Reader", "9.0");
    winapi::fake::FakeMachineScope scope(m);
    std::vector<std::string> got;
    for (const auto& a : run(ctx, e)) got.push_back(a.Name + "|" + a.Version + "|" + a.Scope);
    // Sorted as text, which puts "10.0" before "9.0"; this order is for the comparison alone and
    // has nothing to do with versionLess.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"Reader|10.0|machine", "Reader|9.0|machine", "Reader|9.0|machine_32bit",
                                             "Reader|9.0|user"}));
    // On 32-bit Windows the 32-bit view is not a row of its own.
    e.is64 = false;
    Context again("applications", Clock::now() + std::chrono::seconds(30));
    // Without the 32-bit row, the "machine_32bit" entry goes and three of the four are left.
    EXPECT_EQ(run(again, e).size(), 3u);
}

// The two messages exclude each other here: with no Uninstall key at all the list cannot be read,
// and with a key but no time it is incomplete.
TEST_F(AppsTest, ErrorsOfTheSection) {
    {
        winapi::fake::FakeMachineScope scope(m);
        EXPECT_TRUE(run(ctx, e).empty());
        EXPECT_EQ(testutil::entries(ctx),
                  std::vector<std::string>{"applications: Seznam nainstalovaných programů nelze přečíst."});
    }
    app(HKeyLocalMachine, kUninstall, "A", "A");
    winapi::fake::FakeMachineScope scope(m);
    // The key opens, so the message about an unreadable list is not added. The Store part is
    // skipped once the time is up, so the timeout is reported once.
    Context spent("applications", Clock::now() - std::chrono::seconds(1));
    EXPECT_TRUE(run(spent, e).empty());
    EXPECT_EQ(testutil::entries(spent),
              std::vector<std::string>{"applications: Časový limit vypršel, seznam programů není úplný."});
}

// All 5010 names differ, so it is the cap and not the merging of repeats that brings the list down
// to 5000.
TEST_F(AppsTest, AtMost5000) {
    for (int i = 0; i < 5010; ++i)
        app(HKeyLocalMachine, kUninstall, "K" + std::to_string(i), "App " + std::to_string(i));
    winapi::fake::FakeMachineScope scope(m);
    EXPECT_EQ(run(ctx, e).size(), 5000u);
}

// Ten packages go in and four come out. Three of them are versions of one package and merge; the
// others that go missing are a framework, a part of Windows, a package without a folder and one
// whose key is not a full package name.
TEST_F(AppsTest, StoreApps) {
    auto& r = m.registry;
    const auto pkg = [&](const std::string& full, const std::string& name, const std::string& root) {
        r.SetString(HKeyCurrentUser, kPackages + full, "DisplayName", name);
        r.SetString(HKeyCurrentUser, kPackages + full, "PackageRootFolder", root);
    };
    const std::string apps = "C:\\Program Files\\WindowsApps\\";
    pkg("SpotifyAB.SpotifyMusic_1.9.0.0_x86__zpdnekdrzrea0", "Spotify Music", apps + "Spotify1.9");
    pkg("Microsoft.VCLibs.140.00_14.0.30704.0_x64__8wekyb3d8bbwe", "VCLibs", apps + "vclibs");
    pkg("Microsoft.WindowsCalculator_11.2307.4.0_x64__8wekyb3d8bbwe", "@{Microsoft.WindowsCalculator?ms-resource://x}",
        apps + "calc");
    // The newest version is written between two older ones and 1.10 must beat 1.9, so neither the
    // order of the keys nor a text comparison would pass. Its name "Spotify" must replace "Spotify
    // Music" together with the version.
    pkg("SpotifyAB.SpotifyMusic_1.10.0.0_x86__zpdnekdrzrea0", "Spotify", apps + "Spotify1.10");
    pkg("SpotifyAB.SpotifyMusic_1.2.0.0_x86__zpdnekdrzrea0", "Old Spotify", apps + "Spotify1.2");
    pkg("Contoso.Notes_2.0.0.0_neutral__abc", "ms-resource:AppName", apps + "notes");
    pkg("Contoso.Unresolved_1.0.0.0_neutral__abc", "@{Contoso.Unresolved?ms-resource://y}", apps + "u");
    // Its folder lies under e.windir, which is reason enough to leave it out.
    pkg("Microsoft.Windows.ShellExperienceHost_10.0.19041.1_neutral_neutral_cw5n1h2txyewy", "Shell",
        "C:\\Windows\\SystemApps\\ShellExperienceHost");
    pkg("Contoso.NoRoot_1.0.0.0_neutral__abc", "No root", "");
    pkg("Broken_Name", "Broken", apps + "b");
    // The one reference that can be resolved, with padding that must be trimmed.
    // "Contoso.Unresolved" has no such text and falls back to "Unresolved", taken from its package
    // name.
    m.files.SetIndirectString("@{Microsoft.WindowsCalculator?ms-resource://x}", " Kalkulačka ");
    winapi::fake::FakeMachineScope scope(m);

    std::vector<std::string> got;
    for (const auto& a : storeApps(ctx, e)) {
        EXPECT_EQ(a.Scope, "user");
        EXPECT_EQ(a.Kind, "store");
        got.push_back(a.Name + "|" + a.Version);
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"Kalkulačka|11.2307.4.0", "Notes|2.0.0.0", "Spotify|1.10.0.0",
                                             "Unresolved|1.0.0.0"}));
    EXPECT_TRUE(ctx.Errors().empty());

    e.major = 6;
    // 6.1 is below the 6.2 that the Store part asks for, so the packages still in the registry are
    // not read.
    e.minor = 1;  // Windows 7 has no Store
    Context seven("applications", Clock::now() + std::chrono::seconds(30));
    EXPECT_TRUE(run(seven, e).empty());
}

// Tries all triples of 17 versions, among them empty, negative and non-numeric ones and a number
// too large for an int, since odd version texts must not upset the ordering either.
TEST(VersionLess, IsAStrictWeakOrder) {
    const std::vector<std::string> versions = {"",        "0",           "1",         "1.0", "1..2", "1.2",
                                               "1.9.0.0", "1.10",        "1.10.0.0",  "-1",  "a.b",  "2",
                                               "10",      "99999999999", "1.2.3.4.5", " 3 ", "1.02"};
    for (const auto& a : versions) {
        EXPECT_FALSE(versionLess(a, a)) << a;
        for (const auto& b : versions) {
            if (versionLess(a, b)) {
                EXPECT_FALSE(versionLess(b, a)) << a << " < " << b;
            }
            // Versions can be equivalent without being the same text, as "1.0" and "1" are. If a
            // matches b and b matches c, then a must match c too.
            const bool equivalent = !versionLess(a, b) && !versionLess(b, a);
            for (const auto& c : versions) {
                if (versionLess(a, b) && versionLess(b, c)) {
                    EXPECT_TRUE(versionLess(a, c)) << a << " " << b << " " << c;
                }
                if (equivalent && !versionLess(b, c) && !versionLess(c, b)) {
                    EXPECT_TRUE(!versionLess(a, c) && !versionLess(c, a)) << a << " ~ " << b << " ~ " << c;
                }
            }
        }
    }
    EXPECT_TRUE(versionLess("1.9.0.0", "1.10.0.0"));
    EXPECT_TRUE(versionLess("1.2", "1.2.1"));
    EXPECT_FALSE(versionLess("1.0", "1"));
    // An empty part counts as 0, so the two are equivalent and neither is less.
    EXPECT_FALSE(versionLess("1..2", "1.0.2"));
}

}  // namespace
}  // namespace vadrelo::collect
