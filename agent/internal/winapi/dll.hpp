// The system libraries and the facts of where they live. The procedure table itself is
// Windows-only (winapi/procedures_windows.hpp).
#pragma once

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

}  // namespace vadrelo::winapi
