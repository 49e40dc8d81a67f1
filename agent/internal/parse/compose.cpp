/*
 * Brings UTF-8 text into canonical composed form. Compose takes each code point fully apart, sorts
 * every run of combining marks by class, merges what can be merged and encodes the result. That
 * order is needed: taking letters apart exposes the marks inside them, and merging relies on
 * sorted marks to see which are blocked. Bytes that do not decode travel along as values above the
 * Unicode range and come out unchanged. MayCompose is a cheaper scan that tells whether the work
 * can be skipped.
 */
#include "parse/compose.hpp"

#include <algorithm>
#include <vector>

#include "parse/compose_tables.hpp"
#include "parse/unicode.hpp"
#include "parse/utf8.hpp"

namespace vadrelo::parse::unicode {

namespace {

// Hangul syllables compose and decompose by arithmetic.
constexpr char32_t kSBase = 0xAC00, kLBase = 0x1100, kVBase = 0x1161, kTBase = 0x11A7;
// kTCount includes the case of no trailing consonant, so kTBase itself stands for none and is
// excluded by > where the other bases use >=.
constexpr char32_t kLCount = 19, kVCount = 21, kTCount = 28, kNCount = kVCount * kTCount;
constexpr char32_t kSCount = kLCount * kNCount;

// A stray byte b travels as kStray + b, a value no code point has.
constexpr char32_t kStray = 0x110000;

int combiningClass(char32_t c) {
    if (c < 0x300 || c >= kStray) return 0;
    const ClassRange* end = CombiningClasses + CombiningClassCount;
    // The search finds the first range starting after c, so only the range before it can contain
    // c. This needs the table sorted by lo and free of overlaps.
    const ClassRange* it = std::upper_bound(CombiningClasses, end, c,
                                            [](char32_t v, const ClassRange& r) { return v < r.lo; });
    if (it == CombiningClasses || c > (it - 1)->hi()) return 0;
    return (it - 1)->ccc;
}

bool joiner(char32_t c) {
    const Range* end = Joiners + JoinerCount;
    const Range* it = std::upper_bound(Joiners, end, c, [](char32_t v, const Range& r) { return v < r.lo; });
    return it != Joiners && c <= (it - 1)->hi;
}

}  // namespace

bool MayJoin(char32_t c) {
    return combiningClass(c) != 0 || (c >= kVBase && c < kVBase + kVCount) || (c > kTBase && c < kTBase + kTCount) ||
           joiner(c);
}

namespace {

void decompose(char32_t c, std::vector<char32_t>& out) {
    if (c >= kSBase && c < kSBase + kSCount) {
        // U+AC01 gives s = 1, hence U+1100, U+1161 and, as the remainder is not 0, U+11A8.
        const char32_t s = c - kSBase;
        out.push_back(kLBase + s / kNCount);
        out.push_back(kVBase + s % kNCount / kTCount);
        if (s % kTCount != 0) out.push_back(kTBase + s % kTCount);
        return;
    }
    const Decomposition* end = Decompositions + DecompositionCount;
    const Decomposition* it = std::lower_bound(Decompositions, end, c,
                                               [](const Decomposition& d, char32_t v) { return d.cp() < v; });
    if (it == end || it->cp() != c) {
        out.push_back(c);
        return;
    }
    // Only the first part is taken apart again; the second is appended as it stands. U+01D6
    // becomes U+00FC and U+0304, then U+00FC becomes u and U+0308.
    decompose(it->first(), out);  // nests a few levels at most
    if (it->second() != 0) out.push_back(it->second());
}

// The composite of a and b, or 0.
char32_t composePair(char32_t a, char32_t b) {
    if (a >= kLBase && a < kLBase + kLCount && b >= kVBase && b < kVBase + kVCount)
        return kSBase + ((a - kLBase) * kVCount + (b - kVBase)) * kTCount;
    // A remainder of 0 means that the syllable has no trailing consonant yet; otherwise a second
    // one would turn it into an unrelated syllable.
    if (a >= kSBase && a < kSBase + kSCount && (a - kSBase) % kTCount == 0 && b > kTBase && b < kTBase + kTCount)
        return a + (b - kTBase);
    const std::uint16_t* end = Compositions + CompositionCount;
    const std::uint16_t* it = std::lower_bound(Compositions, end, std::pair{a, b}, [](std::uint16_t i, auto key) {
        const Decomposition& d = Decompositions[i];
        return d.first() < key.first || (d.first() == key.first && d.second() < key.second);
    });
    if (it == end) return 0;
    // The search returns the place where the pair would be, so both halves must still be compared.
    const Decomposition& d = Decompositions[*it];
    return d.first() == a && d.second() == b ? d.cp() : 0;
}

// Marks after each other in the order of their classes; a stable sort keeps equal classes
// in place, as the canonical order asks.
void reorder(std::vector<char32_t>& cps) {
    for (std::size_t i = 0; i < cps.size();) {
        if (combiningClass(cps[i]) == 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < cps.size() && combiningClass(cps[j]) != 0) ++j;
        // For e, U+0301, U+0323 the classes are 230 and 220, so the two marks swap and U+0323 gets
        // to join the e first.
        std::stable_sort(cps.begin() + std::ptrdiff_t(i), cps.begin() + std::ptrdiff_t(j),
                         [](char32_t a, char32_t b) { return combiningClass(a) < combiningClass(b); });
        i = j;
    }
}

void compose(std::vector<char32_t>& cps) {
    if (cps.empty()) return;
    constexpr std::size_t kNone = std::string_view::npos;
    // out never passes i, so kept code points can be written into the vector being read.
    std::size_t starter = kNone, out = 0;
    int lastClass = 0;  // of the last code point kept behind the starter
    for (std::size_t i = 0; i < cps.size(); ++i) {
        const char32_t c = cps[i];
        const int cc = combiningClass(c);
        // c joins the starter when it follows it directly or when every mark in between
        // has a lower class than its own.
        const bool reachable = starter != kNone && (out == starter + 1 || lastClass < cc);
        if (reachable && cps[starter] < kStray && c < kStray) {
            if (const char32_t comp = composePair(cps[starter], c); comp != 0) {
                // The composite stays the starter and lastClass is left alone, because c is used
                // up and blocks nothing. This lets u, U+0308, U+0304 merge in two steps.
                cps[starter] = comp;
                continue;
            }
        }
        // A code point of class 0 joins only a direct neighbour, since lastClass is never below 0.
        if (cc == 0) starter = out;
        lastClass = cc;
        cps[out++] = c;
    }
    cps.resize(out);
}

}  // namespace

bool MayCompose(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        // 0xCC is the lead byte of U+0300, where combining marks start. Smaller bytes are ASCII,
        // continuation bytes or leads of lower code points, so stepping over them singly is
        // enough.
        if (static_cast<unsigned char>(s[i]) < 0xCC) {
            ++i;
            continue;
        }
        const Rune r = Decode(s, i);
        if (r.width > 1 && MayJoin(r.value)) return true;
        i += r.width;
    }
    return false;
}

std::string Compose(std::string_view s) {
    std::vector<char32_t> cps;
    cps.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const Rune r = Decode(s, i);
        // The width tells a failed decode from a real U+FFFD, which takes three bytes.
        if (r.value == RuneError && r.width == 1)
            cps.push_back(kStray + static_cast<unsigned char>(s[i]));
        else
            decompose(r.value, cps);
        i += r.width;
    }
    reorder(cps);
    compose(cps);
    std::string out;
    out.reserve(s.size());
    for (const char32_t c : cps) {
        if (c >= kStray)
            out += static_cast<char>(c - kStray);
        else
            AppendUTF8(out, c);
    }
    return out;
}

}  // namespace vadrelo::parse::unicode
