// Counting the entries of a hosts file. Block lists that many users install run to millions
// of lines, so the file is fed in pieces of any size and only the current line's state is
// kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vadrelo::parse {

// Lines of a hosts file that map a name, other than the localhost lines every Windows has.
// The text is read as DecodeText reads it: byte-order marks for UTF-8 and both UTF-16
// orders, UTF-16LE without a mark, bytes otherwise.
class HostsCounter {
public:
    // The next bytes of the file; a piece may end anywhere, inside a character too.
    void Feed(std::string_view bytes);
    // The count once the whole file has been fed.
    int Finish();

private:
    enum class encoding { unknown, bytes, utf16le, utf16be };

    void decide(bool atEnd);
    void feedText(std::string_view bytes);
    void character(char c);
    void endField();
    void endLine();

    encoding enc_ = encoding::unknown;
    char head_[4] = {};
    size_t headSize_ = 0;
    int pendingByte_ = -1;  // the first byte of a UTF-16 unit split between pieces

    // The current line.
    bool comment_ = false;
    size_t fields_ = 0;
    bool loopback_ = false;      // the first field is 127.0.0.1 or ::1
    bool onlyLocalhost_ = true;  // every later field is localhost
    char field_[10] = {};        // enough to tell the few names compared with
    size_t fieldSize_ = 0;       // the field's whole length, even beyond field_

    int count_ = 0;
};

int HostsCustomEntries(std::string_view bytes);

}  // namespace vadrelo::parse
