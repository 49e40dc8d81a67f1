#include "model/text.hpp"

#include "base/ascii.hpp"
#include "parse/invisible.hpp"
#include "parse/latin.hpp"
#include "parse/unicode.hpp"

namespace vadrelo::model {
namespace {

bool printableASCII(std::string_view s) { return base::ascii::PrintablePrefix(s) == s.size(); }

}  // namespace

std::string TruncateRunes(std::string_view text, int n) {
    if (n < 1) return {};
    if (static_cast<std::size_t>(n) >= text.size()) return std::string(text);
    std::size_t pos = 0;
    for (int count = 0; count < n && pos < text.size(); ++count) pos += DecodeRune(text, pos).len;
    return std::string(text.substr(0, pos));
}

bool cleanAndWithin(std::string_view text, int max) {
    if (max < 1) return text.empty();
    const std::size_t limit = static_cast<std::size_t>(max), n = text.size();
    const parse::LatinRun latin = parse::LatinPrefix(text, 0xD8);
    std::size_t pos = latin.bytes, runes = latin.runes;
    if (runes == pos) {
        pos += base::ascii::PrintablePrefix(text.substr(pos));
        if (pos == n) return n <= limit;  // pure ASCII keeps its edge spaces
        runes = pos;
    }
    if (runes > limit) return false;
    const auto* d = reinterpret_cast<const unsigned char*>(text.data());
    while (pos < n) {
        if (++runes > limit) return false;
        const unsigned char b = d[pos];
        if (b < 0x80) {
            if (b < 0x20 || b == 0x7F) return false;
            // The run of printable ASCII from here, a word at a time.
            const std::size_t run = base::ascii::PrintablePrefix(text.substr(pos));
            runes += run - 1;
            if (runes > limit) return false;
            pos += run;
            continue;
        }
        // Two bytes below U+0600 (Latin, Greek, Cyrillic, Hebrew): valid, and only the soft
        // hyphen (C2 AD) among them is invisible.
        if (b >= 0xC2 && b < 0xD8 && pos + 1 < n && (d[pos + 1] & 0xC0) == 0x80) {
            if (b == 0xC2 && d[pos + 1] == 0xAD) return false;
            pos += 2;
            continue;
        }
        const Rune r = DecodeRune(text, pos);
        if (!r.valid || r.cp < 0x20 || r.cp == 0x7F || parse::unicode::IsInvisible(r.cp)) return false;
        pos += r.len;
    }
    // A text beyond printable ASCII is trimmed.
    return !parse::unicode::IsSpace(parse::unicode::Decode(text, 0).value) &&
           !parse::unicode::IsSpace(parse::unicode::DecodeLast(text, n).value);
}

std::string cleanText(std::string_view text) {
    if (printableASCII(text)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t keptEnd = 0;  // end of the last kept non-space character
    bool leading = true;
    for (std::size_t pos = 0; pos < text.size();) {
        // A run of printable ASCII goes over whole; its one white space is the space.
        std::string_view run = text.substr(pos, base::ascii::PrintablePrefix(text.substr(pos)));
        if (!run.empty()) {
            pos += run.size();
            if (leading) {
                const std::size_t first = run.find_first_not_of(' ');
                if (first == std::string_view::npos) continue;
                run.remove_prefix(first);
                leading = false;
            }
            out.append(run);
            const std::size_t last = run.find_last_not_of(' ');
            if (last != std::string_view::npos) keptEnd = out.size() - run.size() + last + 1;
            continue;
        }
        const Rune r = DecodeRune(text, pos);
        pos += r.len;
        if (!r.valid) continue;
        char32_t cp = r.cp;
        if (cp == '\t' || cp == '\n' || cp == '\r') cp = ' ';
        // An invisible character inside a name would hide it from the scrubber.
        if (cp < 0x20 || cp == 0x7F || parse::unicode::IsInvisible(cp)) continue;
        const bool space = parse::unicode::IsSpace(cp);
        if (leading && space) continue;
        leading = false;
        parse::AppendUTF8(out, cp);
        if (!space) keptEnd = out.size();
    }
    out.resize(keptEnd);
    return out;
}

}  // namespace vadrelo::model
