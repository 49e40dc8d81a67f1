#include "privacy/names.hpp"

#include "privacy/unicode.hpp"

namespace vadrelo::privacy {

namespace {

bool asciiWord(unsigned char b) { return (b >= '0' && b <= '9') || unicode::IsAsciiLetter(b); }

bool boundaryBefore(std::string_view text, std::size_t i) {
    if (i == 0) return true;
    const auto b = static_cast<unsigned char>(text[i - 1]);
    if (b < 0x80) return !asciiWord(b);
    return !unicode::IsWordRune(unicode::DecodeLast(text, i).value);
}

bool boundaryAfter(std::string_view text, std::size_t e) {
    if (e >= text.size()) return true;
    const auto b = static_cast<unsigned char>(text[e]);
    if (b < 0x80) return !asciiWord(b);
    return !unicode::IsWordRune(unicode::Decode(text, e).value);
}

// Lead bytes of ordinary runes never sit inside a decoded code point, so the scan may step
// byte by byte; only a pattern that starts with the replacement character needs whole steps.
std::size_t step(std::string_view text, std::size_t i, bool wholeRunes) {
    return wholeRunes ? unicode::Decode(text, i).width : 1;
}

}  // namespace

bool replaceToken(std::string_view text, const FoldPattern& token, std::string_view replacement, std::string& out) {
    if (token.runes.empty() || token.text.size() > text.size()) return false;
    const bool wholeRunes = token.runes[0] == unicode::kRuneError;
    bool replaced = false;
    std::size_t copied = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (token.lead[static_cast<unsigned char>(text[i])]) {
            const std::size_t end = matchFold(token, text, i);
            if (end != kNoMatch && boundaryBefore(text, i) && boundaryAfter(text, end)) {
                if (!replaced) {
                    out.clear();
                    out.reserve(text.size());
                    replaced = true;
                }
                out.append(text.substr(copied, i - copied));
                out.append(replacement);
                copied = i = end;
                continue;
            }
        }
        i += step(text, i, wholeRunes);
    }
    if (replaced) out.append(text.substr(copied));
    return replaced;
}

bool anyToken(std::string_view text, const std::vector<NameToken>& tokens, const std::array<bool, 256>& lead) {
    // Visiting more positions than the exact scan can only give false alarms, which cost a
    // precise pass and nothing else.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (!lead[b] || !boundaryBefore(text, i)) continue;
        for (const NameToken& t : tokens) {
            if (!t.pattern.lead[b] || t.pattern.text.size() > text.size()) continue;
            const std::size_t end = matchFold(t.pattern, text, i);
            if (end != kNoMatch && boundaryAfter(text, end)) return true;
        }
    }
    return false;
}

}  // namespace vadrelo::privacy
