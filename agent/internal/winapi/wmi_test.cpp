#include "winapi/wmi.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <string>

namespace vadrelo::winapi {
namespace {

TEST(VariantValue, Kinds) {
    struct Case {
        uint16_t vt;
        uint64_t payload;
        std::optional<WMIValue> want;
    };
    const Case cases[] = {
        {VarI2, 0xFFFF, int64_t{-1}},
        {VarI4, 0x80000000, int64_t{-2147483648LL}},  // a uint32 delivered as VT_I4 with the top bit set
        {VarInt, 0xDEADBEEF00000005, int64_t{5}},      // only the payload's own bytes count
        {VarUI1, 0x1FF, int64_t{255}},
        {VarUI2, 0xFFFF, int64_t{65535}},
        {VarUI4, 0xFFFFFFFF, int64_t{4294967295LL}},
        {VarUInt, 0x80000000, int64_t{2147483648LL}},
        {VarR8, std::bit_cast<uint64_t>(45000.5), 45000.5},
        {VarDate, std::bit_cast<uint64_t>(1.25), 1.25},
        {VarBool, 0xFFFF, true},
        {VarBool, 0, false},
        {0, 0, std::nullopt},   // VT_EMPTY
        {1, 0, std::nullopt},   // VT_NULL
        {9, 7, std::nullopt},   // VT_DISPATCH
        {0x2008, 0, std::nullopt},  // an array of strings
    };
    for (const auto& c : cases) EXPECT_EQ(VariantValue(c.vt, c.payload, {}), c.want) << c.vt;
}

TEST(VariantValue, Texts) {
    EXPECT_EQ(VariantValue(VarBSTR, 0, u"Windows Defender"), WMIValue(std::string("Windows Defender")));
    EXPECT_EQ(VariantValue(VarBSTR, 0, std::u16string_view(u"ab\0cd", 5)), WMIValue(std::string("ab")));
    EXPECT_EQ(VariantValue(VarBSTR, 0, u"\xD800x"), WMIValue(std::string("\xEF\xBF\xBDx")));  // lone surrogate
    const std::u16string longText(5000, u'a');
    EXPECT_EQ(VariantValue(VarBSTR, 0, longText), WMIValue(std::string(maxWMITextUnits, 'a')));
}

}  // namespace
}  // namespace vadrelo::winapi
