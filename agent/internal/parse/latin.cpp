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
    std::size_t i = 0;
    bool stopped = false;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        // Signed comparisons: bytes from 0x80 on are negative and fall out of the ASCII range.
        const auto ascii = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(v, below), _mm_cmplt_epi8(v, del))));
        if (ascii != 0xFFFF || openLead != 0) {
            const __m128i isCont = _mm_cmpeq_epi8(_mm_and_si128(v, top2), contBits);
            const auto cont = static_cast<unsigned>(_mm_movemask_epi8(isCont));
            const __m128i off = _mm_sub_epi8(v, leadFirst);
            const auto lead = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(off, leadSpan), off)));
            const auto c2 = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, leadFirst)));
            const auto ad = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, softSecond)));
            // Every byte one of the three kinds, continuation bytes exactly behind lead bytes.
            if ((ascii | cont | lead) != 0xFFFF || cont != (((lead << 1) | openLead) & 0xFFFF) ||
                ((((c2 << 1) | openC2) & ad) != 0)) {
                stopped = true;
                break;
            }
            openLead = lead >> 15;
            openC2 = c2 >> 15;
            conts = _mm_add_epi64(conts, _mm_sad_epu8(_mm_and_si128(isCont, one), zero));
        }
        seen0 = _mm_or_si128(seen0, _mm_cmpeq_epi8(v, w0));
        seen1 = _mm_or_si128(seen1, _mm_cmpeq_epi8(v, w1));
    }
    // The last bytes, in the sixteen that end the text: the first k of them are taken already,
    // and the byte before the rest is among them, so no state crosses.
    if (!stopped && i < n && n >= 16) {
        alignas(16) static constexpr unsigned char kRest[32] = {
            0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        const std::size_t k = i - (n - 16);
        const unsigned fresh = (0xFFFFu << k) & 0xFFFFu;
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + n - 16));
        const auto ascii = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(v, below), _mm_cmplt_epi8(v, del))));
        const __m128i isCont = _mm_cmpeq_epi8(_mm_and_si128(v, top2), contBits);
        const auto cont = static_cast<unsigned>(_mm_movemask_epi8(isCont));
        const __m128i off = _mm_sub_epi8(v, leadFirst);
        const auto lead = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(off, leadSpan), off)));
        const auto c2 = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, leadFirst)));
        const auto ad = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, softSecond)));
        if (((ascii | cont | lead) & fresh) == fresh && (cont & fresh) == ((lead << 1) & fresh) &&
            ((c2 << 1) & ad & fresh) == 0) {
            const __m128i rest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRest + 16 - k));
            conts = _mm_add_epi64(conts, _mm_sad_epu8(_mm_and_si128(_mm_and_si128(isCont, rest), one), zero));
            seen0 = _mm_or_si128(seen0, _mm_and_si128(_mm_cmpeq_epi8(v, w0), rest));
            seen1 = _mm_or_si128(seen1, _mm_and_si128(_mm_cmpeq_epi8(v, w1), rest));
            openLead = lead >> 15;  // a lead byte at the very end has no continuation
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
