// The whole system branch and machine id of every fixture machine against golden JSON.
#include "collect/golden_test.hpp"
#include "collect/system.hpp"

namespace vadrelo::collect {
namespace {

using testutil::GoldenCase;

class SystemGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(SystemGoldenTest, Branch) {
    testutil::ExpectGolden(testutil::goldenPath(GetParam(), "system"),
                           testutil::goldenBranch(GetParam(), "system", std::chrono::seconds(20), collectSystemOn,
                                                  {"machine_id", "system"}));
}

// Windows Server 2019 on the same hardware: a server whatever the build.
void server2019(winapi::fake::FakeMachine& m) {
    m.system.version = winapi::OSVersion{10, 0, 17763, "", false};
    m.registry.SetString(winapi::HKeyLocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "ProductName",
                         "Windows Server 2019 Standard");
    m.registry.SetDWORD(winapi::HKeyLocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "UBR", 5122);
}

// Windows Server 2008 R2 whose version call fails: the registry numbers and the installation
// type still tell it.
void server2008R2WithoutVersionCall(winapi::fake::FakeMachine& m) {
    m.system.version.reset();
    const char* key = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    m.registry.SetString(winapi::HKeyLocalMachine, key, "InstallationType", "Server");
    m.registry.SetString(winapi::HKeyLocalMachine, key, "ProductName", "Windows Server 2008 R2 Standard");
    m.registry.SetString(winapi::HKeyLocalMachine, key, "EditionID", "ServerStandard");
}

INSTANTIATE_TEST_SUITE_P(Machines, SystemGoldenTest, testutil::fixtureMachines(), testutil::goldenCaseName);
INSTANTIATE_TEST_SUITE_P(Variants, SystemGoldenTest,
                         ::testing::Values(GoldenCase{"win10-x64", "server", server2019},
                                           GoldenCase{"win7-x86", "server-no-version", server2008R2WithoutVersionCall}),
                         testutil::goldenCaseName);

}  // namespace
}  // namespace vadrelo::collect
