// The "security" section: antivirus products, Security Center health, firewall profiles,
// Defender, UAC, remote desktop, proxy, the hosts file, Windows Update and browser
// extensions. Slow WMI and COM queries run in tasks of their own while the registry is read.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/thread.hpp"
#include "collect/collect.hpp"
#include "collect/environment.hpp"
#include "model/diagnostics.hpp"
#include "winapi/wmi.hpp"

namespace vadrelo::collect {

ApplyFn collectSecurity(Context& ctx);

// How long each background query may take.
struct securityBudgets {
    std::chrono::milliseconds antivirus{15000};
    std::chrono::milliseconds defender{12000};
    std::chrono::milliseconds updateTimes{12000};
    std::chrono::milliseconds securityCenter{5000};
    // Where the background queries run (tests wait for the abandoned ones to end).
    base::ThreadStarter start = base::StartDetached;
};

// The same over a given environment and budgets (tests).
ApplyFn collectSecurityOn(Context& ctx, const environment& e, const securityBudgets& budgets = {});

inline constexpr size_t MaxAntivirus = 16;

std::vector<model::Antivirus> antivirusList(const std::vector<winapi::WMIRow>& rows, bool legacy);
std::optional<model::SecurityCenter> securityCenter();
model::Firewall firewallState(const environment& e);
model::Defender defenderRegistry(const environment& e);
// What Defender's own provider tells, when its query answered.
void applyDefenderWMI(model::Defender& defender, const winapi::WMIResult& answer);
std::optional<bool> uacEnabled(const environment& e);
std::optional<bool> remoteDesktopEnabled();
std::optional<bool> proxyEnabled();
std::optional<int> hostsEntries(Context& ctx, const environment& e);
// The same with a limit on the bytes read (tests).
std::optional<int> hostsEntries(Context& ctx, const environment& e, size_t limit);

// The registry half of Windows Update: mode, times, pending restart.
model::WindowsUpdate windowsUpdateRegistry(const environment& e);
// Fills empty times from the update agent's answer.
void fillUpdateTimes(model::WindowsUpdate& wu, const winapi::UpdateTimes& times);

}  // namespace vadrelo::collect
