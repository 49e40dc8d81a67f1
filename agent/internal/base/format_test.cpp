/*
 * Checks Format against a table of matching verbs and of each marker for a mismatch.
 */
#include "base/format.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vadrelo::base {
namespace {

TEST(Format, Verbs) {
    struct Case {
        std::string_view format;
        // Arg holds only a view of its text; the string literals used here outlive the table. The
        // last row shows that verbs inside an argument are copied, not expanded.
        std::vector<Arg> args;
        std::string_view want;
    } cases[] = {
        {"a %s b", {Arg("x")}, "a x b"},
        {"%d files", {Arg(42)}, "42 files"},
        {"%d", {Arg(-7LL)}, "-7"},
        {"%v/%v", {Arg("t"), Arg(3)}, "t/3"},
        {"%v", {Arg(true)}, "true"},
        {"100%%", {Arg("x")}, "100%%!(EXTRA string=x)"},
        {"%s and %s", {Arg("one")}, "one and %!s(MISSING)"},
        {"%d", {Arg("x")}, "%!d(string=x)"},
        {"%s", {Arg(5)}, "%!s(int=5)"},
        {"%s", {Arg("a"), Arg(1)}, "a%!(EXTRA int=1)"},
        {"end %", {Arg("a")}, "end %!(NOVERB)%!(EXTRA string=a)"},
        {"%s", {Arg("%d %s")}, "%d %s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format));
        EXPECT_EQ(Format(c.format, c.args), c.want);
    }
}

}  // namespace
}  // namespace vadrelo::base
