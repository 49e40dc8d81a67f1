/*
 * Checks the long-mode decision on chosen leaf values, then the real query on the processor that
 * runs the test.
 */
#include "cpuid/cpuid.hpp"

#include <gtest/gtest.h>

namespace vadrelo::cpuid {
namespace {

// Each row expects a known answer: a missing leaf is a definite no, so 0x80000000 gives false even
// with bit 29 set.
TEST(LongModeFrom, Table) {
    struct Case {
        const char* name;
        unsigned highest, edx;
        bool supported;
    } cases[] = {
        {"64-bit processor", 0x80000008u, 1u << 29, true},
        {"leaf present, flag clear", 0x80000008u, ~(1u << 29), false},
        {"exactly the leaf needed", 0x80000001u, 1u << 29, true},
        {"no extended leaves", 0x80000000u, 1u << 29, false},
        {"no CPUID at all", 0, 1u << 29, false},
        {"basic-leaf value echoed back", 0x0000000Du, 1u << 29, false},
        {"beyond the extended range", 0x80010000u, 1u << 29, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer a = detail::LongModeFrom(c.highest, c.edx);
        EXPECT_TRUE(a.known);
        EXPECT_EQ(a.supported, c.supported);
    }
}

TEST(CpuidTest, LongModeOnThisProcessor) {
    const Answer a = LongMode();
#if defined(__x86_64__)
    // A processor running 64-bit code has long mode by definition.
    EXPECT_TRUE(a.known);
    EXPECT_TRUE(a.supported);
#elif defined(__i386__)
    // A 32-bit build can run on either kind of processor, so supported is left unchecked.
    EXPECT_TRUE(a.known);
#else
    // Other architectures take the branch that answers unknown.
    EXPECT_FALSE(a.known);
#endif
}

}  // namespace
}  // namespace vadrelo::cpuid
