// Lists the present Plug and Play devices straight from SetupAPI and the configuration
// manager, one line per device, for the end-to-end tests to hold the agent's list against:
//   instance id TAB status result TAB status bits TAB problem TAB class TAB description
//   TAB friendly name TAB driver key
// The status result is the CONFIGRET of CM_Get_DevNode_Status (0 on success).
#include <windows.h>

#include <cfgmgr32.h>
#include <setupapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string utf8(const wchar_t* s) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, s, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s, -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

// Tabs and line breaks would split the line; a device text never needs them.
std::string field(std::string s) {
    for (char& c : s)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return s;
}

std::string property(HDEVINFO set, SP_DEVINFO_DATA& d, DWORD code) {
    std::vector<BYTE> buf(4096);
    DWORD type = 0, size = 0;
    if (!SetupDiGetDeviceRegistryPropertyW(set, &d, code, &type, buf.data(), static_cast<DWORD>(buf.size() - 2), &size))
        return {};
    buf.push_back(0);
    buf.push_back(0);
    return field(utf8(reinterpret_cast<const wchar_t*>(buf.data())));
}

}  // namespace

int main() {
    const HDEVINFO set = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
    if (set == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "SetupDiGetClassDevsW failed: %lu\n", GetLastError());
        return 1;
    }
    for (DWORD i = 0;; ++i) {
        SP_DEVINFO_DATA d{};
        d.cbSize = sizeof d;
        if (!SetupDiEnumDeviceInfo(set, i, &d)) break;
        wchar_t id[1024] = {};
        if (!SetupDiGetDeviceInstanceIdW(set, &d, id, 1024, nullptr)) id[0] = 0;
        ULONG bits = 0, problem = 0;
        const CONFIGRET cr = CM_Get_DevNode_Status(&bits, &problem, d.DevInst, 0);
        std::printf("%s\t%lu\t%lu\t%lu\t%s\t%s\t%s\t%s\n", field(utf8(id)).c_str(), static_cast<unsigned long>(cr),
                    bits, problem, property(set, d, SPDRP_CLASS).c_str(), property(set, d, SPDRP_DEVICEDESC).c_str(),
                    property(set, d, SPDRP_FRIENDLYNAME).c_str(), property(set, d, SPDRP_DRIVER).c_str());
    }
    SetupDiDestroyDeviceInfoList(set);
    return 0;
}
