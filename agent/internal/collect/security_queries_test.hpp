// The WMI namespaces and queries the security section asks, as the tests answer them.
#pragma once

namespace vadrelo::collect::testutil {

inline constexpr const char* kCenter2 = "root\\SecurityCenter2";
inline constexpr const char* kCenter = "root\\SecurityCenter";
inline constexpr const char* kDefender = "root\\Microsoft\\Windows\\Defender";
inline constexpr const char* kCenter2Query = "SELECT displayName, productState FROM AntiVirusProduct";
inline constexpr const char* kLegacyQuery =
    "SELECT displayName, onAccessScanningEnabled, productUptoDate FROM AntiVirusProduct";
inline constexpr const char* kDefenderQuery =
    "SELECT RealTimeProtectionEnabled, AntivirusSignatureVersion, AntivirusSignatureAge, AMRunningMode FROM "
    "MSFT_MpComputerStatus";

}  // namespace vadrelo::collect::testutil
