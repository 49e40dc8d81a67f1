/*
 * Runs trimming, lower-casing, decoding and the character classes over tables of inputs. Many rows
 * hold bytes that are not valid UTF-8: each such byte must read as an error of width 1, and must
 * come through Trim and Lower unchanged. Hex escapes spell out the bytes that are invisible or
 * invalid as text.
 */
#include "parse/unicode.hpp"

#include <gtest/gtest.h>

namespace vadrelo::parse::unicode {
namespace {

TEST(UnicodeTest, TrimTakesWhiteSpaceByCodePoint) {
    struct Case {
        const char* name;
        std::string_view in, want;
    };
    // Trimming stops at the first code point from either end that is not white space. In "x
    // \xe3\x80" the last byte decodes as an error, so the space before it is no longer at an end
    // and stays.
    const Case cases[] = {
        {"empty", "", ""},
        {"only spaces", " \t\r\n\xc2\xa0\xe3\x80\x80", ""},
        {"ASCII and Unicode spaces at both ends", "\xe2\x80\x83 kůň\xe2\x80\xaf\xc2\x85", "kůň"},
        {"inner spaces stay", "a\xc2\xa0 b", "a\xc2\xa0 b"},
        {"zero-width space is not white space", "\xe2\x80\x8bx\xe2\x80\x8b", "\xe2\x80\x8bx\xe2\x80\x8b"},
        {"a lone continuation byte is not space", "\xa0x\xa0", "\xa0x\xa0"},
        {"truncated sequence at the end stays", "x \xe3\x80", "x \xe3\x80"},
        {"space after a stray byte goes", "\xff \xe3\x80\x80", "\xff"},
    };
    for (const auto& c : cases) EXPECT_EQ(Trim(c.in), c.want) << c.name;
}

TEST(UnicodeTest, LowerMapsLettersAndKeepsStrayBytes) {
    struct Case {
        const char* name;
        std::string_view in, want;
    };
    // "B" is a literal of its own because a hex escape takes in all the hex digits that follow it,
    // so \x80B would read as one escape. U+0130 shrinks from two bytes to one, so a lower-cased
    // text need not keep the length or offsets of its source.
    const Case cases[] = {
        {"ASCII", "Jan NOVÁK", "jan novák"},
        {"Czech and Slovak letters", "ŽĽŠČŤŇĎÁÉÍÓÚŮÝÄÔŔĹ", "žľščťňďáéíóúůýäôŕĺ"},
        {"Greek and Cyrillic", "ΣΩ ДЖ", "σω дж"},
        {"dotted capital I has a simple mapping", "\xc4\xb0", "i"},
        {"stray and overlong bytes kept",
         "A\xff\xc0\x80"
         "B",
         "a\xff\xc0\x80"
         "b"},
        {"digits and symbols unchanged", "123-€", "123-€"},
    };
    for (const auto& c : cases) EXPECT_EQ(Lower(c.in), c.want) << c.name;
}

TEST(UnicodeTest, DecodeBothWays) {
    struct Case {
        const char* name;
        std::string_view s;
        std::size_t at;  // Decode(s, at)
        Rune front;
        Rune back;  // DecodeLast(s, s.size())
    };
    // In C5 BE BE the first two bytes form U+017E and the last belongs to no sequence, so the
    // front reads with width 2 and the back as an error of width 1.
    const Case cases[] = {
        {"ASCII", "ab", 0, {'a', 1}, {'b', 1}},
        {"two bytes", "\xc5\xbe", 0, {0x17E, 2}, {0x17E, 2}},
        {"four bytes", "\xf0\x9f\x98\x80", 0, {0x1F600, 4}, {0x1F600, 4}},
        {"truncated", "\xe2\x82", 0, {RuneError, 1}, {RuneError, 1}},
        {"surrogate", "\xed\xa0\x80", 0, {RuneError, 1}, {RuneError, 1}},
        {"overlong", "\xc1\xbf", 0, {RuneError, 1}, {RuneError, 1}},
        {"above U+10FFFF", "\xf4\x90\x80\x80", 0, {RuneError, 1}, {RuneError, 1}},
        {"too many continuation bytes", "\xc5\xbe\xbe", 0, {0x17E, 2}, {RuneError, 1}},
    };
    for (const auto& c : cases) {
        const Rune f = Decode(c.s, c.at);
        EXPECT_EQ(f.value, c.front.value) << c.name;
        EXPECT_EQ(f.width, c.front.width) << c.name;
        const Rune b = DecodeLast(c.s, c.s.size());
        EXPECT_EQ(b.value, c.back.value) << c.name;
        EXPECT_EQ(b.width, c.back.width) << c.name;
    }
}

TEST(UnicodeTest, Classes) {
    struct Case {
        char32_t c;
        bool space, word;
    };
    // U+200A is the last of a white-space range and U+200B lies just past it. U+00B2, superscript
    // two, has category No rather than Nd, so it is no word character.
    const Case cases[] = {
        {' ', true, false},    {'\v', true, false},   {0x1C, false, false},   {0x85, true, false},
        {0x2000, true, false}, {0x200A, true, false}, {0x200B, false, false}, {0xFEFF, false, false},
        {'7', false, true},    {0x0663, false, true},  // ARABIC-INDIC DIGIT THREE
        {0x017E, false, true}, {0x4E2D, false, true}, {'_', false, false},    {0x00B2, false, false},
    };
    for (const auto& c : cases) {
        // The cast is needed because C++20 deletes the stream operator for char32_t.
        EXPECT_EQ(IsSpace(c.c), c.space) << "U+" << std::hex << static_cast<uint32_t>(c.c);
        EXPECT_EQ(IsWordRune(c.c), c.word) << "U+" << std::hex << static_cast<uint32_t>(c.c);
    }
}

}  // namespace
}  // namespace vadrelo::parse::unicode
