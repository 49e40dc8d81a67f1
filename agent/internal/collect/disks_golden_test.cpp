// The whole disks branch of every fixture machine against golden JSON.
// VADRELO_UPDATE_GOLDEN=1 rewrites the golden files from the current output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "collect/disks.hpp"
#include "collect/disks_fixture_test.hpp"
#include "collect/system_fixture_test.hpp"
#include "model/json.hpp"
#include "winapi/fake/install.hpp"

namespace vadrelo::collect {
namespace {

struct GoldenCase {
    const char* machine;
    const char* variant;  // golden file: disks.json, or disks-<variant>.json
    bool elevated;
};

nlohmann::ordered_json disksBranch(const GoldenCase& c) {
    winapi::fake::FakeMachine m;
    testutil::LoadMachine(c.machine, m);
    const std::string disks = testutil::readFixture(testutil::machineDir(c.machine) + "/disks.json");
    EXPECT_FALSE(disks.empty()) << c.machine << "/disks.json";
    if (!disks.empty()) testutil::loadDisks(nlohmann::json::parse(disks), m);
    m.elevation = {c.elevated, true};
    winapi::fake::FakeMachineScope scope(m);
    const environment e = gatherEnvironment();
    Context ctx("disks", Clock::now() + std::chrono::seconds(50));
    const ApplyFn apply = collectDisksOn(ctx, e);
    model::Diagnostics doc;
    apply(doc);
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(model::ToJSON(doc, true));
    nlohmann::ordered_json errors = nlohmann::ordered_json::array();
    for (const auto& err : ctx.Errors()) errors.push_back({{"section", err.Section}, {"message", err.Message}});
    EXPECT_TRUE(m.handles.Outstanding().empty()) << c.machine;
    return {{"disks", j.at("disks")}, {"errors", errors}};
}

class DisksGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(DisksGoldenTest, Branch) {
    const GoldenCase& c = GetParam();
    const std::string path = testutil::machineDir(c.machine) + "/golden/disks" +
                             (*c.variant ? std::string("-") + c.variant : std::string()) + ".json";
    const nlohmann::ordered_json got = disksBranch(c);
    if (std::getenv("VADRELO_UPDATE_GOLDEN")) {
        std::ofstream(path) << got.dump(2) << "\n";
        GTEST_SKIP() << "rewrote " << path;
    }
    const std::string want = testutil::readFixture(path);
    ASSERT_FALSE(want.empty()) << "missing " << path;
    EXPECT_EQ(got.dump(2), nlohmann::ordered_json::parse(want).dump(2)) << path;
}

INSTANTIATE_TEST_SUITE_P(Machines, DisksGoldenTest,
                         ::testing::Values(GoldenCase{"winxp-x86", "", false}, GoldenCase{"win7-x86", "", false},
                                           GoldenCase{"win10-x64", "", false}, GoldenCase{"win11-x64", "", false},
                                           GoldenCase{"win10-x64", "elevated", true}),
                         [](const auto& info) {
                             std::string n = std::string(info.param.machine) + "_" + info.param.variant;
                             for (char& ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });

}  // namespace
}  // namespace vadrelo::collect
