// System facts and process settings of the native build, read from the installed machine.
#include "winapi/fake/system.hpp"

#include "winapi/dll.hpp"
#include "winapi/fake/install.hpp"

namespace vadrelo::winapi {

using fake::Installed;

// Nothing is loaded here; the call is only counted, in an atomic, so a test can check that it was
// made.
void Preload() { ++Installed().calls.preload; }

void SetQuietErrorMode() { ++Installed().calls.quietErrorMode; }

std::string WindowsDirectory() { return Installed().system.windowsDirectory; }

std::string SystemDirectory() { return Installed().system.systemDirectory; }

std::optional<OSVersion> Version() { return Installed().system.version; }

bool IsWow64() { return Installed().system.wow64; }

// Follows the wow64 flag alone: with the flag unset the answer is false, whatever nativeArch says.
bool Is64BitOS() { return IsWow64(); }

std::string NativeArch() { return Installed().system.nativeArch; }

int LogicalProcessors() { return Installed().system.logicalProcessors; }

int PhysicalCores() { return Installed().system.physicalCores; }

std::optional<MemoryStatus> Memory() { return Installed().system.memory; }

uint64_t UptimeSeconds() { return Installed().system.uptimeSeconds; }

std::optional<std::vector<uint8_t>> SMBIOSRaw() {
    const auto& table = Installed().firmware.smbios;
    // An absent, an empty and an oversized table look the same to the caller. A table of exactly
    // MaxSMBIOSBytes still passes.
    if (!table || table->empty() || table->size() > MaxSMBIOSBytes) return std::nullopt;
    return table;
}

std::optional<bool> FirmwareIsUEFI() { return Installed().system.uefi; }

std::optional<TPMInfo> TPMVersion() { return Installed().system.tpm; }

uint16_t UILanguage() { return Installed().system.uiLanguage; }

// A language without an entry gives a default LocaleName, not an error.
LocaleName LocaleNames(uint16_t languageId) {
    const auto& locales = Installed().system.locales;
    auto it = locales.find(languageId);
    return it != locales.end() ? it->second : LocaleName{};
}

// A seeded name wins over the COMPUTERNAME variable; with neither set the result is empty.
std::string ComputerName() {
    const auto& m = Installed();
    if (!m.system.computerName.empty()) return m.system.computerName;
    return Getenv("COMPUTERNAME");
}

std::string UserDisplayName() {
    // Copies taken first, so that the machine may go away while the caller blocks.
    const auto& s = Installed().system;
    const auto wait = s.userDisplayNameWait;
    std::string name = s.userDisplayName;
    // Calling an empty std::function throws, so an unset wait is skipped.
    if (wait) wait();
    return name;
}

// An unset variable and one set to an empty string both read as empty, so callers cannot tell them
// apart.
std::string Getenv(std::string_view name) {
    const auto& envs = Installed().environment;
    auto it = envs.find(name);
    return it != envs.end() ? it->second : std::string();
}

}  // namespace vadrelo::winapi
