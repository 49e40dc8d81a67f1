// Space taken by well-known places: temporary folders, caches, dumps, the hibernation and
// page files, the recycle bin, an old Windows and the user's own folders.
#include <algorithm>
#include <unordered_set>

#include "collect/disks.hpp"
#include "collect/local_paths.hpp"
#include "parse/unicode.hpp"
#include "winapi/files.hpp"
#include "winapi/registry.hpp"
#include "winapi/volume.hpp"

namespace vadrelo::collect {
namespace {

constexpr std::string_view kUserShellFolders =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr std::string_view kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr std::string_view kMemoryManagement = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management";

// Firefox profiles are listed only while the list is short; many profiles would crowd out
// the user's own folders.
constexpr size_t kFirefoxListingStop = 48;

constexpr auto kOverallLimit = std::chrono::seconds(20);
constexpr auto kTargetLimit = std::chrono::seconds(6);

// Keeps the targets in the order they are added, which later decides what is measured first. The
// two flags of an entry are file and personal, in that order, and no adder sets both.
class targetList {
public:
    void dir(std::string id, std::string path) {
        path = withoutTrailingBackslashes(std::move(path));
        if (!path.empty()) list_.push_back({std::move(id), std::move(path), false, false});
    }
    void file(std::string id, std::string path) { list_.push_back({std::move(id), std::move(path), true, false}); }
    void personal(std::string id, std::string path) {
        if (!path.empty()) list_.push_back({std::move(id), std::move(path), false, true});
    }
    size_t size() const { return list_.size(); }
    std::vector<spaceTarget> take() { return std::move(list_); }

private:
    std::vector<spaceTarget> list_;
};

void browserCaches(targetList& t, const std::string& local) {
    for (const char* userData :
         {"\\Google\\Chrome\\User Data", "\\Microsoft\\Edge\\User Data", "\\BraveSoftware\\Brave-Browser\\User Data"}) {
        for (const auto& profile : browserProfiles(local + userData)) {
            t.dir("browser_cache", profile + "\\Cache");
            t.dir("browser_cache", profile + "\\Code Cache");
        }
    }
    t.dir("browser_cache", local + "\\Opera Software\\Opera Stable\\Cache");
    t.dir("browser_cache", local + "\\Microsoft\\Windows\\INetCache");
    t.dir("browser_cache", local + "\\Microsoft\\Windows\\Temporary Internet Files");
    const std::string firefox = local + "\\Mozilla\\Firefox\\Profiles";
    (void)winapi::ReadDir(firefox, [&](const winapi::DirEntry& e) {
        // Counts all targets so far, not just Firefox's. Returning false ends the listing, so with
        // 48 already there not one profile is added.
        if (t.size() >= kFirefoxListingStop) return false;
        if (e.IsDir()) t.dir("browser_cache", firefox + "\\" + e.Name + "\\cache2");
        return true;
    });
}

}  // namespace

// Asks User Shell Folders first and Shell Folders when that gives nothing. The switch happens
// before expansion, so a value that exists but cannot be resolved goes to the fallback, not to the
// second key.
std::string userFolder(std::string_view name, const std::string& fallback) {
    std::string v = winapi::ReadString(winapi::HKeyCurrentUser, kUserShellFolders, winapi::ViewNative, name);
    if (v.empty()) v = winapi::ReadString(winapi::HKeyCurrentUser, kShellFolders, winapi::ViewNative, name);
    v = withoutTrailingBackslashes(winapi::ExpandEnv(v));
    // A percent sign left after expansion means a variable that is not set; %ONEDRIVE%\Music would
    // otherwise be taken for a relative path.
    if (v.empty() || v.find('%') != std::string::npos) return fallback;
    return v;
}

std::vector<std::string> pageFiles(const environment& e) {
    std::vector<std::string> out;
    const winapi::Key key = winapi::OpenKey(winapi::HKeyLocalMachine, kMemoryManagement, winapi::ViewNative);
    if (key) {
        for (std::string entry : key.MultiString("ExistingPageFiles").value_or(std::vector<std::string>{})) {
            if (entry.starts_with("\\??\\")) entry.erase(0, 4);
            if (entry.size() > 3 && entry[1] == ':') out.push_back(std::move(entry));
        }
    }
    if (out.empty()) out.push_back(e.systemDrive + "\\pagefile.sys");
    return out;
}

// The order matters: when two targets share a path the first one's id is used, and the later
// targets are the first to lose out to the time limit and to the cap on entries.
std::vector<spaceTarget> spaceTargets(const environment& e) {
    targetList t;
    t.dir("user_temp", winapi::LongPath(withoutTrailingBackslashes(winapi::TempDirectory())));
    t.dir("windows_temp", e.windir + "\\Temp");
    t.dir("windows_update_cache", e.windir + "\\SoftwareDistribution\\Download");
    t.dir("crash_dumps", e.windir + "\\Minidump");
    t.file("crash_dumps", e.windir + "\\MEMORY.DMP");
    const std::string& local = e.localAppData;
    if (!local.empty()) t.dir("crash_dumps", local + "\\CrashDumps");
    t.file("hibernation_file", e.systemDrive + "\\hiberfil.sys");
    for (auto& p : pageFiles(e)) t.file("page_file", std::move(p));
    if (!local.empty()) browserCaches(t, local);
    if (!e.profile.empty() && e.major < 6)
        t.dir("browser_cache", e.profile + "\\Local Settings\\Temporary Internet Files");
    const auto inProfile = [&](const char* name) {
        // An empty result makes personal() drop the target; without this test a missing profile
        // would yield \Downloads.
        return e.profile.empty() ? std::string() : e.profile + "\\" + name;
    };
    t.personal("downloads", userFolder("{374DE290-123F-4565-9164-39C4925E467B}", inProfile("Downloads")));
    t.personal("desktop", userFolder("Desktop", inProfile("Desktop")));
    // These four have no fallback: without a usable registry value the folder is left out.
    t.personal("documents", userFolder("Personal", ""));
    t.personal("pictures", userFolder("My Pictures", ""));
    t.personal("videos", userFolder("My Video", ""));
    t.personal("music", userFolder("My Music", ""));
    t.dir("windows_old", e.systemDrive + "\\Windows.old");
    return t.take();
}

namespace {

std::optional<model::SpaceUsage> recycleBin(const environment& e) {
    const uint32_t mask = winapi::LogicalDrives();
    // Tells an empty bin, reported with zeros, from no drive answering, which gives no entry at
    // all.
    bool answered = false;
    model::SpaceUsage u;
    u.ID = "recycle_bin";
    int64_t items = 0;
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        // Bit 0 is drive A, so C is bit 2, mask 4.
        if ((mask & (1u << (letter - 'A'))) == 0) continue;
        const std::string root{letter, ':', '\\'};
        if (winapi::DriveType(root) != winapi::DriveFixed) continue;
        if (auto bin = winapi::RecycleBin(root)) {
            answered = true;
            u.Bytes += bin->Bytes;
            items += bin->Items;
        }
    }
    if (!answered) return std::nullopt;
    u.Files = items;
    // The totals cover the fixed drives that answered, while the path names just the system
    // drive's folder.
    u.Path = e.systemDrive + (e.major < 6 ? "\\RECYCLER" : "\\$Recycle.Bin");
    return u;
}

// Elevation helps only where access was denied to a process that is not elevated; any
// other failure (a folder gone meanwhile, denied even to an administrator) is told as it is.
bool deniedForLackOfRights(const base::Error& err, const environment& e) {
    return err.Code == winapi::ErrorAccessDenied && !e.elevated;
}

// Names a repeated id once, so two denied crash_dumps folders read as one. An empty list would
// give a lone full stop, which is why callers test for that first.
std::string joinIDs(const std::vector<std::string>& ids) {
    std::string out;
    for (const auto& id : uniqueStrings(ids)) out += (out.empty() ? "" : ", ") + id;
    return out + ".";
}

}  // namespace

