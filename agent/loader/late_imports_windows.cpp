// ws2_32 (curl's sockets) and crypt32 (the machine's certificate store) are KnownDLLs only on
// releases after XP, so a static import of them could bind a same-named DLL from the program's
// folder. shell32 is bound the same way for another reason: loading it costs start-up time and
// memory, and the program needs it only for quoted command lines and a few later calls. Their import slots are defined
// here instead: the import libraries' entries are then never linked, and each slot starts at a stub that loads the DLL
// by full path from the system directory on first use and puts the real procedure in its place. The import check keeps
// the two out of the import table.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <shellapi.h>
#include <wincrypt.h>

#include <cstddef>
#include <type_traits>

namespace {

HMODULE systemLibrary(const wchar_t* name) {
    wchar_t path[MAX_PATH + 32];
    const UINT n = GetSystemDirectoryW(path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    UINT at = n;
    path[at++] = L'\\';
    for (const wchar_t* c = name; *c != L'\0'; ++c) path[at++] = *c;
    path[at] = L'\0';
    return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// Argument bytes of a stdcall procedure: the "@N" of its import name.
template <class Signature>
struct ArgBytes;
template <class R, class... A>
struct ArgBytes<R(WINAPI*)(A...)> {
    static constexpr std::size_t value = (0 + ... + ((sizeof(A) + 3) / 4 * 4));
};

template <class Entry, class Signature>
struct Late;
template <class Entry, class R, class... A>
struct Late<Entry, R(WINAPI*)(A...)> {
    using Proc = R(WINAPI*)(A...);
    static R WINAPI First(A... args) {
        static const Proc real = [] {
            HMODULE lib = systemLibrary(Entry::library);
            return lib ? reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(lib, Entry::name))) : nullptr;
        }();
        // Without the system's copy the call fails as documented for it, and no other folder is tried.
        if (real == nullptr) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return static_cast<R>(Entry::failure);
        }
        InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&Entry::slot()), reinterpret_cast<void*>(real));
        return real(args...);
    }
};

}  // namespace

// LATE(library, procedure, argument bytes, result when the system's copy is missing; 0 for void)
#define LATE(lib, fn, bytes, fails)                                                         \
    extern "C" decltype(&::fn) vadreloLate_##fn __asm__("__imp__" #fn "@" #bytes);          \
    namespace {                                                                             \
    struct Entry_##fn {                                                                     \
        static constexpr const wchar_t* library = lib;                                      \
        static constexpr const char* name = #fn;                                            \
        static constexpr auto failure = fails;                                              \
        static auto& slot() { return vadreloLate_##fn; }                                    \
    };                                                                                      \
    static_assert(ArgBytes<decltype(&::fn)>::value == bytes, #fn " takes other arguments"); \
    }                                                                                       \
    extern "C" {                                                                            \
    decltype(&::fn) vadreloLate_##fn = &Late<Entry_##fn, decltype(&::fn)>::First;           \
    }

#define WS2 L"ws2_32.dll"
LATE(WS2, WSAStartup, 8, WSASYSNOTREADY)
LATE(WS2, WSACleanup, 0, SOCKET_ERROR)
LATE(WS2, WSAGetLastError, 0, WSASYSNOTREADY)
LATE(WS2, WSASetLastError, 4, 0)
LATE(WS2, WSACreateEvent, 0, WSA_INVALID_EVENT)
LATE(WS2, WSACloseEvent, 4, FALSE)
LATE(WS2, WSAResetEvent, 4, FALSE)
LATE(WS2, WSAEventSelect, 12, SOCKET_ERROR)
LATE(WS2, WSAEnumNetworkEvents, 12, SOCKET_ERROR)
LATE(WS2, WSAWaitForMultipleEvents, 20, WSA_WAIT_FAILED)
LATE(WS2, WSAIoctl, 36, SOCKET_ERROR)
LATE(WS2, socket, 12, INVALID_SOCKET)
LATE(WS2, bind, 12, SOCKET_ERROR)
LATE(WS2, connect, 12, SOCKET_ERROR)
LATE(WS2, closesocket, 4, SOCKET_ERROR)
LATE(WS2, ioctlsocket, 12, SOCKET_ERROR)
LATE(WS2, getsockopt, 20, SOCKET_ERROR)
LATE(WS2, setsockopt, 20, SOCKET_ERROR)
LATE(WS2, getpeername, 12, SOCKET_ERROR)
LATE(WS2, getsockname, 12, SOCKET_ERROR)
LATE(WS2, select, 20, SOCKET_ERROR)
LATE(WS2, recv, 16, SOCKET_ERROR)
LATE(WS2, send, 16, SOCKET_ERROR)
LATE(WS2, getaddrinfo, 16, WSASYSNOTREADY)
LATE(WS2, freeaddrinfo, 4, 0)
LATE(WS2, htonl, 4, 0u)
LATE(WS2, htons, 4, static_cast<u_short>(0))
LATE(WS2, ntohs, 4, static_cast<u_short>(0))

// FD_ISSET calls __WSAFDIsSet directly as well as through its slot; it only searches the set.
extern "C" int WINAPI vadreloFdIsSet(SOCKET s, fd_set* set) __asm__("___WSAFDIsSet@8");
extern "C" int WINAPI vadreloFdIsSet(SOCKET s, fd_set* set) {
    if (set == nullptr) return 0;
    for (u_int i = 0; i < set->fd_count && i < FD_SETSIZE; ++i)
        if (set->fd_array[i] == s) return 1;
    return 0;
}
extern "C" {
int(WINAPI* vadreloLate___WSAFDIsSet)(SOCKET, fd_set*) __asm__("__imp____WSAFDIsSet@8") = vadreloFdIsSet;
}

#define CRYPT L"crypt32.dll"
LATE(CRYPT, CertOpenStore, 20, nullptr)
LATE(CRYPT, CertCloseStore, 8, FALSE)
LATE(CRYPT, CertAddEncodedCertificateToStore, 24, FALSE)
LATE(CRYPT, CertCreateCertificateContext, 12, nullptr)
LATE(CRYPT, CertFreeCertificateContext, 4, FALSE)
LATE(CRYPT, CertGetCertificateChain, 32, FALSE)
LATE(CRYPT, CertFreeCertificateChain, 4, 0)
LATE(CRYPT, CertVerifyCertificateChainPolicy, 16, FALSE)

#define SHELL L"shell32.dll"
LATE(SHELL, CommandLineToArgvW, 8, nullptr)
