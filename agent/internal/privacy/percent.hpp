#pragma once

// Percent-encoded text (file URLs, query strings) in the form names and paths are matched in,
// with the way back to the encoded spelling.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "privacy/splice.hpp"

namespace vadrelo::privacy {

// A "%" followed by two hexadecimal digits somewhere in s.
bool mayHoldPercent(std::string_view s);

// s with every character written as %XX bytes of UTF-8 decoded, as the document's cleaning
// would see it: tab, line feed and carriage return become a space, other controls and
// invisible characters go. Sequences that are not UTF-8 stay as written.
struct Decoded {
    std::string text;
    // from[k]: where the source of text[k] starts in s; one more entry, s.size(). A dropped
    // character goes with the byte before it (with the first byte, at the start).
    std::vector<std::uint32_t> from;
    // Where dropped controls sat: a reader of s sees a break there, unlike at a dropped
    // invisible character, which joins its neighbours. In increasing order of at.
    struct Break {
        std::uint32_t at;    // text[at] follows the controls
        std::uint32_t from;  // where the controls start in s, inside the range of text[at - 1]
        std::uint32_t to;    // and end (at 0, inside the range of text[0])
    };
    std::vector<Break> breaks;
};

// False, and out unspecified, when s holds no decodable sequence.
bool percentDecode(std::string_view s, Decoded& out);

// Follows a decoded text through the scrubber's passes: for each byte of the current text,
// the decoded byte it is, or none for placeholder bytes.
class Origins {
public:
    explicit Origins(std::size_t size);
    // The pass's replacements, in its input's offsets and in order.
    void apply(const Edits& edits);
    // Puts a marker byte (a control, no word character) into the current text wherever a
    // break of `breaks` (offsets into the decoded text) lies between two bytes still as
    // decoded, so that a name search sees the break. False, and nothing changed, when there
    // is none.
    bool markBreaks(std::string_view current, const std::vector<std::uint32_t>& breaks, std::string& out);
    // The current text in the source's spelling: placeholders as they are, every other
    // byte as it was written in the source, markers left out. The controls of a break stay
    // unless the bytes on both sides of it were replaced by one placeholder.
    std::string encoded(std::string_view current, std::string_view source, const Decoded& d) const;
    // The current text with the markers left out.
    std::string unmarked(std::string_view current) const;

private:
    static constexpr std::uint32_t kPlaceholder = UINT32_MAX;
    static constexpr std::uint32_t kMarker = UINT32_C(1) << 31;  // | the offset the break is at
    static constexpr char kMarkerByte = '\x01';
    std::vector<std::uint32_t> at_;
};

}  // namespace vadrelo::privacy
