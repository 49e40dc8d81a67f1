// Text in the system's ANSI code page as UTF-8: ANSI strings that files such as shortcuts
// store, decoded as the Windows shell decodes them.
#pragma once

#include <string>
#include <string_view>

namespace vadrelo::winapi {

// The bytes decoded with the ANSI code page (CP_ACP); a byte without a mapping, and NUL,
// become "?".
std::string AnsiText(std::string_view bytes);

}  // namespace vadrelo::winapi
