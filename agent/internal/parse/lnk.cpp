/*
 * Walks a shortcut's bytes from front to back with one position: fixed header, id list, link info,
 * counted strings, extra data blocks. Header flags say which parts are present, and a part that is
 * not wanted must still be stepped over by its exact length, or what follows is read from the
 * wrong place. The target comes from the link info, and the extra blocks are searched only when
 * that gave none. One decoder is handed down to the places that read ANSI text.
 */
#include "parse/lnk.hpp"

#include <cstdint>

#include "parse/bytes.hpp"
#include "parse/utf16.hpp"

namespace vadrelo::parse {
namespace {

// Both the shortest file accepted and the value its first four bytes must hold.
constexpr size_t kHeaderSize = 76;
// The length is given because the id contains NUL bytes; without it the view would end after
// three.
constexpr std::string_view linkCLSID("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);

constexpr uint32_t kHasLinkTargetIDList = 0x01;
constexpr uint32_t kHasLinkInfo = 0x02;
constexpr uint32_t kHasArguments = 0x20;
constexpr uint32_t kIsUnicode = 0x80;
// The counted strings, in the order they follow each other.
constexpr uint32_t kStringFlags[] = {0x04, 0x08, 0x10, kHasArguments, 0x40};

// Tested in the link info's own flags at offset 8, not in the header's flags.
constexpr uint32_t kVolumeIDAndLocalBasePath = 0x01;

// ExtraData: the environment-variable block holds the target as typed, with variables.
constexpr uint32_t kEnvironmentBlock = 0xA0000001;
// 0x314 is 788: 8 bytes of size and signature, 260 of ANSI text and 520 of UTF-16.
constexpr size_t kEnvironmentBlockSize = 0x314;
constexpr size_t kEnvironmentAnsiBytes = 260;
constexpr size_t kEnvironmentUnicodeBytes = 520;

base::Error lnkError(const char* text) { return base::TextError(text); }

// The string at a LinkInfo offset: used only when it points inside the block.
std::string_view at(std::string_view info, uint32_t offset) {
    // Zero doubles as "absent", since callers turn an unreadable offset field into 0. The view
    // returned runs to the end of the block, so the caller has to end the string itself.
    if (offset == 0 || offset >= info.size()) return {};
    return info.substr(offset);
}

}  // namespace

namespace detail {

std::string_view cstr(std::string_view b) {
    const size_t nul = b.find('\0');
    return nul == std::string_view::npos ? b : b.substr(0, nul);
}

std::string ansi(std::string_view b) {
    std::string out(b);
    for (char& c : out) {
        // Where char is signed, a byte such as 0x80 is negative and would slip past the test for
        // more than 127.
        const auto u = static_cast<unsigned char>(c);
        if (u == 0 || u > 127) c = '?';
    }
    return out;
}

std::string lnkLocalPath(std::string_view info) { return lnkLocalPath(info, ansi); }

std::string lnkLocalPath(std::string_view info, AnsiDecoder decode) {
    // A field that cannot be read counts as 0, so a block too short for its flags has no local
    // path.
    const uint32_t headerLen = le32(info, 4).value_or(0);
    const uint32_t flags = le32(info, 8).value_or(0);
    if ((flags & kVolumeIDAndLocalBasePath) == 0) return {};
    // The two Unicode offsets fill bytes 28 to 35. With a shorter header those bytes already
    // belong to the data, so both the stated header length and the real size must reach past 35.
    if (headerLen > 35 && info.size() > 35) {
        const std::string base = UTF16LEToString(at(info, le32(info, 28).value_or(0)));
        if (!base.empty()) return base + UTF16LEToString(at(info, le32(info, 32).value_or(0)));
    }
    const std::string_view base = cstr(at(info, le32(info, 16).value_or(0)));
    const std::string_view suffix = cstr(at(info, le32(info, 24).value_or(0)));
    return decode(base) + decode(suffix);
}

}  // namespace detail

namespace {

// The target of the environment-variable block among the extra data blocks from pos on,
// or empty. Blocks are at least 4 bytes long, so the walk ends.
std::string environmentTarget(std::string_view data, size_t pos, AnsiDecoder decode) {
    while (pos < data.size()) {
        const auto size = le32(data, pos);
        // The size counts from the block's own start. The terminal block's 0 ends the walk here,
        // and the upper limit keeps pos from passing the end of the data.
        if (!size || *size < 8 || *size > data.size() - pos) return {};
        if (le32(data, pos + 4) == kEnvironmentBlock && *size >= kEnvironmentBlockSize) {
            const std::string_view block = data.substr(pos + 8, kEnvironmentAnsiBytes + kEnvironmentUnicodeBytes);
            std::string target = UTF16LEToString(block.substr(kEnvironmentAnsiBytes));
            // The ANSI copy is used only when the UTF-16 field is empty.
            if (target.empty()) target = decode(detail::cstr(block.substr(0, kEnvironmentAnsiBytes)));
            return target;
        }
        pos += *size;
    }
    return {};
}

}  // namespace

base::Result<Shortcut> Lnk(std::string_view data) { return Lnk(data, detail::ansi); }

base::Result<Shortcut> Lnk(std::string_view data, AnsiDecoder ansi) {
    if (data.size() < kHeaderSize || le32(data, 0) != kHeaderSize) return lnkError("lnk: bad header");
    if (data.substr(4, 16) != linkCLSID) return lnkError("lnk: bad class id");
    // Dereferenced unchecked: the size test above guarantees that 76 bytes are there.
    const uint32_t flags = *le32(data, 20);
    size_t pos = kHeaderSize;

    if (flags & kHasLinkTargetIDList) {
        const auto idListSize = le16(data, pos);
        if (!idListSize) return lnkError("lnk: truncated id list");
        // The stored size leaves out its own 2 bytes: a list of 20 moves pos from 76 to 98.
        pos += 2 + *idListSize;
    }

    Shortcut sc;
    if (flags & kHasLinkInfo) {
        const auto size = le32(data, pos);
        if (!size) return lnkError("lnk: truncated link info");
        // 28 bytes is the least that holds the fields up to the suffix offset at 24.
        if (*size <= 27 || *size > data.size() - pos) return lnkError("lnk: bad link info size");
        sc.Target = detail::lnkLocalPath(data.substr(pos, *size), ansi);
        pos += *size;
    }

    const size_t unit = (flags & kIsUnicode) ? 2 : 1;
    bool whole = true;  // every string read, so that the extra data follows at pos
    for (uint32_t flag : kStringFlags) {
        if ((flags & flag) == 0) continue;
        const auto count = le16(data, pos);
        if (!count) {
            whole = false;
            break;
        }
        pos += 2;
        // The count is in characters, so 6 of them take 12 bytes in a Unicode file and 6 in an
        // ANSI one.
        const size_t len = size_t{*count} * unit;
        if (len > data.size() - pos) {
            whole = false;
            break;
        }
        if (flag == kHasArguments) {
            const std::string_view raw = data.substr(pos, len);
            sc.Arguments = unit == 2 ? UTF16TextToString(raw, false) : ansi(raw);
        }
        pos += len;
    }
    // After a cut string pos does not stand at the extra data, and string bytes would be taken for
    // block sizes.
    if (sc.Target.empty() && whole) sc.Target = environmentTarget(data, pos, ansi);
    return sc;
}

}  // namespace vadrelo::parse
