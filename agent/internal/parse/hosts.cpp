/*
 * Counts the lines of a hosts file that hold an address and at least one name, leaving out plain
 * loopback entries for localhost. The bytes may arrive in chunks of any size: Feed holds back the
 * first few until decide has settled the encoding, feedText turns bytes into characters, and
 * character builds fields and lines. Finish must come last, as it closes the final line.
 */
#include "parse/hosts.hpp"

#include <cstring>

#include "base/ascii.hpp"

namespace vadrelo::parse {
namespace {

namespace ascii = base::ascii;

// What a UTF-16 unit counts as: the character itself when it is ASCII, nothing for a NUL
// (which text decoding drops), and one byte that is neither blank, "#" nor a line end for
// anything else, as every other character is to the count.
constexpr char kOtherCharacter = '\x80';

}  // namespace

void HostsCounter::Feed(std::string_view bytes) {
    while (enc_ == encoding::unknown && !bytes.empty()) {
        head_[headSize_++] = bytes.front();
        bytes.remove_prefix(1);
        if (headSize_ == sizeof head_) decide(false);
    }
    if (!bytes.empty()) feedText(bytes);
}

// Byte order marks are tried first and dropped. Without one, four bytes such as 31 00 32 00 are
// taken for little-endian UTF-16, and anything else is read byte by byte. With atEnd set, a
// shorter head is settled as well.
void HostsCounter::decide(bool atEnd) {
    const auto at = [&](size_t i) { return static_cast<unsigned char>(head_[i]); };
    const std::string_view head(head_, headSize_);
    headSize_ = 0;
    if (head.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
        enc_ = encoding::bytes;
        feedText(head.substr(3));
    } else if (head.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) {
        enc_ = encoding::utf16le;
        feedText(head.substr(2));
    } else if (head.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) {
        enc_ = encoding::utf16be;
        feedText(head.substr(2));
    } else if (head.size() == 4 && at(0) != 0 && at(1) == 0 && at(2) != 0 && at(3) == 0) {
        enc_ = encoding::utf16le;
        feedText(head);
    } else if (head.size() == 4 || atEnd) {
        enc_ = encoding::bytes;
        feedText(head);
    }
}

void HostsCounter::feedText(std::string_view bytes) {
    if (enc_ == encoding::bytes) {
        for (char c : bytes) character(c);
        return;
    }
    const bool big = enc_ == encoding::utf16be;
    for (char b : bytes) {
        if (pendingByte_ < 0) {
            // The first half of a unit is kept between calls, so a chunk may end in the middle of
            // one.
            pendingByte_ = static_cast<unsigned char>(b);
            continue;
        }
        const unsigned first = static_cast<unsigned>(pendingByte_), second = static_cast<unsigned char>(b);
        pendingByte_ = -1;
        const unsigned unit = big ? (first << 8 | second) : (second << 8 | first);
        if (unit == 0) continue;
        character(unit < 0x80 ? static_cast<char>(unit) : kOtherCharacter);
    }
}

void HostsCounter::character(char c) {
    if (c == '\n') {
        endLine();
        return;
    }
    if (comment_) return;
    if (c == '#') {
        // A name directly before the "#" still counts.
        endField();
        comment_ = true;
        return;
    }
    if (ascii::IsSpace(c)) {
        endField();
        return;
    }
    // An overlong field is no longer stored, but its length keeps growing so that endField can
    // tell.
    if (fieldSize_ < sizeof field_) field_[fieldSize_] = c;
    ++fieldSize_;
}

void HostsCounter::endField() {
    if (fieldSize_ == 0) return;
    // A field that did not fit is compared as an empty text: it equals neither a loopback address
    // nor localhost, yet it counts as a field.
    const std::string_view f(field_, fieldSize_ <= sizeof field_ ? fieldSize_ : 0);
    if (fields_ == 0) {
        loopback_ = f == "127.0.0.1" || f == "::1";
    } else if (!ascii::EqualFold(f, "localhost")) {
        onlyLocalhost_ = false;
    }
    ++fields_;
    fieldSize_ = 0;
}

void HostsCounter::endLine() {
    endField();
    if (fields_ >= 2 && !(loopback_ && onlyLocalhost_)) ++count_;
    comment_ = false;
    fields_ = 0;
    loopback_ = false;
    onlyLocalhost_ = true;
}

int HostsCounter::Finish() {
    // Input too short to fill the head has not been decoded yet.
    if (enc_ == encoding::unknown) decide(true);
    // The last line may lack a line end.
    endLine();
    return count_;
}

int HostsCustomEntries(std::string_view bytes) {
    HostsCounter c;
    c.Feed(bytes);
    return c.Finish();
}

}  // namespace vadrelo::parse
