/*
 * Checks the chunk rule on built unit arrays, and the colour, width and write rules against a fake
 * console. Each console test builds the machine before it calls OpenConsole, so that the probe
 * sees the chosen facts, and some then read back the recorded screen, where an attribute change
 * stands as its hex value in braces.
 */
#include <vector>

#include <gtest/gtest.h>

#include "winapi/console.hpp"
#include "winapi/fake/console_machine.hpp"

namespace vadrelo::winapi {
namespace {

// Asks for chunk after chunk until nothing is left, as writeConsole does when each write is taken
// whole; a chunk of 0 would never end.
std::vector<std::size_t> chunks(std::vector<std::uint16_t> units) {
    std::vector<std::size_t> out;
    for (std::size_t done = 0; done < units.size();) {
        const std::size_t n = ConsoleChunk(units.data() + done, units.size() - done);
        out.push_back(n);
        done += n;
    }
    return out;
}

TEST(ConsoleChunk, NeverSplitsASurrogatePair) {
    // In the second-boundary case the high surrogate at 7999 is index 3999 of the second write, so
    // that write stops at 3999 units and leaves 8001 - 7999 = 2.
    struct Case {
        const char* name;
        std::size_t size;
        std::size_t highAt;  // index of a high surrogate (followed by a low one), or none
        std::vector<std::size_t> want;
    } cases[] = {
        {"short", 10, SIZE_MAX, {10}},
        {"exactly 4000", 4000, SIZE_MAX, {4000}},
        {"4001 plain", 4001, SIZE_MAX, {4000, 1}},
        {"pair across the boundary", 4001, 3999, {3999, 2}},
        {"pair just before the boundary", 4001, 3998, {4000, 1}},
        {"pair across the second boundary", 8001, 7999, {4000, 3999, 2}},
        {"9000 plain", 9000, SIZE_MAX, {4000, 4000, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint16_t> units(c.size, 'a');
        if (c.highAt != SIZE_MAX) {
            units[c.highAt] = 0xD83D;
            units[c.highAt + 1] = 0xDE00;
        }
        EXPECT_EQ(chunks(units), c.want);
    }
}

fake::ConsoleFacts onConsole(std::uint16_t attrs) {
    fake::ConsoleFacts f;
    f.outIsConsole = f.inIsConsole = true;
    f.attrs = attrs;
    f.width = 100;
    return f;
}

TEST(Console, OpenReadsAttributesAndWidth) {
    fake::ConsoleMachine sc(onConsole(0x1E));
    const Console c = OpenConsole();
    EXPECT_TRUE(c.outIsCon);
    EXPECT_TRUE(c.inIsCon);
    EXPECT_TRUE(c.hasAttrs);
    EXPECT_EQ(c.attrs, 0x1E);
    EXPECT_EQ(c.width, 100);
}

TEST(Console, ColoursNeedKnownAttributes) {
    fake::ConsoleFacts f = onConsole(0x07);
    // The handle is still a console but hasAttrs stays false, so the text reaches the screen and
    // the two colour calls leave no mark.
    f.screenInfo = false;
    fake::ConsoleMachine sc(f);
    const Console c = OpenConsole();
    c.SetColor(12);
    c.ResetColor();
    EXPECT_TRUE(c.Write("x"));
    EXPECT_EQ(sc.Record().screen, "x");
    EXPECT_EQ(c.width, 0);
}

TEST(Console, SetColorKeepsBackgroundAndSkipsInvisibleText) {
    fake::ConsoleMachine sc(onConsole(0x2F));  // green background
    const Console c = OpenConsole();
    c.SetColor(12);
    c.SetColor(2);     // green on green: left alone
    c.SetColor(0x1A);  // only the low nibble counts
    // Each colour is built from the 0x2F found at the start, not from the one set before it, and
    // that same value comes back here.
    c.ResetColor();
    EXPECT_EQ(sc.Record().screen, "{2C}{2A}{2F}");
}

}  // namespace
}  // namespace vadrelo::winapi
