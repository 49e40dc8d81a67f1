#include "privacy/unicode.hpp"

#include <algorithm>

#include "privacy/unicode_tables.hpp"

namespace vadrelo::privacy::unicode {

namespace {

bool isCont(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

Rune Decode(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return {b0, 1};
    const std::size_t left = s.size() - i;
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (left >= 2 && isCont(at(1))) return {char32_t((b0 & 0x1F) << 6 | (at(1) & 0x3F)), 2};
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        // The second byte's range excludes overlong forms (E0) and surrogates (ED).
        const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
        const unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
        if (left >= 3 && at(1) >= lo && at(1) <= hi && isCont(at(2)))
            return {char32_t((b0 & 0x0F) << 12 | (at(1) & 0x3F) << 6 | (at(2) & 0x3F)), 3};
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
        const unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
        if (left >= 4 && at(1) >= lo && at(1) <= hi && isCont(at(2)) && isCont(at(3)))
            return {char32_t((b0 & 0x07) << 18 | (at(1) & 0x3F) << 12 | (at(2) & 0x3F) << 6 | (at(3) & 0x3F)),
                    4};
    }
    return {kRuneError, 1};
}

Rune DecodeLast(std::string_view s, std::size_t end) {
    const auto last = static_cast<unsigned char>(s[end - 1]);
    if (last < 0x80) return {last, 1};
    // Walk back over at most three continuation bytes to a lead byte, then check that the
    // sequence starting there ends exactly at `end`.
    std::size_t start = end - 1;
    const std::size_t limit = end >= 4 ? end - 4 : 0;
    while (start > limit && isCont(static_cast<unsigned char>(s[start]))) --start;
    const Rune r = Decode(s, start);
    if (start + r.width == end) return r;
    return {kRuneError, 1};
}

char32_t ToLower(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    const CaseRun* end = kCaseRuns + kCaseRunCount;
    const CaseRun* it = std::upper_bound(kCaseRuns, end, c, [](char32_t v, const CaseRun& r) { return v < r.lo; });
    if (it == kCaseRuns) return c;
    --it;
    if (c > it->hi || (c - it->lo) % it->stride != 0) return c;
    return char32_t(std::int32_t(c) + it->delta);
}

bool IsWordRune(char32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || IsAsciiLetter(static_cast<unsigned char>(c));
    const Range* end = kWordRanges + kWordRangeCount;
    const Range* it = std::upper_bound(kWordRanges, end, c, [](char32_t v, const Range& r) { return v < r.lo; });
    return it != kWordRanges && c <= (it - 1)->hi;
}

bool IsSpace(char32_t c) {
    switch (c) {
        case '\t': case '\n': case '\v': case '\f': case '\r': case ' ':
        case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::string Lower(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const Rune r = Decode(s, i);
        if (r.value == kRuneError && r.width == 1)
            out += s[i];  // keep a stray byte as it is: this only builds comparison keys
        else
            Append(out, ToLower(r.value));
        i += r.width;
    }
    return out;
}

std::string_view TrimSpace(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e) {
        const Rune r = Decode(s, b);
        if (!IsSpace(r.value)) break;
        b += r.width;
    }
    while (e > b) {
        const Rune r = DecodeLast(s, e);
        if (!IsSpace(r.value)) break;
        e -= r.width;
    }
    return s.substr(b, e - b);
}

std::size_t RuneCount(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i += Decode(s, i).width) ++n;
    return n;
}

}  // namespace vadrelo::privacy::unicode
