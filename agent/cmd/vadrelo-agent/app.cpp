/*
 * Hands the whole run to one of two free functions.
 */
#include "app.hpp"

namespace vadrelo::main {

int app::run() { return opts.offline ? runOffline(*this) : runOnline(*this); }

}  // namespace vadrelo::main
