/*
 * Checks that Result and Status each report one of two outcomes, a success or an error that can be
 * read back, and that a value can leave a Result without being copied.
 */
#include "base/result.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vadrelo::base {
namespace {

Result<int> parsePositive(int v) {
    if (v <= 0) return TextError("not positive");
    return v;
}

TEST(Result, HoldsValueOrError) {
    auto good = parsePositive(4);
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(*good, 4);
    auto bad = parsePositive(0);
    // Compiles through Result's explicit bool conversion; Status has none, so its test has to ask
    // ok().
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().String(), "not positive");
    EXPECT_EQ(bad.value_or(9), 9);
}

TEST(Result, MovesOutMoveOnlyValues) {
    Result<std::unique_ptr<int>> r(std::make_unique<int>(5));
    // std::move picks the && overload of value(); the & overload would need a copy, which
    // unique_ptr forbids.
    std::unique_ptr<int> p = std::move(r).value();
    EXPECT_EQ(*p, 5);
}

TEST(Status, OkOrError) {
    Status<> ok;
    EXPECT_TRUE(ok.ok());
    Error e;
    e.Op = "open";
    e.Path = "C:\\x";
    e.Text = "denied";
    Status<> failed(e);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().String(), "open C:\\x: denied");
}

}  // namespace
}  // namespace vadrelo::base
