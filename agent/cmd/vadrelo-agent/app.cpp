#include "app.hpp"

namespace vadrelo::app {

int app::run() { return opts.offline ? runOffline(*this) : runOnline(*this); }

}  // namespace vadrelo::app
