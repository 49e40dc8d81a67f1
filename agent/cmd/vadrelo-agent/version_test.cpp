#include "version.hpp"

#include <gtest/gtest.h>

namespace vadrelo::main {
namespace {

using std::chrono::seconds;
using std::chrono::system_clock;

TEST(VersionLine, Table) {
    struct Case {
        detail::BuildSettings in;
        const char* want;
    } cases[] = {
        {{"0.1.0", "legacy", "GCC 12.2.0 MinGW-w64 10.0.0", "2026-12-20T14:21:04Z"},
         "vadrelo-agent 0.1.0 (legacy, GCC 12.2.0 MinGW-w64 10.0.0, windows/386, 2026-12-20T14:21:04Z)"},
        {{"2.3.4-rc1", "modern", "GCC 13.1.0", ""}, "vadrelo-agent 2.3.4-rc1 (modern, GCC 13.1.0, windows/386)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(detail::versionLine(c.in), c.want);
    }
}

TEST(VersionLine, BuiltProgramStartsWithItsName) {
    EXPECT_TRUE(versionLine().starts_with("vadrelo-agent ")) << versionLine();
    EXPECT_TRUE(versionLine().ends_with(")")) << versionLine();
}

TEST(BuiltAt, Table) {
    struct Case {
        const char* in;
        int64_t unixSeconds;
    } cases[] = {
        {"2026-12-20T14:21:04Z", 1797776464},
        {"2026-12-20T15:21:04+01:00", 1797776464},
        {"", 0},      // no build time set
        {"none", 0},  // not a date-time
        {"2026-12-20", 0},
        {"3000-01-01T00:00:00Z", 0},  // beyond what the clock holds
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(std::chrono::floor<seconds>(detail::builtAt(c.in).time_since_epoch()).count(), c.unixSeconds);
    }
}

}  // namespace
}  // namespace vadrelo::main
