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

bool containsFold(const FoldPattern& p, std::string_view word) {
    const FoldPattern w = compilePattern(word, false);
    for (std::size_t i = 0; i < p.runes.size(); ++i) {
        std::size_t k = 0;
        while (k < w.runes.size() && i + k < p.runes.size() && p.lowered[i + k] == w.lowered[k]) ++k;
        if (k == w.runes.size()) return true;
    }
    return false;
}

}  // namespace

void NameSet::add(NameToken t) {
    const FoldPattern& p = t.pattern;
    for (std::size_t b = 0; b < 256; ++b) lead[b] = lead[b] || p.lead[b];
    independent = independent && !p.runes.empty() && unicode::IsWordRune(p.runes.front()) &&
                  unicode::IsWordRune(p.runes.back()) && !containsFold(p, "username") &&
                  !containsFold(p, "computername");
    tokens.push_back(std::move(t));
}

bool replaceToken(std::string_view text, const FoldPattern& token, std::string_view replacement, std::string& out) {
    if (token.runes.empty() || token.text.size() > text.size()) return false;
    const bool wholeRunes = token.runes[0] == unicode::kRuneError;
    bool replaced = false;
    std::size_t copied = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (mayMatchAt(token, text, i)) {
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

std::uint64_t presentTokens(std::string_view text, const NameSet& names) {
    constexpr std::uint64_t kAll = ~std::uint64_t(0);
    const std::size_t count = names.tokens.size();
    const std::uint64_t wanted = count >= 64 ? kAll : (std::uint64_t(1) << count) - 1;
    std::uint64_t found = 0;
    // Visiting more positions than the exact scan can only give false alarms, which cost a
    // precise pass and nothing else.
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        while (i < n && !names.lead[static_cast<unsigned char>(text[i])]) ++i;
        if (i == n) break;
        if (!boundaryBefore(text, i)) continue;
        for (std::size_t k = 0; k < count; ++k) {
            const std::uint64_t bit = k < 64 ? std::uint64_t(1) << k : 0;
            if ((found & bit) != 0) continue;
            const FoldPattern& p = names.tokens[k].pattern;
            if (p.text.size() > text.size() || !mayMatchAt(p, text, i)) continue;
            const std::size_t end = matchFold(p, text, i);
            if (end == kNoMatch || !boundaryAfter(text, end)) continue;
            if (bit == 0) return kAll;
            found |= bit;
        }
        if (found == wanted && count <= 64) break;
    }
    return found;
}

}  // namespace vadrelo::privacy
