#include "collect/environment.hpp"

#include <mutex>

#include "base/ascii.hpp"
#include "collect/collect.hpp"
#include "winapi/dll.hpp"
#include "winapi/shell.hpp"

namespace vadrelo::collect {
namespace {

constexpr std::string_view kCurrentVersionKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr std::string_view kShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr std::string_view kUserShellFoldersKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

constexpr std::string_view kWindowsCurrentVersionKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

// A native folder of 64-bit Windows: from the variable that names it for 32-bit programs,
// else from the native registry view.
std::string nativeFolder(std::string_view variable, std::string_view value);

}  // namespace

std::string withoutTrailingBackslashes(std::string s) {
    while (!s.empty() && s.back() == '\\') s.pop_back();
    return s;
}

int decimalOrZero(std::string_view text) {
    text = base::ascii::Trim(text);
    constexpr int64_t limit = 1073741824;
    int64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
        if (n > limit) return 0;
    }
    return static_cast<int>(n);
}

RegistryVersion registryVersion() {
    using namespace winapi;
    Key k = OpenKey(HKeyLocalMachine, kCurrentVersionKey, ViewNative);
    if (!k) return {};
    RegistryVersion v;
    if (auto major = k.Int("CurrentMajorVersionNumber")) {
        v.major = static_cast<uint32_t>(*major);
        v.minor = static_cast<uint32_t>(k.Int("CurrentMinorVersionNumber").value_or(0));
    } else {
        const std::string text = k.Text("CurrentVersion");
        const size_t dot = text.find('.');
        if (dot != std::string::npos) {
            v.major = static_cast<uint32_t>(decimalOrZero(std::string_view(text).substr(0, dot)));
            v.minor = static_cast<uint32_t>(decimalOrZero(std::string_view(text).substr(dot + 1)));
        }
    }
    int build = decimalOrZero(k.Text("CurrentBuildNumber"));
    if (build == 0) build = decimalOrZero(k.Text("CurrentBuild"));
    v.build = static_cast<uint32_t>(build);
    return v;
}

std::string shellFolder(winapi::Root root, std::string_view name) {
    using namespace winapi;
    std::string v = withoutTrailingBackslashes(ReadString(root, kShellFoldersKey, ViewNative, name));
    if (!v.empty()) return v;
    const std::string raw = ReadString(root, kUserShellFoldersKey, ViewNative, name);
    if (raw.empty()) return {};
    return withoutTrailingBackslashes(ExpandEnv(raw));
}

base::Result<std::string> readFileLimited(std::string_view path, size_t limit) {
    auto d = winapi::ReadFileBytes(path, limit + 1);
    if (d && d->size() > limit) return base::TextError("file too large");
    return d;
}

namespace {

std::string nativeFolder(std::string_view variable, std::string_view value) {
    std::string dir = withoutTrailingBackslashes(winapi::Getenv(variable));
    if (dir.empty())
        dir = withoutTrailingBackslashes(
            winapi::ReadString(winapi::HKeyLocalMachine, kWindowsCurrentVersionKey, winapi::ViewNative, value));
    return dir;
}

}  // namespace

environment gatherEnvironment() {
    winapi::Preload();
    winapi::SetQuietErrorMode();
    environment e;
    if (auto v = winapi::Version()) {
        e.version = *v;
        e.versionKnown = true;
        e.major = v->Major;
        e.minor = v->Minor;
        e.build = v->Build;
    } else {
        const RegistryVersion r = registryVersion();
        e.major = r.major;
        e.minor = r.minor;
        e.build = r.build;
    }
    e.is64 = winapi::Is64BitOS();
    const winapi::Elevation elevation = winapi::IsElevated();
    e.elevated = elevation.elevated;
    e.elevatedOK = elevation.known;
    e.windir = withoutTrailingBackslashes(winapi::WindowsDirectory());
    if (e.windir.empty()) e.windir = withoutTrailingBackslashes(winapi::Getenv("SystemRoot"));
    e.sysdir = withoutTrailingBackslashes(winapi::SystemDirectory());
    if (e.sysdir.empty() && !e.windir.empty()) e.sysdir = e.windir + "\\System32";
    if (e.windir.size() >= 2 && e.windir[1] == ':') {
        e.systemDrive = {base::ascii::ToUpper(e.windir[0]), ':'};
    } else {
        e.systemDrive = "C:";
    }
    e.profile = withoutTrailingBackslashes(winapi::Getenv("USERPROFILE"));
    e.localAppData = shellFolder(winapi::HKeyCurrentUser, "Local AppData");
    e.appData = shellFolder(winapi::HKeyCurrentUser, "AppData");
    if (e.is64) {
        e.programFilesNative = nativeFolder("ProgramW6432", "ProgramFilesDir");
        e.commonFilesNative = nativeFolder("CommonProgramW6432", "CommonFilesDir");
    }
    return e;
}

const environment& env() {
    static std::once_flag once;
    // Never destroyed: abandoned section tasks may still read it while the process ends.
    static environment& e = *new environment;
    std::call_once(once, [] { e = gatherEnvironment(); });
    return e;
}

std::string osFamily(const environment& e) {
    if (e.isServer()) return "server";
    switch (e.major) {
    case 5:
        if (e.minor == 1 || e.minor == 2) return "xp";
        break;
    case 6:
        switch (e.minor) {
        case 0: return "vista";
        case 1: return "7";
        case 2: return "8";
        case 3: return "8.1";
        }
        break;
    case 10:
        if (e.minor == 0) return e.build < 22000 ? "10" : "11";
        break;
    }
    return "unknown";
}

Preflight preflightOf(const environment& e, uint16_t uiLanguage) {
    Preflight p;
    p.OSFamily = osFamily(e);
    // The primary language is the low 10 bits of the language id.
    p.Locale = (uiLanguage & 0x3FF) == 27 ? "sk" : "cs";
    p.Elevated = e.elevated;
    p.ElevatedKnown = e.elevatedOK;
    p.CanOpenBrowser = e.atLeast(6, 0);
    return p;
}

Preflight Prepare() { return preflightOf(env(), winapi::UILanguage()); }

}  // namespace vadrelo::collect
