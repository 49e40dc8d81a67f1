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

// The rows the products are listed from, and whether they have the old namespace's form.
struct antivirusRows {
    winapi::WMIResult result = base::Error{};
    bool legacy = false;
};

// The antivirus products, and on Vista the retry in the old namespace.
struct antivirusAnswer {
    antivirusRows rows;
    std::optional<Waiter<winapi::WMIResult>> retry;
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
            if (xp)
                return antivirusAnswer{{winapi::WMIQuery(kLegacyNamespace, kLegacyQuery, kLegacyProperties), true}, {}};
            antivirusAnswer a{{winapi::WMIQuery(kCenterNamespace, kCenterQuery, kCenterProperties), false}, {}};
            // A query that timed out reached the namespace; only a failed one may lack it.
            if (vista && !a.rows.result.ok() && !winapi::IsTimeOut(a.rows.result.error()))
                a.retry = wmiLater(limit, kLegacyNamespace, kLegacyQuery, kLegacyProperties, start);
            return a;
        },
        budgets.start);
}

// The old namespace's rows when its retry answered in time, else the first query's answer.
antivirusRows antivirusUntil(const Waiter<antivirusAnswer>& antivirus, std::chrono::steady_clock::time_point deadline) {
    auto answer = antivirus.Until(deadline);
    if (!answer.ok) return {LateError(), false};
    if (answer.value.retry) {
        if (auto retry = answer.value.retry->Until(deadline); retry.ok()) return {std::move(retry), true};
    }
    return std::move(answer.value.rows);
}

// The slow queries, started before the registry is read.
struct securityQueries {
    Waiter<antivirusAnswer> antivirus;
    std::optional<Waiter<winapi::WMIResult>> defender;
    std::optional<Waiter<std::optional<model::SecurityCenter>>> center;
    std::optional<Waiter<base::Result<winapi::UpdateTimes>>> updateTimes;
};

securityQueries startQueries(const environment& e, const securityBudgets& budgets) {
    securityQueries q{antivirusLater(e, budgets), {}, {}, {}};
    if (e.atLeast(6, 2))
        q.defender = wmiLater(budgets.defender, kDefenderNamespace, kDefenderQuery, kDefenderProperties, budgets.start);
    // The health calls go to the Security Center service, which can hang like any other.
    if (winapi::SecurityCenterAvailable())
        q.center = later(
            budgets.securityCenter, [] { return securityCenter(); }, budgets.start);
    return q;
}

// What the registry and the hosts file tell, read while the queries run.
model::Security registryState(Context& ctx, const environment& e) {
    model::Security s;
    s.Firewall = firewallState(e);
    s.Defender = defenderRegistry(e);
    s.UACEnabled = uacEnabled(e);
    s.WindowsUpdate = windowsUpdateRegistry(e);
    s.RemoteDesktopEnabled = remoteDesktopEnabled();
    s.ProxyEnabled = proxyEnabled();
    s.HostsFileCustomEntries = hostsEntries(ctx, e);
    return s;
}

void applyUpdateTimes(Context& ctx, const environment& e, const base::Result<winapi::UpdateTimes>& times,
                      model::WindowsUpdate& wu) {
    if (times.ok()) fillUpdateTimes(wu, *times);
    if (wu.LastInstall.empty() && wu.LastCheck.empty() && e.major >= 10)
        ctx.Fail("windows_update", "Nepodařilo se zjistit, kdy se Windows naposledy aktualizovaly.");
}

void applyAntivirus(Context& ctx, const environment& e, const antivirusRows& rows, std::vector<model::Antivirus>& out) {
    const char* const notAnswering = "Seznam antivirových programů nelze zjistit, služba WMI neodpovídá.";
    const winapi::WMIResult& av = rows.result;
    if (!av.ok() && (IsLate(av.error()) || winapi::IsTimeOut(av.error()))) {
        ctx.Fail("antivirus", notAnswering);
    } else if (!av.ok()) {
        if (!e.isServer())
            ctx.Fail("antivirus", "Seznam antivirových programů nelze zjistit: " + shortError(av.error()));
    } else {
        out = antivirusList(av->Rows, rows.legacy);
        // The products listed before the provider stopped answering stay; the list may lack some.
        if (av->TimedOut) ctx.Fail("antivirus", notAnswering);
    }
}

// Defender stands in when no product is listed and it is present.
void addDefender(const environment& e, model::Security& s) {
    if (!s.Antivirus.empty() || !s.Defender.Present || !e.atLeast(6, 2)) return;
    model::Antivirus d;
    d.Name = e.build < kFirstDefenderAntivirusBuild ? "Windows Defender" : "Microsoft Defender Antivirus";
    d.Enabled = s.Defender.RealtimeEnabled;
    s.Antivirus.push_back(std::move(d));
}

// Browser extensions may use the section's whole budget; what is still outstanding then is
// not waited for beyond it.
void applyAnswers(Context& ctx, const environment& e, const securityQueries& q, model::Security& s) {
    const auto deadline = ctx.Deadline();
    if (q.center) {
        const auto c = q.center->Until(deadline);
        s.SecurityCenter = c.ok ? c.value : model::SecurityCenter{"unknown", "unknown", "unknown"};
    }
    if (q.defender) applyDefenderWMI(s.Defender, q.defender->Until(deadline));
    if (q.updateTimes) applyUpdateTimes(ctx, e, q.updateTimes->Until(deadline), s.WindowsUpdate);
    applyAntivirus(ctx, e, antivirusUntil(q.antivirus, deadline), s.Antivirus);
    addDefender(e, s);
}

}  // namespace

ApplyFn collectSecurity(Context& ctx) { return collectSecurityOn(ctx, env()); }

ApplyFn collectSecurityOn(Context& ctx, const environment& e, const securityBudgets& budgets) {
    securityQueries queries = startQueries(e, budgets);
    model::Security s = registryState(ctx, e);
    // The update agent is asked only for the times the registry lacks.
    if (s.WindowsUpdate.LastInstall.empty() || s.WindowsUpdate.LastCheck.empty())
        queries.updateTimes = later(
            budgets.updateTimes, [] { return winapi::WindowsUpdateTimes(); }, budgets.start);
    s.BrowserExtensions = browserExtensions(ctx, e);
    applyAnswers(ctx, e, queries, s);
    return [s = std::move(s)](model::Diagnostics& doc) mutable { doc.Security = std::move(s); };
}

}  // namespace vadrelo::collect
