/*
 * Carries the drive calls to Win32: a path becomes a kernel handle, controls run on that handle
 * until it is closed, and a failed open or control returns the system's last error.
 */
#include <windows.h>

#include "winapi/files.hpp"
#include "winapi/storage.hpp"
#include "winapi/wide.hpp"

namespace vadrelo::winapi::storageimpl {

base::Result<Handle> open(const std::string& path, uint32_t access) {
    HANDLE h = CreateFileW(Wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return SystemError(GetLastError());
    return reinterpret_cast<Handle>(h);
}

base::Result<size_t> ioctl(Handle h, uint32_t code, std::span<const uint8_t> in, std::span<uint8_t> out) {
    DWORD returned = 0;
    void* inPtr = in.empty() ? nullptr : const_cast<uint8_t*>(in.data());
    void* outPtr = out.empty() ? nullptr : out.data();
    // The null overlapped pointer fits a handle opened without the overlapped flag: the call
    // blocks, and returned is set when it ends.
    if (!DeviceIoControl(reinterpret_cast<HANDLE>(h), code, inPtr, DWORD(in.size()), outPtr, DWORD(out.size()),
                         &returned, nullptr))
        return SystemError(GetLastError());
    return size_t(returned);
}

void close(Handle h) { CloseHandle(reinterpret_cast<HANDLE>(h)); }

}  // namespace vadrelo::winapi::storageimpl
