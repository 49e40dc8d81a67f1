/*
 * Scans a UTF-8 text in two passes: the first checks each character, the second walks from one '<'
 * to the next and tracks element depth. Comments, CDATA sections and processing instructions are
 * skipped whole, while text and attribute values have their references checked. Entities declared
 * in a document type declaration are remembered as a view of its internal subset, so that
 * declaration must be met before the references that use it.
 */
#include "parse/xml_wellformed.hpp"

#include <cstdint>

#include "parse/utf8.hpp"

namespace vadrelo::parse {
namespace {

// Leaves out the control characters below 0x20 other than tab, line feed and carriage return, the
// surrogates, and U+FFFE and U+FFFF.
bool isChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// XML counts just these four as white space, so a no-break space outside the root element is
// refused.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Every character is an XML character (and the bytes are UTF-8).
bool allChars(std::string_view t) {
    for (size_t pos = 0; pos < t.size();) {
        const Rune r = DecodeRune(t, pos);
        if (!r.valid || !isChar(r.cp)) return false;
        pos += r.len;
    }
    return true;
}

// The reference at t[pos] ('&'): one of the five predefined entities or a character
// reference to an XML character; its length, or 0 when it is none.
size_t reference(std::string_view t, size_t pos) {
    // The longest accepted form, "&#x" with eight digits, has its ';' 11 places after the '&', so
    // the limit of 12 cuts off no form handled here.
    const size_t semi = t.find(';', pos);
    if (semi == std::string_view::npos || semi - pos > 12) return 0;
    const std::string_view name = t.substr(pos + 1, semi - pos - 1);
    if (name == "lt" || name == "gt" || name == "amp" || name == "apos" || name == "quot") return semi - pos + 1;
    if (name.size() < 2 || name[0] != '#') return 0;
    // The 'x' must be lower case: in "&#X41;" the X is taken for a decimal digit and refused.
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    // Eight digits at most keep the value within 32 bits, FFFFFFFF at the highest, so a huge
    // number cannot wrap round to a valid character.
    if (digits.empty() || digits.size() > 8) return 0;
    uint32_t cp = 0;
    for (char c : digits) {
        if (hex ? !isHex(c) : !isDigit(c)) return 0;
        // Setting bit 0x20 turns 'A' to 'F' into lower case, so both 'F' and 'f' give 15. For
        // "&#x41;" the sum is 4 * 16 + 1 = 65 and the result is the length 6.
        const uint32_t d = isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
        cp = cp * (hex ? 16 : 10) + d;
    }
    return isChar(cp) ? semi - pos + 1 : 0;
}

// Whether an internal subset declares the general entity name ("<!ENTITY name ...").
bool declares(std::string_view subset, std::string_view name) {
    // The 8 is the length of "<!ENTITY". An empty subset has no match, so without a declaration no
    // named entity beyond the predefined five is accepted.
    for (size_t at = subset.find("<!ENTITY"); at != std::string_view::npos; at = subset.find("<!ENTITY", at + 8)) {
        size_t i = at + 8;
        while (i < subset.size() && isSpace(subset[i])) ++i;
        const size_t start = i;
        while (i < subset.size() && !isSpace(subset[i]) && subset[i] != '>') ++i;
        if (subset.substr(start, i - start) == name) return true;
    }
    return false;
}

// References in text or an attribute value, and no '<' in an attribute value.
bool referencesDefined(std::string_view t, bool attribute, std::string_view subset) {
    for (size_t i = 0; i < t.size(); ++i) {
        if (attribute && t[i] == '<') return false;
        if (t[i] != '&') continue;
        size_t n = reference(t, i);
        if (n == 0) {
            // The name is searched again here without the length limit of reference, so a declared
            // entity may have a long name.
            const size_t semi = t.find(';', i);
            if (semi == std::string_view::npos) return false;
            if (!declares(subset, t.substr(i + 1, semi - i - 1))) return false;
            n = semi - i + 1;
        }
        // The loop adds the last step itself: in "a&lt;b" i goes from 1 to 4, and then to the 'b'
        // at 5.
        i += n - 1;
    }
    return true;
}

}  // namespace

bool XMLWellFormed(std::string_view t) {
    // Runs over the whole text first, so the skipped contents of comments and CDATA sections are
    // covered too.
    if (!allChars(t)) return false;
    int depth = 0;
    bool rootSeen = false;
    std::string_view subset;  // of the document type declaration
    size_t i = 0;
    // A byte order mark is not XML white space and would otherwise count as text outside the root.
    if (t.starts_with("\xEF\xBB\xBF")) i = 3;
    while (i < t.size()) {
        if (t[i] != '<') {
            const size_t next = t.find('<', i);
            const std::string_view text = t.substr(i, next == std::string_view::npos ? t.size() - i : next - i);
            if (depth == 0) {
                for (char c : text)
                    if (!isSpace(c)) return false;  // text outside the root element
            } else if (!referencesDefined(text, false, subset)) {
                return false;
            }
            if (next == std::string_view::npos) break;
            i = next;
            continue;
        }
        const std::string_view rest = t.substr(i);
        size_t end;
        // Comments and CDATA sections must be tested before the plain "<!", which would take them
        // for a document type declaration. The search starts after the opening four characters, so
        // "<!-->" does not close itself.
        if (rest.starts_with("<!--")) {
            end = t.find("-->", i + 4);
            if (end == std::string_view::npos) return false;
            i = end + 3;
        } else if (rest.starts_with("<![CDATA[")) {
            if (depth == 0) return false;
            end = t.find("]]>", i + 9);
            if (end == std::string_view::npos) return false;
            i = end + 3;
        } else if (rest.starts_with("<?")) {
            end = t.find("?>", i + 2);
            if (end == std::string_view::npos) return false;
            i = end + 2;
        } else if (rest.starts_with("<!")) {
            // A document type declaration: before the root only; the entities its internal
            // subset declares count as defined (the reader never expands them).
            if (rootSeen || depth != 0) return false;
            const size_t open = t.find('[', i);
            end = t.find('>', i);
            if (end == std::string_view::npos) return false;
            // A '[' after the first '>' belongs to later content. In <!DOCTYPE a [<!ENTITY b
            // "c">]> the '[' is at 12 and the first '>' at 27 ends the entity, so the real end is
            // searched for from the ']' at 28 and found at 29.
            if (open != std::string_view::npos && open < end) {
                const size_t close = t.find("]", open);
                if (close == std::string_view::npos) return false;
                subset = t.substr(open, close - open);
                end = t.find('>', close);
                if (end == std::string_view::npos) return false;
            }
            i = end + 1;
        } else {
            // A tag: attribute values are quoted and may hold '>'.
            const bool closing = rest.starts_with("</");
            size_t j = i + 1;
            char quote = 0;
            size_t valueStart = 0;
            for (; j < t.size(); ++j) {
                const char c = t[j];
                if (quote != 0) {
                    if (c == quote) {
                        if (!referencesDefined(t.substr(valueStart, j - valueStart), true, subset)) return false;
                        quote = 0;
                    }
                } else if (c == '"' || c == '\'') {
                    quote = c;
                    valueStart = j + 1;
                } else if (c == '>') {
                    break;
                } else if (c == '<') {
                    return false;
                }
            }
            // The text ended inside a tag or inside an open quote.
            if (j >= t.size()) return false;
            // A '/' inside a quoted value does not count, because the closing quote then stands
            // before the '>'.
            const bool empty = !closing && t[j - 1] == '/';
            if (closing) {
                // Only the depth is kept, not the element names: <a></b> comes back to 0 here and
                // is left to the reader.
                if (--depth < 0) return false;
            } else {
                if (depth == 0 && rootSeen) return false;  // a second root element
                rootSeen = true;
                if (!empty) ++depth;
            }
            i = j + 1;
        }
    }
    // An empty text fails because no root was seen, and an unclosed element because the depth
    // stays above 0.
    return rootSeen && depth == 0;
}

}  // namespace vadrelo::parse
