// A small shell-link writer for tests: builds the structures the reader looks at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parse/bytes_writer_test.hpp"

namespace vadrelo::parse::testutil {

struct LinkInfoSpec {
    uint32_t headerSize = 0x1C;  // 0x24: with the Unicode offsets
    uint32_t flags = 0x01;
    std::string basePath;      // ANSI bytes
    std::string suffix;        // ANSI bytes
    std::u16string basePathW;  // only with headerSize >= 0x24
    std::u16string suffixW;
};

inline std::string linkInfo(const LinkInfoSpec& s) {
    std::string b(s.headerSize, '\0');
    set32(b, 4, s.headerSize);
    set32(b, 8, s.flags);
    set32(b, 16, static_cast<uint32_t>(b.size()));
    b += s.basePath;
    b += '\0';
    set32(b, 24, static_cast<uint32_t>(b.size()));
    b += s.suffix;
    b += '\0';
    if (s.headerSize >= 0x24) {
        set32(b, 28, static_cast<uint32_t>(b.size()));
        b += utf16(s.basePathW) + std::string(2, '\0');
        set32(b, 32, static_cast<uint32_t>(b.size()));
        b += utf16(s.suffixW) + std::string(2, '\0');
    }
    set32(b, 0, static_cast<uint32_t>(b.size()));
    return b;
}

struct LinkSpec {
    std::optional<std::string> idList;  // the item list bytes, behind their 2-byte size
    std::optional<std::string> info;    // a whole LinkInfo block
    bool unicode = true;
    // Counted strings in flag order: name, relative path, working dir, arguments, icon.
    std::optional<std::u16string> strings[5];
    std::optional<std::string> extra;  // extra data blocks, written before the terminal block
};

// The environment-variable extra data block: the target as ANSI bytes and in UTF-16.
inline std::string environmentBlock(std::string_view ansi, std::u16string_view unicode) {
    std::string b;
    put32(b, 0x314);
    put32(b, 0xA0000001u);
    std::string a(ansi.substr(0, 259));
    a.resize(260, '\0');
    std::string w = utf16(std::u16string(unicode.substr(0, 259)));
    w.resize(520, '\0');
    return b + a + w;
}

inline std::string shortcut(const LinkSpec& s) {
    std::string b;
    put32(b, 0x4C);
    b += std::string("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
    uint32_t flags = 0;
    if (s.idList) flags |= 0x01;
    if (s.info) flags |= 0x02;
    for (int i = 0; i < 5; ++i)
        if (s.strings[i]) flags |= 0x04u << i;
    if (s.unicode) flags |= 0x80;
    put32(b, flags);
    b.resize(0x4C, '\0');
    if (s.idList) {
        put16(b, static_cast<uint16_t>(s.idList->size()));
        b += *s.idList;
    }
    if (s.info) b += *s.info;
    for (const auto& str : s.strings) {
        if (!str) continue;
        put16(b, static_cast<uint16_t>(str->size()));
        if (s.unicode) {
            b += utf16(*str);
        } else {
            for (char16_t c : *str) b += static_cast<char>(c);
        }
    }
    if (s.extra) {
        b += *s.extra;
        put32(b, 0);  // the terminal block
    }
    return b;
}

}  // namespace vadrelo::parse::testutil
