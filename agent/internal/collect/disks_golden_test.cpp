// The whole disks branch of every fixture machine against golden JSON.
#include <sstream>
#include <string>

#include "collect/disks.hpp"
#include "collect/disks_fixture_test.hpp"
#include "collect/golden_test.hpp"

namespace vadrelo::collect {
namespace {

using testutil::GoldenCase;

// The machine's disks.json, as seen by a run with or without administrator rights.
std::function<void(winapi::fake::FakeMachine&)> withDisks(const char* machine, bool elevated) {
    return [machine, elevated](winapi::fake::FakeMachine& m) {
        const std::string disks = testutil::readFixture(testutil::machineDir(machine) + "/disks.json");
        EXPECT_FALSE(disks.empty()) << machine << "/disks.json";
        if (!disks.empty()) testutil::loadDisks(nlohmann::json::parse(disks), m);
        m.elevation = {elevated, true};
        // The table's denied folders (the Windows temporary folder, the crash dumps) are
        // closed to a standard user's token; an elevated administrator lists them.
        if (elevated) {
            std::istringstream table(testutil::readFixture(testutil::machineDir(machine) + "/machine.tsv"));
            for (std::string line; std::getline(table, line);)
                if (line.starts_with("deny\t")) m.files.FailListing(line.substr(5), 0);
        }
    };
}

class DisksGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(DisksGoldenTest, Branch) {
    testutil::ExpectGolden(
        testutil::goldenPath(GetParam(), "disks"),
        testutil::goldenBranch(GetParam(), "disks", std::chrono::seconds(50), collectDisksOn, {"disks"}));
}

INSTANTIATE_TEST_SUITE_P(Machines, DisksGoldenTest,
                         ::testing::Values(GoldenCase{"winxp-x86", "", withDisks("winxp-x86", false)},
                                           GoldenCase{"win7-x86", "", withDisks("win7-x86", false)},
                                           GoldenCase{"win10-x64", "", withDisks("win10-x64", false)},
                                           GoldenCase{"win11-x64", "", withDisks("win11-x64", false)},
                                           GoldenCase{"win10-x64", "elevated", withDisks("win10-x64", true)}),
                         testutil::goldenCaseName);

}  // namespace
}  // namespace vadrelo::collect
