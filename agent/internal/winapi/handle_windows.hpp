// Owners for the kernel's handles at the Win32 boundary; used by *_windows.cpp only.
#pragma once

#include <windows.h>

#include "base/scoped.hpp"

namespace vadrelo::winapi {

// A file, device or other kernel object handle from CreateFileW and its kind.
struct KernelHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void Close(Handle h) noexcept { CloseHandle(h); }
};
using ScopedHandle = base::Scoped<KernelHandleTraits>;

// A directory listing from FindFirstFileW.
struct FindHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void Close(Handle h) noexcept { FindClose(h); }
};
using ScopedFind = base::Scoped<FindHandleTraits>;

// Memory the system allocated with LocalAlloc for the caller (CommandLineToArgvW,
// FormatMessageW with FORMAT_MESSAGE_ALLOCATE_BUFFER).
template <class T>
struct LocalMemoryTraits {
    using Handle = T*;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle h) noexcept { LocalFree(reinterpret_cast<HLOCAL>(h)); }
};
template <class T>
using ScopedLocal = base::Scoped<LocalMemoryTraits<T>>;

}  // namespace vadrelo::winapi
