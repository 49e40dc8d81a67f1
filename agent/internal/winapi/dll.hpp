// System libraries and procedures resolved at run time, so that one program runs on every
// release from XP on although many procedures exist only on newer ones. Libraries other than
// kernel32.dll and ntdll.dll are loaded by full path from the system directory, never from
// the program's folder.
#pragma once

#include <mutex>
#include <string>

namespace vadrelo::winapi {

// Loads every system library of the table now, so that the first use from a section task
// finds it loaded. Failures are ignored: the library's procedures then count as missing.
void Preload();

// No critical-error dialogs (for example for an empty drive).
void SetQuietErrorMode();

// Windows directory as the system reports it (may end in a backslash), or empty.
std::string WindowsDirectory();

// System directory asked once at start-up, or empty.
std::string SystemDirectory();

// A library loaded on first use. System libraries are loaded by full path.
class Library {
public:
    enum class Location { ByName, SystemDirectory };

    constexpr Library(const wchar_t* name, Location where) : name_(name), where_(where) {}
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Module handle, or null when the library cannot be loaded. Resolved once.
    void* Handle();

private:
    const wchar_t* name_;
    Location where_;
    std::once_flag once_;
    void* handle_ = nullptr;
};

// A procedure of a library, looked up on first use.
class Procedure {
public:
    constexpr Procedure(Library& lib, const char* name) : lib_(lib), name_(name) {}
    Procedure(const Procedure&) = delete;
    Procedure& operator=(const Procedure&) = delete;

    void* Address();
    bool Found() { return Address() != nullptr; }

    // The procedure as a typed pointer; null when missing.
    template <class Fn>
    Fn As() {
        return reinterpret_cast<Fn>(Address());
    }

private:
    Library& lib_;
    const char* name_;
    std::once_flag once_;
    void* address_ = nullptr;
};

inline bool found(Procedure& p) { return p.Found(); }

// The table, constant-initialised so that it exists before any static constructor runs.
// Defined only in the Windows build.
namespace lib {
extern Library kernel32, ntdll, advapi32, setupapi, cfgmgr32, version, shell32, shlwapi, ole32, oleaut32,
    wscapi, tbs;
}  // namespace lib

namespace proc {
// kernel32.dll
extern Procedure GetSystemDirectoryW, GetWindowsDirectoryW, GetNativeSystemInfo, GetSystemInfo,
    IsWow64Process, IsWow64Process2, Wow64DisableWow64FsRedirection, Wow64RevertWow64FsRedirection,
    GetSystemFirmwareTable, GetFirmwareType, GetFirmwareEnvironmentVariableW, GlobalMemoryStatusEx,
    GetTickCount64, GetTickCount, GetLogicalProcessorInformation, GetLogicalDrives, GetDriveTypeW,
    GetVolumeInformationW, GetDiskFreeSpaceExW, SetErrorMode, GetUserDefaultUILanguage, GetLocaleInfoW,
    ExpandEnvironmentStringsW, GetConsoleScreenBufferInfo, SetConsoleTextAttribute, GetConsoleProcessList,
    FlushConsoleInputBuffer, SetConsoleTitleW;
// ntdll.dll
extern Procedure RtlGetVersion;
// advapi32.dll
extern Procedure RegEnumValueW, OpenSCManagerW, EnumServicesStatusExW, CloseServiceHandle;
// setupapi.dll
extern Procedure SetupDiGetClassDevsW, SetupDiEnumDeviceInfo, SetupDiGetDeviceRegistryPropertyW,
    SetupDiGetDeviceInstanceIdW, SetupDiDestroyDeviceInfoList, SetupCM_Get_DevNode_Status;
// cfgmgr32.dll
extern Procedure CM_Get_DevNode_Status;
// version.dll
extern Procedure GetFileVersionInfoSizeW, GetFileVersionInfoW, VerQueryValueW;
// shell32.dll
extern Procedure IsUserAnAdmin, ShellExecuteW, SHQueryRecycleBinW;
// shlwapi.dll
extern Procedure SHLoadIndirectString;
// ole32.dll
extern Procedure CoInitializeEx, CoUninitialize, CoInitializeSecurity, CoCreateInstance, CoSetProxyBlanket,
    CLSIDFromProgID;
// oleaut32.dll
extern Procedure SysAllocString, SysFreeString, VariantClear;
// wscapi.dll
extern Procedure WscGetSecurityProviderHealth;
// tbs.dll
extern Procedure Tbsi_GetDeviceInfo;
}  // namespace proc

}  // namespace vadrelo::winapi
