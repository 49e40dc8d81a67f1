#include "parse/unicode.hpp"

#include <algorithm>
#include <cstdint>

#include "base/ascii.hpp"
#include "parse/unicode_tables.hpp"
#include "parse/utf8.hpp"

namespace vadrelo::parse::unicode {

namespace {

bool isCont(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

Rune Decode(std::string_view s, std::size_t i) {
    const parse::Rune r = DecodeRune(s, i);
    return r.valid ? Rune{r.cp, r.len} : Rune{RuneError, 1};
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
    return {RuneError, 1};
}

char32_t ToLower(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    const CaseRun* end = CaseRuns + CaseRunCount;
    const CaseRun* it = std::upper_bound(CaseRuns, end, c, [](char32_t v, const CaseRun& r) { return v < r.lo; });
    if (it == CaseRuns) return c;
    --it;
    if (c > it->hi || (c - it->lo) % it->stride != 0) return c;
    return char32_t(std::int32_t(c) + it->delta);
}

bool IsWordRune(char32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || base::ascii::IsAlpha(static_cast<char>(c));
    const Range* end = WordRanges + WordRangeCount;
    const Range* it = std::upper_bound(WordRanges, end, c, [](char32_t v, const Range& r) { return v < r.lo; });
    return it != WordRanges && c <= (it - 1)->hi;
}

bool IsSpace(char32_t c) {
    switch (c) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return c >= 0x2000 && c <= 0x200A;
    }
}

std::string Lower(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const Rune r = Decode(s, i);
        if (r.value == RuneError && r.width == 1)
            out += s[i];  // keep a stray byte as it is: this only builds comparison keys
        else
            AppendUTF8(out, ToLower(r.value));
        i += r.width;
    }
    return out;
}

std::string_view Trim(std::string_view s) {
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

}  // namespace vadrelo::parse::unicode
