#include "parse/text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vadrelo::parse {
namespace {

using namespace std::string_literals;

TEST(TextTest, DecodeText) {
    struct Case {
        const char* name;
        std::string in;
        std::string want;
    };
    const Case cases[] = {
        {"plain ascii", "hello", "hello"},
        {"utf8 kept", "p\xC5\x99\xC3\xADli\xC5\xA1", "p\xC5\x99\xC3\xADli\xC5\xA1"},
        {"utf8 bom dropped", "\xEF\xBB\xBFok", "ok"},
        {"utf8 bom then latin1", "\xEF\xBB\xBF\xE8", "\xC3\xA8"},
        {"utf16le bom", "\xFF\xFE<\0?\0"s, "<?"},
        {"utf16be bom", "\xFE\xFF\0<\0?"s, "<?"},
        {"utf16le no bom", "<\0?\0x\0m\0l\0"s, "<?xml"},
        {"utf16le drops zero units",
         "\xFF\xFE"
         "a\0\0\0b\0"s,
         "ab"},
        {"utf16le surrogate pair", "\xFF\xFE\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},
        {"cp1250 byte to latin1", "ko\xE8ka", "ko\xC3\xA8ka"},
        {"mixed valid utf8 and stray byte", "\xC5\xA1\xE8", "\xC5\xA1\xC3\xA8"},
        {"truncated sequence", "a\xE2\x82", "a\xC3\xA2\xC2\x82"},
        {"overlong form is latin1", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"encoded surrogate is latin1", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
        {"empty", "", ""},
        {"short two bytes", "a\0"s, "a\0"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeText(c.in), c.want);
    }
}

TEST(TextTest, FixProductName) {
    struct Case {
        const char* in;
        int major, build;
        const char* want;
    };
    const Case cases[] = {
        {" Windows 10 Pro ", 10, 22631, "Windows 11 Pro"},
        {"Windows 10 Pro", 10, 21999, "Windows 10 Pro"},
        {"Windows 10 Pro Windows 10", 10, 22000, "Windows 11 Pro Windows 10"},
        {"Windows 10 Pro", 6, 22000, "Windows 10 Pro"},
        {"Windows Server 2022", 10, 20348, "Windows Server 2022"},
        {"", 10, 22000, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(FixProductName(c.in, c.major, c.build), c.want);
    }
}

TEST(TextTest, LangTag) {
    EXPECT_EQ(LangTag("cs", "CZ"), "cs-CZ");
    EXPECT_EQ(LangTag(" SK ", " sk "), "sk-SK");
    EXPECT_EQ(LangTag("en", ""), "en");
    EXPECT_EQ(LangTag("", "CZ"), "");
}

}  // namespace
}  // namespace vadrelo::parse
