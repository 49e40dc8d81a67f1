#include "cpuid/cpuid.hpp"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace vadrelo::cpuid {

Answer detail::LongModeFrom(unsigned highest, unsigned edx) {
    // A value outside the extended range means the extended leaves are not implemented.
    if (highest < 0x80000001u || highest > 0x8000FFFFu) return {false, true};
    return {(edx & (1u << 29)) != 0, true};
}

Answer LongMode() {
#if defined(__i386__) || defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    // __get_cpuid_max also checks that CPUID exists at all (pre-486 processors lack it).
    const unsigned highest = __get_cpuid_max(0x80000000u, nullptr);
    if (highest >= 0x80000001u && highest <= 0x8000FFFFu) __cpuid(0x80000001u, a, b, c, d);
    (void)a;
    (void)b;
    (void)c;
    return detail::LongModeFrom(highest, d);
#else
    return {false, false};
#endif
}

}  // namespace vadrelo::cpuid
