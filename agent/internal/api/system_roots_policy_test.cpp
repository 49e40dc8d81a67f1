/*
 * Checks the two judging steps with hand-made facts, so no Windows call and no real certificate is
 * needed. Each table row feeds one combination of flags or one policy answer to a judge, and
 * outcome() flattens the Status into a single string that is compared whole. A changed kind, trust
 * fault or message text therefore fails the row.
 */
#include "api/system_roots_policy.hpp"

#include <gtest/gtest.h>

#include <string>

#include "api/trust.hpp"

namespace vadrelo::api {
namespace {

using std::chrono::system_clock;

// "accepted", or the failure's kind, trust fault and text, so that a failed expectation shows all.
std::string outcome(const Status& s) {
    // This test must come first, as error() is read below only for a failed status.
    if (s.ok()) return "accepted";
    const char* kind = s.error().kind == KindClock ? "clock" : s.error().kind == KindNetwork ? "network" : "other";
    const char* fault = s.error().trust == TrustFault::UnknownAuthority ? " (unknown authority)" : "";
    return std::string(kind) + fault + ": " + s.error().Text();
}

// The flags are passed on their own and not derived from status, which the judges use only as a
// number for the message.
ChainTrust chain(bool reachesRoot, bool outOfTime, bool otherFault, uint32_t status) {
    ChainTrust t;
    t.reachesRoot = reachesRoot;
    t.outOfTime = outOfTime;
    t.otherFault = otherFault;
    t.status = status;
    return t;
}

// The chain's status decides before the policy: an untrusted chain stays untrusted whatever
// its dates, and dates alone let the policy speak.
TEST(SystemRootsPolicy, ChainStatusFirst) {
    struct Case {
        const char* name;
        ChainTrust trust;
        std::string want;
    } cases[] = {
        {"clean", chain(true, false, false, 0), "accepted"},
        {"dates only", chain(true, true, false, 0x1), "accepted"},
        {"no root", chain(false, false, false, 0x10000),
         "network (unknown authority): x509: certificate signed by unknown authority"},
        {"no root, out of time", chain(false, true, true, 0x10021),
         "network (unknown authority): x509: certificate signed by unknown authority"},
        {"revoked", chain(true, false, true, 0x4), "network: x509: certificate chain not trusted (0x00000004)"},
        {"revoked, out of time", chain(true, true, true, 0x5),
         "network: x509: certificate chain not trusted (0x00000005)"},
    };
    // The revoked rows show the status being printed: 0x5 with otherFault set gives
    // "(0x00000005)", while the rows without a root never show theirs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome(JudgeChainTrust(c.trust)), c.want);
    }
}

TEST(SystemRootsPolicy, PolicyAnswer) {
    // A fixed time makes the clock message predictable to the second.
    const system_clock::time_point at = std::chrono::sys_days{std::chrono::year{2030} / 1 / 1};
    const std::string clock =
        "clock: x509: certificate has expired or is not yet valid: current time 2030-01-01T00:00:00Z";
    struct Case {
        const char* name;
        bool outOfTime;
        PolicyFault fault;
        uint32_t code;
        std::string want;
    } cases[] = {
        {"passed", false, PolicyFault::None, 0, "accepted"},
        {"passed with the dates ignored", true, PolicyFault::None, 0, clock},
        {"expired", false, PolicyFault::Expired, 0x800B0101, clock},
        {"untrusted root", false, PolicyFault::UnknownAuthority, 0x800B0109,
         "network (unknown authority): x509: certificate signed by unknown authority"},
        {"wrong name, out of time", true, PolicyFault::NameMismatch, 0x800B010F,
         "network: x509: certificate is not valid for svc.example"},
        {"other", true, PolicyFault::Other, 0x800B0110, "network: x509: certificate verification failed (0x800B0110)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The chain reaches a root and has no other fault, as JudgeChainTrust would have stopped
        // it before the policy otherwise.
        EXPECT_EQ(outcome(JudgePolicy(chain(true, c.outOfTime, false, 0), c.fault, c.code, "svc.example", at)), c.want);
    }
}

}  // namespace
}  // namespace vadrelo::api
