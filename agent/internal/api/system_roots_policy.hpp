// What the Windows chain engine's answers mean for the server check, in portable terms so
// that the rules run in the native tests too; system_roots_windows.cpp maps the engine's
// flags and codes onto them.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "api/error.hpp"

namespace vadrelo::api {

// The chain's own trust status, with the revocation faults an offline check cannot settle
// left out.
struct ChainTrust {
    bool reachesRoot = true;  // false: a partial chain or one ending at an untrusted root
    bool outOfTime = false;   // a certificate of the chain is outside its validity
    bool otherFault = false;  // any other fault of the chain
    uint32_t status = 0;      // the engine's error bits, for the message
};

// The SSL policy's answer for the chain (with the dates ignored when it is out of time).
enum class PolicyFault { None, Expired, UnknownAuthority, NameMismatch, Other };

// The chain's status, judged before the policy, as the policy alone is not enough: some
// implementations pass a chain that does not reach a root at all. Ok: go on to the policy.
Status JudgeChainTrust(const ChainTrust& trust);

// The verdict once the policy has answered (code: its error code, for the message). A wrong
// clock is told only for a chain whose dates are its one fault.
Status JudgePolicy(const ChainTrust& trust, PolicyFault fault, uint32_t code, std::string_view host,
                   std::optional<std::chrono::system_clock::time_point> at);

// "x509: " + what + " (0x" + code in eight hex digits + ")", a refusal of the certificate.
Error SystemTrustError(const char* what, uint32_t code);

}  // namespace vadrelo::api
