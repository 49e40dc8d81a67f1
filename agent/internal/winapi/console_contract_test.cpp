// The console and shell facts as the tests see them: output and input redirected (not a
// console). Runs against the fake natively and against Windows under Wine.
#include <gtest/gtest.h>

#include "winapi/console.hpp"
#include "winapi/shell.hpp"

namespace vadrelo::winapi {
namespace {

TEST(ConsoleContract, RedirectedHandlesAreNoConsole) {
    const Console c = OpenConsole();
    EXPECT_FALSE(c.outIsCon);
    EXPECT_FALSE(c.inIsCon);
    EXPECT_FALSE(c.hasAttrs);
    EXPECT_EQ(c.width, 0);
}

TEST(ConsoleContract, OperationsWithoutConsoleAreInert) {
    const Console c = OpenConsole();
    EXPECT_FALSE(c.Write("text"));
    EXPECT_FALSE(c.OwnsWindow());
    c.SetColor(12);
    c.ResetColor();
    c.SetTitle("title");
    c.DiscardInput();
    c.ReadLine();  // returns at once: input is not a console
}

TEST(ConsoleContract, PlainWritesSucceed) {
    EXPECT_TRUE(WriteStream(Stream::Error, "").ok());
    EXPECT_TRUE(WriteStream(Stream::Output, "").ok());
}

TEST(ShellContract, ElevationIsKnown) { EXPECT_TRUE(IsElevated().known); }

}  // namespace
}  // namespace vadrelo::winapi
