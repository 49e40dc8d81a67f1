// Hosts files and VARIANT values of any content: a count that is never negative, values of the
// documented kinds only, texts that are valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "check.hpp"
#include "parse/hosts.hpp"
#include "winapi/wmi.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vadrelo;
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const int hosts = parse::HostsCustomEntries(all);
    if (hosts < 0) fuzz::fail("HostsCustomEntries: a negative count");
    // Read in pieces, the file counts the same wherever a piece ends.
    parse::HostsCounter pieces;
    for (size_t at = 0, step = 1; at < size; at += step, step = step * 2 + 1) pieces.Feed(all.substr(at, step));
    if (pieces.Finish() != hosts) fuzz::fail("HostsCounter: pieces count differently from the whole");

    // The first ten bytes are the VARIANT's type and payload, the rest its UTF-16 text.
    if (size < 10) return 0;
    uint16_t vt = 0;
    uint64_t payload = 0;
    std::memcpy(&vt, data, 2);
    std::memcpy(&payload, data + 2, 8);
    std::u16string text((size - 10) / 2, u'\0');
    std::memcpy(text.data(), data + 10, text.size() * 2);
    const auto v = winapi::VariantValue(vt, payload, text);
    if (!v) return 0;
    if (const auto* s = std::get_if<std::string>(&*v)) {
        fuzz::expectUTF8("VariantValue text", *s);
        if (vt != winapi::VarBSTR) fuzz::fail("VariantValue: a text from a type that is not a string");
    }
    return 0;
}
