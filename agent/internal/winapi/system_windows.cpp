#include <windows.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "winapi/files.hpp"
#include "winapi/procedures_windows.hpp"
#include "winapi/system.hpp"
#include "winapi/wide.hpp"

namespace vadrelo::winapi {
namespace {

// Machine types of IsWow64Process2 (IMAGE_FILE_MACHINE_*).
constexpr USHORT kMachineI386 = 0x014C;
constexpr USHORT kMachineAMD64 = 0x8664;
constexpr USHORT kMachineARM64 = 0xAA64;

// Processor architectures of SYSTEM_INFO (PROCESSOR_ARCHITECTURE_*).
constexpr WORD kArchitectureIntel = 0;
constexpr WORD kArchitectureAMD64 = 9;
constexpr WORD kArchitectureARM64 = 12;

// GetLogicalProcessorInformation's RelationProcessorCore.
constexpr uint32_t kRelationProcessorCore = 0;

// GetSystemFirmwareTable's provider of the raw SMBIOS table.
constexpr DWORD kProviderRSMB = 'R' << 24 | 'S' << 16 | 'M' << 8 | 'B';

// GetFirmwareType's FIRMWARE_TYPE.
constexpr DWORD kFirmwareTypeBios = 1;
constexpr DWORD kFirmwareTypeUefi = 2;

// Tbsi_GetDeviceInfo: the size of TPM_DEVICE_INFO (structVersion, tpmVersion,
// tpmInterfaceType, tpmImpRevision), where tpmVersion lies, and the answer of a machine
// without a TPM (TBS_E_TPM_NOT_FOUND).
constexpr UINT32 kTpmDeviceInfoSize = 16;
constexpr size_t kTpmVersionOffset = 4;
constexpr UINT32 kTbsTpmNotFound = 0x8028400F;

// GetLocaleInfoW's LOCALE_SISO639LANGNAME and LOCALE_SISO3166CTRYNAME.
constexpr LCTYPE kLocaleLanguageName = 0x59;
constexpr LCTYPE kLocaleCountryName = 0x5A;

// GetUserNameExW's NameDisplay.
constexpr int kNameDisplay = 3;

// Not in the shared table: secur32.dll serves only the display name.
constinit Library secur32{L"secur32.dll", Library::Location::SystemDirectory};
constinit Procedure<BOOLEAN WINAPI(int, LPWSTR, PULONG)> getUserNameExW{secur32, "GetUserNameExW"};

// GetNativeSystemInfo where it exists, else GetSystemInfo; absent when neither does.
std::optional<SYSTEM_INFO> systemInfo() {
    auto fn = proc::GetNativeSystemInfo.Get();
    if (fn == nullptr) fn = proc::GetSystemInfo.Get();
    if (fn == nullptr) return std::nullopt;
    SYSTEM_INFO si;
    std::memset(&si, 0, sizeof si);
    fn(&si);
    return si;
}

int affinityProcessors() {
    static const int count = [] {
        DWORD_PTR process = 0, system = 0;
        if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
        int n = 0;
        for (; process != 0; process &= process - 1) ++n;
        return n > 0 ? n : 1;
    }();
    return count;
}

}  // namespace

std::optional<OSVersion> Version() {
    auto fn = proc::RtlGetVersion.Get();
    if (fn == nullptr) return std::nullopt;
    OSVERSIONINFOEXW vi;
    static_assert(sizeof vi == 284);
    std::memset(&vi, 0, sizeof vi);
    vi.dwOSVersionInfoSize = sizeof vi;
    if (fn(&vi) != 0 || vi.dwMajorVersion == 0) return std::nullopt;
    OSVersion v;
    v.Major = vi.dwMajorVersion;
    v.Minor = vi.dwMinorVersion;
    v.Build = vi.dwBuildNumber;
    v.ServicePack = NarrowUntilNul(vi.szCSDVersion, sizeof vi.szCSDVersion / sizeof vi.szCSDVersion[0]);
    v.Workstation = vi.wProductType == VER_NT_WORKSTATION;
    return v;
}

bool IsWow64() {
    static const bool wow64 = [] {
        auto fn = proc::IsWow64Process.Get();
        BOOL flag = FALSE;
        return fn != nullptr && fn(GetCurrentProcess(), &flag) && flag;
    }();
    return wow64;
}

bool Is64BitOS() { return IsWow64(); }

std::string NativeArch() {
    if (auto fn = proc::IsWow64Process2.Get()) {
        USHORT process = 0, native = 0;
        if (fn(GetCurrentProcess(), &process, &native)) {
            switch (native) {
            case kMachineI386: return "x86";
            case kMachineAMD64: return "x64";
            case kMachineARM64: return "arm64";
            }
        }
    }
    const auto si = systemInfo();
    if (!si) return {};
    switch (si->wProcessorArchitecture) {
    case kArchitectureIntel: return "x86";
    case kArchitectureAMD64: return "x64";
    case kArchitectureARM64: return "arm64";
    }
    return {};
}

int LogicalProcessors() {
    const auto si = systemInfo();
    if (si && si->dwNumberOfProcessors > 0) return static_cast<int>(si->dwNumberOfProcessors);
    return affinityProcessors();
}

int PhysicalCores() {
    auto fn = proc::GetLogicalProcessorInformation.Get();
    if (fn == nullptr) return 0;
    DWORD size = 0;
    fn(nullptr, &size);
    if (size == 0 || size > (1u << 20)) return 0;
    std::vector<uint8_t> buf(size);
    DWORD got = size;
    if (!fn(buf.data(), &got) || got > size) return 0;
    // Records of a processor mask, the relationship and a 16-byte union.
    constexpr size_t maskBytes = sizeof(ULONG_PTR);
    constexpr size_t record = maskBytes + 4 + 16 + (maskBytes == 8 ? 4 : 0);
    int cores = 0;
    for (size_t off = 0; off + record <= got; off += record) {
        uint32_t relationship;
        std::memcpy(&relationship, buf.data() + off + maskBytes, 4);
        if (relationship == kRelationProcessorCore) ++cores;
    }
    return cores;
}

std::optional<MemoryStatus> Memory() {
    auto fn = proc::GlobalMemoryStatusEx.Get();
    if (fn == nullptr) return std::nullopt;
    MEMORYSTATUSEX ms;
    static_assert(sizeof ms == 64);
    std::memset(&ms, 0, sizeof ms);
    ms.dwLength = sizeof ms;
    if (!fn(&ms)) return std::nullopt;
    return MemoryStatus{ms.ullTotalPhys, ms.ullAvailPhys};
}

uint64_t UptimeSeconds() {
    if (auto fn = proc::GetTickCount64.Get()) return fn() / 1000;
    if (auto fn = proc::GetTickCount.Get()) return fn() / 1000;
    return ::GetTickCount() / 1000;
}

std::optional<std::vector<uint8_t>> SMBIOSRaw() {
    auto fn = proc::GetSystemFirmwareTable.Get();
    if (fn == nullptr) return std::nullopt;
    const UINT size = fn(kProviderRSMB, 0, nullptr, 0);
    if (size == 0 || size > MaxSMBIOSBytes) return std::nullopt;
    std::vector<uint8_t> buf(size);
    const UINT n = fn(kProviderRSMB, 0, buf.data(), size);
    if (n == 0 || n > size) return std::nullopt;
    buf.resize(n);
    return buf;
}

std::optional<bool> FirmwareIsUEFI() {
    if (auto fn = proc::GetFirmwareType.Get()) {
        DWORD type = 0;
        if (fn(&type)) {
            if (type == kFirmwareTypeBios) return false;
            if (type == kFirmwareTypeUefi) return true;
        }
    }
    auto var = proc::GetFirmwareEnvironmentVariableW.Get();
    if (var == nullptr) return std::nullopt;
    // Reading any variable fails differently on legacy BIOS (no such function) and on UEFI
    // (no such variable).
    SetLastError(0);
    if (var(L"", L"{00000000-0000-0000-0000-000000000000}", nullptr, 0) != 0) return std::nullopt;
    switch (GetLastError()) {
    case ERROR_INVALID_FUNCTION: return false;
    case ERROR_ENVVAR_NOT_FOUND: return true;
    }
    return std::nullopt;
}

std::optional<TPMInfo> TPMVersion() {
    auto fn = proc::Tbsi_GetDeviceInfo.Get();
    if (fn == nullptr) return std::nullopt;
    uint8_t info[kTpmDeviceInfoSize] = {};
    const UINT32 r = fn(kTpmDeviceInfoSize, info);
    if (r == kTbsTpmNotFound) return TPMInfo{0, false};
    if (r != 0) return std::nullopt;
    uint32_t version;
    std::memcpy(&version, info + kTpmVersionOffset, sizeof version);
    return TPMInfo{version, true};
}

uint16_t UILanguage() {
    auto fn = proc::GetUserDefaultUILanguage.Get();
    return fn != nullptr ? fn() : 0;
}

LocaleName LocaleNames(uint16_t languageId) {
    auto fn = proc::GetLocaleInfoW.Get();
    auto query = [&](LCTYPE type) -> std::string {
        if (fn == nullptr) return {};
        wchar_t buf[16];
        const int n = fn(languageId, type, buf, 16);
        if (n <= 0 || n > 16) return {};
        return NarrowUntilNul(buf, static_cast<size_t>(n));
    };
    return LocaleName{query(kLocaleLanguageName), query(kLocaleCountryName)};
}

std::string ComputerName() {
    wchar_t buf[256];
    DWORD size = 256;
    if (GetComputerNameW(buf, &size) && size < 256) return Narrow(buf, size);
    return Getenv("COMPUTERNAME");
}

std::string UserDisplayName() {
    auto fn = getUserNameExW.Get();
    if (fn == nullptr) return {};
    wchar_t buf[256];
    ULONG size = 256;
    if (!fn(kNameDisplay, buf, &size) || size > 256) return {};
    return NarrowUntilNul(buf, size);
}

std::string Getenv(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return {};
    const std::wstring wname = Wide(name);
    std::vector<wchar_t> buf(256);
    for (int attempt = 0; attempt < 3; ++attempt) {
        SetLastError(0);
        const DWORD n = GetEnvironmentVariableW(wname.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        if (n < buf.size()) return Narrow(buf.data(), n);
        if (n > 65536) return {};
        buf.resize(n + 1);
    }
    return {};
}

}  // namespace vadrelo::winapi
