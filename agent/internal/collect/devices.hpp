// The "devices" section: the Plug and Play devices present, with status, problem code and
// driver. Problem and disabled devices come first; software-only devices are left out,
// personal friendly names are not used and serial numbers are cut from identifiers.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "collect/collect.hpp"
#include "model/diagnostics.hpp"

namespace vadrelo::collect {

// The section's run function.
ApplyFn collectDevices(Context& ctx);

// Driver records by driver key for one run of the section; absent ones are kept too, so
// each key is read from the registry once.
using driverCache = std::map<std::string, std::optional<model::Driver>, std::less<>>;

// The record under Control\Class\<key>, or absent for an empty key, a missing class key
// or a key without any of the five values.
std::optional<model::Driver> readDriver(std::string_view key, driverCache& cache);

// An indirect resource reference "@file,%id%;fallback" reads as its fallback text.
std::string plainText(std::string_view s);

// Devices listed at most; the rest is cut after sorting.
inline constexpr size_t MaxDevices = 2000;

}  // namespace vadrelo::collect
