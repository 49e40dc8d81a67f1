#include <windows.h>

#include <string>

#include "winapi/dll.hpp"
#include "winapi/procedures_windows.hpp"
#include "winapi/wide.hpp"

namespace vadrelo::winapi {
namespace {

// A directory procedure with a 300-unit buffer; a result of 0, or 300 and more, is empty.
std::string queryDir(decltype(proc::GetSystemDirectoryW)& p) {
    auto fn = p.Get();
    if (fn == nullptr) return {};
    wchar_t buf[300];
    const UINT n = fn(buf, 300);
    if (n == 0 || n >= 300) return {};
    return Narrow(buf, n);
}

const std::string& systemDirectory() {
    static const std::string dir = queryDir(proc::GetSystemDirectoryW);
    return dir;
}

}  // namespace

void* Library::Handle() {
    std::call_once(once_, [this] {
        if (where_ == Location::ByName) {
            // kernel32.dll and ntdll.dll are mapped into every process.
            handle_ = reinterpret_cast<void*>(GetModuleHandleW(name_));
            return;
        }
        const std::string& dir = systemDirectory();
        if (dir.empty()) {
            handle_ = reinterpret_cast<void*>(LoadLibraryW(name_));
            return;
        }
        // A full path, and its dependencies looked up beside it: a DLL of the same name in
        // the program's folder is never picked up.
        const std::wstring path = Wide(dir) + L"\\" + name_;
        handle_ = reinterpret_cast<void*>(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    });
    return handle_;
}

void* ProcedureAddress::Address() {
    std::call_once(once_, [this] {
        if (void* h = lib_.Handle()) address_ = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(h), name_));
    });
    return address_;
}

base::Status<> FindAll(std::initializer_list<ProcedureAddress*> procedures) {
    for (ProcedureAddress* p : procedures)
        if (!p->Found())
            return base::TextError(std::string("Failed to find ") + p->Name() + " procedure in " +
                                   Narrow(p->Owner().Name()));
    return {};
}

namespace lib {
using L = Library::Location;
constinit Library kernel32{L"kernel32.dll", L::ByName};
constinit Library ntdll{L"ntdll.dll", L::ByName};
constinit Library advapi32{L"advapi32.dll", L::SystemDirectory};
constinit Library setupapi{L"setupapi.dll", L::SystemDirectory};
constinit Library cfgmgr32{L"cfgmgr32.dll", L::SystemDirectory};
constinit Library version{L"version.dll", L::SystemDirectory};
constinit Library shell32{L"shell32.dll", L::SystemDirectory};
constinit Library shlwapi{L"shlwapi.dll", L::SystemDirectory};
constinit Library ole32{L"ole32.dll", L::SystemDirectory};
constinit Library oleaut32{L"oleaut32.dll", L::SystemDirectory};
constinit Library wscapi{L"wscapi.dll", L::SystemDirectory};
constinit Library tbs{L"tbs.dll", L::SystemDirectory};
}  // namespace lib

