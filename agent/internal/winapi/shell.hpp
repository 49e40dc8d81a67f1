// Shell facts of the running process.
#pragma once

namespace vadrelo::winapi {

struct Elevation {
    bool elevated = false;
    bool known = false;
};

// IsUserAnAdmin when the system has it; unknown otherwise.
Elevation IsElevated();

}  // namespace vadrelo::winapi
