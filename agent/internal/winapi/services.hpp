// The Win32 services known to the service manager, with their running state.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "winapi/files.hpp"

namespace vadrelo::winapi {

struct Service {
    std::string Name;  // service key name
    std::string DisplayName;
    bool Running = false;

    bool operator==(const Service&) const = default;
};

// The services gathered, or an error when none could be gathered.
struct ServiceList {
    std::vector<Service> Items;
    std::optional<Error> Err;
};

ServiceList Services();

}  // namespace vadrelo::winapi
