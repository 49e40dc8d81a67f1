// The whole system branch and machine id of every fixture machine against golden JSON.
// VADRELO_UPDATE_GOLDEN=1 rewrites the golden files from the current output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "collect/system.hpp"
#include "collect/system_fixture_test.hpp"
#include "model/json.hpp"
#include "winapi/fake/install.hpp"

namespace vadrelo::collect {
namespace {

// A fixture machine, optionally changed into a variant of itself.
struct GoldenCase {
    const char* machine;
    const char* variant;  // golden file: system.json, or system-<variant>.json
    void (*change)(winapi::fake::FakeMachine&);
};

nlohmann::ordered_json systemBranch(const GoldenCase& c) {
    winapi::fake::FakeMachine m;
    testutil::LoadMachine(c.machine, m);
    if (c.change) c.change(m);
    winapi::fake::FakeMachineScope scope(m);
    const environment e = gatherEnvironment();
    Context ctx("system", Clock::now() + std::chrono::seconds(20));
    const ApplyFn apply = collectSystemOn(ctx, e);
    model::Diagnostics doc;
    apply(doc);
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(model::ToJSON(doc, true));
    nlohmann::ordered_json errors = nlohmann::ordered_json::array();
    for (const auto& err : ctx.Errors()) errors.push_back({{"section", err.Section}, {"message", err.Message}});
    return {{"machine_id", j.value("machine_id", "")},
            {"system", j.at("system")},
            {"errors", errors}};
}

class SystemGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(SystemGoldenTest, Branch) {
    const GoldenCase& c = GetParam();
    const std::string path = testutil::machineDir(c.machine) + "/golden/system" +
                             (*c.variant ? std::string("-") + c.variant : std::string()) + ".json";
    testutil::ExpectGolden(path, systemBranch(c));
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

INSTANTIATE_TEST_SUITE_P(Machines, SystemGoldenTest,
                         ::testing::Values(GoldenCase{"winxp-x86", "", nullptr}, GoldenCase{"win7-x86", "", nullptr},
                                           GoldenCase{"win10-x64", "", nullptr}, GoldenCase{"win11-x64", "", nullptr},
                                           GoldenCase{"win10-x64", "server", server2019},
                                           GoldenCase{"win7-x86", "server-no-version", server2008R2WithoutVersionCall}),
                         [](const auto& info) {
                             std::string n = std::string(info.param.machine) + "_" + info.param.variant;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

}  // namespace
}  // namespace vadrelo::collect
