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

}  // namespace vadrelo::cpuid
