#include "parse/hosts.hpp"

#include <gtest/gtest.h>

#include <string>

#include "parse/bytes_writer_test.hpp"

namespace vadrelo::parse {
namespace {

// Each text counted whole and fed in pieces of every small size: a piece may end inside a
// line, a field, a byte-order mark or a UTF-16 unit.
TEST(Hosts, CustomEntries) {
    const std::pair<std::string, int> cases[] = {
        {"# Copyright (c) 1993-2009 Microsoft Corp.\r\n#\r\n127.0.0.1       localhost\r\n::1             localhost\r\n",
         0},
        {"127.0.0.1 localhost LOCALHOST\n\n   \n# 10.0.0.1 commented\n", 0},
        {"0.0.0.0 ads.example.com\n", 1},
        {"127.0.0.1 localhost my-pc\n", 1},
        {"127.0.0.1 localhost#my-pc\n", 0},
        {"127.0.0.1 localhostx\n::1 localhost.\n127.0.0.10 localhost\n", 3},
        {"127.0.0.1 verylonglocalhostname\n", 1},
        {"10.0.0.5\tnas nas.local # office\n192.168.1.1 router\n", 2},
        {"justone\n", 0},
        {"1.1.1.1 last-line-without-end", 1},
        {"", 0},
        {"a b", 1},
        {"\xEF\xBB\xBF"
         "1.1.1.1 x\n",
         1},
        {"\xEF\xBB\xBF"
         "1 x",
         1},
        // Latin-1 and broken UTF-8 bytes are characters like any other.
        {"1.1.1.1 caf\xE9\n127.0.0.1 \xC2\xA0localhost\n", 2},
        // UTF-16LE behind a byte-order mark, as Notepad may save the file, and without one.
        {"\xFF\xFE" + testutil::utf16(u"1.1.1.1 x\n127.0.0.1 localhost\n"), 1},
        {testutil::utf16(u"1.1.1.1 x\r\n2.2.2.2 y\r\n::1 localhost\r\n"), 2},
        {"\xFF\xFE" + testutil::utf16(u"1.1.1.1 \u017Elu\u0165\n127.0.0.1 localhost\u00A0\n"), 2},
        {"1.2.3.4 " + std::string(4 << 20, 'a'), 1},
    };
    for (const auto& [text, want] : cases) {
        EXPECT_EQ(HostsCustomEntries(text), want) << text.substr(0, 60);
        for (size_t piece = 1; piece <= 5; ++piece) {
            if (text.size() > 4096) break;
            HostsCounter c;
            for (size_t at = 0; at < text.size(); at += piece) c.Feed(std::string_view(text).substr(at, piece));
            EXPECT_EQ(c.Finish(), want) << "in pieces of " << piece << ": " << text.substr(0, 60);
        }
    }
}

TEST(Hosts, BigEndianUTF16) {
    std::string be;
    for (char16_t u : std::u16string(u"1.1.1.1 x\n::1 localhost\n")) {
        be += static_cast<char>(u >> 8);
        be += static_cast<char>(u & 0xFF);
    }
    EXPECT_EQ(HostsCustomEntries("\xFE\xFF" + be), 1);
}

}  // namespace
}  // namespace vadrelo::parse
