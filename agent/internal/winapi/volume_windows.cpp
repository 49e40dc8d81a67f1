#include <windows.h>

#include "winapi/dll.hpp"
#include "winapi/volume.hpp"
#include "winapi/wide.hpp"

namespace vadrelo::winapi {

uint32_t LogicalDrives() {
    using fn = DWORD(WINAPI*)();
    if (!proc::GetLogicalDrives.Found()) return 0;
    return proc::GetLogicalDrives.As<fn>()();
}

uint32_t DriveType(std::string_view root) {
    using fn = UINT(WINAPI*)(LPCWSTR);
    if (root.find('\0') != std::string_view::npos || !proc::GetDriveTypeW.Found()) return DriveUnknown;
    return proc::GetDriveTypeW.As<fn>()(Wide(root).c_str());
}

}  // namespace vadrelo::winapi
