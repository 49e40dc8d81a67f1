/*
 * Checks the little-endian readers of 16, 32 and 64 bits against one nine-byte buffer, passing
 * every offset to all three.
 */
#include "parse/bytes.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vadrelo::parse {
namespace {

// Reads near the end and past it: a value that does not fit is absent, never partly read.
TEST(LittleEndian, ReadsWhatFitsOnly) {
    const std::vector<uint8_t> b = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
    struct Case {
        size_t at;
        std::optional<uint16_t> w16;
        std::optional<uint32_t> w32;
        std::optional<uint64_t> w64;
    };
    // The last offset where a 32-bit value fits is 5, since 5 + 4 = 9, and for 64 bits it is 1.
    // The offsets near SIZE_MAX catch a reader that adds the width first, as SIZE_MAX - 1 + 2
    // wraps to 0.
    const Case cases[] = {
        {0, 0x0201, 0x04030201, 0x0807060504030201},
        {1, 0x0302, 0x05040302, 0x0908070605040302},
        {2, 0x0403, 0x06050403, std::nullopt},
        {5, 0x0706, 0x09080706, std::nullopt},
        {6, 0x0807, std::nullopt, std::nullopt},
        {8, std::nullopt, std::nullopt, std::nullopt},
        {9, std::nullopt, std::nullopt, std::nullopt},
        {SIZE_MAX - 1, std::nullopt, std::nullopt, std::nullopt},
        {SIZE_MAX, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        EXPECT_EQ(le16(b, c.at), c.w16);
        EXPECT_EQ(le32(b, c.at), c.w32);
        EXPECT_EQ(le64(b, c.at), c.w64);
    }
}

}  // namespace
}  // namespace vadrelo::parse
