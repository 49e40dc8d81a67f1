#include "collect/security.hpp"

#include "collect/browser_extensions.hpp"
#include "collect/wmi_later.hpp"

namespace vadrelo::collect {
namespace {

const char* const kLegacyNamespace = "root\\SecurityCenter";
const char* const kLegacyQuery = "SELECT displayName, onAccessScanningEnabled, productUptoDate FROM AntiVirusProduct";
const std::vector<std::string> kLegacyProperties = {"displayName", "onAccessScanningEnabled", "productUptoDate"};
const char* const kCenterNamespace = "root\\SecurityCenter2";
const char* const kCenterQuery = "SELECT displayName, productState FROM AntiVirusProduct";
const std::vector<std::string> kCenterProperties = {"displayName", "productState"};
const char* const kDefenderNamespace = "root\\Microsoft\\Windows\\Defender";
const char* const kDefenderQuery =
    "SELECT RealTimeProtectionEnabled, AntivirusSignatureVersion, AntivirusSignatureAge, AMRunningMode FROM "
    "MSFT_MpComputerStatus";
const std::vector<std::string> kDefenderProperties = {"RealTimeProtectionEnabled", "AntivirusSignatureVersion",
                                                     "AntivirusSignatureAge", "AMRunningMode"};
constexpr uint32_t kFirstDefenderAntivirusBuild = 19041;

// The antivirus products, and on Vista the retry in the old namespace.
struct antivirusAnswer {
    winapi::WMIResult result = base::Error{};
    std::optional<Waiter<winapi::WMIResult>> legacy;
};

// Vista before SP1 has only the old namespace. Its query starts as soon as the new one has
// failed: one class is never asked twice at once, and no second wait follows the rest of the
// section.
Waiter<antivirusAnswer> antivirusLater(const environment& e, const securityBudgets& budgets) {
    const bool xp = e.major < 6;
    const bool vista = e.major == 6 && e.minor == 0;
    return later(
        budgets.antivirus,
        [xp, vista, limit = budgets.antivirus, start = budgets.start] {
            if (xp) return antivirusAnswer{winapi::WMIQuery(kLegacyNamespace, kLegacyQuery, kLegacyProperties), {}};
            antivirusAnswer a{winapi::WMIQuery(kCenterNamespace, kCenterQuery, kCenterProperties), {}};
            // A query that timed out reached the namespace; only a failed one may lack it.
            if (vista && !a.result.ok() && !winapi::IsTimeOut(a.result.error()))
                a.legacy = wmiLater(limit, kLegacyNamespace, kLegacyQuery, kLegacyProperties, start);
            return a;
        },
        budgets.start);
}

}  // namespace

ApplyFn collectSecurity(Context& ctx) { return collectSecurityOn(ctx, env()); }

ApplyFn collectSecurityOn(Context& ctx, const environment& e, const securityBudgets& budgets) {
    auto antivirus = antivirusLater(e, budgets);
    std::optional<Waiter<winapi::WMIResult>> defenderWMI;
    if (e.atLeast(6, 2))
        defenderWMI = wmiLater(budgets.defender, kDefenderNamespace, kDefenderQuery, kDefenderProperties, budgets.start);
    // The health calls go to the Security Center service, which can hang like any other.
    const bool centerAvailable = winapi::SecurityCenterAvailable();
    std::optional<Waiter<std::optional<model::SecurityCenter>>> center;
    if (centerAvailable) center = later(budgets.securityCenter, [] { return securityCenter(); }, budgets.start);

    model::Security s;
    s.Firewall = firewallState(e);
    s.Defender = defenderRegistry(e);
    s.UACEnabled = uacEnabled(e);
    s.WindowsUpdate = windowsUpdateRegistry(e);
    s.RemoteDesktopEnabled = remoteDesktopEnabled();
    s.ProxyEnabled = proxyEnabled();
    s.HostsFileCustomEntries = hostsEntries(ctx, e);

    std::optional<Waiter<base::Result<winapi::UpdateTimes>>> updateTimes;
    if (s.WindowsUpdate.LastInstall.empty() || s.WindowsUpdate.LastCheck.empty())
        updateTimes = later(budgets.updateTimes, [] { return winapi::WindowsUpdateTimes(); }, budgets.start);

    s.BrowserExtensions = browserExtensions(ctx, e);

    // Browser extensions may use the section's whole budget; what is still outstanding then
    // is not waited for beyond it.
    const auto deadline = ctx.Deadline();
    if (center) {
        const auto c = center->Until(deadline);
        s.SecurityCenter = c.ok ? c.value : model::SecurityCenter{"unknown", "unknown", "unknown"};
    }
    if (defenderWMI) {
        const auto d = defenderWMI->Until(deadline);
        if (d.ok && d.value.ok()) applyDefenderWMI(s.Defender, d.value->Rows, false);
    }
    if (updateTimes) {
        const auto t = updateTimes->Until(deadline);
        if (t.ok && t.value.ok()) fillUpdateTimes(s.WindowsUpdate, *t.value);
        if (s.WindowsUpdate.LastInstall.empty() && s.WindowsUpdate.LastCheck.empty() && e.major >= 10)
            ctx.Fail("windows_update", "Nepodařilo se zjistit, kdy se Windows naposledy aktualizovaly.");
    }

    const auto answer = antivirus.Until(deadline);
    Timed<winapi::WMIResult> av{answer.value.result, answer.ok};
    bool legacyRows = e.major < 6;
    if (answer.ok && answer.value.legacy) {
        auto retry = answer.value.legacy->Until(deadline);
        if (retry.ok && retry.value.ok()) {
            av = std::move(retry);
            legacyRows = true;
        }
    }
    const char* const notAnswering = "Seznam antivirových programů nelze zjistit, služba WMI neodpovídá.";
    if (!av.ok || (!av.value.ok() && winapi::IsTimeOut(av.value.error()))) {
        ctx.Fail("antivirus", notAnswering);
    } else if (!av.value.ok()) {
        if (!e.isServer()) ctx.Fail("antivirus", "Seznam antivirových programů nelze zjistit: " + shortError(av.value.error()));
    } else {
        s.Antivirus = antivirusList(av.value->Rows, legacyRows);
        // The products listed before the provider stopped answering stay; the list may lack some.
        if (av.value->TimedOut) ctx.Fail("antivirus", notAnswering);
    }
    if (s.Antivirus.empty() && s.Defender.Present && e.atLeast(6, 2)) {
        model::Antivirus d;
        d.Name = e.build < kFirstDefenderAntivirusBuild ? "Windows Defender" : "Microsoft Defender Antivirus";
        d.Enabled = s.Defender.RealtimeEnabled;
        s.Antivirus.push_back(std::move(d));
    }
    return [s = std::move(s)](model::Diagnostics& doc) mutable { doc.Security = std::move(s); };
}

}  // namespace vadrelo::collect
