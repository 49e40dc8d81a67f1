#include "parse/text.hpp"

#include <cstdint>

#include "parse/utf8.hpp"

namespace vadrelo::parse {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the valid UTF-8 sequence at s[i] (no overlong forms, no surrogates, at most
// U+10FFFF), or 0 when none starts there.
size_t utf8Sequence(std::string_view s, size_t i) {
    const Rune r = DecodeRune(s, i);
    return r.valid ? r.len : 0;
}

bool validUTF8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const size_t n = utf8Sequence(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// Decodes UTF-16 units; stopAtZero ends at the first zero unit, otherwise zeros are dropped.
std::string utf16(std::string_view bytes, bool bigEndian, bool stopAtZero) {
    std::string out;
    out.reserve(bytes.size() / 2);
    const auto unit = [&](size_t i) -> char16_t {
        const auto lo = static_cast<unsigned char>(bytes[i + (bigEndian ? 1 : 0)]);
        const auto hi = static_cast<unsigned char>(bytes[i + (bigEndian ? 0 : 1)]);
        return static_cast<char16_t>(lo | (hi << 8));
    };
    const size_t n = bytes.size() / 2 * 2;
    for (size_t i = 0; i < n; i += 2) {
        const char16_t u = unit(i);
        if (u == 0) {
            if (stopAtZero) break;
            continue;
        }
        if (u >= 0xD800 && u <= 0xDBFF && i + 2 < n) {
            const char16_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUTF8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
                i += 2;
                continue;
            }
        }
        AppendUTF8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : char32_t(u));
    }
    return out;
}

std::string_view trim(std::string_view s) {
    const char* ws = " \t\r\n\v\f";
    auto b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

}  // namespace

std::string UTF16LEToString(std::string_view bytes) { return utf16(bytes, false, true); }

std::string utf16Text(std::string_view bytes, bool bigEndian) { return utf16(bytes, bigEndian, false); }

std::string DecodeText(std::string_view bytes) {
    const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
        bytes.remove_prefix(3);
    } else if (bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) {
        return utf16Text(bytes.substr(2), false);
    } else if (bytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) {
        return utf16Text(bytes.substr(2), true);
    } else if (bytes.size() >= 4 && at(0) != 0 && at(1) == 0 && at(2) != 0 && at(3) == 0) {
        return utf16Text(bytes, false);
    }
    if (validUTF8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (size_t i = 0; i < bytes.size();) {
        const size_t n = utf8Sequence(bytes, i);
        if (n == 0) {
            AppendUTF8(out, at(i));
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string FixProductName(std::string_view name, int major, int build) {
    std::string s(trim(name));
    if (major == 10 && build >= 22000) {
        const auto pos = s.find("Windows 10");
        if (pos != std::string::npos) s.replace(pos, 10, "Windows 11");
    }
    return s;
}

std::string LangTag(std::string_view language, std::string_view country) {
    const std::string_view lang = trim(language);
    const std::string_view ctry = trim(country);
    if (lang.empty()) return {};
    std::string tag;
    for (char c : lang) tag += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    if (!ctry.empty()) {
        tag += '-';
        for (char c : ctry) tag += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    return tag;
}

}  // namespace vadrelo::parse
