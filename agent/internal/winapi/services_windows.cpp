#include <windows.h>

#include <cstring>
#include <vector>

#include "winapi/dll.hpp"
#include "winapi/services.hpp"

namespace vadrelo::winapi {
namespace {

constexpr DWORD bufferSize = 64 * 1024;
constexpr int maxCalls = 200;

Error lookupError(const char* name) {
    Error e;
    e.Text = std::string("Failed to find ") + name + " procedure";
    return e;
}

using closeFn = BOOL(WINAPI*)(SC_HANDLE);

class scHandle {
public:
    explicit scHandle(SC_HANDLE h) : h_(h) {}
    ~scHandle() {
        if (h_ != nullptr) proc::CloseServiceHandle.As<closeFn>()(h_);
    }
    scHandle(const scHandle&) = delete;
    scHandle& operator=(const scHandle&) = delete;
    SC_HANDLE get() const { return h_; }

private:
    SC_HANDLE h_;
};

// Text at a pointer the manager returned, read only when it points into the buffer.
std::string textAt(const std::vector<uint8_t>& buf, LPWSTR p) {
    auto at = reinterpret_cast<const uint8_t*>(p);
    if (at < buf.data() || at >= buf.data() + buf.size()) return {};
    return utf16At(buf, static_cast<size_t>(at - buf.data()));
}

void collect(const std::vector<uint8_t>& buf, DWORD returned, std::vector<Service>& out) {
    const size_t rec = sizeof(ENUM_SERVICE_STATUS_PROCESSW);
    for (DWORD i = 0; i < returned && (i + 1) * rec <= buf.size(); ++i) {
        ENUM_SERVICE_STATUS_PROCESSW r;
        std::memcpy(&r, buf.data() + i * rec, rec);
        Service s;
        s.Name = textAt(buf, r.lpServiceName);
        if (s.Name.empty()) continue;
        s.DisplayName = textAt(buf, r.lpDisplayName);
        s.Running = r.ServiceStatusProcess.dwCurrentState == SERVICE_RUNNING;
        out.push_back(std::move(s));
    }
}

}  // namespace

ServiceList Services() {
    ServiceList out;
    for (Procedure* p : {&proc::OpenSCManagerW, &proc::EnumServicesStatusExW, &proc::CloseServiceHandle}) {
        if (!p->Found()) {
            out.Err = lookupError(p == &proc::OpenSCManagerW          ? "OpenSCManagerW"
                                  : p == &proc::EnumServicesStatusExW ? "EnumServicesStatusExW"
                                                                      : "CloseServiceHandle");
            return out;
        }
    }
    using openFn = SC_HANDLE(WINAPI*)(LPCWSTR, LPCWSTR, DWORD);
    using enumFn = BOOL(WINAPI*)(SC_HANDLE, SC_ENUM_TYPE, DWORD, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD,
                                 LPDWORD, LPCWSTR);
    scHandle scm(proc::OpenSCManagerW.As<openFn>()(nullptr, nullptr,
                                                   SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE));
    if (scm.get() == nullptr) {
        out.Err = callError("OpenSCManager", GetLastError());
        return out;
    }

    auto enumerate = proc::EnumServicesStatusExW.As<enumFn>();
    std::vector<uint8_t> buf(bufferSize);
    DWORD resume = 0;
    for (int call = 0; call < maxCalls; ++call) {
        DWORD needed = 0, returned = 0;
        BOOL ok = enumerate(scm.get(), SC_ENUM_PROCESS_INFO, SERVICE_WIN32, SERVICE_STATE_ALL, buf.data(),
                            bufferSize, &needed, &returned, &resume, nullptr);
        DWORD err = ok ? 0 : GetLastError();
        collect(buf, returned, out.Items);
        if (ok) break;
        if (err == ERROR_MORE_DATA) {
            if (returned > 0) continue;
            break;
        }
        if (out.Items.empty()) out.Err = callError("EnumServicesStatusEx", err);
        break;
    }
    return out;
}

}  // namespace vadrelo::winapi
