#include "winapi/fake/devices.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "winapi/fake/install.hpp"
#include "winapi/fake/registry.hpp"

namespace vadrelo::winapi {
namespace fake {

FakeDevice& FakeDevice::SetText(uint32_t code, std::string_view text) {
    properties[code] = utf16Data(text);
    return *this;
}

FakeDevice& FakeDevice::SetList(uint32_t code, const std::vector<std::string>& items) {
    std::vector<uint8_t> data;
    for (const auto& s : items) {
        const auto piece = utf16Data(s);
        data.insert(data.end(), piece.begin(), piece.end());
    }
    data.push_back(0);
    data.push_back(0);
    properties[code] = std::move(data);
    return *this;
}

}  // namespace fake

namespace devimpl {
namespace {

constexpr const char* kKind = "device set";

std::atomic<std::uintptr_t>& nextHandle() {
    static std::atomic<std::uintptr_t> h{0x5000};
    return h;
}

// Device instance handles of the fake are list positions + 1.
const fake::FakeDevice* deviceOf(uint32_t devInst) {
    const auto& list = fake::Installed().devices.devices;
    if (devInst == 0 || devInst > list.size()) return nullptr;
    return &list[devInst - 1];
}

}  // namespace

base::Result<std::uintptr_t> open() {
    auto& m = fake::Installed();
    if (m.devices.openError) return *m.devices.openError;
    m.handles.Opened(kKind);
    return nextHandle().fetch_add(1);
}

void destroy(std::uintptr_t) { fake::Installed().handles.Closed(kKind); }

bool enumerate(std::uintptr_t, uint32_t index, devInfoData& data) {
    if (data.cbSize != 28 || index >= fake::Installed().devices.devices.size()) return false;
    data.DevInst = index + 1;
    return true;
}

uint32_t property(std::uintptr_t, const devInfoData& data, uint32_t code, std::span<uint8_t> buf, uint32_t& required) {
    const fake::FakeDevice* d = deviceOf(data.DevInst);
    if (d == nullptr) return ErrorInvalidParameter;
    const auto it = d->properties.find(code);
    if (it == d->properties.end()) return ErrorInvalidData;  // as for a property never set
    required = static_cast<uint32_t>(it->second.size());
    if (it->second.size() > buf.size()) return ErrorInsufficientBuffer;
    std::copy(it->second.begin(), it->second.end(), buf.begin());
    return 0;
}

bool instanceID(std::uintptr_t, const devInfoData& data, std::span<char16_t> buf, uint32_t& required) {
    const fake::FakeDevice* d = deviceOf(data.DevInst);
    if (d == nullptr) return false;
    const auto bytes = fake::utf16Data(d->instanceID);
    required = static_cast<uint32_t>(bytes.size() / 2);  // with the terminator
    if (required > buf.size()) return false;
    for (size_t i = 0; i < required; ++i) buf[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return true;
}

base::Result<DevNodeStatus> status(uint32_t devInst) {
    if (fake::Installed().devices.statusMissing) return base::TextError("CM_Get_DevNode_Status is not available");
    const fake::FakeDevice* d = deviceOf(devInst);
    if (d != nullptr && d->beforeStatus) d->beforeStatus();
    if (d == nullptr || d->statusFails) return base::TextError("CM_Get_DevNode_Status failed");
    return DevNodeStatus{d->status, d->problem};
}

}  // namespace devimpl
}  // namespace vadrelo::winapi
