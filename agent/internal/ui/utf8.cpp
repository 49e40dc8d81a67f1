/*
 * Converts between UTF-8 and code points on top of the parse functions; a decoded length of 0
 * marks an invalid byte, which the loops here step over one byte at a time so that they keep
 * moving.
 */
#include "ui/utf8.hpp"

#include "parse/utf8.hpp"

namespace vadrelo::ui {
namespace {

std::size_t decodeOne(std::string_view s, std::size_t i, char32_t& out) {
    const parse::Rune r = parse::DecodeRune(s, i);
    // On failure out keeps its old value, so callers must test the length first.
    if (!r.valid) return 0;
    out = r.cp;
    return r.len;
}

}  // namespace

std::size_t DecodeAt(std::string_view s, std::size_t i, char32_t& cp) { return decodeOne(s, i, cp); }

std::u32string Decode(std::string_view s) {
    std::u32string out;
    // The byte count is an upper bound, as a code point takes at least one byte.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const std::size_t n = decodeOne(s, i, cp);
        if (n == 0) {
            ++i;
            continue;
        }
        out.push_back(cp);
        i += n;
    }
    return out;
}

std::string Encode(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) parse::AppendUTF8(out, c);
    return out;
}

std::size_t CodePoints(std::string_view s) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const std::size_t n = decodeOne(s, i, cp);
        if (n) ++count;
        i += n ? n : 1;
    }
    return count;
}

}  // namespace vadrelo::ui
