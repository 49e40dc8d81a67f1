// The devices list of every fixture machine against golden JSON.
// VADRELO_UPDATE_GOLDEN=1 rewrites the golden files from the current output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "collect/devices.hpp"
#include "collect/system_fixture_test.hpp"
#include "model/json.hpp"
#include "winapi/fake/install.hpp"

namespace vadrelo::collect {
namespace {

nlohmann::ordered_json devicesBranch(const std::string& machine) {
    winapi::fake::FakeMachine m;
    testutil::LoadMachine(machine, m);
    EXPECT_FALSE(m.devices.devices.empty()) << machine << " has no devices.json";
    winapi::fake::FakeMachineScope scope(m);
    Context ctx("devices", Clock::now() + std::chrono::seconds(40));
    const ApplyFn apply = collectDevices(ctx);
    model::Diagnostics doc;
    apply(doc);
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(model::ToJSON(doc, true));
    nlohmann::ordered_json errors = nlohmann::ordered_json::array();
    for (const auto& err : ctx.Errors()) errors.push_back({{"section", err.Section}, {"message", err.Message}});
    return {{"devices", j.at("devices")}, {"errors", errors}};
}

class DevicesGoldenTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DevicesGoldenTest, List) {
    const std::string machine = GetParam();
    const std::string path = testutil::machineDir(machine) + "/golden/devices.json";
    const nlohmann::ordered_json got = devicesBranch(machine);
    if (std::getenv("VADRELO_UPDATE_GOLDEN")) {
        std::ofstream(path) << got.dump(2) << "\n";
        GTEST_SKIP() << "rewrote " << path;
    }
    const std::string want = testutil::readFixture(path);
    ASSERT_FALSE(want.empty()) << "missing " << path;
    EXPECT_EQ(got.dump(2), nlohmann::ordered_json::parse(want).dump(2)) << path;
}

INSTANTIATE_TEST_SUITE_P(Machines, DevicesGoldenTest,
                         ::testing::Values("winxp-x86", "win7-x86", "win10-x64", "win11-x64"),
                         [](const auto& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

}  // namespace
}  // namespace vadrelo::collect
