// The whole autostart list of every fixture machine against golden JSON.
#include "collect/autostart.hpp"
#include "collect/golden_test.hpp"

namespace vadrelo::collect {
namespace {

using testutil::GoldenCase;

class AutostartGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(AutostartGoldenTest, List) {
    testutil::ExpectGolden(
        testutil::goldenPath(GetParam(), "autostart"),
        testutil::goldenBranch(GetParam(), "autostart", std::chrono::seconds(40), collectAutostartOn, {"autostart"}));
}

// The service manager refuses the list: services come from the registry, by key name.
void noServiceManager(winapi::fake::FakeMachine& m) {
    m.services.error = winapi::SystemError(winapi::ErrorAccessDenied);
}

INSTANTIATE_TEST_SUITE_P(Machines, AutostartGoldenTest, testutil::fixtureMachines(), testutil::goldenCaseName);
INSTANTIATE_TEST_SUITE_P(Variants, AutostartGoldenTest,
                         ::testing::Values(GoldenCase{"win10-x64", "no-service-manager", noServiceManager}),
                         testutil::goldenCaseName);

}  // namespace
}  // namespace vadrelo::collect
