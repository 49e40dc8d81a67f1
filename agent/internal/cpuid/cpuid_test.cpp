#include "cpuid/cpuid.hpp"

#include <gtest/gtest.h>

namespace vadrelo::cpuid {
namespace {

TEST(CpuidTest, LongModeOnThisProcessor) {
    const Answer a = LongMode();
#if defined(__x86_64__)
    // A processor running 64-bit code has long mode by definition.
    EXPECT_TRUE(a.known);
    EXPECT_TRUE(a.supported);
#elif defined(__i386__)
    EXPECT_TRUE(a.known);
#else
    EXPECT_FALSE(a.known);
#endif
}

}  // namespace
}  // namespace vadrelo::cpuid
