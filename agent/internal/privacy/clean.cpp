#include "privacy/clean.hpp"

#include <cstdint>
#include <cstring>

#include "parse/compose.hpp"
#include "parse/invisible.hpp"
#include "parse/unicode.hpp"

namespace vadrelo::privacy {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;

// Eight bytes of printable ASCII: no high bit, none below 0x20, none equal to 0x7F.
bool printable8(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    const std::uint64_t low = (w - 0x20 * kOnes) & ~w;
    const std::uint64_t del = w ^ (0x7F * kOnes);
    return ((w | low | ((del - kOnes) & ~del)) & kHighs) == 0;
}

bool printable(unsigned char b) { return b >= 0x20 && b < 0x7F; }

}  // namespace

TextScan ScanText(std::string_view s) {
    TextScan t;
    const char* d = s.data();
    const std::size_t n = s.size();
    std::size_t i = 0;
    bool ascii = true;
    while (i < n) {
        if (i + 8 <= n && printable8(d + i)) {
            i += 8;
            continue;
        }
        const auto b = static_cast<unsigned char>(d[i]);
        if (b < 0x80) {
            if (!printable(b)) return {false, false};  // a dirty text is cleaned and scanned anew
            ++i;
            continue;
        }
        ascii = false;
        // Two bytes below U+0300, most letters of Latin scripts: valid, and nothing joins them.
        // The soft hyphen (C2 AD) is the one invisible character among them.
        if (b >= 0xC2 && b < 0xCC && i + 1 < n && (static_cast<unsigned char>(d[i + 1]) & 0xC0) == 0x80) {
            if (b == 0xC2 && static_cast<unsigned char>(d[i + 1]) == 0xAD) return {false, false};
            i += 2;
            continue;
        }
        const parse::unicode::Rune r = parse::unicode::Decode(s, i);
        if (r.width == 1) return {false, false};  // a byte that starts no valid sequence
        if (parse::unicode::IsInvisible(r.value)) return {false, false};
        if (b >= 0xCC && !t.mayCompose) t.mayCompose = parse::unicode::MayJoin(r.value);
        i += r.width;
    }
    // Only text beyond printable ASCII is trimmed.
    if (t.clean && !ascii && n > 0)
        t.clean = !parse::unicode::IsSpace(parse::unicode::Decode(s, 0).value) &&
                  !parse::unicode::IsSpace(parse::unicode::DecodeLast(s, n).value);
    return t;
}

}  // namespace vadrelo::privacy