namespace proc {
#define VADRELO_PROC(library, name) constinit decltype(name) name{lib::library, #name};
VADRELO_PROC(kernel32, GetSystemDirectoryW)
VADRELO_PROC(kernel32, GetWindowsDirectoryW)
VADRELO_PROC(kernel32, GetNativeSystemInfo)
VADRELO_PROC(kernel32, GetSystemInfo)
VADRELO_PROC(kernel32, IsWow64Process)
VADRELO_PROC(kernel32, IsWow64Process2)
VADRELO_PROC(kernel32, Wow64DisableWow64FsRedirection)
VADRELO_PROC(kernel32, Wow64RevertWow64FsRedirection)
VADRELO_PROC(kernel32, GetSystemFirmwareTable)
VADRELO_PROC(kernel32, GetFirmwareType)
VADRELO_PROC(kernel32, GetFirmwareEnvironmentVariableW)
VADRELO_PROC(kernel32, GlobalMemoryStatusEx)
VADRELO_PROC(kernel32, GetTickCount64)
VADRELO_PROC(kernel32, GetTickCount)
VADRELO_PROC(kernel32, GetLogicalProcessorInformation)
VADRELO_PROC(kernel32, GetLogicalDrives)
VADRELO_PROC(kernel32, GetDriveTypeW)
VADRELO_PROC(kernel32, GetVolumeInformationW)
VADRELO_PROC(kernel32, GetDiskFreeSpaceExW)
VADRELO_PROC(kernel32, SetErrorMode)
VADRELO_PROC(kernel32, GetUserDefaultUILanguage)
VADRELO_PROC(kernel32, GetLocaleInfoW)
VADRELO_PROC(kernel32, ExpandEnvironmentStringsW)
VADRELO_PROC(kernel32, GetConsoleScreenBufferInfo)
VADRELO_PROC(kernel32, SetConsoleTextAttribute)
VADRELO_PROC(kernel32, GetConsoleProcessList)
VADRELO_PROC(kernel32, FlushConsoleInputBuffer)
VADRELO_PROC(kernel32, SetConsoleTitleW)
VADRELO_PROC(ntdll, RtlGetVersion)
VADRELO_PROC(advapi32, RegEnumValueW)
VADRELO_PROC(advapi32, OpenSCManagerW)
VADRELO_PROC(advapi32, EnumServicesStatusExW)
VADRELO_PROC(advapi32, CloseServiceHandle)
VADRELO_PROC(setupapi, SetupDiGetClassDevsW)
VADRELO_PROC(setupapi, SetupDiEnumDeviceInfo)
VADRELO_PROC(setupapi, SetupDiGetDeviceRegistryPropertyW)
VADRELO_PROC(setupapi, SetupDiGetDeviceInstanceIdW)
VADRELO_PROC(setupapi, SetupDiDestroyDeviceInfoList)
constinit decltype(SetupCM_Get_DevNode_Status) SetupCM_Get_DevNode_Status{lib::setupapi, "CM_Get_DevNode_Status"};
VADRELO_PROC(cfgmgr32, CM_Get_DevNode_Status)
VADRELO_PROC(version, GetFileVersionInfoSizeW)
VADRELO_PROC(version, GetFileVersionInfoW)
VADRELO_PROC(version, VerQueryValueW)
VADRELO_PROC(shell32, IsUserAnAdmin)
VADRELO_PROC(shell32, ShellExecuteW)
VADRELO_PROC(shell32, SHQueryRecycleBinW)
VADRELO_PROC(shlwapi, SHLoadIndirectString)
VADRELO_PROC(ole32, CoInitializeEx)
VADRELO_PROC(ole32, CoUninitialize)
VADRELO_PROC(ole32, CoInitializeSecurity)
VADRELO_PROC(ole32, CoCreateInstance)
VADRELO_PROC(ole32, CoSetProxyBlanket)
VADRELO_PROC(ole32, CLSIDFromProgID)
VADRELO_PROC(oleaut32, SysAllocString)
VADRELO_PROC(oleaut32, SysFreeString)
VADRELO_PROC(oleaut32, VariantClear)
VADRELO_PROC(wscapi, WscGetSecurityProviderHealth)
VADRELO_PROC(tbs, Tbsi_GetDeviceInfo)
#undef VADRELO_PROC
}  // namespace proc

namespace {
// Windows 8 and later, and 7 with KB2533623.
constinit Procedure<BOOL WINAPI(DWORD)> setDefaultDllDirectories{lib::kernel32, "SetDefaultDllDirectories"};
constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
}  // namespace

void Preload() {
    // Every later load by name, including those the system libraries make themselves (security
    // packages, their own dependencies), then looks in the system directory only, never in the
    // program's folder.
    if (auto fn = setDefaultDllDirectories.Get()) fn(kSearchSystem32);
    // shell32 is left to its first use (elevation, the recycle bin, the browser): it is large,
    // and each of those loads it from the system directory through its own handle.
    for (Library* l : {&lib::kernel32, &lib::ntdll, &lib::advapi32, &lib::setupapi, &lib::cfgmgr32, &lib::version,
                       &lib::shlwapi, &lib::ole32, &lib::oleaut32, &lib::wscapi, &lib::tbs})
        l->Handle();
}

void SetQuietErrorMode() {
    if (auto fn = proc::SetErrorMode.Get()) fn(SEM_FAILCRITICALERRORS);
}

std::string WindowsDirectory() { return queryDir(proc::GetWindowsDirectoryW); }

std::string SystemDirectory() { return systemDirectory(); }

}  // namespace vadrelo::winapi
