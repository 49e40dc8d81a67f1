// The service list as collectors see it: natively from the fake machine, under Wine from
// the service manager itself.
#include "winapi/services.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#ifndef _WIN32
#include "winapi/fake/install.hpp"
#endif

namespace vadrelo::winapi {
namespace {

TEST(ServicesContract, ListsNamedServicesWithState) {
#ifndef _WIN32
    fake::FakeMachine m;
    m.services.services = {{"PlugPlay", "Plug and Play", true}, {"Spooler", "Print Spooler", false}};
    fake::FakeMachineScope scope(m);
#endif
    auto got = Services();
    ASSERT_TRUE(got.ok()) << got.error().String();
    ASSERT_FALSE(got->empty());
    for (const auto& s : *got) EXPECT_FALSE(s.Name.empty());
    EXPECT_TRUE(std::any_of(got->begin(), got->end(), [](const Service& s) { return s.Running; }));
    auto names = *got;
    std::sort(names.begin(), names.end(), [](const Service& a, const Service& b) { return a.Name < b.Name; });
    EXPECT_TRUE(std::adjacent_find(names.begin(), names.end(),
                                   [](const Service& a, const Service& b) { return a.Name == b.Name; }) == names.end());
}

}  // namespace
}  // namespace vadrelo::winapi
