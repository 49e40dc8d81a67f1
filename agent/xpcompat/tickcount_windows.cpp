// The static winpthread library imports GetTickCount64, which Windows XP's kernel32 does
// not export, so a plain import would stop the program from loading there. Defining the
// import slot here satisfies that reference without an import-table entry: the real
// function is used where it exists, a performance-counter clock otherwise.
#include <windows.h>

namespace {

ULONGLONG WINAPI tickCount64() {
    using Proc = ULONGLONG(WINAPI*)();
    static const Proc real = reinterpret_cast<Proc>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTickCount64")));
    if (real) return real();
    LARGE_INTEGER freq, now;
    if (QueryPerformanceFrequency(&freq) && freq.QuadPart > 0 && QueryPerformanceCounter(&now))
        return static_cast<ULONGLONG>(now.QuadPart / freq.QuadPart * 1000 +
                                      now.QuadPart % freq.QuadPart * 1000 / freq.QuadPart);
    return GetTickCount();
}

}  // namespace

extern "C" {
ULONGLONG(WINAPI* vadreloImportGetTickCount64)() __asm__("__imp__GetTickCount64@0") = tickCount64;
}
