// The procedure table: system libraries and procedures resolved at run time, so that one
// program runs on every release from XP on although many procedures exist only on newer
// ones. Libraries other than kernel32.dll and ntdll.dll are loaded by full path from the
// system directory, never from the program's folder. Used by *_windows.cpp only.
#pragma once

#include <windows.h>

#include <cfgmgr32.h>
#include <oaidl.h>
#include <setupapi.h>
#include <winsvc.h>

#include <initializer_list>
#include <mutex>

#include "base/result.hpp"

namespace vadrelo::winapi {

// A library loaded on first use. System libraries are loaded by full path.
class Library {
public:
    enum class Location { ByName, SystemDirectory };

    constexpr Library(const wchar_t* name, Location where) : name_(name), where_(where) {}
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Module handle, or null when the library cannot be loaded. Resolved once.
    void* Handle();
    const wchar_t* Name() const { return name_; }

private:
    const wchar_t* name_;
    Location where_;
    std::once_flag once_;
    void* handle_ = nullptr;
};

// A procedure of a library, looked up once on first use.
class ProcedureAddress {
public:
    constexpr ProcedureAddress(Library& lib, const char* name) : lib_(lib), name_(name) {}
    ProcedureAddress(const ProcedureAddress&) = delete;
    ProcedureAddress& operator=(const ProcedureAddress&) = delete;

    // Null when the library or the procedure is missing.
    void* Address();
    bool Found() { return Address() != nullptr; }
    const char* Name() const { return name_; }
    const Library& Owner() const { return lib_; }

private:
    Library& lib_;
    const char* name_;
    std::once_flag once_;
    void* address_ = nullptr;
};

// A procedure with its signature, calling convention included, so that call sites take
// the typed pointer and never restate it.
template <class Signature>
class Procedure : public ProcedureAddress {
public:
    using Pointer = Signature*;
    using ProcedureAddress::ProcedureAddress;

