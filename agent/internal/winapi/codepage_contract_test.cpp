// ANSI text on both sides: what every ANSI code page agrees on. (Which character a byte
// above 127 is depends on the machine's code page; the fake's tests pin that.)
#include <gtest/gtest.h>

#include <string>

#include "winapi/codepage.hpp"

#ifndef _WIN32
#include "winapi/fake/install.hpp"
#endif

namespace vadrelo::winapi {
namespace {

TEST(CodePageContract, AsciiKeptAndNulShownAsQuestionMark) {
#ifndef _WIN32
    fake::FakeMachine m;
    fake::FakeMachineScope scope(m);
#endif
    EXPECT_EQ(AnsiText("C:\\Program Files\\App\\app.exe"), "C:\\Program Files\\App\\app.exe");
    EXPECT_EQ(AnsiText(std::string("a\0b", 3)), "a?b");
    EXPECT_EQ(AnsiText(""), "");
    // Every byte gives at least one character, so nothing of a path silently disappears.
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    const std::string got = AnsiText(all);
    EXPECT_GE(got.size(), all.size());
    EXPECT_EQ(got.substr(0, 127), all.substr(0, 127));
}

}  // namespace
}  // namespace vadrelo::winapi