std::vector<model::SpaceUsage> collectSpaceUsage(Context& ctx, const environment& e, const walkOptions& opts) {
    const Clock::time_point overall = std::min(opts.now() + kOverallLimit, ctx.Deadline());
    const std::vector<spaceTarget> targets = spaceTargets(e);
    // Keeps nested targets from being counted twice: pictures inside documents are left to the
    // pictures entry. Lower case, because Windows paths are compared without regard to it.
    std::unordered_set<std::string> excluded;
    for (const auto& t : targets)
        if (!t.file) excluded.insert(parse::unicode::Lower(t.path));

    std::vector<model::SpaceUsage> out;
    if (auto bin = recycleBin(e)) out.push_back(std::move(*bin));

    std::unordered_set<std::string> handled;
    std::vector<std::string> timedOut, denied, unreadable;
    for (const auto& t : targets) {
        // The first id to claim a path keeps it, even if the second one spells it in another
        // letter case.
        if (!handled.insert(parse::unicode::Lower(t.path)).second) continue;
        // Comes before the queries below, so a folder on a network drive is passed over without
        // being touched.
        if (!isLocalPath(t.path)) continue;
        if (t.file) {
            if (auto size = winapi::FileSize(t.path)) out.push_back({t.id, t.path, *size, std::nullopt, false});
            continue;
        }
        const auto attrs = winapi::FileAttributes(t.path);
        // A path that is absent, is no folder or is a link to elsewhere is skipped without an
        // error.
        if (!attrs || (*attrs & winapi::FileAttributeDirectory) == 0 || (*attrs & winapi::FileAttributeReparsePoint))
            continue;
        const Clock::time_point now = opts.now();
        // Past the limit the loop goes on, so the remaining folders that exist are named in the
        // message and single files are still measured.
        if (now > overall) {
            timedOut.push_back(t.id);
            continue;
        }
        // One target gets 6 seconds at most, and less near the end: starting at second 18 of 20 it
        // has 2 left.
        const walkResult w = walkTree(t.path, std::min(now + kTargetLimit, overall), excluded, opts);
        if (w.rootError) {
            if (deniedForLackOfRights(w.rootFailure, e))
                denied.push_back(t.id);
            else
                unreadable.push_back(t.id + " (" + shortError(w.rootFailure) + ")");
            continue;
        }
        // A personal folder moved out of the profile would name where the user keeps it.
        const bool showPath = !t.personal || underDir(t.path, e.profile);
        // A walk cut short or kept out of a subfolder is marked truncated, which makes its numbers
        // a lower bound.
        out.push_back({t.id, showPath ? t.path : std::string(), w.bytes, w.files, w.truncated || w.denied});
    }
    if (!timedOut.empty()) ctx.Fail("space_usage", "Časový limit vypršel, nezměřeno: " + joinIDs(timedOut));
    if (!denied.empty()) ctx.Fail("space_usage", "Bez práv správce nelze změřit: " + joinIDs(denied));
    if (!unreadable.empty()) ctx.Fail("space_usage", "Složky se nepodařilo přečíst: " + joinIDs(unreadable));
    if (out.size() > MaxSpaceEntries) out.resize(MaxSpaceEntries);
    return out;
}

}  // namespace vadrelo::collect
