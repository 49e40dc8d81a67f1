#include "privacy/names.hpp"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/ascii.hpp"
#include "parse/unicode.hpp"

namespace vadrelo::privacy {

namespace {

constexpr bool asciiWord(unsigned char b) { return (b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z'); }

bool boundaryBefore(std::string_view text, std::size_t i) {
    if (i == 0) return true;
    const auto b = static_cast<unsigned char>(text[i - 1]);
    if (b < 0x80) return !asciiWord(b);
    return !parse::unicode::IsWordRune(parse::unicode::DecodeLast(text, i).value);
}

bool boundaryAfter(std::string_view text, std::size_t e) {
    if (e >= text.size()) return true;
    const auto b = static_cast<unsigned char>(text[e]);
    if (b < 0x80) return !asciiWord(b);
    return !parse::unicode::IsWordRune(parse::unicode::Decode(text, e).value);
}

// Bytes after which a word may start: ASCII other than letters and digits, and every
// non-ASCII byte (which needs decoding to tell).
constexpr std::array<bool, 256> kMayEndNonWord = [] {
    std::array<bool, 256> t{};
    for (int b = 0; b < 256; ++b) t[std::size_t(b)] = b >= 0x80 || !asciiWord(static_cast<unsigned char>(b));
    return t;
}();

// The next position at or after i whose byte is in lead and may start a word, or text.size().
std::size_t nextWordLead(std::string_view text, std::size_t i, const std::array<bool, 256>& lead) {
    const auto* d = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    unsigned char prev = i == 0 ? ' ' : d[i - 1];
    for (; i < n; ++i) {
        const unsigned char c = d[i];
        if (lead[c] & kMayEndNonWord[prev]) break;
        prev = c;
    }
    return i;
}

// The block scan below pays only as vector code. The program itself is built for
// processors without vector instructions, where its byte arithmetic made the whole scrubber
// take 1.8 times as long as the byte loop; there every set is scanned byte by byte.
#if defined(__SSE2__) || defined(__ARM_NEON)
constexpr bool kBlockScan = true;
#else
constexpr bool kBlockScan = false;
#endif

// Candidate positions for a match of any name, in increasing order. A set with a short
// form of its lead bytes is tested a block at a time, with SSE2 on x86 and elsewhere with
// plain comparisons that the compiler turns into vector code; others byte by byte. Blocks
// are flagged a window of several at once; the last block of a text is padded with spaces,
// so no text is left to the byte loop.
class Candidates {
public:
    Candidates(std::string_view text, const NameSet& names) : text_(text), names_(names) {}

    // The first candidate at or after i, or text.size().
    std::size_t next(std::size_t i) {
        const std::size_t n = text_.size();
        if (!kBlockScan || !names_.shortLead) return nextWordLead(text_, i, names_.lead);
        while (i < n) {
            if (i < base_ || i >= base_ + kWindow * kBlock) fill(i);
            const std::size_t off = i - base_, block = off / kBlock;
            const std::uint64_t rest = masks_[block] >> (off % kBlock);
            if (rest != 0) return i + std::size_t(__builtin_ctzll(rest));
            i = base_ + (block + 1) * kBlock;
        }
        return n;
    }

private:
    static constexpr std::size_t kBlock = 64, kWindow = 8;

    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "flags are packed as little-endian words");

    // Flags [base, base + kWindow * kBlock) as bits of masks_; bits past the text stay clear.
    // Only the bytes are tested here: the callers check the word boundary before a candidate.
    void fill(std::size_t base) {
        const std::size_t n = text_.size();
        const auto* text = reinterpret_cast<const unsigned char*>(text_.data());
        for (std::size_t b = 0; b < kWindow; ++b) {
            const std::size_t at = base + b * kBlock;
            if (at >= n) {
                masks_[b] = 0;
                continue;
            }
            // The block and the byte after it; near the end a copy padded with spaces.
            std::uint64_t padWords[kBlock / 8 + 1];
            const unsigned char* buf = text + at;
            if (n - at < kBlock + 1) {
                for (std::uint64_t& w : padWords) w = 0x2020202020202020ull;
                std::memcpy(padWords, buf, n - at);
                buf = reinterpret_cast<const unsigned char*>(padWords);
            }
            std::uint64_t mask = flagBlock(buf);
            if (n - at < kBlock) mask &= (std::uint64_t(1) << (n - at)) - 1;
            masks_[b] = mask;
            if (n - at <= kBlock) {
                for (std::size_t r = b + 1; r < kWindow; ++r) masks_[r] = 0;
                break;
            }
        }
        base_ = base;
    }

    // The flags of the kBlock bytes at buf, which is readable one byte further.
#if defined(__SSE2__)
    std::uint64_t flagBlock(const unsigned char* buf) const {
        auto splat = [](unsigned char c) { return _mm_set1_epi8(static_cast<char>(c)); };
        const __m128i l0 = splat(names_.leadLetters[0]), l1 = splat(names_.leadLetters[1]),
                      l2 = splat(names_.leadLetters[2]), l3 = splat(names_.leadLetters[3]);
        const __m128i o0 = splat(names_.leadOthers[0]), o1 = splat(names_.leadOthers[1]);
        const __m128i s0 = splat(names_.secondLetters[0]), s1 = splat(names_.secondLetters[1]),
                      s2 = splat(names_.secondLetters[2]), s3 = splat(names_.secondLetters[3]);
        const __m128i t0 = splat(names_.secondOthers[0]), t1 = splat(names_.secondOthers[1]);
        const __m128i all = names_.secondAll ? splat(0xFF) : _mm_setzero_si128(), lower = splat(0x20);
        std::uint64_t mask = 0;
        for (std::size_t q = 0; q < kBlock; q += 16) {
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + q));
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + q + 1));
            const __m128i lc = _mm_or_si128(c, lower), lx = _mm_or_si128(x, lower);
            const __m128i second = _mm_or_si128(
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(lx, s0), _mm_cmpeq_epi8(lx, s1)),
                             _mm_or_si128(_mm_cmpeq_epi8(lx, s2), _mm_cmpeq_epi8(lx, s3))),
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, t0), _mm_cmpeq_epi8(x, t1)), all));
            const __m128i lead = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(lc, l0), _mm_cmpeq_epi8(lc, l1)),
                                              _mm_or_si128(_mm_cmpeq_epi8(lc, l2), _mm_cmpeq_epi8(lc, l3)));
            const __m128i flag = _mm_or_si128(_mm_and_si128(lead, second),
                                              _mm_or_si128(_mm_cmpeq_epi8(c, o0), _mm_cmpeq_epi8(c, o1)));
            mask |= std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(flag))) << q;
        }
        return mask;
    }
