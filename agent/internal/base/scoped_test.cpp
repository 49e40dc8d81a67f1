/*
 * Checks Scoped's ownership rules with plain ints as handles: closing one appends it to a shared
 * log, which the tests compare after an inner block has run the destructors.
 */
#include "base/scoped.hpp"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

namespace vadrelo::base {
namespace {

std::vector<int> closed;

// -1 stands for the empty handle, so -1 must not turn up in the log.
struct IntTraits {
    using Handle = int;
    static Handle Invalid() noexcept { return -1; }
    static void Close(Handle h) noexcept { closed.push_back(h); }
};
using ScopedInt = Scoped<IntTraits>;

static_assert(!std::is_copy_constructible_v<ScopedInt>);
static_assert(!std::is_copy_assignable_v<ScopedInt>);
static_assert(std::is_nothrow_move_constructible_v<ScopedInt>);

class ScopedTest : public ::testing::Test {
protected:
    void SetUp() override { closed.clear(); }
};

TEST_F(ScopedTest, ClosesEachHandleOnceWhateverPathItTakes) {
    {
        ScopedInt a(3);
        ScopedInt b(std::move(a));
        EXPECT_FALSE(a.IsValid());
        ScopedInt c;
        c = std::move(b);
        c = std::move(c);  // self-move keeps the handle
        EXPECT_EQ(c.Get(), 3);
        ScopedInt d(4);
        d.Reset(5);        // closes 4
        *d.Receive() = 6;  // closes 5
        ScopedInt e(7);
        EXPECT_EQ(e.Release(), 7);  // never closed
    }
    // Reset logs 4 and Receive logs 5. The block then destroys its locals in reverse: e is empty,
    // d closes 6, c closes 3, and the moved-from b and a close nothing.
    EXPECT_EQ(closed, (std::vector<int>{4, 5, 6, 3}));
}

TEST_F(ScopedTest, EmptyHandleIsNeverClosed) {
    {
        ScopedInt a, b(-1);
        a.Reset();
    }
    EXPECT_TRUE(closed.empty());
}

}  // namespace
}  // namespace vadrelo::base
