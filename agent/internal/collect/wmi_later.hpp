// A WMI query started in a task of its own with its own budget; the section picks the
// answer up later as one WMIResult, LateError when it did not come in time. A late answer
// lands in state the waiter no longer reads.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "collect/timed.hpp"
#include "winapi/wmi.hpp"

namespace vadrelo::collect {

inline Waiter<winapi::WMIResult> wmiLater(std::chrono::milliseconds limit, std::string ns, std::string query,
                                          std::vector<std::string> properties,
                                          base::ThreadStarter start = base::StartDetached) {
    return later(
        limit,
        [ns = std::move(ns), query = std::move(query), properties = std::move(properties)] {
            return winapi::WMIQuery(ns, query, properties);
        },
        start);
}

}  // namespace vadrelo::collect
