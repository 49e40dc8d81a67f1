// The applications list and the browser extensions of every fixture machine against golden
// JSON. VADRELO_UPDATE_GOLDEN=1 rewrites the golden files from the current output.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "collect/apps.hpp"
#include "collect/browser_extensions.hpp"
#include "collect/system_fixture_test.hpp"
#include "model/json.hpp"
#include "winapi/fake/install.hpp"

namespace vadrelo::collect {
namespace {

nlohmann::ordered_json errorsOf(const Context& ctx) {
    nlohmann::ordered_json errors = nlohmann::ordered_json::array();
    for (const auto& err : ctx.Errors()) errors.push_back({{"section", err.Section}, {"message", err.Message}});
    return errors;
}

nlohmann::ordered_json document(const model::Diagnostics& d) {
    return nlohmann::ordered_json::parse(model::ToJSON(d, true));
}

class AppsGoldenTest : public ::testing::TestWithParam<const char*> {};

TEST_P(AppsGoldenTest, Applications) {
    winapi::fake::FakeMachine m;
    testutil::LoadMachine(GetParam(), m);
    winapi::fake::FakeMachineScope scope(m);
    const environment e = gatherEnvironment();
    Context ctx("applications", Clock::now() + std::chrono::seconds(30));
    model::Diagnostics d;
    collectApplicationsOn(ctx, e)(d);
    testutil::ExpectGolden(testutil::machineDir(GetParam()) + "/golden/applications.json",
                          {{"applications", document(d).at("applications")}, {"errors", errorsOf(ctx)}});
}

TEST_P(AppsGoldenTest, BrowserExtensions) {
    winapi::fake::FakeMachine m;
    testutil::LoadMachine(GetParam(), m);
    winapi::fake::FakeMachineScope scope(m);
    const environment e = gatherEnvironment();
    Context ctx("security", Clock::now() + std::chrono::seconds(50));
    model::Diagnostics d;
    d.Security.BrowserExtensions = browserExtensions(ctx, e);
    testutil::ExpectGolden(testutil::machineDir(GetParam()) + "/golden/browser_extensions.json",
                          {{"browser_extensions", document(d).at("security").at("browser_extensions")},
                           {"errors", errorsOf(ctx)}});
}

INSTANTIATE_TEST_SUITE_P(Machines, AppsGoldenTest, ::testing::Values("winxp-x86", "win7-x86", "win10-x64", "win11-x64"),
                         [](const auto& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

}  // namespace
}  // namespace vadrelo::collect
