// Windows Update: the automatic update mode, the last install and check, a pending restart.
#include "collect/security.hpp"
#include "parse/security.hpp"
#include "winapi/registry.hpp"

namespace vadrelo::collect {
namespace {

const char* const kPolicyAU = "SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate\\AU";
const char* const kAutoUpdate = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\WindowsUpdate\\Auto Update";

// An absent value and a number outside 1 to 4 both give nullopt, which lets the caller's chain
// fall through to its next source instead of settling on a mode.
std::optional<std::string> modeOf(std::optional<uint64_t> options) {
    if (!options) return std::nullopt;
    switch (*options) {
    case 1: return "disabled";
    case 2:
    case 3: return "notify";
    case 4: return "automatic";
    default: return std::nullopt;
    }
}

winapi::Key machineKey(std::string_view path) {
    return winapi::OpenKey(winapi::HKeyLocalMachine, path, winapi::ViewNative);
}

}  // namespace

model::WindowsUpdate windowsUpdateRegistry(const environment& e) {
    model::WindowsUpdate wu;
    const winapi::Key policy = machineKey(kPolicyAU);
    const winapi::Key au = machineKey(kAutoUpdate);
    // The first source that answers wins: NoAutoUpdate 1 together with AUOptions 4 gives disabled.
    if (policy.Int("NoAutoUpdate") == std::optional<uint64_t>(1)) {
        wu.AutoUpdate = "disabled";
    } else if (auto m = modeOf(policy.Int("AUOptions"))) {
        wu.AutoUpdate = *m;
    } else if (e.major >= 10) {
        // From major 10 on, the AUOptions under Auto Update is not consulted: a 2 found there,
        // with no policy set, still gives automatic.
        wu.AutoUpdate = "automatic";
    } else if (auto m2 = modeOf(au.Int("AUOptions"))) {
        wu.AutoUpdate = *m2;
    } else {
        wu.AutoUpdate = "unknown";
    }
    // Comes after the chain because a disabled service overrules whatever mode the chain found.
    if (machineKey("SYSTEM\\CurrentControlSet\\Services\\wuauserv").Int("Start") == std::optional<uint64_t>(4))
        wu.AutoUpdate = "disabled";

    wu.LastInstall = parse::WUTime(au.OpenSubKey("Results\\Install", winapi::ViewNative).Text("LastSuccessTime"));
    wu.LastCheck = parse::WUTime(au.OpenSubKey("Results\\Detect", winapi::ViewNative).Text("LastSuccessTime"));
    // The presence of either key is the signal; no value in them is read.
    wu.PendingReboot =
        au.OpenSubKey("RebootRequired", winapi::ViewNative).IsOpen() ||
        machineKey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Component Based Servicing\\RebootPending").IsOpen();
    return wu;
}

void fillUpdateTimes(model::WindowsUpdate& wu, const winapi::UpdateTimes& times) {
    // Fills gaps only, so it has to run once the registry times are in; a time already there is
    // kept.
    if (wu.LastCheck.empty()) wu.LastCheck = parse::OLEDateToRFC3339(times.LastSearchSuccess);
    if (wu.LastInstall.empty()) wu.LastInstall = parse::OLEDateToRFC3339(times.LastInstallationSuccess);
}

}  // namespace vadrelo::collect
