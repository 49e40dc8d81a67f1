/*
 * Runs the path helpers against tables of paths and a fake machine. The drive and profile tests
 * fill the machine first and install it with a scope before calling the helper, which then sees
 * those drives and folders. The prefix and repeat tests work on text alone and need no machine.
 */
#include "collect/local_paths.hpp"

#include <gtest/gtest.h>

#include "winapi/fake/install.hpp"
#include "winapi/volume.hpp"

namespace vadrelo::collect {
namespace {

TEST(LocalPaths, IsLocalPathAsksOnlyTheDriveType) {
    winapi::fake::FakeMachine m;
    // One drive of each type, of which only the fixed and the RAM disk count as local. Q: is left
    // without an entry, to cover a letter that has no drive.
    m.drives['C'] = {winapi::DriveFixed};
    m.drives['D'] = {winapi::DriveRemovable};
    m.drives['N'] = {winapi::DriveRemote};
    m.drives['R'] = {winapi::DriveRAMDisk};
    m.drives['E'] = {winapi::DriveCDROM};
    winapi::fake::FakeMachineScope scope(m);
    struct Case {
        const char* path;
        bool want;
    };
    const Case cases[] = {
        {"C:\\Users\\x", true}, {"c:\\", true},        {"R:\\temp", true},    {"D:\\stick", false},
        {"N:\\share", false},   {"E:\\", false},       {"Q:\\absent", false}, {"C:", false},
        {"C:x", false},         {"\\\\srv\\s", false}, {"", false},           {"relative\\x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isLocalPath(c.path), c.want) << c.path;
}

TEST(LocalPaths, UnderDir) {
    struct Case {
        const char* path;
        const char* dir;
        bool want;
    };
    // Covers a folder equal to dir, a sibling that shares its beginning, and a parent. The Czech
    // row needs case folding beyond ASCII, since "Č" and "Ň" must match "č" and "ň".
    const Case cases[] = {
        {"C:\\Users\\Jan\\Documents", "C:\\Users\\Jan", true},
        {"c:\\users\\jan", "C:\\Users\\Jan", true},
        {"C:\\Users\\Jana", "C:\\Users\\Jan", false},
        {"C:\\Users", "C:\\Users\\Jan", false},
        {"C:\\Uživatelé\\ČEŇEK\\x", "C:\\uživatelé\\čeňek", true},
        {"C:\\anything", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(underDir(c.path, c.dir), c.want) << c.path << " in " << c.dir;
}

TEST(LocalPaths, BrowserProfiles) {
    winapi::fake::FakeMachine m;
    const std::string ud = "C:\\Users\\u\\AppData\\Local\\Google\\Chrome\\User Data";
    m.files.AddDir(ud + "\\Default");
    m.files.AddDir(ud + "\\Profile 1");
    m.files.AddDir(ud + "\\Profile");  // no space: not a profile
    m.files.AddDir(ud + "\\Guest Profile");
    m.files.AddDir(ud + "\\System Profile");
    m.files.AddDir(ud + "\\Profile 2", winapi::FileAttributeDirectory | winapi::FileAttributeReparsePoint);
    m.files.AddFile(ud + "\\Profile 3");  // a file
    // With Default, Profile 1 and Guest Profile this makes 33 folders that qualify, so the limit
    // of 16 has to cut the list.
    for (int i = 10; i < 40; ++i) m.files.AddDir(ud + "\\Profile " + std::to_string(i));
    winapi::fake::FakeMachineScope scope(m);
    const auto got = browserProfiles(ud);
    ASSERT_EQ(got.size(), MaxBrowserProfiles);
    for (const auto& p : got) {
        const std::string name = p.substr(ud.size() + 1);
        // The checks accept whichever 16 the listing yields first. The prefixes cover 10 to 39,
        // but also let through the reparse point "Profile 2" and the file "Profile 3", hence the
        // two exact checks after this.
        EXPECT_TRUE(name == "Default" || name == "Guest Profile" || name.starts_with("Profile 1") ||
                    name.starts_with("Profile 2") || name.starts_with("Profile 3"))
            << p;
        EXPECT_NE(name, "Profile 2");
        EXPECT_NE(name, "Profile 3");
    }
    EXPECT_TRUE(browserProfiles("C:\\missing").empty());
}

TEST(LocalPaths, UniqueStrings) {
    EXPECT_EQ(uniqueStrings({"temp", "dumps", "temp", "", "dumps", ""}),
              (std::vector<std::string>{"temp", "dumps", ""}));
}

}  // namespace
}  // namespace vadrelo::collect
