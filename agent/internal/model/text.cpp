#include "model/text.hpp"

#include "parse/invisible.hpp"
#include "parse/unicode.hpp"

namespace vadrelo::model {
namespace {

bool printableASCII(std::string_view s) {
    for (unsigned char c : s) {
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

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
    if (text.size() <= static_cast<std::size_t>(max) && printableASCII(text)) return true;
    std::size_t runes = 0;
    char32_t first = 0, last = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const Rune r = DecodeRune(text, pos);
        if (!r.valid || r.cp < 0x20 || r.cp == 0x7F || parse::unicode::IsInvisible(r.cp)) return false;
        if (++runes > static_cast<std::size_t>(max)) return false;
        if (pos == 0) first = r.cp;
        last = r.cp;
        pos += r.len;
    }
    // Pure ASCII keeps its edge spaces; any other text is trimmed.
    return runes == 0 || printableASCII(text) || (!parse::unicode::IsSpace(first) && !parse::unicode::IsSpace(last));
}

std::string cleanText(std::string_view text) {
    if (printableASCII(text)) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t keptEnd = 0;  // end of the last kept non-space character
    bool leading = true;
    for (std::size_t pos = 0; pos < text.size();) {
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
