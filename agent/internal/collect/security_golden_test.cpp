// The whole security branch of every fixture machine against golden JSON.
// VADRELO_UPDATE_GOLDEN=1 rewrites the golden files from the current output.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "collect/security.hpp"
#include "collect/system_fixture_test.hpp"
#include "model/json.hpp"
#include "winapi/fake/install.hpp"

namespace vadrelo::collect {
namespace {

struct GoldenCase {
    const char* machine;
    const char* variant;  // golden file: security.json, or security-<variant>.json
    void (*change)(winapi::fake::FakeMachine&);
};

nlohmann::ordered_json securityBranch(const GoldenCase& c) {
    winapi::fake::FakeMachine m;
    testutil::LoadMachine(c.machine, m);
    if (c.change) c.change(m);
    winapi::fake::FakeMachineScope scope(m);
    const environment e = gatherEnvironment();
    Context ctx("security", Clock::now() + std::chrono::seconds(50));
    model::Diagnostics doc;
    collectSecurityOn(ctx, e)(doc);
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(model::ToJSON(doc, true));
    nlohmann::ordered_json errors = nlohmann::ordered_json::array();
    for (const auto& err : ctx.Errors()) errors.push_back({{"section", err.Section}, {"message", err.Message}});
    return {{"security", j.at("security")}, {"errors", errors}};
}

class SecurityGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(SecurityGoldenTest, Branch) {
    const GoldenCase& c = GetParam();
    const std::string path = testutil::machineDir(c.machine) + "/golden/security" +
                             (*c.variant ? std::string("-") + c.variant : std::string()) + ".json";
    testutil::ExpectGolden(path, securityBranch(c));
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

INSTANTIATE_TEST_SUITE_P(Machines, SecurityGoldenTest,
                         ::testing::Values(GoldenCase{"winxp-x86", "", nullptr}, GoldenCase{"win7-x86", "", nullptr},
                                           GoldenCase{"win10-x64", "", nullptr}, GoldenCase{"win11-x64", "", nullptr},
                                           GoldenCase{"win10-x64", "update-service-disabled", updateServiceDisabled},
                                           GoldenCase{"win10-x64", "server", server2019}),
                         [](const auto& info) {
                             std::string name = std::string(info.param.machine) + "_" + info.param.variant;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace vadrelo::collect
