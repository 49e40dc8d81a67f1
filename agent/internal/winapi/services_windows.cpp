#include <windows.h>

#include <cstdint>

#include "base/scoped.hpp"
#include "winapi/procedures_windows.hpp"
#include "winapi/services.hpp"

namespace vadrelo::winapi {
namespace {

// A service manager handle; only made once CloseServiceHandle was found.
struct ServiceHandleTraits {
    using Handle = SC_HANDLE;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle h) noexcept { proc::CloseServiceHandle.Get()(h); }
};
using ScopedServiceHandle = base::Scoped<ServiceHandleTraits>;

}  // namespace

ServiceList Services() {
    if (auto found = FindAll({&proc::OpenSCManagerW, &proc::EnumServicesStatusExW, &proc::CloseServiceHandle});
        !found.ok())
        return found.error();
    ScopedServiceHandle scm(
        proc::OpenSCManagerW.Get()(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE));
    if (!scm) return callError("OpenSCManager", GetLastError());

    // The records hold absolute 32-bit pointers into the buffer.
    static_assert(sizeof(void*) == 4, "the service records are read in their 32-bit layout");
    auto enumerate = proc::EnumServicesStatusExW.Get();
    DWORD resume = 0;
    return svcimpl::Enumerate([&](std::span<uint8_t> buf, uint32_t& base) {
        base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buf.data()));
        DWORD needed = 0, returned = 0;
        BOOL ok = enumerate(scm.Get(), SC_ENUM_PROCESS_INFO, SERVICE_WIN32, SERVICE_STATE_ALL, buf.data(),
                            static_cast<DWORD>(buf.size()), &needed, &returned, &resume, nullptr);
        return svcimpl::Call{ok != FALSE, ok ? 0u : static_cast<uint32_t>(GetLastError()), returned, needed};
    });
}

}  // namespace vadrelo::winapi
