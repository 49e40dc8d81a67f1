// The text rules of the devices section and the decoding of device property data, over
// identifiers, dates and property bytes of any content.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.hpp"
#include "input.hpp"
#include "parse/dates.hpp"
#include "parse/devices.hpp"
#include "privacy/devices.hpp"
#include "winapi/devices.hpp"

using vadrelo::fuzz::expectUTF8;
using vadrelo::fuzz::fail;
namespace parse = vadrelo::parse;
namespace privacy = vadrelo::privacy;
namespace devimpl = vadrelo::winapi::devimpl;

namespace {

// An empty result means the text was not taken as a date, and that passes. Anything else must be
// ten characters with dashes at indexes 4 and 7, and its three parts must form a date that
// validDate accepts.
void checkDate(std::string_view in) {
    const std::string date = parse::DriverDate(in);
    if (date.empty()) return;
    bool shape = date.size() == 10;
    for (size_t i = 0; shape && i < date.size(); ++i)
        shape = (i == 4 || i == 7) ? date[i] == '-' : date[i] >= '0' && date[i] <= '9';
    // std::stoi throws on text without digits, so the parts may be read only once the shape holds;
    // the order of the || below sees to that. "2023-02-30" has the shape and is left to
    // validDate(2023, 2, 30).
    const auto part = [&date](size_t at, size_t n) { return std::stoi(date.substr(at, n)); };
    if (!shape || !parse::validDate(part(0, 4), part(5, 2), part(8, 2))) fail("DriverDate gave no valid date", date);
}

void checkIdentifier(std::string_view id) {
    const std::string masked = privacy::MaskHex12(id);
    if (masked.size() != id.size()) fail("MaskHex12 changed the length", id);
    const std::string scrubbed = privacy::ScrubInstanceID(id);
    // Only a last part is ever cut, never anything added.
    if (scrubbed.size() > id.size()) fail("ScrubInstanceID grew the identifier", id);
    // The result for a Bluetooth device is compared with the masked text, so its address digits
    // must be masked before the cut. Any other identifier must keep its own characters up to the
    // cut.
    const std::string expected = parse::IsBluetoothDevice(id) ? masked : std::string(id);
    if (expected.compare(0, scrubbed.size(), scrubbed) != 0) fail("ScrubInstanceID is no prefix", id);
    (void)parse::IsSoftwareDevice(id);
    (void)privacy::HasPersonalName(id);
    (void)privacy::detail::isGeneratedInstance(id);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vadrelo::fuzz::Input in(data, size);
    checkDate(in.piece());
    checkIdentifier(in.piece());

    // A property call that reports sizes from the input.
    const uint32_t first = static_cast<uint32_t>(in.number(3)), second = static_cast<uint32_t>(in.number(3));
    const std::string_view bytes = in.rest();
    int calls = 0;
    // The first call reports one size and later calls another, as if the property changed in
    // between. Neither has to match the real length of bytes, so a size that is too small or too
    // large is tried as well.
    const auto prop = devimpl::readProperty([&](std::span<uint8_t> buf, uint32_t& required) -> uint32_t {
        required = ++calls == 1 ? first : second;
        if (bytes.size() > buf.size()) return vadrelo::winapi::ErrorInsufficientBuffer;
        std::copy(bytes.begin(), bytes.end(), buf.begin());
        return 0;
    });
    if (calls > devimpl::PropertyAttempts) fail("readProperty called more than three times");
    if (prop && prop->size() > devimpl::PropertyMaxBytes + 4) fail("readProperty grew past its limit");
    const auto* raw = reinterpret_cast<const uint8_t*>(bytes.data());
    // The bytes go in as they came, so an odd length or a missing terminator reaches multiText
    // too.
    for (const auto& text : devimpl::multiText(std::span<const uint8_t>(raw, bytes.size()))) {
        if (text.empty()) fail("multiText gave an empty text");
        expectUTF8("multiText", text);
    }
    return 0;
}
