#include "parse/latin.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vadrelo::parse {

#if defined(__SSE2__)

LatinRun LatinPrefix(std::string_view s, unsigned char leadEnd, char watch0, char watch1) {
    if (leadEnd <= 0xC2) return {};
    if (leadEnd > 0xE0) leadEnd = 0xE0;  // from 0xE0 on, lead bytes start three-byte sequences
    const auto* d = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    const __m128i below = _mm_set1_epi8(0x1F), del = _mm_set1_epi8(0x7F);
    const __m128i top2 = _mm_set1_epi8(static_cast<char>(0xC0)), contBits = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i leadFirst = _mm_set1_epi8(static_cast<char>(0xC2));
    const __m128i leadSpan = _mm_set1_epi8(static_cast<char>(leadEnd - 0xC2 - 1));
    const __m128i softSecond = _mm_set1_epi8(static_cast<char>(0xAD));
    const __m128i w0 = _mm_set1_epi8(watch0), w1 = _mm_set1_epi8(watch1);
    const __m128i one = _mm_set1_epi8(1), zero = _mm_setzero_si128();
    // Continuation bytes counted as two sums of byte flags: the target may have no popcount.
    __m128i conts = zero, seen0 = zero, seen1 = zero;
    unsigned openLead = 0, openC2 = 0;  // the previous block ended in a lead byte, in C2
    // The kinds of the sixteen bytes of v, one bit per byte.
    struct Kinds {
        unsigned ascii, cont, lead, c2, ad;
        __m128i isCont;
    };
    // Signed comparisons: bytes from 0x80 on are negative and fall out of the ASCII range.
    auto asciiOf = [&](__m128i v) {
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(v, below), _mm_cmplt_epi8(v, del))));
    };
    auto kindsOf = [&](__m128i v, unsigned ascii) {
        Kinds k;
        k.ascii = ascii;
        k.isCont = _mm_cmpeq_epi8(_mm_and_si128(v, top2), contBits);
        k.cont = static_cast<unsigned>(_mm_movemask_epi8(k.isCont));
        const __m128i off = _mm_sub_epi8(v, leadFirst);
        k.lead = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(off, leadSpan), off)));
        k.c2 = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, leadFirst)));
        k.ad = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, softSecond)));
        return k;
    };
    // Whether the bytes of fresh are each one of the three kinds, with continuation bytes
    // exactly behind lead bytes (the byte before the first one given by the open flags).
    auto valid = [](const Kinds& k, unsigned fresh, unsigned openLead, unsigned openC2) {
        return ((k.ascii | k.cont | k.lead) & fresh) == fresh &&
               (k.cont & fresh) == (((k.lead << 1) | openLead) & fresh) && (((k.c2 << 1) | openC2) & k.ad & fresh) == 0;
    };
    std::size_t i = 0;
    bool stopped = false;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const unsigned ascii = asciiOf(v);
        if (ascii != 0xFFFF || openLead != 0) {
            const Kinds k = kindsOf(v, ascii);
            if (!valid(k, 0xFFFF, openLead, openC2)) {
                stopped = true;
                break;
            }
            openLead = k.lead >> 15;
            openC2 = k.c2 >> 15;
            conts = _mm_add_epi64(conts, _mm_sad_epu8(_mm_and_si128(k.isCont, one), zero));
        }
        seen0 = _mm_or_si128(seen0, _mm_cmpeq_epi8(v, w0));
        seen1 = _mm_or_si128(seen1, _mm_cmpeq_epi8(v, w1));
    }
    // The last bytes, in the sixteen that end the text: the first of them are taken already,
    // and the byte before the rest is among them, so no state crosses.
    if (!stopped && i < n && n >= 16) {
        alignas(16) static constexpr unsigned char kRest[32] = {
            0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        const std::size_t taken = i - (n - 16);
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + n - 16));
        const Kinds k = kindsOf(v, asciiOf(v));
        if (valid(k, (0xFFFFu << taken) & 0xFFFFu, 0, 0)) {
            const __m128i rest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRest + 16 - taken));
            conts = _mm_add_epi64(conts, _mm_sad_epu8(_mm_and_si128(_mm_and_si128(k.isCont, rest), one), zero));
            seen0 = _mm_or_si128(seen0, _mm_and_si128(_mm_cmpeq_epi8(v, w0), rest));
            seen1 = _mm_or_si128(seen1, _mm_and_si128(_mm_cmpeq_epi8(v, w1), rest));
            openLead = k.lead >> 15;  // a lead byte at the very end has no continuation
            i = n;
        }
    }
    LatinRun run;
    // A lead byte whose continuation was not checked is left to the caller.
    run.bytes = i - openLead;
    const auto count = static_cast<std::size_t>(_mm_cvtsi128_si32(conts)) +
                       static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(conts, conts)));
    run.runes = run.bytes - count;
    // The bytes of a block that failed were not looked at; a lead byte left open is not
    // a watched one.
    run.seen = (_mm_movemask_epi8(seen0) != 0 ? 1u : 0u) | (_mm_movemask_epi8(seen1) != 0 ? 2u : 0u);
    return run;
}

#else

LatinRun LatinPrefix(std::string_view, unsigned char, char, char) { return {}; }

#endif

}  // namespace vadrelo::parse
