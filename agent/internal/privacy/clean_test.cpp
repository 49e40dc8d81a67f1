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
                                             "\u0436"};
    std::mt19937 rng(5);
    for (int n = 0; n < 20000; ++n) {
        std::string in;
        const int len = int(rng() % 24);
        for (int k = 0; k < len; ++k) in += pieces[rng() % pieces.size()];
        SCOPED_TRACE(testing::PrintToString(in));
        const TextScan scan = ScanText(in);
        ASSERT_EQ(scan.clean, model::cleanText(in) == in);
        if (scan.clean) {
            ASSERT_EQ(scan.mayCompose, parse::unicode::MayCompose(in));
        }
    }
}

}  // namespace
}  // namespace vadrelo::privacy
