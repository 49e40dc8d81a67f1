#include "smbios/identity.hpp"

#include <gtest/gtest.h>

namespace vadrelo::smbios {
namespace {

TEST(IdentityTest, IsPlaceholder) {
    struct Case {
        const char* in;
        bool want;
    };
    const Case cases[] = {
        {"  To Be Filled By O.E.M.  ", true},
        {"TO BE FILLED BY OEM", true},
        {"Default string", true},
        {"System Serial Number", true},
        {"........", true},
        {"000000", true},
        {"xxxxxxxxx", true},
        {"", true},
        {"   ", true},
        {"N/A", true},
        {"Type1Sku0", true},
        {"1.0", true},
        {"A", false},
        {"AB", false},
        {"PF2ABCDE", false},
        {"0A", false},
        {"Unknown Vendor", false},
        {"0000000A", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(IsPlaceholder(c.in), c.want);
    }
}

TEST(IdentityTest, IsVirtual) {
    EXPECT_TRUE(IsVirtual({"QEMU", "Standard PC (Q35 + ICH9, 2009)"}));
    EXPECT_TRUE(IsVirtual({"", "Standard PC (i440FX + PIIX, 1996)"}));
    EXPECT_TRUE(IsVirtual({"VMware, Inc.", "VMware Virtual Platform"}));
    EXPECT_TRUE(IsVirtual({"innotek GmbH"}));
    EXPECT_TRUE(IsVirtual({"Microsoft Corporation", "Virtual Machine"}));
    EXPECT_TRUE(IsVirtual({"", "", "", "", "SeaBIOS"}));
    EXPECT_FALSE(IsVirtual({"LENOVO", "20R3S0A100", "LENOVO", "20R3S0A100", "LENOVO", "N2IET98W"}));
    EXPECT_FALSE(IsVirtual({"", ""}));
    EXPECT_FALSE(IsVirtual({}));
}

}  // namespace
}  // namespace vadrelo::smbios
