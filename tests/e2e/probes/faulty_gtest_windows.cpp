// A test program that misbehaves on request, for the runner's own tests: each case is a way a
// contract test program can end without having passed. Chosen with --gtest_filter.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Read through an address the compiler cannot see, as a stale pointer is.
int readAddressOne() {
    volatile uintptr_t address = 1;
    return *reinterpret_cast<const volatile int*>(address);
}

TEST(Faulty, Passes) { SUCCEED(); }

TEST(Faulty, ReadsAddressOne) { EXPECT_NE(readAddressOne(), 0); }

// As when two threads free each other's rows: the heap's own bookkeeping is overwritten, so
// the fault happens inside the heap functions, with the heap's lock held.
TEST(Faulty, CorruptsTheHeap) {
    HANDLE heap = GetProcessHeap();
    for (int round = 0; round < 64; ++round) {
        auto* block = static_cast<unsigned char*>(HeapAlloc(heap, 0, 64));
        ASSERT_NE(block, nullptr);
        std::memset(block - 32, 0xA5, 32 + 64 + 64);
        HeapFree(heap, 0, block);
        void* again = HeapAlloc(heap, 0, 64);
        HeapFree(heap, 0, again);
    }
    EXPECT_NE(readAddressOne(), 0) << "the heap survived its corruption; fault anyway";
}

// A test that ends the process itself: the exit code says success, but the run never got to
// its summary.
TEST(Faulty, LeavesEarly) { std::exit(0); }

}  // namespace
