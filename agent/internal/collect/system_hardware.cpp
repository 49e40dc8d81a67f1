/*
 * Gathers the processor and memory parts of the system branch. collectCPU takes names and clock
 * from the registry and core counts from winapi, then lets supports64Bit settle the 64-bit
 * question. collectMemory takes totals from Windows and slots and modules from an already parsed
 * SMBIOS table. A source that fails is noted in the Context and the remaining fields are still
 * filled.
 */
#include "base/ascii.hpp"
#include "collect/system.hpp"
#include "cpuid/cpuid.hpp"
#include "smbios/identity.hpp"
#include "winapi/system.hpp"

namespace vadrelo::collect {
namespace {

// Firmware pads processor names ("Intel(R) Core(TM)    i5 ..."); runs become one space.
std::string collapseSpaces(std::string_view s) {
    std::string out;
    bool pending = false;
    for (char c : s) {
        if (base::ascii::IsSpace(c)) {
            // A space is owed only once text has been written, which drops leading blanks;
            // trailing ones vanish because no later character collects the debt.
            pending = !out.empty();
            continue;
        }
        if (pending) out += ' ';
        pending = false;
        out += c;
    }
    return out;
}

constexpr uint64_t kMiB = 1048576;

}  // namespace

model::CPU collectCPU(Context& ctx, const environment& env) {
    model::CPU cpu;
    winapi::Key key = winapi::OpenKey(winapi::HKeyLocalMachine, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                                      winapi::ViewNative);
    if (!key) {
        ctx.Fail("cpu", "Údaje o procesoru nelze přečíst: " + registryError(key));
    } else {
        cpu.Name = collapseSpaces(key.Text("ProcessorNameString"));
        cpu.Vendor = key.Text("VendorIdentifier");
        cpu.Identifier = key.Text("Identifier");
        // The bound also keeps the cast within int: 99999 is stored, 100000 leaves MHz untouched.
        if (const auto mhz = key.Int("~MHz"); mhz && *mhz < 100000) cpu.MHz = static_cast<int>(*mhz);
        key.Close();
    }
    if (cpu.Name.empty()) cpu.Name = cpu.Identifier;

    cpu.LogicalCores = winapi::LogicalProcessors();
    cpu.PhysicalCores = winapi::PhysicalCores();
    // Zero logical cores means unknown and must not wipe out the physical count. With 4 logical
    // and 8 physical the result is 4.
    if (cpu.LogicalCores > 0 && cpu.LogicalCores < cpu.PhysicalCores) cpu.PhysicalCores = cpu.LogicalCores;

    // The processor is asked only where Windows cannot tell.
    const cpuid::Answer processor = env.is64 ? cpuid::Answer{} : cpuid::LongMode();
    cpu.Supports64Bit = supports64Bit(env.is64, processor);
    return cpu;
}

// An empty result means the processor could not tell, which callers must keep apart from false.
std::optional<bool> supports64Bit(bool is64BitWindows, cpuid::Answer processor) {
    if (is64BitWindows) return true;
    if (!processor.known) return std::nullopt;
    return processor.supported;
}

model::Memory collectMemory(Context& ctx, const std::optional<smbios::Info>& info) {
    model::Memory mem;
    if (const auto status = winapi::Memory()) {
        mem.TotalMB = static_cast<int64_t>(status->TotalBytes / kMiB);
        mem.AvailableMB = static_cast<int64_t>(status->AvailableBytes / kMiB);
    } else {
        ctx.Fail("memory", "Velikost paměti se nepodařilo zjistit.");
    }
    if (!info) return mem;

    if (const auto slots = smbios::SlotsTotal(*info)) mem.SlotsTotal = *slots;
    // Capacities of 2^40 MB and above are treated as implausible and stay unset.
    if (const auto cap = smbios::MaxCapacityMB(*info); cap && *cap < (uint64_t{1} << 40))
        mem.MaxCapacityMB = static_cast<int64_t>(*cap);
    for (const smbios::MemoryDevice& d : smbios::SystemMemoryDevices(*info)) {
        if (d.SizeMB == 0) continue;  // empty slot
        model::MemoryModule m;
        m.Slot = d.Locator.empty() ? d.Bank : d.Locator;
        m.SizeMB = static_cast<int64_t>(d.SizeMB);
        m.Type = d.Type;
        m.SpeedMHz = d.SpeedMHz;
        if (!smbios::IsPlaceholder(d.Manufacturer)) m.Manufacturer = d.Manufacturer;
        if (!smbios::IsPlaceholder(d.PartNumber)) m.PartNumber = d.PartNumber;
        mem.Modules.push_back(std::move(m));
    }
    return mem;
}

}  // namespace vadrelo::collect
