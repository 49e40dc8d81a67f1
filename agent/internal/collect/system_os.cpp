/*
 * Builds the OS part of the system branch from the version numbers in the environment and the
 * CurrentVersion registry key. collectOS reads the key once, lets it fill gaps the version call
 * left, and composes the version string last, when the revision is known. A missing version or key
 * is recorded in the Context and does not stop the rest.
 */
#include <algorithm>
#include <limits>

#include "base/ascii.hpp"
#include "collect/system.hpp"
#include "parse/dates.hpp"
#include "parse/text.hpp"
#include "winapi/system.hpp"

namespace vadrelo::collect {
namespace {

constexpr std::string_view kCurrentVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// UBR, or the second dot-separated piece of BuildLabEx ("7601.24545.x86fre...").
int64_t revisionOf(const winapi::Key& key) {
    // Clamped to the int32 maximum, so a wider registry value cannot turn negative in the cast.
    if (const auto ubr = key.Int("UBR"))
        return static_cast<int64_t>(std::min<uint64_t>(*ubr, std::numeric_limits<int32_t>::max()));
    const std::string lab = key.Text("BuildLabEx");
    const auto first = lab.find('.');
    if (first == std::string::npos) return 0;
    const auto second = lab.find('.', first + 1);
    // For "7601.24545.x86fre" the dots are at 4 and 10, which gives "24545". Without a second dot
    // the rest of the text is taken.
    const std::string piece = lab.substr(first + 1,
                                         second == std::string::npos ? std::string::npos : second - first - 1);
    // At most nine digits, so std::stoll can neither throw nor overflow. Words such as
    // "xpsp_sp3_qfe" give 0, meaning no revision.
    if (piece.empty() || piece.size() > 9 || piece.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::stoll(piece);
}

}  // namespace

std::string registryError(const winapi::Key& key) { return shortError(key.Error()); }

model::OS collectOS(Context& ctx, const environment& env) {
    model::OS os;
    // A first answer only; the registry may still turn it into "server" below.
    os.Family = osFamily(env);
    const auto major = static_cast<int>(env.major);
    const auto minor = static_cast<int>(env.minor);
    const auto build = static_cast<int>(env.build);
    // Major 0 means the version is unknown. The three numbers then stay unset, although Version
    // still becomes "0.0.0".
    if (env.major < 1) {
        ctx.Fail("os", "Verzi Windows se nepodařilo zjistit.");
    } else {
        os.Major = major;
        os.Minor = minor;
        os.Build = build;
    }
    os.ServicePack = env.version.ServicePack;

    int64_t revision = 0;
    winapi::Key key = winapi::OpenKey(winapi::HKeyLocalMachine, kCurrentVersion, winapi::ViewNative);
    if (!key) {
        ctx.Fail("os", "Údaje o Windows v registru nelze přečíst: " + registryError(key));
    } else {
        os.ProductName = parse::FixProductName(key.Text("ProductName"), major, build);
        os.EditionID = key.Text("EditionID");
        os.DisplayVersion = key.Text("DisplayVersion");
        if (os.DisplayVersion.empty()) os.DisplayVersion = key.Text("ReleaseId");
        if (os.ServicePack.empty()) os.ServicePack = key.Text("CSDVersion");
        revision = revisionOf(key);
        // The range check comes before the cast: an all-ones QWORD would otherwise become -1.
        if (const auto installed = key.Int("InstallDate");
            installed && *installed <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            os.InstallDate = parse::UnixToRFC3339(static_cast<int64_t>(*installed));
        // Without the version call, the registry is the only way to tell a server.
        if (!env.versionKnown && base::ascii::EqualFold(key.Text("InstallationType"), "Server")) os.Family = "server";
        key.Close();
    }
    os.Version = parse::VersionString(env.major, env.minor, env.build, revision);

    os.Arch = winapi::NativeArch();
    if (os.Arch.empty()) os.Arch = env.is64 ? "x64" : "x86";

    if (const uint16_t lang = winapi::UILanguage(); lang != 0) {
        const winapi::LocaleName names = winapi::LocaleNames(lang);
        os.UILanguage = parse::LangTag(names.Language, names.Country);
    }
    return os;
}

}  // namespace vadrelo::collect
