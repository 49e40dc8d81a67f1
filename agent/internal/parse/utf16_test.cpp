/*
 * Checks the UTF-16 conversions on raw bytes, on spans and on counted units. The byte table feeds
 * each input to both byte readers, so a row shows side by side what ending at a zero unit and
 * dropping it make of the same data.
 */
#include "parse/utf16.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vadrelo::parse {
namespace {

using namespace std::string_literals;

TEST(UTF16Bytes, Table) {
    struct Case {
        const char* name;
        std::string in;
        std::string stop;  // UTF16LEToString
        std::string drop;  // UTF16TextToString, little-endian
    };
    // The s suffix keeps the embedded zero bytes, which a plain literal would lose when turned
    // into a std::string. In the row split by a zero, the stopping reader gives one U+FFFD for the
    // high half and ends, while the dropping reader skips the zero and gives a second one for the
    // low half.
    const Case cases[] = {
        {"stops at zero", "a\0b\0\0\0c\0"s, "ab", "abc"},
        {"odd last byte ignored", "a\0b"s, "a", "a"},
        {"unpaired high surrogate",
         "\x00\xD8"
         "a\0"s,
         "\xEF\xBF\xBD"
         "a",
         "\xEF\xBF\xBD"
         "a"},
        {"lone low surrogate", "\x00\xDC"s, "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
        {"high surrogate at end", "a\0\x00\xD8"s, "a\xEF\xBF\xBD", "a\xEF\xBF\xBD"},
        {"two low surrogates", "\x00\xDC\x00\xDC"s, "\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate pair", "\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"pair split by a zero", "\x3D\xD8\0\0\x00\xDE"s, "\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"two-byte and three-byte", "\x0D\x01\xAC\x20"s, "\xC4\x8D\xE2\x82\xAC", "\xC4\x8D\xE2\x82\xAC"},
        {"one byte", "a", "", ""},
        {"empty", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UTF16LEToString(c.in), c.stop);
        EXPECT_EQ(UTF16TextToString(c.in, false), c.drop);
    }
    // Big-endian input: the units are 'a', zero and 'b', and the zero is dropped.
    EXPECT_EQ(UTF16TextToString("\0a\0\0\0b"s, true), "ab");
    EXPECT_EQ(UTF16TextToString("\xD8\x3D\xDE\x00"s, true), "\xF0\x9F\x98\x80");
}

// Offset 8 is the end of the buffer, so the last span is empty and must give an empty string.
TEST(UTF16Bytes, SpanFromAnOffset) {
    const std::vector<uint8_t> buf{'A', 0, 'B', 0, 0, 0, 'C', 0};
    const std::span<const uint8_t> all(buf);
    EXPECT_EQ(UTF16LEToString(all), "AB");
    EXPECT_EQ(UTF16LEToString(all.subspan(6)), "C");
    EXPECT_EQ(UTF16LEToString(all.subspan(8)), "");
}

TEST(UTF16Units, RoundTripAndReplacement) {
    const std::string text = "Příliš žluťoučký kůň \xF0\x9F\x98\x80";
    EXPECT_EQ(FromUTF16(ToUTF16(text)), text);
    EXPECT_EQ(FromUTF16(u"a\0b"s), "a\0b"s);  // a counted string keeps its zero units
    EXPECT_EQ(FromUTF16(u"\xD800x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(ToUTF16("a\xFF"
                      "b"),
              u"a\uFFFDb");
    // ED does not allow A0 as its second byte, so it fails alone; A0 and 80 then fail as lone
    // continuation bytes, which makes three replacements.
    EXPECT_EQ(ToUTF16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");            // encoded surrogate
    EXPECT_EQ(ToUTF16("\xC0\x80"), u"\uFFFD\uFFFD");                      // overlong NUL
    EXPECT_EQ(ToUTF16("\xF4\x90\x80\x80"), u"\uFFFD\uFFFD\uFFFD\uFFFD");  // above U+10FFFF
}

}  // namespace
}  // namespace vadrelo::parse
