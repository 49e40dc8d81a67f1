// The Win32 services known to the service manager, with their running state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "winapi/files.hpp"

namespace vadrelo::winapi {

struct Service {
    std::string Name;  // service key name
    std::string DisplayName;
    bool Running = false;

    bool operator==(const Service&) const = default;
};

// The services gathered, or an error when none could be gathered.
using ServiceList = base::Result<std::vector<Service>>;

ServiceList Services();

// The enumeration over the service manager's answers, shared by the Windows implementation
// and its tests.
namespace svcimpl {

// 32-bit layout of ENUM_SERVICE_STATUS_PROCESSW: name and display-name pointers, then the
// process status, whose current state is the fourth 32-bit word of the record.
inline constexpr size_t RecordSize = 44;
inline constexpr size_t BufferSize = 64 * 1024;
inline constexpr size_t MaxBufferSize = 4 * 1024 * 1024;
inline constexpr int MaxCalls = 200;
inline constexpr uint32_t ServiceRunning = 4;

// One EnumServicesStatusExW call: success, its error code, the records it returned and the
// bytes it reported as needed for the rest.
struct Call {
    bool ok = false;
    uint32_t error = 0;
    uint32_t returned = 0;
    uint32_t needed = 0;
};

// Appends the services of the records in buf, whose first byte lives at address base.
// String pointers outside the buffer read as empty; records without a name are skipped.
void Records(std::span<const uint8_t> buf, uint32_t base, uint32_t returned, std::vector<Service>& out);

// Calls enumerate with one reused buffer until the manager reports completion, continuing
// after ERROR_MORE_DATA while records come, at most MaxCalls times. ERROR_MORE_DATA without a
// record grows the buffer to the size needed (at most MaxBufferSize) for one more try; when
// that brings no record either, it is the error (with no services gathered before).
ServiceList Enumerate(const std::function<Call(std::span<uint8_t> buf, uint32_t& base)>& enumerate);

}  // namespace svcimpl

}  // namespace vadrelo::winapi
