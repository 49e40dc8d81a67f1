// The fake machine's service manager.
#pragma once

#include <optional>
#include <vector>

#include "winapi/services.hpp"

namespace vadrelo::winapi::fake {

struct ServiceManager {
    std::vector<Service> services;  // in enumeration order
    std::optional<Error> error;     // when set, Services fails with it
};

}  // namespace vadrelo::winapi::fake
