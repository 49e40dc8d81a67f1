#include "winapi/files.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vadrelo::winapi {
namespace {

TEST(LongPathPrefix, Table) {
    const std::string long200(200, 'a');
    const std::string p300 = "C:\\" + long200 + "\\" + std::string(95, 'b');
    const std::string unc300 = "\\\\server\\share\\" + long200 + "\\" + std::string(90, 'c');
    const std::string at240 = "C:\\" + std::string(237, 'd');
    const std::string at239 = "C:\\" + std::string(236, 'd');
    struct tc {
        std::string in, want;
    };
    const std::vector<tc> cases = {
        {"C:\\Windows", "C:\\Windows"},
        {at239, at239},
        {at240, "\\\\?\\" + at240},
        {p300, "\\\\?\\" + p300},
        {unc300, "\\\\?\\UNC\\" + unc300.substr(2)},
        {"\\\\?\\" + p300, "\\\\?\\" + p300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.substr(0, 40) + "... (" + std::to_string(c.in.size()) + " bytes)");
        EXPECT_EQ(LongPathPrefix(c.in), c.want);
    }
}

std::vector<uint8_t> bytes(std::initializer_list<int> b) { return std::vector<uint8_t>(b.begin(), b.end()); }

TEST(Utf16At, Table) {
    struct tc {
        std::vector<uint8_t> buf;
        size_t offset;
        std::string want;
    };
    const std::vector<tc> cases = {
        {bytes({'A', 0, 'B', 0, 0, 0, 'C', 0}), 0, "AB"},
        {bytes({'A', 0, 'B', 0, 0, 0, 'C', 0}), 6, "C"},
        {bytes({'A', 0, 'B', 0}), 4, ""},
        {bytes({'A', 0, 'B', 0}), 1000, ""},
        {bytes({'A', 0, 'B'}), 0, "A"},                              // odd last byte ignored
        {bytes({0x0D, 0x01, 0x3D, 0xD8, 0x00, 0xDE}), 0, "č\xF0\x9F\x98\x80"},  // č and U+1F600
        {bytes({0x3D, 0xD8, 'x', 0}), 0, "\xEF\xBF\xBDx"},           // lone high surrogate
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case #" + std::to_string(i));
        EXPECT_EQ(utf16At(cases[i].buf, cases[i].offset), cases[i].want);
    }
}

TEST(Utf16PtrToString, StopsAtZeroOrMax) {
    const char16_t text[] = u"Defender\0rest";
    EXPECT_EQ(utf16PtrToString(text, 100), "Defender");
    EXPECT_EQ(utf16PtrToString(text, 3), "Def");
    EXPECT_EQ(utf16PtrToString(nullptr, 10), "");
}

TEST(UTF16, RoundTripAndReplacement) {
    const std::string text = "Příliš žluťoučký kůň \xF0\x9F\x98\x80";
    EXPECT_EQ(FromUTF16(ToUTF16(text)), text);
    EXPECT_EQ(ToUTF16("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(ToUTF16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
    EXPECT_EQ(ToUTF16("\xC0\x80"), u"\uFFFD\uFFFD");            // overlong NUL
}

TEST(FileErrors, Texts) {
    EXPECT_EQ(callError("OpenSCManager", ErrorAccessDenied).Text, "OpenSCManager: " + SystemMessage(ErrorAccessDenied));
    EXPECT_EQ(callError("OpenSCManager", ErrorAccessDenied).Code, ErrorAccessDenied);
    EXPECT_EQ(callError("EnumServicesStatusEx", 0).Text, "EnumServicesStatusEx failed");

    Error open;
    open.Text = "The system cannot find the file specified.";
    open.Code = ErrorFileNotFound;
    open.Op = "open";
    open.Path = "C:\\x.lnk";
    EXPECT_EQ(open.String(), "open C:\\x.lnk: The system cannot find the file specified.");
    Error plain;
    plain.Text = "file too large";
    EXPECT_EQ(plain.String(), "file too large");
}

}  // namespace
}  // namespace vadrelo::winapi
