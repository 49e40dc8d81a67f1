#include "privacy/clean.hpp"

#include <cstdint>
#include <cstring>

#include "base/ascii.hpp"
#include "parse/compose.hpp"
#include "parse/invisible.hpp"
#include "parse/latin.hpp"
#include "parse/unicode.hpp"

namespace vadrelo::privacy {

namespace {

bool printable(unsigned char b) { return b >= 0x20 && b < 0x7F; }

}  // namespace

TextScan ScanText(std::string_view s) {
    TextScan t;
    const char* d = s.data();
    const std::size_t n = s.size();
    // Below U+0300 nothing joins, so the run the vector scan passes over needs no more look.
    const parse::LatinRun run = parse::LatinPrefix(s, 0xCC, '%', '$');
    // Past the run's whole blocks only a few bytes are left to look at for them.
    if (n - run.bytes <= 16) {
        unsigned seen = run.seen;
        for (std::size_t k = run.bytes; k < n; ++k) seen |= (d[k] == '%' ? 1u : 0u) | (d[k] == '$' ? 2u : 0u);
        t.percent = (seen & 1) != 0;
        t.dollar = (seen & 2) != 0;
    }
    std::size_t i = run.bytes;
    bool ascii = run.runes == run.bytes;
    while (i < n) {
        i += base::ascii::PrintablePrefix(s.substr(i));
        if (i == n) break;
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
