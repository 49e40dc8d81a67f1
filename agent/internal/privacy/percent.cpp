/*
 * Decodes %XX text for matching and later writes the edited result back in the spelling of the
 * source. percentDecode records where the source of each decoded byte starts, and Origins begins
 * as the identity over that text. After each replacing pass apply needs its edits, in pass order,
 * because at_ has to describe the current text byte for byte. encoded then takes the same source
 * and Decoded. Entries are 32-bit with the top bit used for markers, so decoded offsets must stay
 * below 2^31.
 */
#include "privacy/percent.hpp"

#include <algorithm>
#include <cstring>

#include "parse/invisible.hpp"
#include "parse/unicode.hpp"
#include "parse/utf8.hpp"

namespace vadrelo::privacy {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char l = char(c | 0x20);
    if (l >= 'a' && l <= 'f') return l - 'a' + 10;
    return -1;
}

// The byte of "%XX" at s[i], or -1.
int escapedByte(std::string_view s, std::size_t i) {
    if (i + 2 >= s.size() || s[i] != '%') return -1;
    const int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// Zero stands for bytes that cannot start a UTF-8 character: continuation bytes, 0xC0, 0xC1, and
// 0xF5 upwards.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead < 0xE0) return 2;
    if (lead >= 0xE0 && lead < 0xF0) return 3;
    if (lead >= 0xF0 && lead < 0xF5) return 4;
    return 0;
}

// The character written as %XX bytes at s[i]: its UTF-8 bytes in `bytes` and the source
// length, or 0.
std::size_t escapedRune(std::string_view s, std::size_t i, std::string& bytes) {
    const int lead = escapedByte(s, i);
    if (lead < 0) return 0;
    const std::size_t n = sequenceLength(static_cast<unsigned char>(lead));
    if (n == 0) return 0;
    bytes.assign(1, char(lead));
    for (std::size_t k = 1; k < n; ++k) {
        const int b = escapedByte(s, i + 3 * k);
        if (b < 0) return 0;
        bytes += char(b);
    }
    // The lead byte alone does not rule out overlong or surrogate forms such as "%ED%A0%80";
    // comparing the decoder's width with n does.
    if (parse::unicode::Decode(bytes, 0).width != n) return 0;
    return 3 * n;
}

}  // namespace

bool mayHoldPercent(std::string_view s) {
    for (std::size_t i = 0; i + 2 < s.size();) {
        const void* hit = std::memchr(s.data() + i, '%', s.size() - 2 - i);
        if (hit == nullptr) return false;
        i = std::size_t(static_cast<const char*>(hit) - s.data());
        if (escapedByte(s, i) >= 0) return true;
        ++i;
    }
    return false;
}

bool percentDecode(std::string_view s, Decoded& out) {
    out.text.clear();
    out.from.clear();
    out.breaks.clear();
    out.text.reserve(s.size());
    out.from.reserve(s.size() + 1);
    bool decoded = false;
    std::string bytes;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = s[i] == '%' ? escapedRune(s, i, bytes) : 0;
        if (len == 0) {
            // The first byte kept maps to 0, so characters dropped ahead of it lie in its range:
            // "%E2%80%8Bjan" gives 0, 10, 11 and the end 12.
            out.from.push_back(std::uint32_t(out.text.empty() ? 0 : i));
            out.text += s[i++];
            continue;
        }
        decoded = true;
        char32_t c = parse::unicode::Decode(bytes, 0).value;
        // Has to come before the control test below, or a line end would be dropped and not become
        // a space.
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
        if (c >= 0x20 && c != 0x7F && !parse::unicode::IsInvisible(c)) {
            const std::size_t start = out.text.size();
            parse::AppendUTF8(out.text, c);
            // Each UTF-8 byte owns one three-character escape: "a%C3%A9" gives 0, 1, 4 and the end
            // 7.
            for (std::size_t k = start; k < out.text.size(); ++k)
                out.from.push_back(std::uint32_t(k == 0 ? 0 : k == start ? i : i + 3 * (k - start)));
        } else if (c < 0x20 || c == 0x7F) {
            // Controls with no kept byte between them share one break: "a%00%7Fb" gives at 1, from
            // 1, to 7.
            if (out.breaks.empty() || out.breaks.back().at != out.text.size())
                out.breaks.push_back({std::uint32_t(out.text.size()), std::uint32_t(i), 0});
            out.breaks.back().to = std::uint32_t(i + len);
        }
        i += len;
    }
    out.from.push_back(std::uint32_t(s.size()));
    return decoded;
}