#else
    std::uint64_t flagBlock(const unsigned char* buf) const {
        const auto [l0, l1, l2, l3] = names_.leadLetters;
        const auto [o0, o1] = names_.leadOthers;
        const auto [s0, s1, s2, s3] = names_.secondLetters;
        const auto [t0, t1] = names_.secondOthers;
        const std::uint8_t all = names_.secondAll ? 1 : 0;
        unsigned char flag[kBlock];
        // Byte arithmetic and no short-circuits, so that every step has a vector form.
        for (std::size_t j = 0; j < kBlock; ++j) {
            const std::uint8_t c = buf[j], x = buf[j + 1];
            const std::uint8_t lc = c | 0x20, lx = x | 0x20;
            const std::uint8_t second = (lx == s0) | (lx == s1) | (lx == s2) | (lx == s3) | (x == t0) | (x == t1) | all;
            const std::uint8_t isLead = ((lc == l0) | (lc == l1) | (lc == l2) | (lc == l3)) & second;
            flag[j] = isLead | (c == o0) | (c == o1);
        }
        std::uint64_t words[kBlock / 8], any = 0;
        for (std::size_t k = 0; k < kBlock / 8; ++k) {
            std::memcpy(&words[k], flag + 8 * k, 8);
            any |= words[k];
        }
        std::uint64_t mask = 0;
        // Eight flags of 0 or 1 to eight bits: the multiplication gathers them in the top byte.
        if (any != 0)
            for (std::size_t k = 0; k < kBlock / 8; ++k) mask |= ((words[k] * 0x0102040810204080ull) >> 56) << (8 * k);
        return mask;
    }
#endif

    std::string_view text_;
    const NameSet& names_;
    std::size_t base_ = std::string_view::npos / 2;  // no window yet
    std::uint64_t masks_[kWindow];
};

