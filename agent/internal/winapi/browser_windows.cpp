#include <windows.h>

#include <string>

#include "winapi/browser.hpp"
#include "winapi/com_windows.hpp"
#include "winapi/procedures_windows.hpp"
#include "winapi/wide.hpp"

namespace vadrelo::winapi {

bool OpenURL(std::string_view url) {
    auto shellExecute = proc::ShellExecuteW.Get();
    if (!shellExecute) return false;
    const std::wstring target = Wide(url);
    if (target.empty()) return false;
    // COM for this thread during the shell call, as some URL handlers need it; the calling
    // thread is one OS thread for the whole call, as COM requires.
    const ComApartment com = EnterComApartment(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    HINSTANCE r = shellExecute(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(r) > 32;
}

}  // namespace vadrelo::winapi
