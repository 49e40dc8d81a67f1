#include "base/unique_list.hpp"

#include <gtest/gtest.h>

namespace vadrelo::base {
namespace {

TEST(UniqueList, KeepsTheFirstOfEachKeyInOrder) {
    UniqueList<int> list;
    EXPECT_TRUE(list.Add("b", 1));
    EXPECT_TRUE(list.Add("a", 2));
    EXPECT_FALSE(list.Add("b", 3));
    EXPECT_TRUE(list.Add("", 4));
    EXPECT_FALSE(list.Add("", 5));
    EXPECT_EQ(list.Items(), (std::vector<int>{1, 2, 4}));
    ASSERT_NE(list.Find("a"), nullptr);
    *list.Find("a") = 7;  // a kept item may be merged into
    EXPECT_EQ(list.Find("c"), nullptr);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(list.Take(), (std::vector<int>{1, 7, 4}));
    // Taken, the list starts again.
    EXPECT_TRUE(list.Add("b", 8));
    EXPECT_EQ(list.Items(), (std::vector<int>{8}));
}

}  // namespace
}  // namespace vadrelo::base
