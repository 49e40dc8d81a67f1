// The devices list of every fixture machine against golden JSON.
#include "collect/devices.hpp"
#include "collect/golden_test.hpp"

namespace vadrelo::collect {
namespace {

using testutil::GoldenCase;

class DevicesGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(DevicesGoldenTest, List) {
    const auto collect = [](Context& ctx, const environment&) {
        EXPECT_FALSE(winapi::fake::Installed().devices.devices.empty()) << "no devices.json";
        return collectDevices(ctx);
    };
    testutil::ExpectGolden(
        testutil::goldenPath(GetParam(), "devices"),
        testutil::goldenBranch(GetParam(), "devices", std::chrono::seconds(40), collect, {"devices"}));
}

INSTANTIATE_TEST_SUITE_P(Machines, DevicesGoldenTest, testutil::fixtureMachines(), testutil::goldenCaseName);

}  // namespace
}  // namespace vadrelo::collect
