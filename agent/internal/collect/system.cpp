/*
 * Gathers the whole section up front, decoding the SMBIOS table once for both the firmware and the
 * memory step, and returns a closure that owns the results and copies them into the diagnostics
 * when it is called.
 */
#include "collect/system.hpp"

#include <algorithm>
#include <limits>

#include "winapi/system.hpp"

namespace vadrelo::collect {

ApplyFn collectSystem(Context& ctx) { return collectSystemOn(ctx, env()); }

ApplyFn collectSystemOn(Context& ctx, const environment& e) {
    model::System sys;
    sys.OS = collectOS(ctx, e);
    const std::optional<smbios::Info> info = readSMBIOS(ctx);
    firmwareFacts fw = collectFirmware(ctx, e, info);
    sys.Computer = std::move(fw.Computer);
    sys.Baseboard = std::move(fw.Baseboard);
    sys.BIOS = std::move(fw.BIOS);
    sys.CPU = collectCPU(ctx, e);
    sys.Memory = collectMemory(ctx, info);
    const uint64_t uptime = winapi::UptimeSeconds();
    // Clamped before the cast, so a huge unsigned count cannot turn negative.
    sys.UptimeSeconds = static_cast<int64_t>(std::min<uint64_t>(uptime, std::numeric_limits<int64_t>::max()));
    std::string id = machineID(ctx);
    const bool elevationKnown = e.elevatedOK;
    const bool elevated = e.elevated;
    return [sys = std::move(sys), id = std::move(id), elevationKnown, elevated](model::Diagnostics& d) {
        d.System = sys;
        d.MachineID = id;
        // Unknown elevation leaves the field as it was.
        if (elevationKnown) d.Agent.Elevated = elevated;
    };
}

}  // namespace vadrelo::collect