// Lead bytes of ordinary runes never sit inside a decoded code point, so the scan may step
// byte by byte; only a pattern that starts with the replacement character needs whole steps.
std::size_t step(std::string_view text, std::size_t i, bool wholeRunes) {
    return wholeRunes ? parse::unicode::Decode(text, i).width : 1;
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

// Whether b's lowered runes from `from` on start with a's lowered runes from `at` on; with
// proper, b must also go on past them.
bool foldPrefix(const FoldPattern& a, std::size_t at, const FoldPattern& b, bool proper) {
    const std::size_t len = a.runes.size() - at;
    if (b.runes.size() < len || (proper && b.runes.size() == len)) return false;
    for (std::size_t k = 0; k < len; ++k)
        if (a.lowered[at + k] != b.lowered[k]) return false;
    return true;
}

// Whether a match of b can begin inside a match of a (at one of a's word starts) and end
// after it, or lie within it.
bool canOverlap(const FoldPattern& a, const FoldPattern& b, bool bInside) {
    for (std::size_t k = 1; k < a.runes.size(); ++k) {
        if (parse::unicode::IsWordRune(a.runes[k - 1]) || !parse::unicode::IsWordRune(a.runes[k])) continue;
        const std::size_t rest = a.runes.size() - k;
        // Crossing: b starts with a's tail and goes on with a boundary where a ends.
        if (foldPrefix(a, k, b, true) && !parse::unicode::IsWordRune(b.runes[rest])) return true;
        if (!bInside) continue;
        // Containment: b is a whole-word piece of a.
        for (std::size_t e = k + 1; e <= a.runes.size(); ++e) {
            if (e - k != b.runes.size()) continue;
            if (e < a.runes.size() && parse::unicode::IsWordRune(a.runes[e])) continue;
            bool same = true;
            for (std::size_t j = 0; same && j < b.runes.size(); ++j) same = a.lowered[k + j] == b.lowered[j];
            if (same) return true;
        }
    }
    return false;
}

}  // namespace

namespace {

// A set of bytes as at most four ASCII letters (either case, stored lower case) and two
// other bytes; false when it does not fit.
bool shortForm(const std::array<bool, 256>& set, std::array<unsigned char, 4>& letters,
               std::array<unsigned char, 2>& others) {
    std::vector<unsigned char> l, o;
    for (int b = 0; b < 256; ++b) {
        if (!set[std::size_t(b)]) continue;
        const auto c = static_cast<unsigned char>(b);
        if (c < 0x80 && base::ascii::IsAlpha(static_cast<char>(c))) {
            if (!set[c ^ 0x20])
                o.push_back(c);  // one case only: not a letter pair
            else if ((c | 0x20) == c)
                l.push_back(c);
        } else {
            o.push_back(c);
        }
    }
    if (l.empty() || l.size() > 4 || o.size() > 2) return false;
    for (std::size_t k = 0; k < 4; ++k) letters[k] = l[std::min(k, l.size() - 1)];
    // A NUL pads: no cleaned text holds one, and in any other it costs one check.
    o.resize(2, o.empty() ? 0 : o[0]);
    others = {o[0], o[1]};
    return true;
}

}  // namespace

void NameSet::finish() {
    shortLead = kBlockScan && shortForm(lead, leadLetters, leadOthers);
    // The bytes that may follow a lead letter. Only an ASCII lead byte is checked against
    // the second one (see mayMatchAt), and a lead of another kind passes on its own.
    std::array<bool, 256> second{};
    bool known = true;
    for (const NameToken& t : tokens) {
        const FoldPattern& p = t.pattern;
        bool asciiLead = false;
        for (std::size_t b = 0; b < 0x80; ++b) asciiLead = asciiLead || p.lead[b];
        if (!asciiLead) continue;
        known = known && p.hasSecond;
        for (std::size_t b = 0; b < 256; ++b) second[b] = second[b] || p.lead2[b];
    }
    // Too many to test cheaply: then every byte passes.
    secondAll = !known || !shortForm(second, secondLetters, secondOthers);
    onePass = independent && tokens.size() <= kOnePassMax;
    for (std::size_t i = 0; onePass && i < tokens.size(); ++i)
        for (std::size_t j = 0; onePass && j < tokens.size(); ++j)
            // A later token inside an earlier one is harmless: the earlier wins either way.
            if (i != j && canOverlap(tokens[i].pattern, tokens[j].pattern, j < i)) onePass = false;
}

