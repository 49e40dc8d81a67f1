// Facts about the running Windows that every collector needs, gathered once per process,
// and the preflight facts the application shell needs before the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "winapi/files.hpp"
#include "winapi/registry.hpp"
#include "winapi/system.hpp"

namespace vadrelo::collect {

struct environment {
    winapi::OSVersion version;
    bool versionKnown = false;
    // From version, or from the registry when the version is not known.
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    bool is64 = false;
    bool elevated = false;
    bool elevatedOK = false;
    std::string windir;       // no trailing backslash
    std::string sysdir;       // no trailing backslash
    std::string systemDrive;  // e.g. "C:"
    std::string profile;
    std::string localAppData;
    std::string appData;
    // The native Program Files folders of 64-bit Windows, which this 32-bit program's own
    // %ProgramFiles% and %CommonProgramFiles% do not name; empty on 32-bit Windows.
    std::string programFilesNative;
    std::string commonFilesNative;

    bool atLeast(uint32_t wantMajor, uint32_t wantMinor) const {
        return major > wantMajor || (major == wantMajor && minor >= wantMinor);
    }
    bool isServer() const { return versionKnown && !version.Workstation; }
};

// The process's environment: gathered on the first call from any task (the others wait),
// the same record ever after.
const environment& env();

// Gathers the facts afresh; env() calls it once.
environment gatherEnvironment();

struct Preflight {
    std::string OSFamily;  // "xp", "vista", "7", "8", "8.1", "10", "11", "server", "unknown"
    std::string Locale;    // "cs" or "sk"
    bool Elevated = false;
    bool ElevatedKnown = false;
    bool CanOpenBrowser = false;
};

Preflight Prepare();

// Preflight facts of an environment and a UI language id.
Preflight preflightOf(const environment& e, uint16_t uiLanguage);
std::string osFamily(const environment& e);

struct RegistryVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
};
// From HKLM "SOFTWARE\Microsoft\Windows NT\CurrentVersion"; all 0 when it cannot be opened.
RegistryVersion registryVersion();

// s without its trailing backslashes.
std::string withoutTrailingBackslashes(std::string s);

// Decimal digits only after trimming white space; 0 for anything else and above 1073741824.
int decimalOrZero(std::string_view text);

// A folder of "Shell Folders" under root, else the expanded "User Shell Folders" one; no
// trailing backslash; empty when neither is set.
std::string shellFolder(winapi::Root root, std::string_view name);

// At most limit bytes; a longer file gives no data and the error "file too large".
base::Result<std::string> readFileLimited(std::string_view path, size_t limit);

}  // namespace vadrelo::collect
