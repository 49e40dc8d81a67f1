/*
 * Converts between UTF-16 and UTF-8 without ever reporting an error. Both byte readers and
 * FromUTF16 go through the decode template, which asks a callable for the i-th unit, so they share
 * one treatment of surrogates and differ in byte order and in what a zero unit does. ToUTF16 goes
 * the other way, one DecodeRune step at a time.
 */
#include "parse/utf16.hpp"

#include "parse/utf8.hpp"

namespace vadrelo::parse {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// What a zero unit does: stays a character, ends the text, or is left out.
enum class Zero { Keep, Stop, Drop };

// unit(i) yields the i-th of n units.
template <class Unit>
std::string decode(Unit unit, size_t n, Zero zero) {
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const char16_t u = unit(i);
        if (u == 0 && zero == Zero::Stop) break;
        if (u == 0 && zero == Zero::Drop) continue;
        // The next unit is read before any zero handling, so a zero between two halves breaks the
        // pair even under Drop. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (isHigh(u) && i + 1 < n && isLow(unit(i + 1))) {
            AppendUTF8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(unit(i + 1)) - 0xDC00));
            ++i;
            continue;
        }
        AppendUTF8(out, isHigh(u) || isLow(u) ? kReplacement : char32_t(u));
    }
    return out;
}

std::string fromBytes(std::string_view bytes, bool bigEndian, Zero zero) {
    const auto unit = [&](size_t i) {
        // Without the unsigned cast a byte such as 0xAC could be negative as a char and fill the
        // upper bits of the unit.
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return static_cast<char16_t>(bigEndian ? (first << 8) | second : first | (second << 8));
    };
    return decode(unit, bytes.size() / 2, zero);
}

}  // namespace

std::string FromUTF16(std::u16string_view units) {
    return decode([&](size_t i) { return units[i]; }, units.size(), Zero::Keep);
}

std::u16string ToUTF16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const Rune r = DecodeRune(text, i);
        char32_t cp = r.valid ? r.cp : kReplacement;
        if (cp >= 0x10000) {
            // For U+1F600 this leaves 0xF600: the upper ten bits, 0x3D, give D83D and the lower
            // ten, 0x200, give DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        // The length is 1 for an invalid byte, so the loop moves on and each such byte yields its
        // own U+FFFD.
        i += r.len;
    }
    return out;
}

std::string UTF16LEToString(std::string_view bytes) { return fromBytes(bytes, false, Zero::Stop); }

std::string UTF16TextToString(std::string_view bytes, bool bigEndian) {
    return fromBytes(bytes, bigEndian, Zero::Drop);
}

}  // namespace vadrelo::parse
