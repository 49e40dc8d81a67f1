#include "privacy/percent.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vadrelo::privacy {
namespace {

TEST(PercentTest, DecodesWholeCharactersOnly) {
    struct Case {
        const char* in;
        bool decoded;
        const char* text;  // when decoded
        bool may = true;   // mayHoldPercent: a "%" and two hexadecimal digits
    };
    const Case cases[] = {
        {"Lid%C3%A9/%C5%87oubr%C4%8D", true, "Lid\u00e9/\u0147oubr\u010d"},
        {"lid%c3%a9", true, "lid\u00e9"},
        {"C%3A%5CUsers%5Cjan", true, "C:\\Users\\jan"},
        {"a%20b%2Fc%25d", true, "a b/c%d"},
        {"%F0%9F%98%80", true, "\U0001F600"},
        // Line ends become spaces; other controls and invisible characters go.
        {"a%0Ab%09c%0D%0Ad", true, "a b c  d"},
        {"a%00b%7Fc%E2%80%8Bd%C2%ADe%EF%BB%BF", true, "abcde"},
        {"%E2%80%8Bjan", true, "jan"},
        // Not a character: a lone continuation byte, a cut sequence, overlong and surrogate
        // forms, a bad digit, a percent sign at the end.
        {"%A9x %C3 %C3%C3 %C0%AF %ED%A0%80 %G1 %4 %", false, ""},
        {"%USERPROFILE%\\x 100% %G1 %4", false, "", false},
        {"plain", false, "", false},
        // A lead byte written out and its continuation encoded is no character either.
        {"\xc3%A9", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        Decoded d;
        EXPECT_EQ(percentDecode(c.in, d), c.decoded);
        EXPECT_EQ(mayHoldPercent(c.in), c.may);
        if (c.decoded) {
            EXPECT_EQ(d.text, c.text);
            ASSERT_EQ(d.from.size(), d.text.size() + 1);
            EXPECT_EQ(d.from.back(), std::string_view(c.in).size());
        }
    }
}

// Placeholders in, the rest of the text back in its own spelling.
TEST(PercentTest, EditsKeepTheSpellingAroundThem) {
    const std::string in = "file:///C:/Data/Lid%C3%A9/%C5%87oubr%C4%8D/p%20ac.pac?u=%C5%87oubr%C4%8D%E2%80%8B&x";
    Decoded d;
    ASSERT_TRUE(percentDecode(in, d));
    ASSERT_EQ(d.text, "file:///C:/Data/Lid\u00e9/\u0147oubr\u010d/p ac.pac?u=\u0147oubr\u010d&x");
    // As the passes would: the profile, then the name after it.
    const std::size_t profile = d.text.find("C:"), profileEnd = d.text.find("/p ac");
    std::string cur = d.text.substr(0, profile) + "%USERPROFILE%" + d.text.substr(profileEnd);
    Origins o(d.text.size());
    o.apply({{profile, profileEnd, 13}});
    const std::size_t name = cur.find("=") + 1, nameEnd = cur.find("&");
    o.apply({{name, nameEnd, 10}});
    cur = cur.substr(0, name) + "%USERNAME%" + cur.substr(nameEnd);
    // The invisible character went with the name before it.
    EXPECT_EQ(o.encoded(cur, in, d), "file:///%USERPROFILE%/p%20ac.pac?u=%USERNAME%&x");
}

// Without edits the decoded text goes back to its source byte for byte, whatever it holds.
TEST(PercentTest, UneditedTextGoesBackAsItWas) {
    const std::vector<std::string> pieces = {
        "%C3",          "%A9",       "%c5%87", "%20", "%5C", "%2f", "%25",    "%E2%80%8B", "%00", "%0A",
        "%F0%9F%98%80", "%C0%AF",    "%",      "%4",  "%G",  "a",   "\u00e9", "\xc3",      "\\",  " ",
        "%USERNAME%",   "%ED%A0%80", "%C2%AD", "%11", "%7f"};
    std::mt19937 rng(26);
    for (int n = 0; n < 20000; ++n) {
        std::string in;
        for (int k = int(rng() % 12); k > 0; --k) in += pieces[rng() % pieces.size()];
        SCOPED_TRACE(testing::PrintToString(in));
        Decoded d;
        if (!percentDecode(in, d)) continue;
        ASSERT_TRUE(mayHoldPercent(in));
        ASSERT_EQ(d.from.size(), d.text.size() + 1);
        if (d.text.empty()) continue;  // everything decoded was dropped
        ASSERT_EQ(Origins(d.text.size()).encoded(d.text, in, d), in);
        // Nor with every break marked, as the name search sees them.
        std::vector<std::uint32_t> breaks;
        for (const Decoded::Break& b : d.breaks) breaks.push_back(b.at);
        Origins marked(d.text.size());
        std::string withMarks;
        if (marked.markBreaks(d.text, breaks, withMarks)) {
            ASSERT_GT(withMarks.size(), d.text.size());
            ASSERT_EQ(marked.encoded(withMarks, in, d), in);
            ASSERT_EQ(marked.unmarked(withMarks), d.text);
        }
    }
}

}  // namespace
}  // namespace vadrelo::privacy