    // The procedure, or null when it is missing.
    Pointer Get() { return reinterpret_cast<Pointer>(Address()); }
};

// Success when every procedure is found, else the lookup error of the first one missing
// ("Failed to find NAME procedure in LIBRARY").
base::Status<> FindAll(std::initializer_list<ProcedureAddress*> procedures);

// SHQUERYRBINFO as 32-bit Windows lays it out (packed): size, then two 64-bit figures at
// 4 and 12.
#pragma pack(push, 4)
struct RecycleBinQuery {
    DWORD cbSize;
    __int64 i64Size;
    __int64 i64NumItems;
};
#pragma pack(pop)
static_assert(sizeof(RecycleBinQuery) == 20);

// The table, constant-initialised so that it exists before any static constructor runs.
namespace lib {
extern Library kernel32, ntdll, advapi32, setupapi, cfgmgr32, version, shell32, shlwapi, ole32, oleaut32, wscapi, tbs;
}  // namespace lib

namespace proc {
// kernel32.dll
extern Procedure<UINT WINAPI(LPWSTR, UINT)> GetSystemDirectoryW, GetWindowsDirectoryW;
extern Procedure<void WINAPI(LPSYSTEM_INFO)> GetNativeSystemInfo, GetSystemInfo;
extern Procedure<BOOL WINAPI(HANDLE, PBOOL)> IsWow64Process;
extern Procedure<BOOL WINAPI(HANDLE, USHORT*, USHORT*)> IsWow64Process2;
extern Procedure<BOOL WINAPI(PVOID*)> Wow64DisableWow64FsRedirection;
extern Procedure<BOOL WINAPI(PVOID)> Wow64RevertWow64FsRedirection;
extern Procedure<UINT WINAPI(DWORD, DWORD, PVOID, DWORD)> GetSystemFirmwareTable;
extern Procedure<BOOL WINAPI(DWORD*)> GetFirmwareType;
extern Procedure<DWORD WINAPI(LPCWSTR, LPCWSTR, PVOID, DWORD)> GetFirmwareEnvironmentVariableW;
extern Procedure<BOOL WINAPI(LPMEMORYSTATUSEX)> GlobalMemoryStatusEx;
extern Procedure<ULONGLONG WINAPI()> GetTickCount64;
extern Procedure<DWORD WINAPI()> GetTickCount, GetLogicalDrives;
extern Procedure<BOOL WINAPI(void*, PDWORD)> GetLogicalProcessorInformation;
extern Procedure<UINT WINAPI(LPCWSTR)> GetDriveTypeW;
extern Procedure<BOOL WINAPI(LPCWSTR, LPWSTR, DWORD, LPDWORD, LPDWORD, LPDWORD, LPWSTR, DWORD)> GetVolumeInformationW;
extern Procedure<BOOL WINAPI(LPCWSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER)> GetDiskFreeSpaceExW;
extern Procedure<UINT WINAPI(UINT)> SetErrorMode;
extern Procedure<LANGID WINAPI()> GetUserDefaultUILanguage;
extern Procedure<int WINAPI(LCID, LCTYPE, LPWSTR, int)> GetLocaleInfoW;
extern Procedure<DWORD WINAPI(LPCWSTR, LPWSTR, DWORD)> ExpandEnvironmentStringsW;
extern Procedure<BOOL WINAPI(HANDLE, PCONSOLE_SCREEN_BUFFER_INFO)> GetConsoleScreenBufferInfo;
extern Procedure<BOOL WINAPI(HANDLE, WORD)> SetConsoleTextAttribute;
extern Procedure<DWORD WINAPI(LPDWORD, DWORD)> GetConsoleProcessList;
extern Procedure<BOOL WINAPI(HANDLE)> FlushConsoleInputBuffer;
extern Procedure<BOOL WINAPI(LPCWSTR)> SetConsoleTitleW;
// ntdll.dll
extern Procedure<LONG WINAPI(OSVERSIONINFOEXW*)> RtlGetVersion;
// advapi32.dll
extern Procedure<LONG WINAPI(HKEY, DWORD, LPWSTR, LPDWORD, LPDWORD, LPDWORD, LPBYTE, LPDWORD)> RegEnumValueW;
extern Procedure<SC_HANDLE WINAPI(LPCWSTR, LPCWSTR, DWORD)> OpenSCManagerW;
extern Procedure<BOOL WINAPI(SC_HANDLE, SC_ENUM_TYPE, DWORD, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD, LPDWORD, LPCWSTR)>
    EnumServicesStatusExW;
extern Procedure<BOOL WINAPI(SC_HANDLE)> CloseServiceHandle;
// setupapi.dll
extern Procedure<HDEVINFO WINAPI(const GUID*, PCWSTR, HWND, DWORD)> SetupDiGetClassDevsW;
extern Procedure<BOOL WINAPI(HDEVINFO, DWORD, PSP_DEVINFO_DATA)> SetupDiEnumDeviceInfo;
extern Procedure<BOOL WINAPI(HDEVINFO, PSP_DEVINFO_DATA, DWORD, PDWORD, PBYTE, DWORD, PDWORD)>
    SetupDiGetDeviceRegistryPropertyW;
extern Procedure<BOOL WINAPI(HDEVINFO, PSP_DEVINFO_DATA, PWSTR, DWORD, PDWORD)> SetupDiGetDeviceInstanceIdW;
extern Procedure<BOOL WINAPI(HDEVINFO)> SetupDiDestroyDeviceInfoList;
// The configuration manager's status call, exported by setupapi.dll on XP and by
// cfgmgr32.dll later.
extern Procedure<DWORD WINAPI(PULONG, PULONG, DWORD, ULONG)> SetupCM_Get_DevNode_Status, CM_Get_DevNode_Status;
// version.dll
extern Procedure<DWORD WINAPI(LPCWSTR, LPDWORD)> GetFileVersionInfoSizeW;
extern Procedure<BOOL WINAPI(LPCWSTR, DWORD, DWORD, LPVOID)> GetFileVersionInfoW;
extern Procedure<BOOL WINAPI(LPCVOID, LPCWSTR, LPVOID*, PUINT)> VerQueryValueW;
// shell32.dll
extern Procedure<BOOL WINAPI()> IsUserAnAdmin;
extern Procedure<HINSTANCE WINAPI(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT)> ShellExecuteW;
extern Procedure<HRESULT WINAPI(LPCWSTR, RecycleBinQuery*)> SHQueryRecycleBinW;
// shlwapi.dll
extern Procedure<HRESULT WINAPI(PCWSTR, PWSTR, UINT, void**)> SHLoadIndirectString;
// ole32.dll
extern Procedure<HRESULT WINAPI(LPVOID, DWORD)> CoInitializeEx;
extern Procedure<void WINAPI()> CoUninitialize;
extern Procedure<HRESULT WINAPI(PSECURITY_DESCRIPTOR, LONG, SOLE_AUTHENTICATION_SERVICE*, void*, DWORD, DWORD, void*,
                                DWORD, void*)>
    CoInitializeSecurity;
extern Procedure<HRESULT WINAPI(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*)> CoCreateInstance;
extern Procedure<HRESULT WINAPI(IUnknown*, DWORD, DWORD, OLECHAR*, DWORD, DWORD, RPC_AUTH_IDENTITY_HANDLE, DWORD)>
    CoSetProxyBlanket;
extern Procedure<HRESULT WINAPI(LPCOLESTR, LPCLSID)> CLSIDFromProgID;
// oleaut32.dll
extern Procedure<BSTR WINAPI(const OLECHAR*)> SysAllocString;
extern Procedure<void WINAPI(BSTR)> SysFreeString;
extern Procedure<HRESULT WINAPI(VARIANTARG*)> VariantClear;
// wscapi.dll
extern Procedure<HRESULT WINAPI(DWORD, DWORD*)> WscGetSecurityProviderHealth;
// tbs.dll
extern Procedure<UINT32 WINAPI(UINT32, PVOID)> Tbsi_GetDeviceInfo;
}  // namespace proc

}  // namespace vadrelo::winapi
