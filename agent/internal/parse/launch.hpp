// What a launcher command line really starts. Entries often run their payload through a
// trusted Windows program (cmd, a script host, explorer with a comma list); judging that
// program would hide the payload. Pure string functions, like parse/command.
#pragma once

#include <string>
#include <string_view>

namespace vadrelo::parse {

// The command that the line's program starts on its behalf:
//   cmd /c X, cmd /k X, cmd /c start ["title"] [/switches] X   -> X
//   wscript or cscript [//switches] script ...                  -> the script
//   powershell or pwsh ... -File script ...                     -> the script
//   mshta target                                                -> the target
//   program,X (a program directly followed by a comma)          -> X
// applied again to the result a few times; any other line is returned trimmed. rundll32
// lines are left whole (RundllTarget judges them by their library).
std::string StartedCommand(std::string_view line);

}  // namespace vadrelo::parse
