#include "collect/browser_extensions.hpp"

#include <algorithm>

#include "base/ascii.hpp"
#include "collect/apps.hpp"
#include "collect/local_paths.hpp"
#include "parse/browser.hpp"
#include "winapi/files.hpp"

namespace vadrelo::collect {
namespace {

namespace ascii = base::ascii;

constexpr size_t kPreferencesLimit = 0x2000000;
constexpr size_t kManifestLimit = 0x100000;
constexpr size_t kMessagesLimit = 0x400000;
constexpr size_t kExtensionsJSONLimit = 0x2000000;
constexpr size_t kMaxExtensionDirs = 500;
constexpr size_t kMaxFirefoxProfiles = 16;
constexpr uint32_t kFirstBuildWithoutIE = 22000;

std::string readLimited(const std::string& path, size_t limit) {
    return readFileLimited(path, limit).value_or(std::string());
}

// The subfolder whose version is greatest; on equal versions the first listed.
std::optional<std::string> newestVersionDir(const std::string& idDir) {
    std::optional<std::string> best;
    std::string bestVersion;
    static_cast<void>(winapi::ReadDir(idDir, [&](const winapi::DirEntry& d) {
        if (!plainDir(d)) return true;
        std::string v = versionPart(d.Name);
        if (!best || versionLess(bestVersion, v)) {
            best = d.Name;
            bestVersion = std::move(v);
        }
        return true;
    }));
    return best;
}

bool messageReference(std::string_view name) {
    return name.size() > 8 && name.starts_with("__MSG_") && name.ends_with("__");
}

bool classID(std::string_view s) {
    return s.size() == 38 && s.front() == '{' && s.back() == '}' && s[9] == '-' && s[14] == '-' && s[19] == '-' &&
           s[24] == '-';
}

void firefoxExtensions(const environment& e, extensionList& list) {
    const std::string profiles = e.appData + "\\Mozilla\\Firefox\\Profiles";
    std::vector<std::string> dirs;
    static_cast<void>(winapi::ReadDir(profiles, [&](const winapi::DirEntry& d) {
        if (plainDir(d)) dirs.push_back(profiles + "\\" + d.Name);
        return dirs.size() < kMaxFirefoxProfiles;
    }));
    for (const auto& dir : dirs)
        for (const auto& a : parse::FirefoxExtensions(readLimited(dir + "\\extensions.json", kExtensionsJSONLimit)))
            list.add("firefox", a.ID, a.Name, a.Version, a.Enabled);
}

}  // namespace

void extensionList::add(std::string_view browser, std::string_view id, std::string_view name, std::string_view version,
                        std::optional<bool> enabled) {
    if (id.empty() || items_.size() >= MaxBrowserExtensions) return;
    std::string key(browser);
    key += '\0';
    key += ascii::Lower(id);
    if (model::BrowserExtension* have = items_.Find(key)) {
        if (enabled == std::optional<bool>(true)) have->Enabled = true;
        if (have->Name.empty()) have->Name = std::string(name);
        return;
    }
    items_.Add(std::move(key),
               {std::string(browser), std::string(id), std::string(name), std::string(version), enabled});
}

std::vector<chromium> chromiumBrowsers(const environment& e) {
    struct row {
        const char* browser;
        bool roaming;
        const char* sub;
    };
    static constexpr row rows[] = {
        {"chrome", false, "\\Google\\Chrome\\User Data"},
        {"edge", false, "\\Microsoft\\Edge\\User Data"},
        {"brave", false, "\\BraveSoftware\\Brave-Browser\\User Data"},
        {"other", false, "\\Vivaldi\\User Data"},
        {"other", false, "\\Chromium\\User Data"},
        {"opera", true, "\\Opera Software\\Opera Stable"},
        {"opera", true, "\\Opera Software\\Opera GX Stable"},
    };
    const bool localOK = !e.localAppData.empty() && isLocalPath(e.localAppData);
    const bool roamingOK = !e.appData.empty() && isLocalPath(e.appData);
    std::vector<chromium> out;
    for (const auto& r : rows) {
        if (r.roaming ? !roamingOK : !localOK) continue;
        out.push_back({r.browser, (r.roaming ? e.appData : e.localAppData) + r.sub});
    }
    return out;
}

bool safeLocaleName(std::string_view s) {
    if (s.empty() || s.size() > 16) return false;
    for (char c : s)
        if (!ascii::IsAlpha(c) && !ascii::IsDigit(c) && c != '-' && c != '_') return false;
    return true;
}

std::string versionPart(std::string_view dirName) {
    const size_t cut = dirName.find('_');
    return std::string(cut == std::string_view::npos || cut == 0 ? dirName : dirName.substr(0, cut));
}

std::string chromiumMessage(std::string_view versionDir, std::string_view defaultLocale, std::string_view key) {
    std::vector<std::string> tried;
    for (std::string_view locale :
         {defaultLocale, std::string_view("en"), std::string_view("en_US"), std::string_view("en_GB")}) {
        if (!safeLocaleName(locale)) continue;
        if (std::find(tried.begin(), tried.end(), locale) != tried.end()) continue;
        tried.emplace_back(locale);
        const std::string path = std::string(versionDir) + "\\_locales\\" + std::string(locale) + "\\messages.json";
        std::string text = parse::ChromeMessage(readLimited(path, kMessagesLimit), key);
        if (!text.empty()) return text;
    }
    return {};
}

void chromiumExtensions(Context& ctx, std::string_view browser, std::string_view profile, extensionList& list) {
    const std::string base(profile);
    auto states = parse::ChromeExtensionStates(readLimited(base + "\\Preferences", kPreferencesLimit));
    for (auto& [id, st] : parse::ChromeExtensionStates(readLimited(base + "\\Secure Preferences", kPreferencesLimit)))
        states[id] = st;

    const std::string extensions = base + "\\Extensions";
    std::vector<std::string> ids;
    static_cast<void>(winapi::ReadDir(extensions, [&](const winapi::DirEntry& d) {
        if (plainDir(d) && parse::IsChromeExtensionID(d.Name)) ids.push_back(d.Name);
        return ids.size() < kMaxExtensionDirs;
    }));

    for (const auto& id : ids) {
        if (ctx.Expired()) return;
        const auto st = states.find(id);
        if ((st != states.end() && (st->second.Component || st->second.Default)) || parse::IsBuiltinChromeExtension(id))
            continue;
        std::optional<bool> enabled;
        if (st != states.end() && st->second.Known) enabled = st->second.Enabled;
        std::string name, version;
        const std::string idDir = extensions + "\\" + id;
        if (const auto dir = newestVersionDir(idDir)) {
            version = versionPart(*dir);
            const std::string versionDir = idDir + "\\" + *dir;
            if (const auto m = parse::ParseChromeManifest(readLimited(versionDir + "\\manifest.json", kManifestLimit));
                m.ok()) {
                if (!m->Version.empty()) version = m->Version;
                name = m->Name;
                if (messageReference(name))
                    name = chromiumMessage(versionDir, m->DefaultLocale,
                                           std::string_view(name).substr(6, name.size() - 8));
            }
        }
        list.add(browser, id, name, version, enabled);
    }
}

void internetExplorerAddons(const environment& e, extensionList& list) {
    std::vector<winapi::View> views = {winapi::ViewNative};
    if (e.is64) views.push_back(winapi::View32);
    for (const winapi::View view : views) {
        std::vector<std::string> candidates;
        const winapi::Key bho = winapi::OpenKey(
            winapi::HKeyLocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects",
            view);
        if (bho) candidates = bho.SubKeys();
        const winapi::Key toolbar = winapi::OpenKey(winapi::HKeyLocalMachine,
                                                    "SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar", view);
        if (toolbar)
            for (const auto& v : toolbar.Values()) candidates.push_back(v.Name);
        for (const auto& c : candidates) {
            if (!classID(c)) continue;
            const std::string name =
                winapi::OpenKey(winapi::HKeyLocalMachine, "SOFTWARE\\Classes\\CLSID\\" + c, view).Text("");
            std::optional<bool> enabled;
            const auto flags = winapi::OpenKey(winapi::HKeyCurrentUser,
                                               "Software\\Microsoft\\Windows\\CurrentVersion\\Ext\\Settings\\" + c,
                                               winapi::ViewNative)
                                   .Int("Flags");
            if (flags) enabled = (*flags & 1) == 0;
            list.add("ie", ascii::Upper(c), name, "", enabled);
        }
    }
}

std::vector<model::BrowserExtension> browserExtensions(Context& ctx, const environment& e) {
    extensionList list;
    for (const auto& b : chromiumBrowsers(e)) {
        if (ctx.Expired()) break;
        if (!winapi::IsDir(b.dir)) continue;
        std::vector<std::string> profiles = {b.dir};
        for (auto& p : browserProfiles(b.dir)) profiles.push_back(std::move(p));
        for (const auto& p : profiles)
            if (winapi::IsDir(p + "\\Extensions")) chromiumExtensions(ctx, b.browser, p, list);
    }
    if (!e.appData.empty() && isLocalPath(e.appData) && !ctx.Expired()) firefoxExtensions(e, list);
    if (e.build < kFirstBuildWithoutIE) internetExplorerAddons(e, list);
    if (ctx.Expired())
        ctx.Fail("browser_extensions", "Časový limit vypršel, seznam doplňků prohlížečů nemusí být úplný.");
    return list.take();
}

}  // namespace vadrelo::collect
