/*
 * Turns what the chain engine reported into one verdict. JudgeChainTrust comes first and lets bad
 * dates through, so that JudgePolicy, called with the policy's answer, can report them as a clock
 * error when nothing else is wrong. A missing root outranks the chain's other faults.
 */
#include "api/system_roots_policy.hpp"

#include <cstdio>
#include <string>

#include "api/trust.hpp"

namespace vadrelo::api {

Error SystemTrustError(const char* what, uint32_t code) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " (0x%08lX)", static_cast<unsigned long>(code));
    return TrustError(std::string("x509: ") + what + buf);
}

Status JudgeChainTrust(const ChainTrust& trust) {
    if (!trust.reachesRoot) return UnknownAuthorityError();
    if (trust.otherFault) return SystemTrustError("certificate chain not trusted", trust.status);
    return {};
}

Status JudgePolicy(const ChainTrust& trust, PolicyFault fault, uint32_t code, std::string_view host,
                   std::optional<std::chrono::system_clock::time_point> at) {
    switch (fault) {
    case PolicyFault::None:
        // The policy was asked with the dates ignored, so its pass says nothing about them;
        // without this test an expired chain would be accepted.
        if (trust.outOfTime) return ClockError(at.value_or(std::chrono::system_clock::now()));
        return {};
    case PolicyFault::Expired: return ClockError(at.value_or(std::chrono::system_clock::now()));
    case PolicyFault::UnknownAuthority: return UnknownAuthorityError();
    case PolicyFault::NameMismatch: return TrustError("x509: certificate is not valid for " + std::string(host));
    case PolicyFault::Other: break;
    }
    return SystemTrustError("certificate verification failed", code);
}

}  // namespace vadrelo::api
