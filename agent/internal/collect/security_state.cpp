// The registry half of the security state and the antivirus list.
#include <chrono>
#include <initializer_list>
#include <map>

#include "base/ascii.hpp"
#include "base/unique_list.hpp"
#include "collect/local_paths.hpp"
#include "collect/security.hpp"
#include "parse/dates.hpp"
#include "parse/hosts.hpp"
#include "parse/unicode.hpp"
#include "winapi/files.hpp"
#include "winapi/registry.hpp"

namespace vadrelo::collect {
namespace {

using winapi::HKeyLocalMachine;
using winapi::ViewNative;

constexpr uint64_t kServiceDisabled = 4;
constexpr int64_t kMaxSignatureAgeDays = 36500;
// Far beyond the largest block lists in use (a few million lines, some tens of MiB); only
// the time to read it is spent on a larger file.
constexpr size_t kHostsLimit = size_t(256) << 20;
constexpr size_t kHostsPiece = size_t(64) << 10;
// Fifty years of 365 days, the oldest signature time still believed.
constexpr std::chrono::seconds kMaxSignatureAge{int64_t(50) * 365 * 86400};

std::optional<uint64_t> machineInt(std::string_view path, std::string_view name) {
    return winapi::ReadInt(HKeyLocalMachine, path, ViewNative, name);
}

bool machineKeyExists(std::string_view path) { return winapi::KeyExists(HKeyLocalMachine, path, ViewNative); }

bool serviceDisabledIn(std::string_view service) {
    return machineInt(std::string("SYSTEM\\CurrentControlSet\\Services\\") + std::string(service), "Start") ==
           std::optional<uint64_t>(kServiceDisabled);
}

// A profile's state: the first of its policy keys that sets it wins over the local setting.
std::optional<bool> profileEnabled(std::initializer_list<std::string_view> policies, std::string_view local) {
    std::optional<uint64_t> v;
    for (const std::string_view p : policies) {
        v = machineInt("SOFTWARE\\Policies\\Microsoft\\WindowsFirewall\\" + std::string(p), "EnableFirewall");
        if (v) break;
    }
    if (!v)
        v = machineInt(
            "SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\" + std::string(local),
            "EnableFirewall");
    if (!v) return std::nullopt;
    return *v != 0;
}

// Whole days since a FILETIME in the past, when it is a real time less than fifty years ago.
std::optional<int> signatureAge(const std::vector<uint8_t>& data) {
    const auto t = parse::FiletimeToTime(data);
    if (!t) return std::nullopt;
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const int64_t age = now - t->Unix;
    if (age < 0 || age >= kMaxSignatureAge.count()) return std::nullopt;
    return static_cast<int>(age / 86400);
}

// Real-time protection as the policies, the settings and the service tell it: the first value
// that turns it off wins; a disabled service turns it off; the settings' key alone means on.
std::optional<bool> realtimeFromRegistry() {
    const char* const off[][2] = {
        {"SOFTWARE\\Policies\\Microsoft\\Windows Defender", "DisableAntiSpyware"},
        {"SOFTWARE\\Microsoft\\Windows Defender", "DisableAntiSpyware"},
        {"SOFTWARE\\Microsoft\\Windows Defender", "PassiveMode"},
        {"SOFTWARE\\Policies\\Microsoft\\Windows Defender\\Real-Time Protection", "DisableRealtimeMonitoring"},
        {"SOFTWARE\\Microsoft\\Windows Defender\\Real-Time Protection", "DisableRealtimeMonitoring"},
    };
    for (const auto& [path, name] : off)
        if (machineInt(path, name) == std::optional<uint64_t>(1)) return false;
    if (serviceDisabledIn("WinDefend")) return false;
    if (machineKeyExists("SOFTWARE\\Microsoft\\Windows Defender\\Real-Time Protection")) return true;
    return std::nullopt;
}

// The age of the signatures from the first update time the key holds as a FILETIME.
std::optional<int> signatureAgeIn(const winapi::Key& sig) {
    for (const char* name : {"SignaturesLastUpdated", "AVSignatureApplied", "ASSignatureApplied"}) {
        const auto raw = sig.Raw(name);
        if (!raw || raw->Type != winapi::RegBinary) continue;
        if (const auto age = signatureAge(raw->Data)) return age;
    }
    return std::nullopt;
}

// A Security Center provider's health as the document names it.
std::string health(uint32_t provider) {
    const auto h = winapi::SecurityCenterHealth(provider);
    if (!h.ok()) return "unknown";
    switch (*h) {
    case 0: return "good";
    case 1: return "not_monitored";
    case 2: return "poor";
    case 3: return "snoozed";
    default: return "unknown";
    }
}

// The folder the TCP/IP settings name for the hosts file when it is a local one, else the
// system's own.
std::string hostsFolder(const environment& e) {
    std::string dir = withoutTrailingBackslashes(winapi::ExpandEnv(
        winapi::OpenKey(HKeyLocalMachine, "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters", ViewNative)
            .Text("DataBasePath")));
    if (dir.empty() || dir.find('%') != std::string::npos || !isLocalPath(dir)) dir = e.sysdir + "\\drivers\\etc";
    return dir;
}

// The entries of a hosts file, none when it is larger than limit, or why it could not be read.
base::Result<std::optional<int>> countEntries(const std::string& path, size_t limit) {
    winapi::File f;
    if (auto opened = f.Open(path); !opened.ok()) return opened.error();
    parse::HostsCounter counter;
    std::vector<char> buffer(kHostsPiece);
    for (size_t total = 0;;) {
        auto got = f.Read(buffer);
        if (!got.ok()) return got.error();
        if (*got == 0) return std::optional<int>(counter.Finish());
        if (total + *got > limit) return std::optional<int>();
        total += *got;
        counter.Feed(std::string_view(buffer.data(), *got));
    }
}

}  // namespace

std::vector<model::Antivirus> antivirusList(const std::vector<winapi::WMIRow>& rows, bool legacy) {
    base::UniqueList<model::Antivirus> out;
    for (const auto& row : rows) {
        // The 16th entry ends the list: no later row changes it, a repeated name included.
        if (out.size() >= MaxAntivirus) break;
        const auto text = winapi::TextValue(row, "displayName");
        if (!text) continue;
        model::Antivirus a;
        a.Name = std::string(parse::unicode::Trim(*text));
        if (a.Name.empty()) continue;
        if (legacy) {
            a.Enabled = winapi::BoolValue(row, "onAccessScanningEnabled");
            a.UpToDate = winapi::BoolValue(row, "productUptoDate");
        } else if (const auto state = winapi::IntValue(row, "productState")) {
            const uint32_t low = static_cast<uint32_t>(*state) & 0xFFFF;
            a.Enabled = ((low >> 12) & 0xF) == 1;
            a.UpToDate = ((low >> 4) & 0xF) == 0;
        }
        std::string key = parse::unicode::Lower(a.Name);
        if (model::Antivirus* have = out.Find(key)) {
            if (a.Enabled == std::optional<bool>(true)) *have = std::move(a);
            continue;
        }
        out.Add(std::move(key), std::move(a));
    }
    return out.Take();
}

std::optional<model::SecurityCenter> securityCenter() {
    if (!winapi::SecurityCenterAvailable()) return std::nullopt;
    return model::SecurityCenter{health(winapi::ProviderAntivirus), health(winapi::ProviderFirewall),
                                 health(winapi::ProviderAutoUpdate)};
}

model::Firewall firewallState(const environment& e) {
    model::Firewall f;
    const bool vista = e.major >= 6;
    f.DomainEnabled = profileEnabled({"DomainProfile"}, "DomainProfile");
    // Group policy writes each profile's own key since Vista; the private profile's local
    // setting, and the policy of Windows XP, keep the older name.
    if (vista) {
        f.PrivateEnabled = profileEnabled({"PrivateProfile", "StandardProfile"}, "StandardProfile");
        f.PublicEnabled = profileEnabled({"PublicProfile"}, "PublicProfile");
    } else {
        f.PrivateEnabled = profileEnabled({"StandardProfile"}, "StandardProfile");
    }
    if (serviceDisabledIn(vista ? "MpsSvc" : "SharedAccess")) {
        f.DomainEnabled = false;
        f.PrivateEnabled = false;
        if (vista) f.PublicEnabled = false;
    }
    return f;
}

model::Defender defenderRegistry(const environment&) {
    model::Defender d;
    d.Present = machineKeyExists("SYSTEM\\CurrentControlSet\\Services\\WinDefend");
    if (!d.Present) return d;
    d.RealtimeEnabled = realtimeFromRegistry();
    const winapi::Key sig = winapi::OpenKey(HKeyLocalMachine,
                                            "SOFTWARE\\Microsoft\\Windows Defender\\Signature Updates", ViewNative);
    d.SignatureVersion = sig.Text("AVSignatureVersion");
    if (d.SignatureVersion.empty()) d.SignatureVersion = sig.Text("ASSignatureVersion");
    d.SignatureAgeDays = signatureAgeIn(sig);
    return d;
}

void applyDefenderWMI(model::Defender& defender, const winapi::WMIResult& answer) {
    if (!answer.ok() || answer->Rows.empty()) return;
    const winapi::WMIRow& row = answer->Rows.front();
    defender.Present = true;
    if (const auto rt = winapi::BoolValue(row, "RealTimeProtectionEnabled")) defender.RealtimeEnabled = *rt;
    if (const auto mode = winapi::TextValue(row, "AMRunningMode")) {
        const std::string lower = parse::unicode::Lower(*mode);
        if (lower.find("passive") != std::string::npos || lower.find("not running") != std::string::npos)
            defender.RealtimeEnabled = false;
    }
    if (const auto v = winapi::TextValue(row, "AntivirusSignatureVersion")) {
        const std::string_view t = parse::unicode::Trim(*v);
        if (!t.empty()) defender.SignatureVersion = std::string(t);
    }
    if (const auto age = winapi::IntValue(row, "AntivirusSignatureAge");
        age && *age >= 0 && *age < kMaxSignatureAgeDays)
        defender.SignatureAgeDays = static_cast<int>(*age);
}

std::optional<bool> uacEnabled(const environment& e) {
    if (e.major < 6) return std::nullopt;
    const auto v = machineInt("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", "EnableLUA");
    if (!v) return std::nullopt;
    return *v != 0;
}

std::optional<bool> remoteDesktopEnabled() {
    for (const char* path : {"SOFTWARE\\Policies\\Microsoft\\Windows NT\\Terminal Services",
                             "SYSTEM\\CurrentControlSet\\Control\\Terminal Server"})
        if (const auto v = machineInt(path, "fDenyTSConnections")) return *v == 0;
    return std::nullopt;
}

std::optional<bool> proxyEnabled() {
    const winapi::Key k = winapi::OpenKey(
        winapi::HKeyCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", ViewNative);
    if (!k) return std::nullopt;
    bool on = false;
    if (const auto v = k.Int("ProxyEnable")) {
        on = *v != 0;
    } else if (const auto raw = k.Raw("ProxyEnable"); raw && raw->Type == winapi::RegBinary && !raw->Data.empty()) {
        on = raw->Data[0] != 0;
    }
    return on || !k.Text("AutoConfigURL").empty();
}

std::optional<int> hostsEntries(Context& ctx, const environment& e) { return hostsEntries(ctx, e, kHostsLimit); }

std::optional<int> hostsEntries(Context& ctx, const environment& e, size_t limit) {
    const std::string path = hostsFolder(e) + "\\hosts";
    base::Result<std::optional<int>> counted = base::Error{};
    winapi::WithNativeFS([&] { counted = countEntries(path, limit); });
    if (!counted.ok()) {
        const base::Error& failed = counted.error();
        if (failed.Code == winapi::ErrorFileNotFound || failed.Code == winapi::ErrorPathNotFound) return 0;
        ctx.Fail("hosts", "Soubor hosts nelze přečíst: " + shortError(failed));
        return std::nullopt;
    }
    if (!*counted) ctx.Fail("hosts", "Soubor hosts je příliš velký, jeho záznamy nelze spočítat.");
    return *counted;
}

}  // namespace vadrelo::collect
