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
#include "api/error.hpp"

namespace vadrelo::api {

using WallClock = std::function<std::chrono::system_clock::time_point()>;

struct TrustConfig {
    const CertList* pinned = nullptr;  // may be empty or absent
    WallClock now;                     // the validity clock; empty: the system's own
    std::string rootsFile;             // stand-in for the system roots outside Windows
};

// The later of now and the build time; a zero build time leaves now as it is.
WallClock ClockNotBefore(WallClock now, std::chrono::system_clock::time_point buildTime);

// A failure is KindClock when the chain would be trusted at another time, else KindNetwork;
// a chain that does not end at a trusted root is never KindClock.
Status verifyChain(const std::vector<std::string>& rawCerts, std::string_view host, const TrustConfig& config);

// One verification with mbedTLS against the given roots (chain: leaf first, then the
// intermediates); shared by the pinned step and the roots-file stand-in.
Status VerifyWithRoots(const CertList& chain, const CertList& roots, std::string_view host,
                       std::optional<std::chrono::system_clock::time_point> at);

// The system step: the Windows chain engine, or the roots file elsewhere.
Status VerifyWithSystemRoots(const std::vector<std::string>& rawCerts, std::string_view host,
                             std::optional<std::chrono::system_clock::time_point> at, const std::string& rootsFile);

// A certificate outside its validity at the given time (KindClock).
Error ClockError(std::chrono::system_clock::time_point at);
// Any other refusal of the server's certificate (KindNetwork).
Error TrustError(std::string text);
// A chain that does not end at a trusted root (KindNetwork, TrustFault::UnknownAuthority).
Error UnknownAuthorityError();

}  // namespace vadrelo::api
