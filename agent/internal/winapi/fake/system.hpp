// System facts of a fake machine: what the system-fact operations answer.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "winapi/system.hpp"

namespace vadrelo::winapi::fake {

struct SystemFacts {
    std::optional<OSVersion> version;  // absent: the version call fails
    bool wow64 = false;                // the 32-bit agent runs on 64-bit Windows
    std::string nativeArch;
    int logicalProcessors = 1;
    int physicalCores = 0;
    std::optional<MemoryStatus> memory;
    uint64_t uptimeSeconds = 0;
    std::optional<bool> uefi;
    std::optional<TPMInfo> tpm;
    uint16_t uiLanguage = 0;
    std::map<uint16_t, LocaleName> locales;  // answers of LocaleNames
    std::string computerName;
    std::string userDisplayName;
    // Called before the display name is answered; a test blocks in it to stand for a name
    // that never comes (an unreachable domain controller).
    std::function<void()> userDisplayNameWait;
    uint32_t ansiCodePage = 1252;  // the system's ANSI code page (CP_ACP)
    std::string windowsDirectory;  // as the system reports it
    std::string systemDirectory;
};

// The firmware tables.
struct Firmware {
    std::optional<std::vector<uint8_t>> smbios;  // the raw table SMBIOSRaw returns
};

// What the program asked of the process-wide settings.
struct ProcessCalls {
    std::atomic<int> preload{0};
    std::atomic<int> quietErrorMode{0};

    ProcessCalls() = default;
    ProcessCalls(const ProcessCalls&) {}
    ProcessCalls& operator=(const ProcessCalls&) { return *this; }
};

}  // namespace vadrelo::winapi::fake
