// The end of the process.
#pragma once

namespace vadrelo::winapi {

// Ends the process with code once buffered output is flushed, without running static
// destructors or exit handlers: abandoned section tasks may still be reading shared state
// (the environment, tables built once) and must not see it destroyed under them.
[[noreturn]] void ExitNow(int code);

}  // namespace vadrelo::winapi