Origins::Origins(std::size_t size) : at_(size) {
    for (std::size_t k = 0; k < size; ++k) at_[k] = std::uint32_t(k);
}

void Origins::apply(const Edits& edits) {
    std::vector<std::uint32_t> next;
    next.reserve(at_.size());
    std::size_t copied = 0;
    // Edits must be sorted and must not overlap. With entries 0 to 4, an edit from 1 to 3 of size
    // 2 leaves 0, two placeholders, 3, 4.
    for (const Edit& e : edits) {
        next.insert(next.end(), at_.begin() + std::ptrdiff_t(copied), at_.begin() + std::ptrdiff_t(e.from));
        next.insert(next.end(), e.size, kPlaceholder);
        copied = e.to;
    }
    next.insert(next.end(), at_.begin() + std::ptrdiff_t(copied), at_.end());
    at_.swap(next);
}

bool Origins::markBreaks(std::string_view current, const std::vector<std::uint32_t>& breaks, std::string& out) {
    std::vector<std::uint32_t> next;
    bool marked = false;
    for (std::size_t k = 0; k < current.size() && k < at_.size(); ++k) {
        const std::uint32_t b = at_[k];
        // Both neighbours must still be decoded bytes that were adjacent, so a break beside a
        // placeholder gets no marker. The binary search needs breaks sorted.
        if (k > 0 && b < kMarker && at_[k - 1] < kMarker && at_[k - 1] + 1 == b &&
            std::binary_search(breaks.begin(), breaks.end(), b)) {
            if (!marked) {
                out.assign(current.substr(0, k));
                next.assign(at_.begin(), at_.begin() + std::ptrdiff_t(k));
                marked = true;
            }
            out += kMarkerByte;
            next.push_back(kMarker | b);
        }
        if (marked) {
            out += current[k];
            next.push_back(b);
        }
    }
    if (marked) at_.swap(next);
    return marked;
}

std::string Origins::encoded(std::string_view current, std::string_view source, const Decoded& d) const {
    std::string out;
    out.reserve(current.size() + source.size() / 2);
    // The controls of a break go with the byte before it; when a placeholder took that byte
    // and not the one after, they come back after the placeholder.
    auto controlsBefore = [&](std::uint32_t at) {
        const auto it = std::lower_bound(d.breaks.begin(), d.breaks.end(), at,
                                         [](const Decoded::Break& b, std::uint32_t v) { return b.at < v; });
        if (it != d.breaks.end() && it->at == at) out.append(source.substr(it->from, it->to - it->from));
    };
    // Controls before the first byte go with it.
    if (!at_.empty() && at_[0] != 0) controlsBefore(0);
    bool afterPlaceholder = false;
    for (std::size_t k = 0; k < current.size() && k < at_.size(); ++k) {
        const std::uint32_t b = at_[k];
        if (b == kPlaceholder) {
            out += current[k];
            afterPlaceholder = true;
            continue;
        }
        // A marker writes nothing itself. Clearing the flag keeps the byte after it from writing
        // the same controls a second time.
        if (b >= kMarker) {
            if (afterPlaceholder) controlsBefore(b & ~kMarker);
            afterPlaceholder = false;
            continue;
        }
        if (afterPlaceholder) controlsBefore(b);
        afterPlaceholder = false;
        out.append(source.substr(d.from[b], d.from[b + 1] - d.from[b]));
    }
    // When a placeholder took the last byte, controls at the very end have no byte to carry them;
    // their break sits at the text's size.
    if (afterPlaceholder) controlsBefore(std::uint32_t(d.text.size()));
    return out;
}

std::string Origins::unmarked(std::string_view current) const {
    std::string out;
    out.reserve(current.size());
    // kPlaceholder has the marker bit set as well, so it needs its own test.
    for (std::size_t k = 0; k < current.size() && k < at_.size(); ++k)
        if (at_[k] == kPlaceholder || at_[k] < kMarker) out += current[k];
    return out;
}

}  // namespace vadrelo::privacy
