#include "cpuid/cpuid.hpp"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace vadrelo::cpuid {
namespace {

// A highest extended leaf outside the extended range means they are not implemented.
bool hasFeatureLeaf(unsigned highest) { return highest >= 0x80000001u && highest <= 0x8000FFFFu; }

}  // namespace

Answer detail::LongModeFrom(unsigned highest, unsigned edx) {
    if (!hasFeatureLeaf(highest)) return {false, true};
    return {(edx & (1u << 29)) != 0, true};
}

Answer LongMode() {
#if defined(__i386__) || defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    // __get_cpuid_max also checks that CPUID exists at all (pre-486 processors lack it).
    const unsigned highest = __get_cpuid_max(0x80000000u, nullptr);
    if (hasFeatureLeaf(highest)) __cpuid(0x80000001u, a, b, c, d);
    (void)a;
    (void)b;
    (void)c;
    return detail::LongModeFrom(highest, d);
#else
    return {false, false};
#endif
}

}  // namespace vadrelo::cpuid
