#include "winapi/wmi.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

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
        {VarInt, 0xDEADBEEF00000005, int64_t{5}},     // only the payload's own bytes count
        {VarUI1, 0x1FF, int64_t{255}},
        {VarUI2, 0xFFFF, int64_t{65535}},
        {VarUI4, 0xFFFFFFFF, int64_t{4294967295LL}},
        {VarUInt, 0x80000000, int64_t{2147483648LL}},
        {VarR8, std::bit_cast<uint64_t>(45000.5), 45000.5},
        {VarDate, std::bit_cast<uint64_t>(1.25), 1.25},
        {VarBool, 0xFFFF, true},
        {VarBool, 0, false},
        {0, 0, std::nullopt},       // VT_EMPTY
        {1, 0, std::nullopt},       // VT_NULL
        {9, 7, std::nullopt},       // VT_DISPATCH
        {0x2008, 0, std::nullopt},  // an array of strings
    };
    for (const auto& c : cases) EXPECT_EQ(VariantValue(c.vt, c.payload, {}), c.want) << c.vt;
}

TEST(VariantValue, Texts) {
    EXPECT_EQ(VariantValue(VarBSTR, 0, u"Windows Defender"), WMIValue(std::string("Windows Defender")));
    EXPECT_EQ(VariantValue(VarBSTR, 0, std::u16string_view(u"ab\0cd", 5)), WMIValue(std::string("ab")));
    EXPECT_EQ(VariantValue(VarBSTR, 0, u"\xD800x"), WMIValue(std::string("\xEF\xBF\xBDx")));  // lone surrogate
    const std::u16string longText(5000, u'a');
    EXPECT_EQ(VariantValue(VarBSTR, 0, longText), WMIValue(std::string(MaxWMITextUnits, 'a')));
}

// Next answers in turn, as a provider gives them; the loop reads at most as far as it needs.
TEST(ReadWMIRows, EndsOfTheRowLoop) {
    constexpr uint32_t accessDenied = 0x80041003, transportFailure = 0x80041015;
    struct Case {
        const char* what;
        std::vector<uint32_t> answers;  // 0 is one row
        size_t rows;
        const char* err;  // empty for none
        bool timedOut;
    };
    const Case cases[] = {
        {"rows, then the end", {0, 0, WbemSFalse}, 2, "", false},
        {"no row at all", {WbemSFalse}, 0, "", false},
        {"Next waits out its limit before the first row", {WbemSTimedOut}, 0, "WMI query: 0x00040004", true},
        {"Next waits out its limit after two rows", {0, 0, WbemSTimedOut, 0}, 2, "", true},
        {"a failure before the first row", {accessDenied}, 0, "WMI query: 0x80041003", false},
        {"a failure after a row keeps the row", {0, transportFailure}, 1, "", false},
        {"S_OK without an object", {0xFFFF}, 0, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        size_t at = 0;
        const WMIResult r = ReadWMIRows([&]() -> WMINext {
            if (at >= c.answers.size()) return {WbemSFalse, std::nullopt};
            const uint32_t hr = c.answers[at++];
            if (hr == 0xFFFF) return {0, std::nullopt};
            if (hr != 0) return {hr, std::nullopt};
            return {0, WMIRow{{"n", int64_t(at)}}};
        });
        EXPECT_EQ(r.ok() ? r->Rows.size() : 0, c.rows);
        EXPECT_EQ(r.ok() ? std::string() : r.error().String(), c.err);
        EXPECT_EQ(r.ok() ? r->TimedOut : IsTimeOut(r.error()), c.timedOut);
    }
}

TEST(ReadWMIRows, StopsAt64Rows) {
    int calls = 0;
    const WMIResult r = ReadWMIRows([&]() -> WMINext {
        ++calls;
        return {0, WMIRow{}};
    });
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->Rows.size(), MaxWMIRows);
    EXPECT_EQ(calls, 64);
}

}  // namespace
}  // namespace vadrelo::winapi
