// Fake shell facts for native tests. Without an installed set the process is not elevated
// and that is known.
#pragma once

#include "winapi/shell.hpp"

namespace vadrelo::winapi::fake {

// Installs an elevation answer for its lifetime (scopes nest).
class ScopedElevation {
public:
    explicit ScopedElevation(Elevation e);
    ~ScopedElevation();
    ScopedElevation(const ScopedElevation&) = delete;
    ScopedElevation& operator=(const ScopedElevation&) = delete;

private:
    Elevation previous_;
};

}  // namespace vadrelo::winapi::fake
