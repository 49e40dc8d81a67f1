// Asks the processor itself what it can do; used where Windows cannot tell (a 32-bit
// Windows says nothing about a 64-bit-capable processor).
#pragma once

namespace vadrelo::cpuid {

struct Answer {
    bool supported = false;
    bool known = false;
};

// Whether the processor can run 64-bit code (the long-mode flag of CPUID 0x80000001).
Answer LongMode();

namespace detail {
// The decision over the processor's raw answers: the highest extended leaf, and EDX of leaf
// 0x80000001 (read only when that leaf exists).
Answer LongModeFrom(unsigned highestExtendedLeaf, unsigned extendedFeaturesEDX);
}  // namespace detail

}  // namespace vadrelo::cpuid
