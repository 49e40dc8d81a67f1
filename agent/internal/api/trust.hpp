// Server certificate checks: the pinned authority first, then the system's trusted roots,
// with a clock that never goes below the build time.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/certs.hpp"

namespace vadrelo::api {

using WallClock = std::function<std::chrono::system_clock::time_point()>;

struct TrustConfig {
    const CertList* pinned = nullptr;  // may be empty or absent
    WallClock now;                     // the validity clock; empty: the system's own
    std::string rootsFile;             // stand-in for the system roots outside Windows
};

// The later of now and the build time; a zero build time leaves now as it is.
WallClock ClockNotBefore(WallClock now, std::chrono::system_clock::time_point buildTime);

// Empty on success, else an error text. A chain that would be trusted at another time gives
// a text containing kClockErrorMark; one that does not end at a trusted root never does.
std::optional<std::string> verifyChain(const std::vector<std::string>& rawCerts, std::string_view host,
                                       const TrustConfig& config);

// One verification with mbedTLS against the given roots (chain: leaf first, then the
// intermediates); shared by the pinned step and the roots-file stand-in.
std::optional<std::string> VerifyWithRoots(const CertList& chain, const CertList& roots, std::string_view host,
                                           std::optional<std::chrono::system_clock::time_point> at);

// The system step: the Windows chain engine, or the roots file elsewhere.
std::optional<std::string> VerifyWithSystemRoots(const std::vector<std::string>& rawCerts, std::string_view host,
                                                 std::optional<std::chrono::system_clock::time_point> at,
                                                 const std::string& rootsFile);

// The shared wording of a validity failure, and its mark that the client looks for.
inline constexpr std::string_view kClockErrorMark = "expired or is not yet valid";
std::string ClockErrorText(std::chrono::system_clock::time_point at);
bool IsClockError(std::string_view text);

// The wording of a chain that does not end at a trusted root.
inline constexpr std::string_view kUnknownAuthority = "x509: certificate signed by unknown authority";
bool IsUnknownAuthority(std::string_view text);

}  // namespace vadrelo::api
