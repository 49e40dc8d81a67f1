/*
 * Tests the text helpers on their own: tables of input and expected output for cleanText,
 * TruncateRunes and DecodeRune, then a comparison of cleanAndWithin with the other two. That last
 * test uses cleaning followed by cutting as the reference: the shortcut may say yes only if the
 * pair returns the text unchanged. Random texts come from a fixed seed, and fixed examples at the
 * end pin the limits.
 */
#include "model/text.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <random>

namespace vadrelo::model {
namespace {

TEST(CleanText, Table) {
    struct Case {
        std::string name, in, want;
    };
    // Several literals are split because a hex escape takes in every hex digit that follows:
    // "\xff" and "cd" written as one would read as a single escape. The case with a NUL passes its
    // length, since the conversion from a plain literal would stop at that byte. In "spaces around
    // dropped controls" the leading three spaces go, the two on each side of the control join to
    // four, and the tab becomes a fourth space after "cd".
    const Case cases[] = {
        {"printable ascii keeps its spaces", " word ", " word "},
        {"tab, CR and LF frame", "\tword\r\n", "word"},
        {"NUL between letters", std::string("a\0b", 3), "ab"},
        {"invalid byte in the middle",
         "ab\xff"
         "cd",
         "abcd"},
        {"inner line break becomes a space", "a\nb", "a b"},
        {"controls and DEL dropped",
         "a\x01\x1f\x7f"
         "b",
         "ab"},
        {"C1 controls kept",
         "a\xc2\x85"
         "b",
         "a\xc2\x85"
         "b"},
        {"encoded U+FFFD kept", "\xef\xbf\xbd", "\xef\xbf\xbd"},
        {"Czech text unchanged", "Příliš žluťoučký kůň", "Příliš žluťoučký kůň"},
        {"unicode spaces trimmed",
         "\xc2\xa0\xe3\x80\x80"
         "kůň\xe2\x80\xaf",
         "kůň"},
        {"non-breaking space inside kept",
         "a\xc2\xa0"
         "é",
         "a\xc2\xa0"
         "é"},
        {"overlong NUL dropped",
         "a\xc0\x80"
         "b",
         "ab"},
        {"surrogate dropped byte by byte",
         "a\xed\xa0\x80"
         "b",
         "ab"},
        {"above U+10FFFF dropped",
         "a\xf4\x90\x80\x80"
         "b",
         "ab"},
        {"truncated sequence at end", "é\xc5", "é"},
        {"4-byte emoji kept", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"only white space", " \t\r\n ", ""},
        // Invisible characters would split a name for the scrubber.
        {"zero-width space and soft hyphen", "\u0147ou\u200bbr\u00ad\u010d", "\u0147oubr\u010d"},
        {"word joiner, invisible times, byte-order mark", "a\u2060b\u2062c\ufeffd", "abcd"},
        {"bidi marks, embedding, override, isolate", "\u200ea\u061c\u202ab\u202ec\u2067d\u2069", "abcd"},
        {"Mongolian vowel separator, Hangul filler", "ZDENDA\u180e-\u3164NB", "ZDENDA-NB"},
        {"tag characters", "jan\U000e0001\U000e006a\U000e007f", "jan"},
        {"invisible at the edges, then trimmed", "\ufeff k\u016f\u0148 \u200b", "k\u016f\u0148"},
        {"joiner-free neighbours kept", "a\u2010b\u2065c\u202fd", "a\u2010b\u2065c\u202fd"},
        // Runs of printable ASCII between other bytes keep their inner spaces, lose the outer ones.
        {"spaces around dropped controls", "   ab  \x01  cd   \t\u010d  ", "ab    cd    \u010d"},
        {"only spaces before a control", "  \x01  x", "x"},
        {"control first and last", "\x01 a b \x02", "a b"},
        {"spaces before a non-ASCII space", " a \u00a0", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cleanText(c.in), c.want);
    }
}

TEST(TruncateRunes, Table) {
    struct Case {
        std::string name, in;
        int n;
        std::string want;
    };
    // Where n reaches the byte length the text comes back whole, since it cannot hold more code
    // points than bytes. With mixed widths, n = 2 keeps one byte for the letter and four for the
    // emoji, five in all. In the last case the incomplete sequence is not taken as a unit: each of
    // its two bytes uses up one of n.
    const Case cases[] = {
        {"n zero", "abc", 0, ""},
        {"n negative", "abc", -3, ""},
        {"n at byte length returns whole", "abc", 3, "abc"},
        {"n above byte length", "abc", 10, "abc"},
        {"ascii cut", "abcdef", 4, "abcd"},
        {"two-byte characters never split", "ščřž", 3, "ščř"},
        {"mixed widths",
         "a\xf0\x9f\x98\x80"
         "bé",
         2, "a\xf0\x9f\x98\x80"},
        {"invalid byte counts as one",
         "\xff\xfe"
         "ab",
         3,
         "\xff\xfe"
         "a"},
        {"truncated lead byte counts as one",
         "\xe2\x82"
         "xyz",
         2, "\xe2\x82"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TruncateRunes(c.in, c.n), c.want);
    }
}

TEST(DecodeRune, RejectsWhatStrictUTF8Rejects) {
    struct Case {
        std::string in;
        bool valid;
        char32_t cp;
        size_t len;
    };
    // The valid rows include the smallest three-byte and four-byte sequences and the highest code
    // point. Every invalid row expects a length of 1, even for a longer sequence, so that a caller
    // steps on by a single byte and can pick up a good character right behind a bad one.
    const Case cases[] = {
        {"A", true, 'A', 1},
        {"\xc3\xa9", true, 0xE9, 2},
        {"\xe0\xa0\x80", true, 0x800, 3},
        {"\xf0\x90\x80\x80", true, 0x10000, 4},
        {"\xf4\x8f\xbf\xbf", true, 0x10FFFF, 4},
        {"\xc1\xbf", false, 0, 1},
        {"\xe0\x9f\xbf", false, 0, 1},
        {"\xed\xbf\xbf", false, 0, 1},
        {"\xf5\x80\x80\x80", false, 0, 1},
        {"\x80", false, 0, 1},
        {"\xc3", false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        const Rune r = DecodeRune(c.in, 0);
        EXPECT_EQ(r.valid, c.valid);
        EXPECT_EQ(r.len, c.len);
        // Invalid rows carry 0 only as a filler; the code point is not compared for them.
        if (c.valid) {
            EXPECT_EQ(static_cast<uint32_t>(r.cp), static_cast<uint32_t>(c.cp));
        }
    }
}

}  // namespace
}  // namespace vadrelo::model

namespace vadrelo::model {
namespace {

// The shortcut must agree with the full clean-and-cut on every input it accepts.
TEST(CleanAndWithin, AgreesWithCleaningAndCutting) {
    // Pieces can join: "\xC3" followed by "\x80" makes one valid two-byte character, though each
    // alone is invalid. The second loop picks entries 0, 2 and 12 by position, so reordering this
    // list changes its mix.
    const std::string pieces[] = {"a",
                                  " ",
                                  "č",
                                  "\xC2\xA0",
                                  "\t",
                                  "\x01",
                                  "\x7F",
                                  "\xFF",
                                  "\xE2\x80\x83",
                                  "€",
                                  "\xF0\x9F\x98\x80",
                                  "\xC3",
                                  "Z",
                                  "\x80",
                                  "~",
                                  "\u00AD",
                                  "\u05EA",
                                  "\u061C",
                                  "\u0600",
                                  "\u200B",
                                  "\U000E0041"};
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const int len = static_cast<int>(rng() % 8);
        for (int j = 0; j < len; ++j) text += pieces[rng() % std::size(pieces)];
        const int max = static_cast<int>(rng() % 7);
        // This loop tests only the accepting side; a refusal is passed over here and checked in
        // the next loop.
        if (!cleanAndWithin(text, max)) continue;
        SCOPED_TRACE(::testing::PrintToString(text) + " max " + std::to_string(max));
        EXPECT_EQ(TruncateRunes(cleanText(text), max), text);
    }
    // Long texts of mostly clean pieces, which the vector scan passes over in blocks: the
    // answer must be exact both ways, the count of characters included.
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const int len = static_cast<int>(rng() % 48);
        for (int j = 0; j < len; ++j) {
            const unsigned roll = rng() % 100;
            // Rolls 0 to 89 are shared evenly between "č", "a" and "Z"; the other 10% draw from
            // all the pieces. A roll of 31 gives 31 % 3 = 1 and so "a".
            text += pieces[roll < 90 ? (roll % 3 == 0 ? 2 : roll % 3 == 1 ? 0 : 12) : rng() % std::size(pieces)];
        }
        // Limits of 0 to 55 against at most 47 pieces put the cut both inside and beyond the text.
        const int max = static_cast<int>(rng() % 56);
        SCOPED_TRACE(::testing::PrintToString(text) + " max " + std::to_string(max));
        // Both sides also agree for a limit of 0, where only the empty text passes: cutting then
        // returns an empty string. The assertion stops the test at the first mismatch.
        ASSERT_EQ(cleanAndWithin(text, max), TruncateRunes(cleanText(text), max) == text);
    }
    EXPECT_TRUE(cleanAndWithin("  ascii keeps its spaces  ", 512));
    // 13 characters in 19 bytes, so this passes only if characters are counted; the next line is
    // one short.
    EXPECT_TRUE(cleanAndWithin("žluťoučký kůň", 13));
    EXPECT_FALSE(cleanAndWithin("žluťoučký kůň", 12));
    // Unlike the pure ASCII text above, one with other characters is trimmed, so its leading space
    // is a change.
    EXPECT_FALSE(cleanAndWithin(" žluťoučký", 512));
    EXPECT_FALSE(cleanAndWithin("line\nbreak", 512));
    // Counted across the ASCII runs between other characters, up to the last byte.
    EXPECT_TRUE(cleanAndWithin("čabcdefghijklmnop", 17));
    // One "č" and the 16 letters from a to p make 17 characters, one over this limit.
    EXPECT_FALSE(cleanAndWithin("čabcdefghijklmnop", 16));
    EXPECT_FALSE(cleanAndWithin("čabc", 3));
    // The control sits behind a run of ASCII letters, so the scan must stop exactly at it instead
    // of skipping past.
    EXPECT_FALSE(cleanAndWithin("čabcdefghijk\x7Fmno", 512));
    EXPECT_FALSE(cleanAndWithin("čabc\u00ADdef", 512));
    EXPECT_TRUE(cleanAndWithin("Ωmega Ж ש", 512));
    // The same text as above with a trailing space, which trimming would remove.
    EXPECT_FALSE(cleanAndWithin("Ωmega Ж ש ", 512));
}

}  // namespace
}  // namespace vadrelo::model
