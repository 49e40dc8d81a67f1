// Facts about the running machine. Every operation degrades quietly: a procedure missing on
// the running release, or a failing call, gives the stated failure value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vadrelo::winapi {

struct OSVersion {
    uint32_t Major = 0;
    uint32_t Minor = 0;
    uint32_t Build = 0;
    std::string ServicePack;
    bool Workstation = false;
};

// The true version (RtlGetVersion, not subject to compatibility shims); absent on failure.
std::optional<OSVersion> Version();

// Whether this 32-bit process runs under WOW64; asked once per process.
bool IsWow64();
// 64-bit Windows (the agent itself is always a 32-bit program).
bool Is64BitOS();

// "x86", "x64", "arm64", or empty.
std::string NativeArch();

int LogicalProcessors();
// Processor cores; 0 when unknown.
int PhysicalCores();

struct MemoryStatus {
    uint64_t TotalBytes = 0;
    uint64_t AvailableBytes = 0;
};
std::optional<MemoryStatus> Memory();

// Always known; from the 32-bit tick count (wrapping after 49.7 days) where the 64-bit one
// is missing.
uint64_t UptimeSeconds();

// The raw SMBIOS firmware table (header and structures); absent when not available.
// Larger tables are taken for a fault of the firmware or the call and read as absent.
inline constexpr size_t MaxSMBIOSBytes = 1u << 20;
std::optional<std::vector<uint8_t>> SMBIOSRaw();

// true for UEFI, false for legacy BIOS; absent when unknown.
std::optional<bool> FirmwareIsUEFI();

struct TPMInfo {
    uint32_t Version = 0;  // 1 = TPM 1.2, 2 = TPM 2.0
    bool Present = false;
};
// Absent when unknown; Present false when the system reports that there is no TPM.
std::optional<TPMInfo> TPMVersion();

// The user's UI language id; 0 when unknown.
uint16_t UILanguage();

struct LocaleName {
    std::string Language;  // ISO 639, e.g. "cs"
    std::string Country;   // ISO 3166, e.g. "CZ"
};
LocaleName LocaleNames(uint16_t languageId);

// The computer name, or the environment variable COMPUTERNAME.
std::string ComputerName();
// The user's display name, or empty.
std::string UserDisplayName();

// An environment variable of the process; empty when unset.
std::string Getenv(std::string_view name);

}  // namespace vadrelo::winapi
