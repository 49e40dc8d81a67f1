// The process exit codes.
#pragma once

namespace vadrelo::main {

inline constexpr int ExitOK = 0;          // the run finished, or help was asked for
inline constexpr int ExitFailure = 1;     // the run failed
inline constexpr int ExitUsage = 2;       // the command line or the language was not understood
inline constexpr int ExitSaveFailed = 3;  // the document could not be written

}  // namespace vadrelo::main
