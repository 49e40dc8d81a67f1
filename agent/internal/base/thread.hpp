// Detached operating-system threads whose failure to start is a value, not an exception:
// a task that cannot be started must read as "not done" to its caller, never end the process.
#pragma once

#include <functional>

namespace vadrelo::base {

// Runs fn on a detached thread of its own. False when no thread could be started; fn is
// then not run.
bool StartDetached(std::function<void()> fn);

// The signature of StartDetached, for callers that take the thread starter as a parameter.
using ThreadStarter = bool (*)(std::function<void()>);

}  // namespace vadrelo::base
