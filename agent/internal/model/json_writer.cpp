/*
 * Builds JSON text by appending to the caller's string as each call arrives. Keys and values first
 * pass through beforeValue, which decides on the comma and the line break from hasItems_, a stack
 * with one flag per open container. Key sets afterKey_ so that the value after it goes on the same
 * line. Call order is not checked: each Begin needs its End, and inside an object each value needs
 * a Key before it.
 */
#include "model/json_writer.hpp"

#include <charconv>

namespace vadrelo::model {
namespace {

// Length of the longest start of s[pos...] that a valid UTF-8 sequence could begin with;
// at least 1. Bytes past it are read again as the start of something new.
std::size_t invalidRun(std::string_view s, std::size_t pos) {
    const auto c0 = static_cast<unsigned char>(s[pos]);
    std::size_t len = 0;
    // lo and hi bound the second byte, which is tighter after four lead bytes: E0 and F0 would
    // otherwise allow overlong forms, ED surrogates, and F4 code points above U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c0 >= 0xC2 && c0 <= 0xDF) {
        len = 2;
    } else if (c0 >= 0xE0 && c0 <= 0xEF) {
        len = 3;
        if (c0 == 0xE0) lo = 0xA0;
        if (c0 == 0xED) hi = 0x9F;
    } else if (c0 >= 0xF0 && c0 <= 0xF4) {
        len = 4;
        if (c0 == 0xF0) lo = 0x90;
        if (c0 == 0xF4) hi = 0x8F;
    } else {
        return 1;
    }
    std::size_t n = 1;
    while (n < len && pos + n < s.size()) {
        const auto b = static_cast<unsigned char>(s[pos + n]);
        // The byte that breaks the sequence is not counted. For E0 80 the result is 1, so 80 is
        // read again and gets its own replacement.
        if (n == 1 ? (b < lo || b > hi) : (b & 0xC0) != 0x80) break;
        ++n;
    }
    return n;
}

// Length of the valid UTF-8 sequence at pos, or 0.
std::size_t validRun(std::string_view s, std::size_t pos) {
    const auto c0 = static_cast<unsigned char>(s[pos]);
    // This length is meaningless for bytes that can't lead a sequence, such as 80 or F5; the range
    // test in the return rejects those.
    const std::size_t len = c0 >= 0xF0 ? 4 : c0 >= 0xE0 ? 3 : 2;
    const std::size_t n = invalidRun(s, pos);
    return c0 >= 0xC2 && c0 <= 0xF4 && n == len ? len : 0;
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Plain bytes and valid sequences just advance i, and are copied in one append when something
    // needs replacing. For "a\nb", flush(1) copies a, the escape follows, plain becomes 2, and the
    // last flush copies b.
    std::size_t plain = 0;  // start of the bytes not yet copied
    auto flush = [&](std::size_t upto) { out.append(s.data() + plain, upto - plain); };
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            if (const std::size_t n = validRun(s, i)) {
                i += n;
                continue;
            }
            flush(i);
            out += "\xEF\xBF\xBD";
            // plain must move past the bad bytes too, or the next flush would copy them into the
            // output.
            i += invalidRun(s, i);
            plain = i;
            continue;
        }
        flush(i);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
        plain = ++i;
    }
    flush(s.size());
}

void JSONWriter::newline(std::size_t depth) {
    out_ += '\n';
    out_.append(2 * depth, ' ');
}

void JSONWriter::beforeValue() {
    // Key has already placed the comma and the line break for this pair.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (hasItems_.empty()) return;
    if (hasItems_.back()) out_ += ',';
    hasItems_.back() = true;
    if (indent_) newline(hasItems_.size());
}

void JSONWriter::open(char c) {
    // Runs before the push, so the new container counts as an item of its parent.
    beforeValue();
    out_ += c;
    hasItems_.push_back(false);
}

void JSONWriter::close(char c) {
    const bool any = hasItems_.back();
    // Popped before the line break so that the bracket lines up with the parent's level. An empty
    // container skips the break and gives [] or {}.
    hasItems_.pop_back();
    if (any && indent_) newline(hasItems_.size());
    out_ += c;
}

void JSONWriter::Key(std::string_view key) {
    beforeValue();
    out_ += '"';
    AppendEscaped(out_, key);
    out_ += indent_ ? "\": " : "\":";
    afterKey_ = true;
}

void JSONWriter::String(std::string_view s) {
    beforeValue();
    out_ += '"';
    AppendEscaped(out_, s);
    out_ += '"';
}

void JSONWriter::Int(int64_t v) {
    beforeValue();
    // The longest 64-bit number takes 20 characters, sign included, so to_chars can't run out of
    // room. It writes no terminator; ptr marks the end.
    char buf[24];
    out_.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

void JSONWriter::Uint(uint64_t v) {
    beforeValue();
    char buf[24];
    out_.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

void JSONWriter::Bool(bool v) {
    beforeValue();
    out_ += v ? "true" : "false";
}

void JSONWriter::Null() {
    beforeValue();
    out_ += "null";
}

}  // namespace vadrelo::model
