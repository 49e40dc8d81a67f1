#include "winapi/codepage.hpp"

#include <gtest/gtest.h>

#include "winapi/fake/install.hpp"

namespace vadrelo::winapi {
namespace {

TEST(FakeCodePage, DecodesWithTheMachinesAnsiCodePage) {
    struct Case {
        uint32_t codePage;
        std::string bytes, want;
    } cases[] = {
        {1250, "C:\\Users\\\x8A\xE1rka", "C:\\Users\\\xC5\xA0\xC3\xA1rka"},  // Šárka
        {1250, "Nov\xE1k", "Nov\xC3\xA1k"},
        {1250,
         std::string("a\x81"
                     "b\0c",
                     5),
         "a?b?c"},  // 0x81 has no mapping in cp1250
        {1252, "\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},
        {1252, "plain", "plain"},
        {1252, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        fake::FakeMachine m;
        m.system.ansiCodePage = c.codePage;
        fake::FakeMachineScope scope(m);
        EXPECT_EQ(AnsiText(c.bytes), c.want);
    }
}

}  // namespace
}  // namespace vadrelo::winapi
