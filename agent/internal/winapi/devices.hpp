// The Plug and Play devices present on the machine: one device information set, stepped
// through by index, with registry properties, instance identifiers and Device Manager status.
// Queries only; nothing here changes a device.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "base/scoped.hpp"
#include "winapi/files.hpp"

namespace vadrelo::winapi {

// Device registry properties (SPDRP_*).
inline constexpr uint32_t PropDeviceDesc = 0;
inline constexpr uint32_t PropHardwareID = 1;
inline constexpr uint32_t PropCompatibleIDs = 2;
inline constexpr uint32_t PropClass = 7;
inline constexpr uint32_t PropDriver = 9;
inline constexpr uint32_t PropMfg = 11;
inline constexpr uint32_t PropFriendlyName = 12;

// Device node status bits and the problem number of a disabled device.
inline constexpr uint32_t DNDriverLoaded = 0x2;
inline constexpr uint32_t DNStarted = 0x8;
inline constexpr uint32_t DNHasProblem = 0x400;
inline constexpr uint32_t CMProbDisabled = 22;

inline constexpr uint32_t ErrorInsufficientBuffer = 122;

// SP_DEVINFO_DATA in its 32-bit layout.
struct devInfoData {
    uint32_t cbSize = 28;
    std::array<uint8_t, 16> ClassGUID{};
    uint32_t DevInst = 0;
    std::uintptr_t Reserved = 0;
};

struct DevNodeStatus {
    uint32_t Bits = 0;
    uint32_t Problem = 0;
};

namespace devimpl {
struct SetTraits {
    using Handle = std::uintptr_t;
    static Handle Invalid() noexcept { return 0; }
    static void Close(Handle h) noexcept;
};
}  // namespace devimpl

class DeviceSet;

// One device of a set; valid only while its set is open.
class Device {
public:
    Device(const DeviceSet& set, const devInfoData& data) : set_(&set), data_(data) {}

    // The device instance identifier, or empty when it cannot be read.
    std::string InstanceID() const;
    // Status bits and problem number of the device node.
    base::Result<DevNodeStatus> Status() const;
    // A property as text up to its first NUL; empty when it is missing.
    std::string Text(uint32_t code) const;
    // A property as a list of texts; absent when it is missing.
    std::optional<std::vector<std::string>> List(uint32_t code) const;

    const devInfoData& Data() const { return data_; }

private:
    std::optional<std::vector<uint8_t>> property(uint32_t code) const;

    const DeviceSet* set_;
    devInfoData data_;
};

// The device information set, destroyed when it goes out of scope.
class DeviceSet {
public:
    DeviceSet() = default;
    explicit DeviceSet(std::uintptr_t h) : h_(h) {}

    // The device at index, or absent past the end of the list.
    std::optional<winapi::Device> Device(uint32_t index) const;
    // Destroys the set once; safe when repeated and on an empty set.
    void Close() { h_.Reset(); }

    bool IsOpen() const { return h_.IsValid(); }
    std::uintptr_t Handle() const { return h_.Get(); }

private:
    base::Scoped<devimpl::SetTraits> h_;
};

// All present devices of all classes.
base::Result<DeviceSet> OpenPresentDevices();

// The decoding and buffer rules shared by the Windows implementation and the fake.
namespace devimpl {

inline constexpr size_t PropertyFirstBytes = 2048;
inline constexpr size_t PropertyMaxBytes = 0xFFFFF;
inline constexpr int PropertyAttempts = 3;
inline constexpr size_t InstanceIDFirstUnits = 512;
inline constexpr size_t InstanceIDMaxUnits = 65536;

// One property call: 0 on success, else the error code; required is the size in bytes the
// call reported.
using PropertyCall = std::function<uint32_t(std::span<uint8_t> buf, uint32_t& required)>;
// The property's bytes, with the buffer grown after ERROR_INSUFFICIENT_BUFFER; absent when
// it is missing or unreadable.
std::optional<std::vector<uint8_t>> readProperty(const PropertyCall& call);

// One instance identifier call: success, and the size in units the call reported.
using InstanceIDCall = std::function<bool(std::span<char16_t> buf, uint32_t& required)>;
std::string readInstanceID(const InstanceIDCall& call);

// REG_MULTI_SZ bytes: the texts up to the first empty one; a tail without terminator is dropped.
std::vector<std::string> multiText(std::span<const uint8_t> data);

// The platform half, implemented once for Win32 and once for the fake.
base::Result<std::uintptr_t> open();
void destroy(std::uintptr_t set);
bool enumerate(std::uintptr_t set, uint32_t index, devInfoData& data);
uint32_t property(std::uintptr_t set, const devInfoData& data, uint32_t code, std::span<uint8_t> buf,
                  uint32_t& required);
bool instanceID(std::uintptr_t set, const devInfoData& data, std::span<char16_t> buf, uint32_t& required);
base::Result<DevNodeStatus> status(uint32_t devInst);

}  // namespace devimpl

}  // namespace vadrelo::winapi
