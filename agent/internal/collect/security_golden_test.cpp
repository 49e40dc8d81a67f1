// The whole security branch of every fixture machine against golden JSON.
#include "collect/golden_test.hpp"
#include "collect/security.hpp"

namespace vadrelo::collect {
namespace {

using testutil::GoldenCase;

class SecurityGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(SecurityGoldenTest, Branch) {
    const auto collect = [](Context& ctx, const environment& e) { return collectSecurityOn(ctx, e); };
    testutil::ExpectGolden(
        testutil::goldenPath(GetParam(), "security"),
        testutil::goldenBranch(GetParam(), "security", std::chrono::seconds(50), collect, {"security"}));
}

// The update service switched off: Windows 10 then updates nothing, whatever else is set.
void updateServiceDisabled(winapi::fake::FakeMachine& m) {
    m.registry.SetDWORD(winapi::HKeyLocalMachine, "SYSTEM\\CurrentControlSet\\Services\\wuauserv", "Start", 4);
}

// Windows Server 2019 on the same machine: no Security Center, so no antivirus error either.
void server2019(winapi::fake::FakeMachine& m) {
    m.system.version = winapi::OSVersion{10, 0, 17763, "", false};
    m.management.answers.erase("root\\securitycenter2");
    m.management.securityCenter = false;
}

// A Security Center whose provider lets Next wait out its limit before the first product:
// an error entry, and Defender stands in for the list it could not give.
void antivirusNotAnswering(winapi::fake::FakeMachine& m) {
    auto& a = m.management.answers["root\\securitycenter2"]["SELECT displayName, productState FROM AntiVirusProduct"];
    a.endCode = winapi::WbemSTimedOut;
    a.endAfter = 0;
}

INSTANTIATE_TEST_SUITE_P(Machines, SecurityGoldenTest, testutil::fixtureMachines(), testutil::goldenCaseName);
INSTANTIATE_TEST_SUITE_P(Variants, SecurityGoldenTest,
                         ::testing::Values(GoldenCase{"win10-x64", "update-service-disabled", updateServiceDisabled},
                                           GoldenCase{"win10-x64", "server", server2019},
                                           GoldenCase{"win10-x64", "antivirus-not-answering", antivirusNotAnswering}),
                         testutil::goldenCaseName);

}  // namespace
}  // namespace vadrelo::collect
