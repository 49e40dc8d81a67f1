/*
 * Checks LatinPrefix against a plain byte-by-byte model of the same run. The vector scan may stop
 * early, so the two are not compared for equality: the run it reports must be valid, with the
 * right count and watch bits, and may fall short of the longest one only by a limited amount. One
 * test puts each kind of stopping byte at shifting offsets, the other joins random pieces.
 */
#include "parse/latin.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace vadrelo::parse {
namespace {

// The longest run, byte by byte.
LatinRun longestRun(std::string_view s, unsigned char leadEnd) {
    LatinRun r;
    std::size_t i = 0;
    while (i < s.size()) {
        // Where char is signed, bytes from 0x80 on would be negative and fail the range checks
        // below.
        const auto b = static_cast<unsigned char>(s[i]);
        if (b >= 0x20 && b < 0x7F) {
            ++i;
        } else if (b >= 0xC2 && b < std::min(leadEnd, static_cast<unsigned char>(0xE0)) && i + 1 < s.size() &&
                   (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80 &&
                   !(b == 0xC2 && static_cast<unsigned char>(s[i + 1]) == 0xAD)) {
            i += 2;
        } else {
            break;
        }
        ++r.runes;
    }
    r.bytes = i;
    return r;
}

// What the vector scan must give: a valid run with its count, short of the longest one by
// at most the block that holds the first other byte (and an open lead byte before it).
void expectPrefix(const std::string& s, unsigned char leadEnd, const std::string& what) {
    const LatinRun got = LatinPrefix(s, leadEnd, '%', '$');
    const LatinRun longest = longestRun(s, leadEnd);
    const std::string_view run = std::string_view(s).substr(0, got.bytes);
    // The model run over the reported bytes alone must reach their end; a foreign byte or half a
    // character among them would stop it sooner.
    const LatinRun own = longestRun(run, leadEnd);
    ASSERT_EQ(own.bytes, got.bytes) << what << ": the run holds other bytes";
    EXPECT_EQ(own.runes, got.runes) << what;
    const unsigned seen = (run.find('%') != std::string_view::npos ? 1u : 0u) |
                          (run.find('$') != std::string_view::npos ? 2u : 0u);
    EXPECT_EQ(got.seen, seen) << what;
#if defined(__SSE2__)
    const std::size_t block = longest.bytes / 16 * 16;
    // For a longest run of 37 bytes, block is 32 and at least 31 must be reported: the last taken
    // block may end in a lead byte that is handed back. The 1 is added on the left because block
    // can be 0 and is unsigned.
    EXPECT_GE(got.bytes + 1, block) << what << ": longest run " << longest.bytes;
    // From sixteen bytes on, a text that is one run is told whole.
    if (s.size() >= 16 && longest.bytes == s.size()) {
        EXPECT_EQ(got.bytes, s.size()) << what;
    }
#else
    EXPECT_EQ(got.bytes, 0u) << what;
    (void)longest;
#endif
}

TEST(LatinPrefix, StopsAtEveryOtherKindOfByteAtEveryOffset) {
    struct Case {
        const char* name;
        std::string piece;
    };
    const Case cases[] = {
        {"soft hyphen", "\xc2\xad"},
        {"control", "\x01"},
        {"tab", "\t"},
        {"DEL", "\x7f"},
        {"zero-width space (three bytes)", "\xe2\x80\x8b"},
        {"combining accent (lead CC)", "\xcc\x81"},
        {"Arabic letter (lead D8)", "\xd8\xa7"},
        {"overlong lead C1", "\xc1\xbf"},
        {"stray continuation", "\x80"},
        {"lead before ASCII",
         "\xc3"
         "a"},
        {"two leads", "\xc3\xc3\xa1"},
        {"four-byte emoji", "\xf0\x9f\x98\x80"},
        {"lead at the very end", "\xc5"},
        {"nothing else", ""},
    };
    const std::string tail = " kůň úpěl ďábelské ódy, Ελληνικά, кириллица";
    for (const Case& c : cases)
        for (unsigned char leadEnd : {0xCC, 0xD8, 0xFF})
            for (std::size_t at = 0; at < 40; ++at)
                for (const char* fill : {"a", "\xc3\xa1"}) {
                    // "a" reaches every offset from 0 to 39, so a two-byte piece also gets split
                    // between blocks. The two-byte fill may pass at by one: for 3 it gives 4
                    // bytes.
                    std::string s;
                    while (s.size() < at) s += fill;
                    s += c.piece;
                    // The long tail lets the stopping byte fall into a full block, not just into
                    // the last bytes of the text. The lone lead byte must stay last to be tested
                    // at the end.
                    if (c.piece != "\xc5") s += tail + tail;
                    expectPrefix(s, leadEnd,
                                 std::string(c.name) + " after " + std::to_string(at) + " bytes of " + fill +
                                     ", lead end " + std::to_string(leadEnd));
                }
}

TEST(LatinPrefix, RandomTexts) {
    // The fixed seed gives the same texts on each run, so a failing round can be repeated.
    std::mt19937 rng(31);
    // The clean pieces first, then the watched bytes, then the others.
    const std::string pieces[] = {"a",        " ", "~",    "á",        "ž",        "Ω",
                                  "я",        "%", "$",    "\xc2\xad", "\xc2\xa0", "\x1f",
                                  "\xcc\x81", "€", "\x80", "\xc3",     "\xd7\x90", "\xd8\xa7"};
    for (int round = 0; round < 3000; ++round) {
        std::string s;
        const int len = int(rng() % 120);
        // Mostly clean pieces, so that runs cross several blocks.
        while (int(s.size()) < len) {
            const unsigned roll = rng() % 100;
            // Of 100 rolls, 85 pick one of the first seven pieces, 7 a watched byte and 8 any
            // piece of the list.
            s += pieces[roll < 85 ? rng() % 7 : roll < 92 ? 7 + rng() % 2 : rng() % std::size(pieces)];
        }
        expectPrefix(s, 0xCC, "round " + std::to_string(round) + " lead end CC");
        // The letter я has lead byte D1, which ends a run under CC but passes under D8, so one
        // text gives runs of different lengths.
        expectPrefix(s, 0xD8, "round " + std::to_string(round) + " lead end D8");
    }
}

}  // namespace
}  // namespace vadrelo::parse
