#include "parse/text.hpp"

#include <cstdint>

#include "base/ascii.hpp"
#include "parse/utf16.hpp"
#include "parse/utf8.hpp"

namespace vadrelo::parse {
namespace {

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

}  // namespace

std::string DecodeText(std::string_view bytes) {
    const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
        bytes.remove_prefix(3);
    } else if (bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) {
        return UTF16TextToString(bytes.substr(2), false);
    } else if (bytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) {
        return UTF16TextToString(bytes.substr(2), true);
    } else if (bytes.size() >= 4 && at(0) != 0 && at(1) == 0 && at(2) != 0 && at(3) == 0) {
        return UTF16TextToString(bytes, false);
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
    std::string s(base::ascii::Trim(name));
    if (major == 10 && build >= 22000) {
        const auto pos = s.find("Windows 10");
        if (pos != std::string::npos) s.replace(pos, 10, "Windows 11");
    }
    return s;
}

std::string LangTag(std::string_view language, std::string_view country) {
    const std::string_view lang = base::ascii::Trim(language);
    const std::string_view ctry = base::ascii::Trim(country);
    if (lang.empty()) return {};
    std::string tag = base::ascii::Lower(lang);
    if (!ctry.empty()) tag += '-' + base::ascii::Upper(ctry);
    return tag;
}

}  // namespace vadrelo::parse
