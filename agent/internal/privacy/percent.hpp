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
    // The current text in the source's spelling: placeholders as they are, every other
    // byte as it was written in the source.
    std::string encoded(std::string_view current, std::string_view source, const Decoded& d) const;

private:
    static constexpr std::uint32_t kPlaceholder = UINT32_MAX;
    std::vector<std::uint32_t> at_;
};

}  // namespace vadrelo::privacy
