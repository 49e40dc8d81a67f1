#include <windows.h>

#include <string>

#include "winapi/browser.hpp"
#include "winapi/dll.hpp"
#include "winapi/wide.hpp"

namespace vadrelo::winapi {
namespace {

using ShellExecuteFn = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
using CoInitializeExFn = HRESULT(WINAPI*)(LPVOID, DWORD);
using CoUninitializeFn = void(WINAPI*)();

// COM for this thread during the shell call (some URL handlers need it), undone only when
// this call set it up.
class ComScope {
public:
    ComScope() {
        auto init = proc::CoInitializeEx.As<CoInitializeExFn>();
        uninit_ = proc::CoUninitialize.As<CoUninitializeFn>();
        if (init && uninit_) active_ = init(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE) >= 0;
    }
    ~ComScope() {
        if (active_) uninit_();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    CoUninitializeFn uninit_ = nullptr;
    bool active_ = false;
};

}  // namespace

bool OpenURL(std::string_view url) {
    auto shellExecute = proc::ShellExecuteW.As<ShellExecuteFn>();
    if (!shellExecute) return false;
    const std::wstring target = Wide(url);
    if (target.empty()) return false;
    // The calling thread is one OS thread for the whole call, as COM requires.
    ComScope com;
    HINSTANCE r = shellExecute(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(r) > 32;
}

}  // namespace vadrelo::winapi
