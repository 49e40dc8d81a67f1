#include "base/ascii.hpp"

#include <gtest/gtest.h>

namespace vadrelo::base::ascii {
namespace {

TEST(ASCIITest, TrimTakesOnlyASCIISpaceAndKeepsUTF8Whole) {
    struct Case {
        std::string_view in, both, left, right;
    };
    const Case cases[] = {
        {"", "", "", ""},
        {" \t\r\n\v\f", "", "", ""},
        {"  a b  ", "a b", "a b  ", "  a b"},
        // A no-break space is Unicode white space but not ASCII: its bytes must survive.
        {"\xc2\xa0x\xc2\xa0", "\xc2\xa0x\xc2\xa0", "\xc2\xa0x\xc2\xa0", "\xc2\xa0x\xc2\xa0"},
        {" \xc2\x85 ", "\xc2\x85", "\xc2\x85 ", " \xc2\x85"},
        {std::string_view("\0a\0", 3), std::string_view("\0a\0", 3), std::string_view("\0a\0", 3),
         std::string_view("\0a\0", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Trim(c.in), c.both) << "Trim(\"" << c.in << "\")";
        EXPECT_EQ(TrimLeft(c.in), c.left) << "TrimLeft(\"" << c.in << "\")";
        EXPECT_EQ(TrimRight(c.in), c.right) << "TrimRight(\"" << c.in << "\")";
    }
}

TEST(ASCIITest, CaseChangesOnlyASCIILetters) {
    struct Case {
        std::string_view in, lower, upper;
    };
    const Case cases[] = {
        {"", "", ""},
        {"HKLM\\Software @[`{", "hklm\\software @[`{", "HKLM\\SOFTWARE @[`{"},
        // Bytes of UTF-8 letters are left as they are, whatever the sign of char.
        {"ŽLUŤOUČKÝ kůň", "ŽluŤouČkÝ kůň", "ŽLUŤOUČKÝ Kůň"},
        {"\xc3\x81\xff", "\xc3\x81\xff", "\xc3\x81\xff"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Lower(c.in), c.lower) << "Lower(\"" << c.in << "\")";
        EXPECT_EQ(Upper(c.in), c.upper) << "Upper(\"" << c.in << "\")";
    }
}

TEST(ASCIITest, FoldedComparison) {
    struct Case {
        std::string_view a, b;
        bool equal, starts, ends;
    };
    const Case cases[] = {
        {"", "", true, true, true},
        {"SeTuPaPi.LoG", "setupapi.log", true, true, true},
        {"setupapi.log", "SETUP", false, true, false},
        {"setupapi.log", ".LOG", false, false, true},
        {"[\\]^_", "{|}~\x7f", false, false, false},  // the bytes 0x20 apart that are not letters
        {"Á", "á", false, false, false},
        {"ab", "abc", false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EqualFold(c.a, c.b), c.equal) << "EqualFold(\"" << c.a << "\", \"" << c.b << "\")";
        EXPECT_EQ(StartsWithFold(c.a, c.b), c.starts) << "StartsWithFold(\"" << c.a << "\", \"" << c.b << "\")";
        EXPECT_EQ(EndsWithFold(c.a, c.b), c.ends) << "EndsWithFold(\"" << c.a << "\", \"" << c.b << "\")";
    }
}

// Every byte value in every place of an eight-byte word and of the tail: the word test must
// stop exactly where a byte-by-byte scan would.
TEST(ASCIITest, PrintablePrefixStopsAtTheFirstOtherByte) {
    for (int b = 0; b < 256; ++b) {
        const bool printable = b >= 0x20 && b < 0x7F;
        for (std::size_t at = 0; at < 19; ++at) {
            std::string s(19, 'x');
            s[at] = static_cast<char>(b);
            EXPECT_EQ(PrintablePrefix(s), printable ? s.size() : at) << "byte " << b << " at " << at;
        }
    }
    EXPECT_EQ(PrintablePrefix(""), 0u);
    EXPECT_EQ(PrintablePrefix(" ~ ~ ~ ~ ~"), 10u);
}

// Texts of every length up to three words, with a second such byte behind the first (whose
// borrow must not move the answer), and the tail read as one overlapping word.
TEST(ASCIITest, PrintablePrefixOfEveryLength) {
    for (std::size_t len = 1; len <= 24; ++len) {
        EXPECT_EQ(PrintablePrefix(std::string(len, '~')), len) << "length " << len;
        for (int b : {0x00, 0x1F, 0x7F, 0x80, 0xFF}) {
            for (std::size_t at = 0; at < len; ++at) {
                std::string s(len, ' ');
                s[at] = static_cast<char>(b);
                if (at + 1 < len) s[len - 1] = '\0';
                EXPECT_EQ(PrintablePrefix(s), at) << "length " << len << ", byte " << b << " at " << at;
            }
        }
    }
}

}  // namespace
}  // namespace vadrelo::base::ascii
