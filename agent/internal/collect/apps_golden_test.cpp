// The applications list and the browser extensions of every fixture machine against golden JSON.
#include "collect/apps.hpp"
#include "collect/browser_extensions.hpp"
#include "collect/golden_test.hpp"

namespace vadrelo::collect {
namespace {

using testutil::GoldenCase;

// The parameter is one fixture machine, so each test below runs once for every machine in the
// suite.
class AppsGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(AppsGoldenTest, Applications) {
    testutil::ExpectGolden(testutil::goldenPath(GetParam(), "applications"),
                           testutil::goldenBranch(GetParam(), "applications", std::chrono::seconds(30),
                                                  collectApplicationsOn, {"applications"}));
}

// Wraps browserExtensions as a collector of its own, so that the golden file covers this one field
// and not the rest of the security section. The list is gathered when the collector is called,
// while the context is at hand; the returned function just stores it.
TEST_P(AppsGoldenTest, BrowserExtensions) {
    const auto collect = [](Context& ctx, const environment& e) -> ApplyFn {
        return [list = browserExtensions(ctx, e)](model::Diagnostics& d) { d.Security.BrowserExtensions = list; };
    };
    testutil::ExpectGolden(testutil::goldenPath(GetParam(), "browser_extensions"),
                           testutil::goldenBranch(GetParam(), "security", std::chrono::seconds(50), collect,
                                                  {"security.browser_extensions"}));
}

// goldenCaseName supplies the readable part of each test's name.
INSTANTIATE_TEST_SUITE_P(Machines, AppsGoldenTest, testutil::fixtureMachines(), testutil::goldenCaseName);

}  // namespace
}  // namespace vadrelo::collect
