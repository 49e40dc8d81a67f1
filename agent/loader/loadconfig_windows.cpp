// The load configuration: DependentLoadFlags (Windows 10 and later) makes the loader resolve
// the static imports of the DLLs the program loads from the system directory only. The
// record keeps the 64-byte size that Windows XP expects of a 32-bit program; the field lies
// within it.
#include <windows.h>

#include <cstddef>

namespace {

// The first 64 bytes of IMAGE_LOAD_CONFIG_DIRECTORY32, as newer SDKs name them (the MinGW
// headers still call DependentLoadFlags Reserved1).
struct LoadConfig32 {
    DWORD Size = sizeof(LoadConfig32);
    DWORD TimeDateStamp = 0;
    WORD MajorVersion = 0, MinorVersion = 0;
    DWORD GlobalFlagsClear = 0, GlobalFlagsSet = 0, CriticalSectionDefaultTimeout = 0;
    DWORD DeCommitFreeBlockThreshold = 0, DeCommitTotalFreeThreshold = 0, LockPrefixTable = 0;
    DWORD MaximumAllocationSize = 0, VirtualMemoryThreshold = 0, ProcessHeapFlags = 0, ProcessAffinityMask = 0;
    WORD CSDVersion = 0;
    WORD DependentLoadFlags = 0;
    DWORD EditList = 0, SecurityCookie = 0;
};
static_assert(sizeof(LoadConfig32) == 64);
static_assert(offsetof(LoadConfig32, DependentLoadFlags) == offsetof(IMAGE_LOAD_CONFIG_DIRECTORY32, Reserved1));

constexpr WORD kSearchSystem32 = 0x0800;  // LOAD_LIBRARY_SEARCH_SYSTEM32

}  // namespace

extern "C" {
extern const LoadConfig32 _load_config_used;
__attribute__((used)) constinit const LoadConfig32 _load_config_used{.DependentLoadFlags = kSearchSystem32};
}
