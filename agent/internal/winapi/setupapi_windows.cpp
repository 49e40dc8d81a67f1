#include <windows.h>

#include <cfgmgr32.h>
#include <setupapi.h>

#include <cstring>

#include "winapi/devices.hpp"
#include "winapi/procedures_windows.hpp"
#include "winapi/registry.hpp"

namespace vadrelo::winapi::devimpl {
namespace {

static_assert(sizeof(SP_DEVINFO_DATA) == 28 || sizeof(void*) != 4, "SP_DEVINFO_DATA has its 32-bit size");

using statusFn = decltype(proc::CM_Get_DevNode_Status)::Pointer;

HDEVINFO hdevinfo(std::uintptr_t h) { return reinterpret_cast<HDEVINFO>(h); }

SP_DEVINFO_DATA toWin(const devInfoData& d) {
    SP_DEVINFO_DATA w{};
    w.cbSize = d.cbSize;
    std::memcpy(&w.ClassGuid, d.ClassGUID.data(), sizeof(w.ClassGuid));
    w.DevInst = d.DevInst;
    w.Reserved = static_cast<ULONG_PTR>(d.Reserved);
    return w;
}

devInfoData fromWin(const SP_DEVINFO_DATA& w) {
    devInfoData d;
    d.cbSize = w.cbSize;
    std::memcpy(d.ClassGUID.data(), &w.ClassGuid, d.ClassGUID.size());
    d.DevInst = w.DevInst;
    d.Reserved = static_cast<std::uintptr_t>(w.Reserved);
    return d;
}

// CM_Get_DevNode_Status of cfgmgr32.dll, else the copy setupapi.dll exports.
statusFn statusProcedure() {
    if (proc::CM_Get_DevNode_Status.Found()) return proc::CM_Get_DevNode_Status.Get();
    return proc::SetupCM_Get_DevNode_Status.Get();
}

}  // namespace

base::Result<std::uintptr_t> open() {
    if (auto found = FindAll({&proc::SetupDiGetClassDevsW, &proc::SetupDiEnumDeviceInfo,
                              &proc::SetupDiGetDeviceRegistryPropertyW, &proc::SetupDiGetDeviceInstanceIdW,
                              &proc::SetupDiDestroyDeviceInfoList});
        !found.ok())
        return found.error();
    SetLastError(0);
    const HDEVINFO h = proc::SetupDiGetClassDevsW.Get()(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
    if (h != nullptr && h != INVALID_HANDLE_VALUE) return reinterpret_cast<std::uintptr_t>(h);
    return callError("SetupDiGetClassDevs", GetLastError());
}

void destroy(std::uintptr_t set) { proc::SetupDiDestroyDeviceInfoList.Get()(hdevinfo(set)); }

bool enumerate(std::uintptr_t set, uint32_t index, devInfoData& data) {
    SP_DEVINFO_DATA w = toWin(data);
    if (!proc::SetupDiEnumDeviceInfo.Get()(hdevinfo(set), index, &w)) return false;
    data = fromWin(w);
    return true;
}

uint32_t property(std::uintptr_t set, const devInfoData& data, uint32_t code, std::span<uint8_t> buf,
                  uint32_t& required) {
    SP_DEVINFO_DATA w = toWin(data);
    DWORD type = 0, size = 0;
    const BOOL ok = proc::SetupDiGetDeviceRegistryPropertyW.Get()(hdevinfo(set), &w, code, &type, buf.data(),
                                                                  static_cast<DWORD>(buf.size()), &size);
    required = size;
    if (ok) return 0;
    const DWORD err = GetLastError();
    return err != 0 ? err : ErrorInvalidParameter;
}

bool instanceID(std::uintptr_t set, const devInfoData& data, std::span<char16_t> buf, uint32_t& required) {
    SP_DEVINFO_DATA w = toWin(data);
    DWORD size = 0;
    const BOOL ok = proc::SetupDiGetDeviceInstanceIdW.Get()(hdevinfo(set), &w, reinterpret_cast<PWSTR>(buf.data()),
                                                            static_cast<DWORD>(buf.size()), &size);
    required = size;
    return ok != FALSE;
}

base::Result<DevNodeStatus> status(uint32_t devInst) {
    const statusFn fn = statusProcedure();
    if (fn == nullptr) return base::TextError("CM_Get_DevNode_Status is not available");
    ULONG bits = 0, problem = 0;
    if (fn(&bits, &problem, devInst, 0) != CR_SUCCESS) return base::TextError("CM_Get_DevNode_Status failed");
    return DevNodeStatus{static_cast<uint32_t>(bits), static_cast<uint32_t>(problem)};
}

}  // namespace vadrelo::winapi::devimpl
