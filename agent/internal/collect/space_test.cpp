/*
 * Checks how space targets are listed, how page file entries are parsed, how a tree is walked and
 * how measured sizes become entries and messages, all against a FakeMachine instead of the real
 * system. A test first fills the machine with drives, registry values and files, then opens a
 * FakeMachineScope, under which the winapi calls answer from that machine. Time can be injected
 * through walkOptions.now, so limits are reached without waiting. Targets and entries are mostly
 * compared as text, one line each, which makes their order part of what is checked.
 */
#include <gtest/gtest.h>

#include <memory>

#include "collect/disks.hpp"
#include "collect/system_fixture_test.hpp"
#include "winapi/fake/install.hpp"

namespace vadrelo::collect {
namespace {

using winapi::fake::FakeMachine;

// These three repeat constants that space.cpp keeps in its unnamed namespace, so a key changed
// there has to be changed here as well.
constexpr const char* kUsf = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr const char* kSf = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char* kMm = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management";

// A major below 6 changes the local application data folder but not the profile, so a test for XP
// has to set e.profile itself.
environment userEnv(uint32_t major = 10) {
    environment e;
    e.windir = "C:\\Windows";
    e.systemDrive = "C:";
    e.profile = "C:\\Users\\eva";
    e.localAppData = major < 6 ? "C:\\Documents and Settings\\eva\\Local Settings\\Application Data"
                               : "C:\\Users\\eva\\AppData\\Local";
    e.major = major;
    return e;
}

void baseMachine(FakeMachine& m) {
    // The recycle bin is asked on fixed drives only, so C has to be one for its bin to count.
    m.drives['C'] = {winapi::DriveFixed};
    m.environment["USERPROFILE"] = "C:\\Users\\eva";
    // The trailing backslash is deliberate input: the expected user_temp rows end in Temp without
    // it.
    m.storage.tempDirectory = "C:\\Users\\eva\\AppData\\Local\\Temp\\";
}

// One line per target in the form "id kind path", so a mismatch shows the whole list at once and a
// wrong order fails like a wrong path.
std::string describe(const std::vector<spaceTarget>& ts) {
    std::string out;
    for (const auto& t : ts) out += t.id + (t.file ? " file " : t.personal ? " personal " : " dir ") + t.path + "\n";
    return out;
}

TEST(SpaceTargets, AllRowsInOrder) {
    FakeMachine m;
    baseMachine(m);
    const std::string chrome = "C:\\Users\\eva\\AppData\\Local\\Google\\Chrome\\User Data";
    // System Profile has no rows in the expected text: browserProfiles leaves it out, while Guest
    // Profile counts as a profile like the others.
    for (const char* p : {"Default", "Profile 1", "Guest Profile", "System Profile"}) m.files.AddDir(chrome + "\\" + p);
    m.files.AddDir("C:\\Users\\eva\\AppData\\Local\\Mozilla\\Firefox\\Profiles\\ab12.default-release");
    // A plain file among the profile folders; without the IsDir test it would add a row ending in
    // profiles.ini\cache2.
    m.files.AddFile("C:\\Users\\eva\\AppData\\Local\\Mozilla\\Firefox\\Profiles\\profiles.ini");
    m.registry.SetMultiString(winapi::HKeyLocalMachine, kMm, "ExistingPageFiles",
                              {"\\??\\C:\\pagefile.sys", "\\??\\D:\\pagefile.sys", "C:", "\\??\\X"});
    // Exercises both clean-up steps: the variable expands and the last backslash goes, giving
    // C:\Users\eva\Documents.
    m.registry.SetString(winapi::HKeyCurrentUser, kUsf, "Personal", "%USERPROFILE%\\Documents\\", winapi::RegExpandSZ);
    m.registry.SetString(winapi::HKeyCurrentUser, kUsf, "Desktop", "");
    // The desktop row must come from this second key: it ends in Plocha, while the fallback in the
    // profile would end in Desktop.
    m.registry.SetString(winapi::HKeyCurrentUser, kSf, "Desktop", "C:\\Users\\eva\\Plocha");
    // The machine has no ONEDRIVE variable, so the percent signs remain, the empty fallback is
    // taken and no music row appears.
    m.registry.SetString(winapi::HKeyCurrentUser, kUsf, "My Music", "%ONEDRIVE%\\Music", winapi::RegExpandSZ);
    // A folder outside the profile keeps its path in the target list; hiding it is left to the
    // measuring step.
    m.registry.SetString(winapi::HKeyCurrentUser, kUsf, "My Pictures", "D:\\Fotky");
    winapi::fake::FakeMachineScope scope(m);
    const std::string want =
        "user_temp dir C:\\Users\\eva\\AppData\\Local\\Temp\n"
        "windows_temp dir C:\\Windows\\Temp\n"
        "windows_update_cache dir C:\\Windows\\SoftwareDistribution\\Download\n"
        "crash_dumps dir C:\\Windows\\Minidump\n"
        "crash_dumps file C:\\Windows\\MEMORY.DMP\n"
        "crash_dumps dir C:\\Users\\eva\\AppData\\Local\\CrashDumps\n"
        "hibernation_file file C:\\hiberfil.sys\n"
        "page_file file C:\\pagefile.sys\n"
        "page_file file D:\\pagefile.sys\n"
        "browser_cache dir " +
        chrome +
        "\\Default\\Cache\n"
        "browser_cache dir " +
        chrome +
        "\\Default\\Code Cache\n"
        "browser_cache dir " +
        chrome +
        "\\Guest Profile\\Cache\n"
        "browser_cache dir " +
        chrome +
        "\\Guest Profile\\Code Cache\n"
        "browser_cache dir " +
        chrome +
        "\\Profile 1\\Cache\n"
        "browser_cache dir " +
        chrome +
        "\\Profile 1\\Code Cache\n"
        "browser_cache dir C:\\Users\\eva\\AppData\\Local\\Opera Software\\Opera Stable\\Cache\n"
        "browser_cache dir C:\\Users\\eva\\AppData\\Local\\Microsoft\\Windows\\INetCache\n"
        "browser_cache dir C:\\Users\\eva\\AppData\\Local\\Microsoft\\Windows\\Temporary Internet Files\n"
        "browser_cache dir C:\\Users\\eva\\AppData\\Local\\Mozilla\\Firefox\\Profiles\\ab12.default-release\\cache2\n"
        "downloads personal C:\\Users\\eva\\Downloads\n"
        "desktop personal C:\\Users\\eva\\Plocha\n"
        "documents personal C:\\Users\\eva\\Documents\n"
        "pictures personal D:\\Fotky\n"
        "windows_old dir C:\\Windows.old\n";
    EXPECT_EQ(describe(spaceTargets(userEnv())), want);
}

// Two stages on one machine: an XP environment with its older folders, then the same environment
// with profile and local data unknown.
TEST(SpaceTargets, XPAndMissingFolders) {
    FakeMachine m;
    baseMachine(m);
    winapi::fake::FakeMachineScope scope(m);
    environment e = userEnv(5);
    e.profile = "C:\\Documents and Settings\\eva";
    const auto ts = spaceTargets(e);
    const std::string all = describe(ts);
    EXPECT_NE(all.find("browser_cache dir C:\\Documents and Settings\\eva\\Local Settings\\Temporary Internet Files\n"),
              std::string::npos)
        << all;
    // No ExistingPageFiles value was set, so this row comes from the system drive.
    EXPECT_NE(all.find("page_file file C:\\pagefile.sys\n"), std::string::npos) << all;
    // The search is case-sensitive, so the "Documents and Settings" within the other paths does
    // not match the id.
    EXPECT_EQ(all.find("documents"), std::string::npos) << "no fallback for documents";

    // Both are cleared because browser rows have two sources: the local data folder, and below
    // major 6 the profile too.
    e.localAppData.clear();
    e.profile.clear();
    const std::string bare = describe(spaceTargets(e));
    EXPECT_EQ(bare.find("browser_cache"), std::string::npos) << bare;
    EXPECT_EQ(bare.find("downloads"), std::string::npos) << bare;
    // Refers to the folder in the user's local data; the crash_dumps rows below the Windows folder
    // remain and do not match this spelling.
    EXPECT_EQ(bare.find("CrashDumps"), std::string::npos) << bare;
}

TEST(PageFiles, UsableEntriesOrTheSystemDrive) {
    const struct {
        const char* name;
        std::optional<std::vector<std::string>> value;
        std::vector<std::string> want;
    } cases[] = {
        {"two drives",
         std::vector<std::string>{"\\??\\C:\\pagefile.sys", "\\??\\D:\\pagefile.sys"},
         {"C:\\pagefile.sys", "D:\\pagefile.sys"}},
        {"empty value", std::vector<std::string>{}, {"C:\\pagefile.sys"}},
        {"nothing usable", std::vector<std::string>{"\\??\\C:\\", "pagefile.sys", "\\??\\"}, {"C:\\pagefile.sys"}},
        {"without prefix", std::vector<std::string>{"E:\\swap\\pagefile.sys"}, {"E:\\swap\\pagefile.sys"}},
        {"no value", std::nullopt, {"C:\\pagefile.sys"}},
    };
    for (const auto& c : cases) {
        // A new machine for each case, so no registry value carries over into "no value".
        FakeMachine m;
        if (c.value) m.registry.SetMultiString(winapi::HKeyLocalMachine, kMm, "ExistingPageFiles", *c.value);
        winapi::fake::FakeMachineScope scope(m);
        EXPECT_EQ(pageFiles(userEnv()), c.want) << c.name;
    }
}

// A clock that answers the given times in turn, then the last one for ever.
std::function<Clock::time_point()> steppingClock(std::vector<Clock::time_point> times) {
    // The position is shared through the pointer because std::function copies its target: a copy
    // holding its own index would begin again at the first time.
    auto state = std::make_shared<std::pair<std::vector<Clock::time_point>, size_t>>(std::move(times), 0);
    return [state] {
        auto& [ts, i] = *state;
        // The index keeps rising while min holds the lookup at the last element. With times {a, b}
        // the readings are a, b, b and so on; the list needs at least one time.
        return ts[std::min(i++, ts.size() - 1)];
    };
}

// One tree and the result its walk must give. The two limits default to the real ones, so a case
// names them only when it wants to hit them.
struct WalkCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture and must build
    // everything from the machine they are given.
    void (*tree)(FakeMachine&);
    // The braces in the table fill bytes, files, truncated, denied and rootError in this order;
    // what is left out stays at its default.
    walkResult want;
    size_t maxPending = MaxPendingDirs;
    int64_t pendingBytes = collect::MaxPendingBytes;
};

constexpr const char* kRoot = "C:\\T";

void add(FakeMachine& m, const std::string& rel, int64_t size, uint32_t attrs = 0x20) {
    m.files.AddSizedFile(std::string(kRoot) + "\\" + rel, size, attrs);
}

TEST(WalkTree, Table) {
    const WalkCase cases[] = {
        {"nested files",
         [](FakeMachine& m) {
             // Sizes of different magnitude show in the sum which file is missing: 1 + 10 + 100 =
             // 111. Folders do not add to the 3 files.
             add(m, "a", 1);
             add(m, "d\\b", 10);
             add(m, "d\\e\\f\\c", 100);
         },
         {111, 3}},
        {"empty root", [](FakeMachine& m) { m.files.AddDir(kRoot); }, {0, 0}},
        {"excluded folder is not entered",
         [](FakeMachine& m) {
             // The walk is given c:\t\pictures as excluded, so the 1000 bytes below Pictures stay
             // out although the letter case differs.
             add(m, "a", 1);
             add(m, "Pictures\\p", 1000);
         },
         {1, 1}},
        {"reparse points neither entered nor counted",
         [](FakeMachine& m) {
             add(m, "a", 1);
             // Both 0x410 here and 0x420 below carry the 0x400 reparse flag, one on a folder and
             // one on a file. Following the link would add 1000 bytes, counting the other 50, so
             // just the 1 byte of a may remain.
             m.files.AddDir("C:\\T\\link", 0x410);
             add(m, "link\\inside", 1000);
             add(m, "symlinked-file", 50, 0x420);
         },
         {1, 1}},
        {"remote data is not counted",
         [](FakeMachine& m) {
             // The three files of 100 bytes have their data elsewhere and take no room on this
             // disk. The pinned one is kept locally and counts, giving 2 + 4 = 6 bytes in 2 files.
             add(m, "local", 2);
             add(m, "offline", 100, 0x1020);
             add(m, "recall-open", 100, 0x40020);
             add(m, "recall-data", 100, 0x400020);
             add(m, "pinned", 4, 0x80020);
         },
         {6, 2}},
        {"denied subfolder",
         [](FakeMachine& m) {
             // A subfolder that cannot be listed sets denied but leaves the walk going, and the
             // bytes found beside it are kept.
             add(m, "a", 1);
             add(m, "secret\\s", 1000);
             m.files.FailListing("C:\\T\\secret", winapi::ErrorAccessDenied);
         },
         {1, 1, false, true}},
        {"denied root",
         [](FakeMachine& m) {
             // When the root itself cannot be listed, rootError is set and denied stays false, so
             // the caller can tell no result from a partial one.
             add(m, "a", 1);
             m.files.FailListing(kRoot, winapi::ErrorAccessDenied);
         },
         {0, 0, false, false, true}},
        {"pending limit: the current listing ends the walk",
         [](FakeMachine& m) {
             // With room for 2 waiting folders the third one ends the walk, but the listing in
             // progress is finished: z, which comes after the folders, still counts, giving 1 + 2
             // = 3. The files of 100 bytes are missing because not even the folders already
             // waiting are entered.
             add(m, "a", 1);
             for (const char* d : {"d1\\x", "d2\\x", "d3\\x", "d4\\x"}) add(m, d, 100);
             add(m, "z", 2);
         },
         {3, 2, true},
         2},
        {"pending bytes limit: long names end the walk as well",
         [](FakeMachine& m) {
             add(m, "a", 1);
             // Each folder path is 5 + 41 = 46 bytes long: two make 92, three make 138 and pass
             // the limit of 100. The number of folders stays at its normal limit, so the lengths
             // alone must stop the walk.
             for (char c : {'1', '2', '3', '4'}) add(m, std::string(40, 'd') + c + "\\x", 100);
             add(m, "z", 2);
         },
         {3, 2, true},
         MaxPendingDirs,
         100},
    };
    for (const auto& c : cases) {
        FakeMachine m;
        c.tree(m);
        winapi::fake::FakeMachineScope scope(m);
        walkOptions opts;
        opts.maxPending = c.maxPending;
        opts.maxPendingPathBytes = c.pendingBytes;
        // The deadline is an hour off, so a truncated result here can come only from the pending
        // limits. The excluded path is given in lower case, as collectSpaceUsage gives it.
        const auto r = walkTree(kRoot, Clock::now() + std::chrono::hours(1), {"c:\\t\\pictures"}, opts);
        EXPECT_EQ(r.bytes, c.want.bytes) << c.name;
        EXPECT_EQ(r.files, c.want.files) << c.name;
        EXPECT_EQ(r.truncated, c.want.truncated) << c.name;
        EXPECT_EQ(r.denied, c.want.denied) << c.name;
        EXPECT_EQ(r.rootError, c.want.rootError) << c.name;
    }
}

TEST(WalkTree, ClockIsReadEvery256EntriesAndStopsTheWalk) {
    FakeMachine m;
    // More than 512 entries, so a walk that failed to stop at the first reading would read the
    // clock again and show up in calls.
    for (int i = 0; i < 600; ++i) add(m, "f" + std::to_string(i), 1);
    add(m, "sub\\later", 1000);
    winapi::fake::FakeMachineScope scope(m);
    const auto t0 = Clock::now();
    int calls = 0;
    walkOptions opts;
    // Every reading is one second past the deadline passed below, so the very first one must end
    // the walk.
    opts.now = [&] {
        ++calls;
        return t0 + std::chrono::seconds(7);
    };
    const auto r = walkTree(kRoot, t0 + std::chrono::seconds(6), {}, opts);
    EXPECT_TRUE(r.truncated);
    // One call also proves that walkTree does not read the clock on entry; the stepping clocks in
    // the tests below rely on that when they assign readings to targets.
    EXPECT_EQ(calls, 1) << "the clock is read at the 256th entry only";
    // The 256th entry triggers the reading and is not counted itself, which leaves 255 files.
    EXPECT_EQ(r.files + 1, 256) << "entries before the 256th are counted";
    EXPECT_LT(r.bytes, 1000) << "the subfolder is not walked";
}

// Holds the machine and the context across a test, so messages gathered by run() can be read from
// ctx_ afterwards.
class SpaceUsageTest : public ::testing::Test {
protected:
    void SetUp() override { baseMachine(m_); }
    std::vector<model::SpaceUsage> run(const walkOptions& opts = {}, bool elevated = false) {
        // The scope lasts for this one call; the tests set up m_ before it.
        winapi::fake::FakeMachineScope scope(m_);
        environment e = userEnv();
        e.elevated = elevated;
        return collectSpaceUsage(ctx_, e, opts);
    }
    // The file count is printed only where there is one, so single files such as the hibernation
    // file show just their size. A hidden path leaves two spaces in a row.
    std::string listing(const std::vector<model::SpaceUsage>& us) {
        std::string out;
        for (const auto& u : us)
            out += u.ID + " " + u.Path + " " + std::to_string(u.Bytes) +
                   (u.Files ? " " + std::to_string(*u.Files) : "") + (u.Truncated ? " truncated" : "") + "\n";
        return out;
    }
    FakeMachine m_;
    // 50 seconds lie beyond the 20 of the whole step, so the step's own limit applies unless a
    // test replaces the context.
    Context ctx_{"disks", Clock::now() + std::chrono::seconds(50)};
};

TEST_F(SpaceUsageTest, EntriesInTargetOrderWithRecycleBinFirst) {
    m_.drives['C'].RecycleBin = winapi::RecycleBinInfo{1000, 10};
    m_.drives['D'] = {winapi::DriveFixed};
    // The bins of C and D are added up: 1000 + 500 = 1500 bytes and 10 + 5 = 15 items, under the
    // path of the system drive.
    m_.drives['D'].RecycleBin = winapi::RecycleBinInfo{500, 5};
    m_.drives['E'] = {winapi::DriveRemovable};
    m_.drives['E'].RecycleBin = winapi::RecycleBinInfo{7, 7};  // removable bins are not asked
    // The videos folder is placed on this remote drive; although its file exists, it must yield
    // neither an entry nor a message.
    m_.drives['N'] = {winapi::DriveRemote};
    m_.files.AddSizedFile("C:\\Users\\eva\\AppData\\Local\\Temp\\t.tmp", 5);
    m_.files.AddSizedFile("C:\\Windows\\Temp\\w.tmp", 7);
    m_.files.AddSizedFile("C:\\hiberfil.sys", 3000);
    m_.files.AddSizedFile("C:\\pagefile.sys", 4000);
    m_.files.AddDir("C:\\Windows\\MEMORY.DMP");  // a folder is no dump file
    m_.files.AddSizedFile("C:\\Users\\eva\\Documents\\a.docx", 11);
    // Lies inside Documents but is a target of its own, so documents reports 11 bytes, not 211.
    m_.files.AddSizedFile("C:\\Users\\eva\\Documents\\Obrázky\\p.jpg", 200);
    m_.files.AddSizedFile("D:\\Data\\Hudba\\song.mp3", 300);
    m_.files.AddSizedFile("C:\\Users\\eva\\Downloads\\setup.exe", 9);
    m_.registry.SetString(winapi::HKeyCurrentUser, kUsf, "Personal", "C:\\Users\\eva\\Documents");
    m_.registry.SetString(winapi::HKeyCurrentUser, kUsf, "My Pictures", "C:\\Users\\eva\\Documents\\Obrázky");
    // Outside the profile, so the music entry keeps its size but comes with an empty path.
    m_.registry.SetString(winapi::HKeyCurrentUser, kUsf, "My Music", "D:\\Data\\Hudba");
    m_.registry.SetString(winapi::HKeyCurrentUser, kUsf, "My Video", "N:\\Videa");
    m_.files.AddSizedFile("N:\\Videa\\film.mkv", 1);
    const auto got = run();
    EXPECT_EQ(listing(got),
              "recycle_bin C:\\$Recycle.Bin 1500 15\n"
              "user_temp C:\\Users\\eva\\AppData\\Local\\Temp 5 1\n"
              "windows_temp C:\\Windows\\Temp 7 1\n"
              "hibernation_file C:\\hiberfil.sys 3000\n"
              "page_file C:\\pagefile.sys 4000\n"
              "downloads C:\\Users\\eva\\Downloads 9 1\n"
              "documents C:\\Users\\eva\\Documents 11 1\n"
              "pictures C:\\Users\\eva\\Documents\\Obrázky 200 1\n"
              "music  300 1\n");
    // The many targets that do not exist on this machine are passed over without a message.
    EXPECT_TRUE(ctx_.Errors().empty());
}

TEST_F(SpaceUsageTest, SamePathUnderTwoIdsIsMeasuredOnce) {
    // Differs from windows_temp's path in letter case and trailing backslashes. Both are evened
    // out before comparing, so windows_temp is skipped and the entry keeps the id and spelling of
    // user_temp.
    m_.storage.tempDirectory = "C:\\WINDOWS\\Temp\\\\";
    m_.files.AddSizedFile("C:\\Windows\\Temp\\w.tmp", 7);
    EXPECT_EQ(listing(run()), "user_temp C:\\WINDOWS\\Temp 7 1\n");
}

TEST_F(SpaceUsageTest, TimeOutAndDeniedEntries) {
    m_.files.AddSizedFile("C:\\Users\\eva\\AppData\\Local\\Temp\\t.tmp", 5);
    m_.files.AddSizedFile("C:\\Windows\\Temp\\w.tmp", 7);
    m_.files.FailListing("C:\\Windows\\Temp", winapi::ErrorAccessDenied);
    m_.files.AddSizedFile("C:\\Windows\\Minidump\\d.dmp", 7);
    m_.files.FailListing("C:\\Windows\\Minidump", winapi::ErrorAccessDenied);
    m_.files.AddSizedFile("C:\\Users\\eva\\Downloads\\a", 1);
    m_.files.AddSizedFile("C:\\Users\\eva\\Music\\b", 1);
    m_.files.AddSizedFile("C:\\Users\\eva\\Music2\\b", 1);
    m_.registry.SetString(winapi::HKeyCurrentUser, kUsf, "My Music", "C:\\Users\\eva\\Music");
    // Videos come before music in the target list, and the expected message follows that order
    // rather than the order of these calls.
    m_.registry.SetString(winapi::HKeyCurrentUser, kUsf, "My Video", "C:\\Users\\eva\\Music2");
    const auto t0 = Clock::now();
    // Start, user_temp, windows_temp and the minidumps in time; later targets too late.
    walkOptions opts;
    // The first reading sets the limit at t0 + 20 s, and the fifth, at 21 s, is past it. Files and
    // absent folders take no reading, and these small trees end before the walk would take one, so
    // the count comes out exact.
    opts.now = steppingClock({t0, t0, t0, t0, t0 + std::chrono::seconds(21)});
    const auto got = run(opts);
    EXPECT_EQ(listing(got), "user_temp C:\\Users\\eva\\AppData\\Local\\Temp 5 1\n");
    // The desktop folder does not exist, so it is not among the timed-out names. The time limit is
    // told before the denied folders, whatever order they occurred in.
    EXPECT_EQ(
        testutil::entries(ctx_),
        (std::vector<std::string>{"disks.space_usage: Časový limit vypršel, nezměřeno: downloads, videos, music.",
                                  "disks.space_usage: Bez práv správce nelze změřit: windows_temp, crash_dumps."}));
}

// Elevation is advised only for access denied to a process that is not elevated; other
// failures to list a target's folder are told with their own cause.
TEST(SpaceUsage, RootFailureTextsByCause) {
    struct Case {
        const char* name;
        uint32_t code;
        bool elevated;
        std::string entry;
    };
    // The expected reasons are built with shortError from the same codes, so the test does not
    // depend on the wording of the system messages.
    const std::string space = "disks.space_usage: ";
    const Case cases[] = {
        {"denied, not elevated", winapi::ErrorAccessDenied, false,
         space + "Bez práv správce nelze změřit: windows_temp."},
        {"denied, elevated", winapi::ErrorAccessDenied, true,
         space + "Složky se nepodařilo přečíst: windows_temp (" +
             shortError(winapi::SystemError(winapi::ErrorAccessDenied)) + ")."},
        {"gone meanwhile, not elevated", winapi::ErrorPathNotFound, false,
         space + "Složky se nepodařilo přečíst: windows_temp (" +
             shortError(winapi::SystemError(winapi::ErrorPathNotFound)) + ")."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMachine m;
        baseMachine(m);
        m.files.AddSizedFile("C:\\Windows\\Temp\\w.tmp", 7);
        // Only the listing fails: the folder still has its attributes, so the target gets as far
        // as the walk and fails there as its root.
        m.files.FailListing("C:\\Windows\\Temp", c.code);
        winapi::fake::FakeMachineScope scope(m);
        environment e = userEnv();
        e.elevated = c.elevated;
        Context ctx("disks", Clock::now() + std::chrono::seconds(50));
        // A root that could not be read must give no entry at all, since one with 0 bytes would
        // look like an empty folder.
        for (const auto& u : collectSpaceUsage(ctx, e)) EXPECT_NE(u.ID, "windows_temp");
        EXPECT_EQ(testutil::entries(ctx), std::vector<std::string>{c.entry});
    }
}

// Firefox profiles are listed only while the target list is short: with many profiles the
// list stops growing at 48 targets, and the user's own folders still follow.
TEST(SpaceTargets, FirefoxListingStopsAt48Targets) {
    FakeMachine m;
    baseMachine(m);
    const std::string firefox = "C:\\Users\\eva\\AppData\\Local\\Mozilla\\Firefox\\Profiles\\";
    for (int i = 0; i < 60; ++i) m.files.AddDir(firefox + "p" + std::to_string(i) + ".default");
    winapi::fake::FakeMachineScope scope(m);
    const auto targets = spaceTargets(userEnv());
    size_t beforePersonal = 0, firefoxCaches = 0;
    for (const auto& t : targets) {
        // Leaves out what is added after the Firefox listing, so the count is the length of the
        // list at the moment it stopped.
        if (t.personal || t.id == "windows_old") continue;
        ++beforePersonal;
        if (t.path.find("\\Firefox\\") != std::string::npos) ++firefoxCaches;
    }
    // Here 11 targets come before Firefox: six for temp, update and dump places, the hibernation
    // file, one page file, Opera and two Internet caches. That leaves 37 of the 60 profiles, but
    // the checks below allow a range so that a new fixed target does not break them.
    EXPECT_EQ(beforePersonal, 48u);
    EXPECT_GT(firefoxCaches, 0u);
    EXPECT_LT(firefoxCaches, 60u);
    EXPECT_EQ(targets.back().id, "windows_old");
}

// How one directory target comes out of the measuring step.
TEST(SpaceUsage, DirectoryTargetOutcomes) {
    using namespace std::chrono_literals;
    struct Case {
        const char* name;
        void (*tree)(FakeMachine&);
        // Functions of the start time rather than times, because t0 is first known inside the
        // loop.
        std::vector<Clock::time_point (*)(Clock::time_point)> clock;  // offsets of the successive readings
        std::string want;                                             // windows_temp's entry, or empty for none
    };
    const auto at0 = [](Clock::time_point t) { return t; };
    const auto at7 = [](Clock::time_point t) { return t + 7s; };
    const Case cases[] = {
        {"a denied subfolder marks the target truncated",
         [](FakeMachine& m) {
             // The 5 bytes beside the locked folder are reported, its 9 are not, and the mark says
             // the sum is incomplete.
             m.files.AddSizedFile("C:\\Windows\\Temp\\a", 5);
             m.files.AddSizedFile("C:\\Windows\\Temp\\locked\\b", 9);
             m.files.FailListing("C:\\Windows\\Temp\\locked", winapi::ErrorAccessDenied);
         },
         {at0},
         "windows_temp C:\\Windows\\Temp 5 1 truncated"},
        {"a reparse-point root is not measured",
         [](FakeMachine& m) {
             // The target is given up on its attributes, before the walk could count the 5 bytes
             // behind the link.
             m.files.AddDir("C:\\Windows\\Temp", 0x410);
             m.files.AddSizedFile("C:\\Windows\\Temp\\a", 5);
         },
         {at0},
         ""},
        {"the 6 s limit of one target stops its walk",
         [](FakeMachine& m) {
             // 300 files are enough to reach the 256th entry, where the walk reads the clock.
             for (int i = 0; i < 300; ++i) m.files.AddSizedFile("C:\\Windows\\Temp\\f" + std::to_string(i), 1);
         },
         // The overall start, windows_temp's start, then 7 s later at its 256th entry: within
         // the 20 s of the whole step, past the 6 s of the target.
         {at0, at0, at7},
         "windows_temp C:\\Windows\\Temp 255 255 truncated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMachine m;
        baseMachine(m);
        // This folder is not created, so user_temp takes no reading and the second one belongs to
        // windows_temp.
        m.storage.tempDirectory = "C:\\Users\\eva\\AppData\\Local\\Temp\\";
        c.tree(m);
        winapi::fake::FakeMachineScope scope(m);
        const auto t0 = Clock::now();
        std::vector<Clock::time_point> times;
        for (auto f : c.clock) times.push_back(f(t0));
        walkOptions opts;
        opts.now = steppingClock(times);
        Context ctx("disks", t0 + 50s);
        // Stays empty when windows_temp has no entry, which is what an empty want stands for.
        std::string got;
        for (const auto& u : collectSpaceUsage(ctx, userEnv(), opts))
            if (u.ID == "windows_temp")
                got = u.ID + " " + u.Path + " " + std::to_string(u.Bytes) + " " + std::to_string(u.Files.value_or(-1)) +
                      (u.Truncated ? " truncated" : "");
        EXPECT_EQ(got, c.want);
        // A partial measurement is told by the truncated mark alone, and a link in place of the
        // folder is not told at all.
        EXPECT_TRUE(ctx.Errors().empty());
    }
}

TEST_F(SpaceUsageTest, SectionDeadlineBoundsTheWalk) {
    m_.files.AddSizedFile("C:\\Users\\eva\\AppData\\Local\\Temp\\t.tmp", 5);
    // A context whose deadline has passed is nearer than the 20 seconds of the step, so the first
    // folder that exists is already too late. No bin answers on this machine, which leaves the
    // result empty.
    ctx_ = Context("disks", Clock::now() - std::chrono::seconds(1));
    EXPECT_TRUE(run().empty());
    EXPECT_EQ(testutil::entries(ctx_),
              std::vector<std::string>{"disks.space_usage: Časový limit vypršel, nezměřeno: user_temp."});
}

TEST_F(SpaceUsageTest, AtMost64Entries) {
    const std::string chrome = "C:\\Users\\eva\\AppData\\Local\\Google\\Chrome\\User Data";
    const std::string edge = "C:\\Users\\eva\\AppData\\Local\\Microsoft\\Edge\\User Data";
    const std::string brave = "C:\\Users\\eva\\AppData\\Local\\BraveSoftware\\Brave-Browser\\User Data";
    for (const auto& ud : {chrome, edge, brave}) {
        // 3 browsers with 16 profiles and 2 caches each give 96 entries, well over the cap.
        // Nothing else exists on the machine, so Chrome's 32 and Edge's 32 fill the 64 and Brave
        // is cut off.
        for (int i = 1; i <= 16; ++i) {
            const std::string p = ud + "\\Profile " + std::to_string(i);
            m_.files.AddSizedFile(p + "\\Cache\\c", 1);
            m_.files.AddSizedFile(p + "\\Code Cache\\c", 1);
        }
    }
    const auto got = run();
    // Stops the test on a wrong size, since back() below needs at least one entry.
    ASSERT_EQ(got.size(), MaxSpaceEntries);
    // Profiles come in listing order (here by name): Edge's last one ends the 64.
    EXPECT_EQ(got.back().Path, edge + "\\Profile 9\\Code Cache");
}

TEST(RecycleBin, XPPathAndNoAnswer) {
    FakeMachine m;
    baseMachine(m);
    // A bin that answers with zeros is still an answer, so its entry must appear with 0 files.
    m.drives['C'].RecycleBin = winapi::RecycleBinInfo{0, 0};
    {
        // The inner block closes this scope before the machine is changed and a second scope is
        // opened for it.
        winapi::fake::FakeMachineScope scope(m);
        Context ctx("disks", Clock::now() + std::chrono::seconds(50));
        const auto got = collectSpaceUsage(ctx, userEnv(5));
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got[0].ID, "recycle_bin");
        EXPECT_EQ(got[0].Path, "C:\\RECYCLER");
        EXPECT_EQ(got[0].Files, 0);
    }
    // Now no drive can answer, and as no target exists on the machine either, the whole result
    // must be empty.
    m.storage.recycleBinQueryMissing = true;
    winapi::fake::FakeMachineScope scope(m);
    Context ctx("disks", Clock::now() + std::chrono::seconds(50));
    EXPECT_TRUE(collectSpaceUsage(ctx, userEnv()).empty());
}

}  // namespace
}  // namespace vadrelo::collect
