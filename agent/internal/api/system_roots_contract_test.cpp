// The system step of the certificate check: the Windows chain engine in the win32 build (run
// under Wine), the roots file natively. The chain below (RSA, valid 2026 to 2126, host
// "contract.test") is under a test authority that no system trusts.
#include <gtest/gtest.h>

#include <chrono>

#include "api/new.hpp"
#include "api/trust.hpp"

namespace vadrelo::api {
namespace {

using std::chrono::system_clock;

const char kCA[] =
    "MIIDOTCCAiGgAwIBAgIUQSe0uKCdp3fl8CJILcdf8teCt1QwDQYJKoZIhvcNAQELBQAwIzEhMB8GA1UEAwwYVmFkcmVsbyBDb250"
    "cmFjdCBUZXN0IENBMCAXDTI2MTIzMTA2MjAwMFoYDzIxMjYxMjA3MDYyMDAwWjAjMSEwHwYDVQQDDBhWYWRyZWxvIENvbnRyYWN0"
    "IFRlc3QgQ0EwggEiMA0GCSqGSIb3DQEBAQUAA4IBDwAwggEKAoIBAQCYcNMhLtpAAQ1+++0wrITIft/13pDqUytFGSZvVF1TTdPG"
    "wA1oPL12kqtpDjW3XkSK8H+EteA83mxMUmlF3C7HjRbjl8sZDiKeMhCaLsqXpQ7PNIT37EQ9UbxGIAddz5xL8l6WU5WWmypW0Trd"
    "zxG+U/b/V/F6H8yqnFmT3xEqv4E6ORUgiLA2yN/1YQjq60G2tm86qtz8+j0MgArreKqPz0zu4qOl8L7xuFWtyS6v7s1GVaKz93Al"
    "OEIH78s2GKapcKcTXgmsLAVPwj8RnCgAz4vt0+U25HHcXrebQho5KrLlAumKQBf5hJflROJ6aX86nW9XDHRPbEbwGB62Voh3AgMB"
    "AAGjYzBhMB0GA1UdDgQWBBQXWYJ+hmrwp4koLwTuiLY5SqZ5oTAfBgNVHSMEGDAWgBQXWYJ+hmrwp4koLwTuiLY5SqZ5oTAPBgNV"
    "HRMBAf8EBTADAQH/MA4GA1UdDwEB/wQEAwIBBjANBgkqhkiG9w0BAQsFAAOCAQEACJ5+jwe6mQpRmJHCkLKX/5x/dEWZJtjBEH2+"
    "aqHcJ2ndztTVMvRbLDdvBLoQ2z/5ur9J88FVjId7dH6B2VciTsrDdyn4qTftASV0N0F6aGTUW4tiLgoQbjbqINdJMMLiBytpXTQw"
    "XOq/PkoB/nw1xo23XwHxKuK9aL772CsPo5FzYz3y2XtUFusY8dt0Vbkm5cSrtMC1x8xV16UzUSM1q0szipYDy1Vnboq5okz9YM3s"
    "vjj768KKLK8GGt/Iapb0pvKLjBkvYNELE/N70/L8rOXwXRiRvCWL4FKUXArCmO9z5s2Dymlu4dv1lZ/4j9F+zMckPxbnpBm334E5"
    "f6zpTA==";

const char kLeaf[] =
    "MIIDWTCCAkGgAwIBAgIUSHq9YWCb9e71phpALRtYPQclUA8wDQYJKoZIhvcNAQELBQAwIzEhMB8GA1UEAwwYVmFkcmVsbyBDb250"
    "cmFjdCBUZXN0IENBMCAXDTI2MTIzMTA2MjAwMFoYDzIxMjYxMjA3MDYyMDAwWjAYMRYwFAYDVQQDDA1jb250cmFjdC50ZXN0MIIB"
    "IjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAte8r1SKfNEJvlNb4w6pmqhZfqg02+wZS/WPJA+hJvIyh9zPxqX5t4Nl48e92"
    "sbjGJO9r0Q8+/3wIex3aGaz1lIxHSdB9nJgRBoi8jkPv6WG6VemMBdIjjVRgBSLy49zFloiIUkBh+s/6z6dWHF77ioP73BrkUG8m"
    "znzg3pfu1v3X5GWE5CSpZ+Ghpearr60WfK6zstpKlOmKGFIrgHByUFGMuHJGlU4WWPAj6lwLXkevZelWGiDNUC9TLu/fdypAsiH8"
    "4sSlc1ZqVVcdV/7uYsKVg3UmsjMaqK16ilBj6rFfkiVSVCDmRrNLAVkeCqiqfrwXLeqeY91Fvo6XGOUw/QIDAQABo4GNMIGKMBgG"
    "A1UdEQQRMA+CDWNvbnRyYWN0LnRlc3QwCQYDVR0TBAIwADATBgNVHSUEDDAKBggrBgEFBQcDATAOBgNVHQ8BAf8EBAMCBaAwHQYD"
    "VR0OBBYEFAhGTI1qy+8m5rHv9Gqt/KWyN2KdMB8GA1UdIwQYMBaAFBdZgn6GavCniSgvBO6ItjlKpnmhMA0GCSqGSIb3DQEBCwUA"
    "A4IBAQAI2auG35zUJT0MCNGA5+Xoir8T8ekpHv5WGTj+Gp9wgzNe9rG2e6FP+ys2eus7C7am4Wed4mm7nBFt19xLZiLfC/QOElKh"
    "j0nDsVbbBWsKUlUxwnYEd4usB1yxmvipHmxl8qsPmitLefSOG+b6eXmlO4gDWk/mpLljO+B3R3qkU/GYn6nAXUEJdxz1hhhsWJvF"
    "1DUwngjiOvE+/AXZ9bVPwviArV7FjlpcDC6ouEGJVflC+Phm/kpHe3r5aPXzrsfG9oTIwBnjAIL2RcOYrpHPdJ3EysdrBl44TelV"
    "09yizhYEjSc8mymOIJznngkwX1YAz0n1Gz5o7J94dvtVTESb";

std::string der(const char* base64) {
    auto r = DecodePinnedCA(base64);
    EXPECT_TRUE(r.ok()) << r.error().Text();
    return r.ok() ? r.value() : std::string();
}

system_clock::time_point year(int y) {
    using namespace std::chrono;
    return sys_days{std::chrono::year{y} / January / 1};
}

// "accepted", or the failure's kind and text, so that a failed expectation shows both.
std::string outcome(const Status& s) {
    if (s.ok()) return "accepted";
    return (s.error().kind == KindClock ? "clock: " : "other: ") + s.error().Text();
}

bool rejected(const Status& s, Kind kind, const char* what) {
    return !s.ok() && s.error().kind == kind && s.error().Text().find(what) != std::string::npos;
}

TEST(SystemRoots, UnknownAuthorityIsRejected) {
    const std::optional<system_clock::time_point> clocks[] = {year(2030), std::nullopt};
    const std::vector<std::string> chains[] = {{der(kLeaf), der(kCA)}, {der(kLeaf)}};
    for (const auto& at : clocks)
        for (const auto& chain : chains) {
            SCOPED_TRACE(::testing::Message() << chain.size() << " certificates, given clock " << at.has_value());
            Status s = VerifyWithSystemRoots(chain, "contract.test", at, "");
            EXPECT_TRUE(rejected(s, KindNetwork, "unknown authority")) << outcome(s);
        }
}

// An untrusted chain is untrusted whatever its dates: the user must not be told to fix a
// clock that is right.
TEST(SystemRoots, UntrustedChainOutsideItsDatesIsUnknownAuthority) {
    for (int y : {1999, 2200}) {
        SCOPED_TRACE(y);
        for (const auto& chain : {std::vector<std::string>{der(kLeaf), der(kCA)}, {der(kLeaf)}, {der(kCA)}}) {
            Status s = VerifyWithSystemRoots(chain, "contract.test", year(y), "");
            EXPECT_TRUE(rejected(s, KindNetwork, "unknown authority")) << outcome(s);
            if (!s.ok()) {
                EXPECT_EQ(s.error().trust, TrustFault::UnknownAuthority) << outcome(s);
            }
        }
    }
}

TEST(SystemRoots, ClockErrorOnlyForAChainTrustedAtTheRightTime) {
    CertList pinned;
    ASSERT_TRUE(pinned.AddDER(der(kCA)).ok());
    struct Case {
        const char* name;
        int year;
        const char* host;
        std::vector<std::string> chain;
        bool pinned;
        Kind kind;
        const char* want;
    } cases[] = {
        {"pinned, expired", 2200, "contract.test", {der(kLeaf)}, true, KindClock, "expired or is not yet valid"},
        {"pinned, not yet valid", 1999, "contract.test", {der(kLeaf)}, true, KindClock, "expired or is not yet valid"},
        {"pinned, expired, other name",
         2200,
         "other.test",
         {der(kLeaf)},
         true,
         KindNetwork,
         "not valid for other.test"},
        {"not pinned, expired", 2200, "contract.test", {der(kLeaf)}, false, KindNetwork, "unknown authority"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrustConfig config;
        if (c.pinned) config.pinned = &pinned;
        config.now = [y = c.year] { return year(y); };
        Status s = verifyChain(c.chain, c.host, config);
        EXPECT_TRUE(rejected(s, c.kind, c.want)) << outcome(s);
    }
}

TEST(SystemRoots, PinnedAuthorityComesFirst) {
    CertList pinned;
    ASSERT_TRUE(pinned.AddDER(der(kCA)).ok());
    TrustConfig config;
    config.pinned = &pinned;
    config.now = [] { return year(2030); };
    EXPECT_EQ(outcome(verifyChain({der(kLeaf)}, "contract.test", config)), "accepted");
    EXPECT_TRUE(rejected(verifyChain({der(kLeaf)}, "other.test", config), KindNetwork, "x509: "))
        << outcome(verifyChain({der(kLeaf)}, "other.test", config));
    EXPECT_TRUE(rejected(verifyChain({}, "contract.test", config), KindNetwork, "the server sent no certificate"));
    config.now = [] { return year(2200); };
    EXPECT_TRUE(rejected(verifyChain({der(kLeaf)}, "contract.test", config), KindClock, "expired or is not yet valid"))
        << outcome(verifyChain({der(kLeaf)}, "contract.test", config));
    config.now = ClockNotBefore([] { return year(1999); }, year(2030));
    EXPECT_EQ(outcome(verifyChain({der(kLeaf)}, "contract.test", config)), "accepted");
}

TEST(SystemRoots, GarbageIsAnError) {
    Status s = VerifyWithSystemRoots({std::string("\x30\x03\x02\x01\x00")}, "contract.test", year(2030), "");
    EXPECT_TRUE(rejected(s, KindNetwork, "x509")) << outcome(s);
}

}  // namespace
}  // namespace vadrelo::api
