/*
 * Tests the text functions and the UTF-8 helpers, mostly with tables of input and expected output
 * run in a loop that names a failing case by its input. Invalid bytes, invisible characters and
 * multi-byte letters are mixed in to show what is dropped, what is kept and that lengths count
 * code points.
 */
#include "ui/text.hpp"

#include <gtest/gtest.h>

#include "ui/utf8.hpp"

namespace vadrelo::ui {
namespace {

using Lines = std::vector<std::string>;

// Where a hex escape is followed by a letter such as b, the literal is split in two, since the
// compiler would read the letter as a further hex digit.
TEST(Clean, Table) {
    struct Case {
        std::string in;
        int max;
        std::string want;
    } cases[] = {
        {"abcdefghij", 5, "abcd…"},
        {"abcdefghij", 10, "abcdefghij"},
        {"abcdefghij", 0, "abcdefghij"},
        {"abcdefghij", -3, "abcdefghij"},
        {"ab   cdefgh", 5, "ab…"},      // the cut is trimmed before the ellipsis
        {"ččččččč", 4, "ččč…"},         // code points, not bytes
        {"a\u200Bb\uFEFFc", 0, "abc"},  // zero-width space, byte-order mark
        {"a\tb", 0, "a b"},
        {"a\r\nb\rc", 0, "a\nb c"},
        {"a\u2028b\u2029c", 0, "a\nb\nc"},
        {"a\x01\x1f\x7f\xc2\x85\xc2\x9f"
         "b",
         0, "ab"},                                                            // C0, DEL, C1
        {"\u202Eevil\u2066x\u2069\uFFFD", 0, "evilx"},                        // bidi overrides and isolates, U+FFFD
        {"\u202Ba\u202Cb\u200Ec\u200Fd\u061Ce\u2067f\u2068g", 0, "abcdefg"},  // every kind of bidi control
        {"so\u00ADft\u2060jo\u2063in\u180E\u3164\U000E0001\U000E0063\U000E007F", 0, "softjoin"},
        {"\u00ADabc\u200Bdef", 4, "abc…"},  // removed before the count
        {"ok\xff\xfe\xc3", 0, "ok"},        // invalid bytes dropped
        {"\xc0\xaf\xed\xa0\x80x", 0, "x"},  // overlong and surrogate forms are invalid
        {"  \u00A0 padded \u3000\n", 0, "padded"},
        {"", 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in + " max " + std::to_string(c.max));
        EXPECT_EQ(Clean(c.in, c.max), c.want);
    }
}

TEST(OneLine, CollapsesWhiteSpace) {
    EXPECT_EQ(OneLine("word\n\n  second", 0), "word second");
    // Clean first turns the tabs into spaces and CR LF and U+2028 into line ends; then each run
    // becomes one space.
    EXPECT_EQ(OneLine(" a\t\tb\r\nc\u2028d ", 0), "a b c d");
    // 13 code points are too many for 8: the first 7, "one two", stay and the ellipsis is the
    // eighth.
    EXPECT_EQ(OneLine("one two three", 8), "one two…");
    EXPECT_EQ(OneLine(" SK ", 40), "SK");
}

// Unlike in Clean, an invalid byte passes through unchanged, and the text around it is still
// converted.
TEST(Simplify, Table) {
    struct Case {
        std::string in, want;
    } cases[] = {
        {"„Ahoj“ ”x‟ «y»", "\"Ahoj\" \"x\" \"y\""},
        {"‚a‘ b’", "'a' b'"},
        {"Čekejte…", "Čekejte..."},
        {"a–b—c−d‑e", "a-b-c-d-e"},
        {"• · ●", "* * *"},
        {"→ ←", "-> <-"},
        {"✓✔✗✘", "++xx"},
        {"5 €", "5 EUR"},
        {"a\u00A0b\u202Fc\u2009d\u2002e\u2003f", "a b c d e f"},
        {"příliš žluťoučký kůň", "příliš žluťoučký kůň"},
        {"keep\xff"
         "bytes…",
         "keep\xff"
         "bytes..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Simplify(c.in), c.want);
    }
}

// Widths below 8 are raised to 8, where "aaa bbb" takes 7 and adding " ccc" would need 11. Even an
// empty text gives one line.
TEST(Wrap, Table) {
    struct Case {
        std::string in;
        int width;
        Lines want;
    } cases[] = {
        {"", 20, {""}},
        {"one\n\ntwo", 20, {"one", "", "two"}},
        {"aaa bbb ccc", 7, {"aaa bbb", "ccc"}},  // width 7 behaves as 8
        {"aaa bbb ccc", 3, {"aaa bbb", "ccc"}},
        {"aaaa bbb ccc", 8, {"aaaa bbb", "ccc"}},  // exactly the width fits
        {"aaaa bbbb", 8, {"aaaa", "bbbb"}},
        {"  lead   and  trail  ", 40, {"lead and trail"}},
        {"x verylongunbreakableword y", 8, {"x", "verylongunbreakableword", "y"}},
        {"čč čč čč čč", 8, {"čč čč čč", "čč"}},  // code points, not bytes
        {"a\n", 20, {"a", ""}},
        {"   ", 20, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in + " width " + std::to_string(c.width));
        EXPECT_EQ(Wrap(c.in, c.width), c.want);
    }
}

TEST(Utf8, CodePointsAndRoundTrip) {
    // These characters take 1, 3, 2 and 4 bytes, so each UTF-8 length is covered.
    EXPECT_EQ(CodePoints("a…č😀"), 4u);
    // The invalid byte is skipped without being counted, which leaves a and b.
    EXPECT_EQ(CodePoints("a\xff"
                         "b"),
              2u);
    EXPECT_EQ(Encode(Decode("a…č😀")), "a…č😀");
}

}  // namespace
}  // namespace vadrelo::ui
