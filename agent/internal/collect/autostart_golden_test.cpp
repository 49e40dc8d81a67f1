// The whole autostart list of every fixture machine against golden JSON.
// VADRELO_UPDATE_GOLDEN=1 rewrites the golden files from the current output.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "collect/autostart.hpp"
#include "collect/system_fixture_test.hpp"
#include "model/json.hpp"
#include "winapi/fake/install.hpp"

namespace vadrelo::collect {
namespace {

struct GoldenCase {
    const char* machine;
    const char* variant;  // golden file: autostart.json, or autostart-<variant>.json
    void (*change)(winapi::fake::FakeMachine&);
};

nlohmann::ordered_json autostartBranch(const GoldenCase& c) {
    winapi::fake::FakeMachine m;
    testutil::LoadMachine(c.machine, m);
    if (c.change) c.change(m);
    winapi::fake::FakeMachineScope scope(m);
    const environment e = gatherEnvironment();
    Context ctx("autostart", Clock::now() + std::chrono::seconds(40));
    model::Diagnostics doc;
    collectAutostartOn(ctx, e)(doc);
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(model::ToJSON(doc, true));
    nlohmann::ordered_json errors = nlohmann::ordered_json::array();
    for (const auto& err : ctx.Errors()) errors.push_back({{"section", err.Section}, {"message", err.Message}});
    return {{"autostart", j.at("autostart")}, {"errors", errors}};
}

class AutostartGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(AutostartGoldenTest, List) {
    const GoldenCase& c = GetParam();
    const std::string path = testutil::machineDir(c.machine) + "/golden/autostart" +
                             (*c.variant ? std::string("-") + c.variant : std::string()) + ".json";
    testutil::ExpectGolden(path, autostartBranch(c));
}

// The service manager refuses the list: services come from the registry, by key name.
void noServiceManager(winapi::fake::FakeMachine& m) { m.services.error = winapi::SystemError(winapi::ErrorAccessDenied); }

INSTANTIATE_TEST_SUITE_P(Machines, AutostartGoldenTest,
                         ::testing::Values(GoldenCase{"winxp-x86", "", nullptr}, GoldenCase{"win7-x86", "", nullptr},
                                           GoldenCase{"win10-x64", "", nullptr}, GoldenCase{"win11-x64", "", nullptr},
                                           GoldenCase{"win10-x64", "no-service-manager", noServiceManager}),
                         [](const auto& info) {
                             std::string name = std::string(info.param.machine) + "_" + info.param.variant;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace vadrelo::collect