void NameSet::add(NameToken t) {
    const FoldPattern& p = t.pattern;
    for (std::size_t b = 0; b < 256; ++b) lead[b] = lead[b] || p.lead[b];
    independent = independent && !p.runes.empty() && parse::unicode::IsWordRune(p.runes.front()) &&
                  parse::unicode::IsWordRune(p.runes.back()) && !containsFold(p, "username") &&
                  !containsFold(p, "computername");
    tokens.push_back(std::move(t));
}

bool replaceToken(std::string_view text, const FoldPattern& token, std::string_view replacement, std::string& out,
                  Edits* edits) {
    if (token.runes.empty() || token.text.size() > text.size()) return false;
    const bool wholeRunes = token.runes[0] == parse::unicode::RuneError;
    Splice splice(text, out, edits);
    for (std::size_t i = 0; i < text.size();) {
        if (mayMatchAt(token, text, i)) {
            const std::size_t end = matchFold(token, text, i);
            if (end != NoMatch && boundaryBefore(text, i) && boundaryAfter(text, end)) {
                splice.replace(i, end, replacement);
                i = end;
                continue;
            }
        }
        i += step(text, i, wholeRunes);
    }
    return splice.finish();
}

OnePass replaceNames(std::string_view text, const NameSet& names, std::string& out, Edits* edits) {
    const std::size_t n = text.size();
    // Per token: whether it matched and how much its replacements changed the length.
    static_assert(NameSet::kOnePassMax <= 32, "one bit per token");
    std::uint32_t matched = 0;
    std::array<std::ptrdiff_t, NameSet::kOnePassMax> growth;  // zeroed on the first replacement
    bool replaced = false;
    Splice splice(text, out, edits);
    Candidates candidates(text, names);
    for (std::size_t i = 0; (i = candidates.next(i)) < n;) {
        std::size_t end = NoMatch, hit = names.tokens.size();
        if (boundaryBefore(text, i)) {
            for (std::size_t k = 0; k < names.tokens.size(); ++k) {
                const FoldPattern& p = names.tokens[k].pattern;
                if (!mayMatchAt(p, text, i)) continue;
                end = matchFold(p, text, i);
                if (end != NoMatch && boundaryAfter(text, end)) {
                    hit = k;
                    break;
                }
            }
        }
        if (hit == names.tokens.size()) {
            ++i;
            continue;
        }
        const std::string_view repl = names.tokens[hit].replacement;
        splice.replace(i, end, repl);
        if (!replaced) growth.fill(0);
        replaced = true;
        matched |= std::uint32_t(1) << hit;
        growth[hit] += std::ptrdiff_t(repl.size()) - std::ptrdiff_t(end - i);
        i = end;
    }
    if (!replaced) return OnePass::Unchanged;
    // Replay the text's length through the passes one token after the other.
    std::ptrdiff_t len = std::ptrdiff_t(n);
    for (std::size_t k = 0; k < names.tokens.size(); ++k) {
        if ((matched >> k & 1) != 0 && std::ptrdiff_t(names.tokens[k].pattern.text.size()) > len) {
            if (edits != nullptr) edits->clear();  // the passes will tell their own
            return OnePass::NeedsPasses;
        }
        len += growth[k];
    }
    splice.finish();
    return OnePass::Replaced;
}

std::uint64_t presentTokens(std::string_view text, const NameSet& names) {
    constexpr std::uint64_t kAll = ~std::uint64_t(0);
    const std::size_t count = names.tokens.size();
    const std::uint64_t wanted = count >= 64 ? kAll : (std::uint64_t(1) << count) - 1;
    std::uint64_t found = 0;
    // Visiting more positions than the exact scan can only give false alarms, which cost a
    // precise pass and nothing else.
    const std::size_t n = text.size();
    Candidates candidates(text, names);
    for (std::size_t i = 0; (i = candidates.next(i)) < n; ++i) {
        if (!boundaryBefore(text, i)) continue;
        for (std::size_t k = 0; k < count; ++k) {
            const std::uint64_t bit = k < 64 ? std::uint64_t(1) << k : 0;
            if ((found & bit) != 0) continue;
            const FoldPattern& p = names.tokens[k].pattern;
            // No length test here: the text may grow through other replacements first.
            if (!mayMatchAt(p, text, i)) continue;
            const std::size_t end = matchFold(p, text, i);
            if (end == NoMatch || !boundaryAfter(text, end)) continue;
            if (bit == 0) return kAll;
            found |= bit;
        }
        if (found == wanted && count <= 64) break;
    }
    return found;
}

}  // namespace vadrelo::privacy
