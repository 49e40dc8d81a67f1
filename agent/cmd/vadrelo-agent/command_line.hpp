// The arguments of a Windows command line that needs no quoting rules: most runs are started
// with no arguments or with plain ones, and splitting those here spares loading shell32 for
// CommandLineToArgvW at start-up.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vadrelo::main {

// The arguments after the program name, split at runs of spaces and tabs, exactly as
// CommandLineToArgvW splits them; nullopt when the arguments hold a double quote (whose
// rules, with the backslashes before it, are left to the system).
std::optional<std::vector<std::string>> SplitPlainCommandLine(std::string_view line);

}  // namespace vadrelo::main
