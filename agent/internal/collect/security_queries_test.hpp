// The WMI namespaces and queries the security section asks, as the tests answer them.
#pragma once

#include <cstdint>

#include "collect/environment.hpp"

namespace vadrelo::collect::testutil {

// A machine of the given Windows version, as the security section sees it.
inline environment windows(uint32_t major, uint32_t minor, uint32_t build) {
    environment e;
    e.version = winapi::OSVersion{major, minor, build, "", true};
    e.versionKnown = true;
    e.major = major;
    e.minor = minor;
    e.build = build;
    e.windir = "C:\\Windows";
    e.sysdir = "C:\\Windows\\System32";
    e.systemDrive = "C:";
    return e;
}

inline constexpr const char* Center2Namespace = "root\\SecurityCenter2";
inline constexpr const char* CenterNamespace = "root\\SecurityCenter";
inline constexpr const char* DefenderNamespace = "root\\Microsoft\\Windows\\Defender";
inline constexpr const char* Center2Query = "SELECT displayName, productState FROM AntiVirusProduct";
inline constexpr const char* LegacyQuery =
    "SELECT displayName, onAccessScanningEnabled, productUptoDate FROM AntiVirusProduct";
inline constexpr const char* DefenderQuery =
    "SELECT RealTimeProtectionEnabled, AntivirusSignatureVersion, AntivirusSignatureAge, AMRunningMode FROM "
    "MSFT_MpComputerStatus";

}  // namespace vadrelo::collect::testutil
