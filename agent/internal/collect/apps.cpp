/*
 * Builds the application list from two registry sources and returns a function that puts it into
 * the diagnostics. collectApplicationsOn first runs readUninstallKeys, which tries two or three
 * Uninstall keys and turns their subkeys into entries, then adds what storeApps finds if time is
 * left. Both feed one appList, which drops repeats and whose size is checked against
 * MaxApplications before each add. A scan that runs out of time reports it through the context and
 * keeps what it has gathered so far.
 */
#include "collect/apps.hpp"

#include "base/ascii.hpp"
#include "base/unique_list.hpp"
#include "collect/local_paths.hpp"
#include "parse/apps.hpp"
#include "parse/dates.hpp"
#include "parse/unicode.hpp"
#include "winapi/files.hpp"

namespace vadrelo::collect {
namespace {

const char* const kUninstallPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char* const kPackagesPath =
    "Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel\\Repository\\Packages";
constexpr size_t kUninstallBudgetEvery = 128;
constexpr size_t kStoreBudgetEvery = 64;
// An exclusive bound: 2^40 KB itself is rejected. What passes fits an int64_t, so the cast in
// readUninstallEntry loses nothing.
constexpr uint64_t kMaxSizeKB = uint64_t(1) << 40;

struct uninstallRow {
    winapi::Root root;
    winapi::View view;
    const char* scope;
};

// Appends apps not seen before: same name (any case), version and scope are one entry.
class appList {
public:
    // The NUL keeps the parts of the key apart. Without it, name "App1" with version "0" and name
    // "App" with version "10" would both begin "app10" and be taken for one program.
    void add(model::Application a) {
        std::string key = parse::unicode::Lower(a.Name);
        key += '\0';
        key += a.Version;
        key += '\0';
        key += a.Scope;
        items_.Add(std::move(key), std::move(a));
    }
    size_t size() const { return items_.size(); }
    std::vector<model::Application> take() { return items_.Take(); }

private:
    base::UniqueList<model::Application> items_;
};

void readUninstallKeys(Context& ctx, const environment& e, appList& list) {
    std::vector<uninstallRow> rows = {
        {winapi::HKeyLocalMachine, winapi::ViewNative, "machine"},
        {winapi::HKeyCurrentUser, winapi::ViewNative, "user"},
    };
    // On 32-bit Windows this row would read the machine key a second time, and appList would keep
    // the repeats because their scope differs.
    if (e.is64) rows.push_back({winapi::HKeyLocalMachine, winapi::View32, "machine_32bit"});

    bool anyOpened = false;
    for (const auto& row : rows) {
        const winapi::Key key = winapi::OpenKey(row.root, kUninstallPath, row.view);
        if (!key) continue;
        anyOpened = true;
        const std::vector<std::string> names = key.SubKeys();
        for (size_t i = 0; i < names.size() && list.size() < MaxApplications; ++i) {
            if (ctx.ExpiredAtStep(i, kUninstallBudgetEvery)) {
                ctx.Fail("", "Časový limit vypršel, seznam programů není úplný.");
                break;
            }
            const winapi::Key sub = key.OpenSubKey(names[i], row.view);
            if (!sub) continue;
            uninstallEntry entry = readUninstallEntry(sub, names[i], row.scope);
            if (entry.listed) list.add(std::move(entry.app));
        }
    }
    // One key that does not open is no error, since the other rows can still fill the list; it is
    // reported when none of them opened.
    if (!anyOpened) ctx.Fail("", "Seznam nainstalovaných programů nelze přečíst.");
}

// Tries the registered text first, then the resource it refers to when it starts with "@", and
// last a name made from the package name. A reference that cannot be resolved, or resolves to
// another "@" text, is emptied so that the last step replaces it.
std::string storeName(const winapi::Key& k, const std::string& packageName) {
    std::string name = k.Text("DisplayName");
    if (name.starts_with("@")) {
        const auto resolved = winapi::LoadIndirectString(name);
        name = resolved && !resolved->starts_with("@") ? std::string(parse::unicode::Trim(*resolved)) : std::string();
    }
    if (name.empty() || base::ascii::StartsWithFold(name, "ms-resource:")) name = parse::StoreDisplayName(packageName);
    return name;
}

}  // namespace

// Each early return leaves listed false, which tells the caller to drop the entry.
uninstallEntry readUninstallEntry(const winapi::Key& key, std::string_view subkey, std::string_view scope) {
    uninstallEntry out;
    const std::string name = key.Text("DisplayName");
    if (name.empty()) return out;
    // A missing SystemComponent compares unequal to 1, so such an entry stays in.
    if (key.Int("SystemComponent") == std::optional<uint64_t>(1)) return out;
    if (parse::IsUpdateEntry(subkey, name, key.Text("ReleaseType"), key.Text("ParentKeyName"))) return out;

    model::Application& a = out.app;
    a.Name = name;
    a.Version = key.Text("DisplayVersion");
    a.Publisher = key.Text("Publisher");
    a.InstallDate = parse::UninstallDate(key.Text("InstallDate"));
    a.Scope = std::string(scope);
    a.Kind = "desktop";
    // A size that is missing, zero or out of bounds leaves SizeKB as it was, so the entry is still
    // listed, without a size.
    if (const auto size = key.Int("EstimatedSize"); size && *size != 0 && *size < kMaxSizeKB)
        a.SizeKB = static_cast<int64_t>(*size);
    a.HasUninstaller = !key.Text("UninstallString").empty() || !key.Text("QuietUninstallString").empty() ||
                       key.Int("WindowsInstaller") == std::optional<uint64_t>(1);
    out.listed = true;
    return out;
}

std::vector<model::Application> storeApps(Context& ctx, const environment& e) {
    const winapi::Key packages = winapi::OpenKey(winapi::HKeyCurrentUser, kPackagesPath, winapi::ViewNative);
    if (!packages) return {};

    struct found {
        model::Application app;
        std::string version;
    };
    base::UniqueList<found> items;  // by lower-cased package name
    const std::vector<std::string> names = packages.SubKeys();
    for (size_t i = 0; i < names.size(); ++i) {
        if (ctx.ExpiredAtStep(i, kStoreBudgetEvery)) {
            ctx.Fail("", "Časový limit vypršel, seznam programů není úplný.");
            break;
        }
        parse::PackageName p;
        if (!parse::PackageFullName(names[i], p) || parse::IsStoreFramework(p.Name)) continue;
        const winapi::Key k = packages.OpenSubKey(names[i], winapi::ViewNative);
        if (!k) continue;
        const std::string root = k.Text("PackageRootFolder");
        // Packages whose folder lies under the Windows directory are left out, as are those that
        // name no folder.
        if (root.empty() || underDir(root, e.windir)) continue;

        model::Application a;
        a.Name = storeName(k, p.Name);
        a.Version = p.Version;
        a.Scope = "user";
        a.Kind = "store";
        std::string key = parse::unicode::Lower(p.Name);
        // A known package is handled before the cap, as replacing it needs no new slot. The newer
        // version takes over the older one's place in the list along with its own display name; on
        // equal versions the first one found stays.
        if (found* have = items.Find(key)) {
            if (versionLess(have->version, p.Version)) *have = {std::move(a), p.Version};
            continue;
        }
        if (items.size() >= MaxStorePackages) break;
        items.Add(std::move(key), {std::move(a), p.Version});
    }
    std::vector<model::Application> out;
    out.reserve(items.size());
    for (auto& f : items.Take()) out.push_back(std::move(f.app));
    return out;
}

bool versionLess(std::string_view a, std::string_view b) {
    while (!a.empty() || !b.empty()) {
        const size_t da = a.find('.');
        const size_t db = b.find('.');
        const int x = decimalOrZero(a.substr(0, da));
        const int y = decimalOrZero(b.substr(0, db));
        if (x != y) return x < y;
        // After its last part a version becomes empty and counts as 0 while the other still has
        // parts. Both shrink each round, so the loop ends.
        a = da == std::string_view::npos ? std::string_view() : a.substr(da + 1);
        b = db == std::string_view::npos ? std::string_view() : b.substr(db + 1);
    }
    return false;
}

ApplyFn collectApplications(Context& ctx) { return collectApplicationsOn(ctx, env()); }

ApplyFn collectApplicationsOn(Context& ctx, const environment& e) {
    appList list;
    readUninstallKeys(ctx, e, list);
    // 6.2 is the version number of Windows 8.
    if (e.atLeast(6, 2) && !ctx.Expired()) {
        // Desktop programs are already in the list, so when the cap is short it is Store apps that
        // are cut.
        for (auto& a : storeApps(ctx, e)) {
            if (list.size() >= MaxApplications) break;
            list.add(std::move(a));
        }
    }
    // The list is moved out when the function runs, so it can deliver the list once.
    return [apps = list.take()](model::Diagnostics& d) mutable { d.Applications = std::move(apps); };
}

}  // namespace vadrelo::collect
