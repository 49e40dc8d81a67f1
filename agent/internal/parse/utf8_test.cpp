/*
 * Tests the decoder on valid and broken sequences, then checks that what AppendUTF8 writes is read
 * back by DecodeRune with the same value and the full length.
 */
#include "parse/utf8.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace vadrelo::parse {
namespace {

TEST(DecodeRune, Table) {
    struct Case {
        const char* name;
        std::string in;
        char32_t cp;
        std::size_t len;
        bool valid;
    } cases[] = {
        {"ascii", "a", U'a', 1, true},
        {"two bytes", "\xC4\x8D", U'č', 2, true},
        {"three bytes", "\xE2\x82\xAC", U'€', 3, true},
        {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4, true},
        {"overlong two", "\xC0\xAF", 0, 1, false},
        {"overlong three", "\xE0\x80\xAF", 0, 1, false},
        {"overlong four", "\xF0\x80\x80\xAF", 0, 1, false},
        {"surrogate", "\xED\xA0\x80", 0, 1, false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0, 1, false},
        {"lone continuation", "\x80", 0, 1, false},
        {"truncated", "\xE2\x82", 0, 1, false},
        {"bad continuation", "\xE2\x28\xA1", 0, 1, false},
    };
    // Broken rows expect length 1 even where more bytes follow, since a caller must resume at the
    // very next byte.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Rune r = DecodeRune(c.in, 0);
        EXPECT_EQ(r.valid, c.valid);
        EXPECT_EQ(r.len, c.len);
        // The value is compared for valid rows alone; the 0 in the other rows is a filler.
        if (c.valid) {
            EXPECT_EQ(static_cast<std::uint32_t>(r.cp), static_cast<std::uint32_t>(c.cp));
        }
    }
}

TEST(AppendUTF8, RoundTripsEveryScalarValue) {
    // Code points up to 0x3000 are taken one by one, which covers the changes of length at 0x80
    // and 0x800; above that every 97th is tried.
    for (char32_t cp = 0; cp <= 0x10FFFF; cp += (cp < 0x3000 ? 1 : 97)) {
        // Surrogates are no scalar values, and DecodeRune would refuse their encoded form.
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        std::string s;
        AppendUTF8(s, cp);
        const Rune r = DecodeRune(s, 0);
        ASSERT_TRUE(r.valid) << std::hex << static_cast<std::uint32_t>(cp);
        ASSERT_EQ(static_cast<std::uint32_t>(r.cp), static_cast<std::uint32_t>(cp));
        ASSERT_EQ(r.len, s.size());
    }
}

}  // namespace
}  // namespace vadrelo::parse
