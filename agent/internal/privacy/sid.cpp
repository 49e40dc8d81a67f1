#include "privacy/sid.hpp"

#include <cstring>

#include "privacy/splice.hpp"

namespace vadrelo::privacy {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// End of a run of one or more digits at pos, or npos.
std::size_t digits(std::string_view s, std::size_t pos) {
    std::size_t i = pos;
    while (i < s.size() && digit(s[i])) ++i;
    return i == pos ? std::string_view::npos : i;
}

// End of "-" followed by digits at pos, or npos.
std::size_t group(std::string_view s, std::size_t pos) {
    if (pos >= s.size() || s[pos] != '-') return std::string_view::npos;
    return digits(s, pos + 1);
}

// End of a SID whose prefix starts at pos, or npos. A hand matcher: the pattern has no
// alternatives, so greedy digit runs give the same match as the regular expression.
std::size_t matchSid(std::string_view s, std::size_t pos) {
    std::size_t e = digits(s, pos + SidPrefix.size());
    if (e == std::string_view::npos || (e = group(s, e)) == std::string_view::npos ||
        (e = group(s, e)) == std::string_view::npos)
        return std::string_view::npos;
    const std::size_t fourth = group(s, e);
    return fourth == std::string_view::npos ? e : fourth;
}

// Looks for the prefix's first hyphen, a rarer byte than its "S".
std::size_t findPrefix(std::string_view text, std::size_t from) {
    for (std::size_t p = from + 1; p < text.size();) {
        const void* hit = std::memchr(text.data() + p, '-', text.size() - p);
        if (hit == nullptr) break;
        const std::size_t dash = std::size_t(static_cast<const char*>(hit) - text.data());
        if (text.substr(dash - 1, SidPrefix.size()) == SidPrefix) return dash - 1;
        p = dash + 1;
    }
    return std::string_view::npos;
}

}  // namespace

bool scrubSids(std::string_view text, std::string& out, Edits* edits) {
    Splice splice(text, out, edits);
    for (std::size_t pos = findPrefix(text, 0); pos != std::string_view::npos; pos = findPrefix(text, pos)) {
        const std::size_t end = matchSid(text, pos);
        if (end == std::string_view::npos) {
            ++pos;
            continue;
        }
        splice.replace(pos, end, SidToken);
        pos = end;
    }
    return splice.finish();
}

}  // namespace vadrelo::privacy
