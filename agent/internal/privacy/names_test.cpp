/*
 * Drives the same random texts through the vector block scan and the byte-by-byte scan, and
 * requires equal outcomes, output and token bits.
 */
#include "privacy/names.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vadrelo::privacy {
namespace {

// finish() must follow the last add, since it derives shortLead and the second-byte sets from all
// tokens.
NameSet nameSet(const std::vector<std::string>& names) {
    NameSet set;
    for (const std::string& n : names) set.add({compilePattern(n, false), "%USERNAME%"});
    set.finish();
    return set;
}

// The block scan for name candidates and the byte scan (which the program as built uses for
// every set) must find the same names, in texts that cross several blocks.
TEST(NameCandidates, BlockAndByteScansAgree) {
    const std::vector<std::vector<std::string>> sets = {{"Jan Novák", "jnovak", "Novák"},
                                                        {"Ota", "eva"},
                                                        {"kancelar-7"},
                                                        {"Jan Nov", "Ota", "KANCELAR-7", "noe"},
                                                        {"Oľga", "Ema"}};
    // Separators and word characters decide the boundaries: "-Ota" can match, "xOta" cannot. The
    // lone \xc3 is an incomplete UTF-8 sequence.
    const std::vector<std::string> pieces = {
        "jnovak",  "JNOVAK",   "Jan",        "Novák", "NOVÁK", "nova", "Ota", "eva", "kancelar-7",
        "Network", "Keyboard", "no",         " ",     "_",     "-",    "x",   "1",   "é",
        "\xc3",    "'",        "%USERNAME%", "Oľga",  "OĽGA",  "Oľ",   "ema"};
    std::mt19937 rng(29);
    for (const auto& names : sets) {
        const NameSet block = nameSet(names);
        // The skip leaves the whole test, so a set without a short form would also drop those
        // after it.
        if (!block.shortLead) GTEST_SKIP() << "this target scans every set byte by byte";
        NameSet bytes = block;
        // Candidates reads shortLead at run time, so clearing it in the copy selects nextWordLead.
        bytes.shortLead = false;
        for (int n = 0; n < 3000; ++n) {
            std::string text;
            // Pieces average about 4 bytes, so 89 make some 350, over five 64-byte blocks; 0 gives
            // empty text.
            const int len = int(rng() % 90);
            for (int k = 0; k < len; ++k) text += pieces[rng() % pieces.size()];
            SCOPED_TRACE(testing::PrintToString(text));
            std::string a, b;
            const OnePass ra = replaceNames(text, block, a), rb = replaceNames(text, bytes, b);
            ASSERT_EQ(ra, rb);
            // Only Replaced gets as far as splice.finish().
            if (ra == OnePass::Replaced) {
                ASSERT_EQ(a, b);
            }
            // Unlike replaceNames, this also visits candidates inside a matched name.
            ASSERT_EQ(presentTokens(text, block), presentTokens(text, bytes));
        }
    }
}

}  // namespace
}  // namespace vadrelo::privacy
