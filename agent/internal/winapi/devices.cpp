// The platform-independent half of device enumeration: buffer growth and the decoding of
// property data. The platform half is devimpl.
#include "winapi/devices.hpp"

#include "parse/utf16.hpp"

namespace vadrelo::winapi {

void devimpl::SetTraits::Close(Handle h) noexcept { devimpl::destroy(h); }

std::optional<winapi::Device> DeviceSet::Device(uint32_t index) const {
    if (!IsOpen()) return std::nullopt;
    devInfoData data;
    if (!devimpl::enumerate(Handle(), index, data)) return std::nullopt;
    // The device keeps a pointer to this DeviceSet object, so the set must stay in place, not just
    // open, while the device is used.
    return winapi::Device(*this, data);
}

base::Result<DeviceSet> OpenPresentDevices() {
    auto h = devimpl::open();
    if (!h) return h.error();
    // From here on the DeviceSet owns the handle and destroys it.
    return DeviceSet(*h);
}

std::optional<std::vector<uint8_t>> Device::property(uint32_t code) const {
    return devimpl::readProperty([&](std::span<uint8_t> buf, uint32_t& required) {
        return devimpl::property(set_->Handle(), data_, code, buf, required);
    });
}

std::string Device::InstanceID() const {
    return devimpl::readInstanceID([&](std::span<char16_t> buf, uint32_t& required) {
        return devimpl::instanceID(set_->Handle(), data_, buf, required);
    });
}

base::Result<DevNodeStatus> Device::Status() const { return devimpl::status(data_.DevInst); }

std::string Device::Text(uint32_t code) const {
    const auto bytes = property(code);
    return bytes ? parse::UTF16LEToString(*bytes) : std::string();
}

std::optional<std::vector<std::string>> Device::List(uint32_t code) const {
    const auto bytes = property(code);
    // Absent means that the property could not be read; one that holds only a terminator gives an
    // empty list instead.
    if (!bytes) return std::nullopt;
    return devimpl::multiText(*bytes);
}

namespace devimpl {

// Makes at most three calls, so the size may be corrected twice, as it can change between calls.
// Any other error ends the loop at once.
std::optional<std::vector<uint8_t>> readProperty(const PropertyCall& call) {
    std::vector<uint8_t> buf(PropertyFirstBytes);
    for (int attempt = 0; attempt < PropertyAttempts; ++attempt) {
        uint32_t required = 0;
        const uint32_t err = call(buf, required);
        if (err == 0) {
            // A reported size of 0, or one beyond the buffer, cannot be used for trimming, so the
            // buffer then goes back at full length.
            if (required != 0 && required <= buf.size()) buf.resize(required);
            return buf;
        }
        // Grow only when the system asks for more, and never without bound.
        if (err != ErrorInsufficientBuffer || required <= buf.size() || required > PropertyMaxBytes) break;
        // A request for 3000 bytes gives 3004, the spare four being zeros with room for two UTF-16
        // NULs.
        buf.assign(size_t(required) + 4, 0);
    }
    return std::nullopt;
}

std::string readInstanceID(const InstanceIDCall& call) {
    std::vector<char16_t> buf(InstanceIDFirstUnits);
    for (int attempt = 0; attempt < 2; ++attempt) {
        uint32_t required = 0;
        if (call(buf, required)) {
            const std::u16string_view units(buf.data(), buf.size());
            // Without a NUL find returns npos, and substr then keeps the whole buffer.
            return parse::FromUTF16(units.substr(0, units.find(u'\0')));
        }
        // Only the first failure may lead to a larger buffer; a second one gives the empty text.
        if (attempt > 0 || required <= buf.size() || required > InstanceIDMaxUnits) break;
        buf.assign(size_t(required) + 1, 0);
    }
    return {};
}

std::vector<std::string> multiText(std::span<const uint8_t> data) {
    std::vector<std::string> out;
    size_t start = 0;
    // Steps by whole UTF-16 units, so the zero high byte of an ASCII letter ends nothing and an
    // odd last byte is ignored. For the units A, 0, B, 0, 0 the zero at byte 2 yields "A" and
    // moves start to 4, the one at 6 yields "B" and moves it to 8, and the one at 8 equals start
    // and stops the loop.
    for (size_t at = 0; at + 1 < data.size(); at += 2) {
        if (data[at] != 0 || data[at + 1] != 0) continue;
        if (at == start) break;  // the empty text that ends the list
        out.push_back(parse::UTF16LEToString(data.subspan(start, at - start)));
        start = at + 2;
    }
    return out;
}

}  // namespace devimpl

}  // namespace vadrelo::winapi
