/*
 * Checks ScanText from two sides. Random texts must get the same verdict from the scan as from
 * model::cleanText and MayCompose, and texts free of "%" and "$" must be reported as free of them
 * where the scan can know it. Composing and the two flags are compared only for clean texts,
 * because the scan returns early on a dirty one and leaves the flags at their defaults.
 */
#include "privacy/clean.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "model/text.hpp"
#include "parse/compose.hpp"

namespace vadrelo::privacy {
namespace {

// The scan must agree with the cleaning it stands in for, or a dirty text would reach
// the scrubber uncleaned.
TEST(ScanTextTest, AgreesWithCleaningAndComposing) {
    // Pieces also act on their neighbours once joined: "\xc3" is invalid alone, but followed by
    // "\x80" it makes the valid U+00C0. White space matters by place: a leading space is clean
    // before "Z", but not before U+00E1, since pure printable ASCII is not trimmed.
    const std::vector<std::string> pieces = {"a",
                                             "Z",
                                             " ",
                                             "~",
                                             "\x7f",
                                             "\x01",
                                             "\t",
                                             "\r\n",
                                             std::string(1, '\0'),
                                             "\xc2\x85",
                                             "\xc2\xa0",
                                             "\u3000",
                                             "\u2000",
                                             "\u200b",
                                             "\u00ad",
                                             "\u061c",
                                             "\u2066",
                                             "\u3164",
                                             "\ufeff",
                                             "\U000e0020",
                                             "\xc2\x9f",
                                             "\u00e1",
                                             "\u02ff",
                                             "\u0300",
                                             "\u05ea",
                                             "\x80",
                                             "\u0301",
                                             "\u09be",
                                             "\xff",
                                             "\xc3",
                                             "\xe0\x80\x80",
                                             "\xed\xa0\x80",
                                             "\xf4\x90\x80\x80",
                                             "\ufffd",
                                             "\U0001f600",
                                             "jnovak ",
                                             "C:\\Users\\",
                                             "\u0436",
                                             "%",
                                             "$"};
    std::mt19937 rng(5);
    for (int n = 0; n < 20000; ++n) {
        std::string in;
        // From 0 to 23 pieces, so the empty text occurs too, as do texts on both sides of the 16
        // bytes up to which the scan searches the tail itself.
        const int len = int(rng() % 24);
        for (int k = 0; k < len; ++k) in += pieces[rng() % pieces.size()];
        SCOPED_TRACE(testing::PrintToString(in));
        const TextScan scan = ScanText(in);
        ASSERT_EQ(scan.clean, model::cleanText(in) == in);
        if (scan.clean) {
            ASSERT_EQ(scan.mayCompose, parse::unicode::MayCompose(in));
            // A "%" or "$" said to be absent would skip the decoding or the share search.
            if (in.find('%') != std::string::npos) {
                // Checked in one direction only: true means "may hold", so it is no error for a
                // text without the character.
                ASSERT_TRUE(scan.percent);
            }
            if (in.find('$') != std::string::npos) {
                ASSERT_TRUE(scan.dollar);
            }
        }
    }
}

// Where the scan can tell, a text without them is said to be without them: the searches
// they start are skipped.
TEST(ScanTextTest, TellsTextsWithoutPercentOrDollar) {
    // The filler U+017E is two bytes below U+0300, so it does not stop the scan's leading run. It
    // goes in at sizes divisible by 7; for 16 it fills bytes 14 and 15, so the size comes out
    // exact.
    for (std::size_t len : {0u, 5u, 16u, 17u, 40u, 200u}) {
        std::string in;
        while (in.size() < len) in += in.size() % 7 == 0 ? "\u017e" : "a";
        SCOPED_TRACE(len);
        const TextScan scan = ScanText(in);
#if defined(__SSE2__)
        EXPECT_FALSE(scan.percent);
        EXPECT_FALSE(scan.dollar);
#else
        // Without SSE2 the answer is required only where the whole text fits the 16-byte tail;
        // beyond that the flags may stay true.
        if (in.size() <= 16) {
            EXPECT_FALSE(scan.percent);
            EXPECT_FALSE(scan.dollar);
        }
#endif
    }
}

}  // namespace
}  // namespace vadrelo::privacy
