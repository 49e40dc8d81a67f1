// The fake machine's Plug and Play devices: what the device enumeration answers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "winapi/devices.hpp"

namespace vadrelo::winapi::fake {

struct FakeDevice {
    std::string instanceID;
    uint32_t status = DNDriverLoaded | DNStarted;
    uint32_t problem = 0;
    bool statusFails = false;                             // the status call returns an error
    std::function<void()> beforeStatus;                   // called first by the status query (a slow device)
    std::map<uint32_t, std::vector<uint8_t>> properties;  // raw property data by SPDRP code

    // Property data as the system stores it: UTF-16LE with terminators.
    FakeDevice& SetText(uint32_t code, std::string_view text);
    FakeDevice& SetList(uint32_t code, const std::vector<std::string>& items);
};

struct DeviceManager {
    std::vector<FakeDevice> devices;  // in enumeration order
    std::optional<Error> openError;   // when set, OpenPresentDevices fails with it
    bool statusMissing = false;       // CM_Get_DevNode_Status is in neither library
};

}  // namespace vadrelo::winapi::fake
