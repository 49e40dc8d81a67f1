// Pure text rules of the devices section: which devices are software-only, and how driver
// dates read. What of a device may be personal is privacy/devices.hpp's.
#pragma once

#include <string>
#include <string_view>

namespace vadrelo::parse {

// The part of an instance identifier before the first backslash (all of it when there is
// none), in ASCII upper case.
std::string Enumerator(std::string_view instanceID);

// Devices of software enumerators (ROOT, SWD, BTH...) are not hardware the user owns.
bool IsSoftwareDevice(std::string_view instanceID);

// Enumerators beginning with "BTH".
bool IsBluetoothDevice(std::string_view instanceID);

// A driver date from the registry ("6-21-2006", "2019.05.07", "2006/6/21, 1.2") as an ISO
// date, or empty when it is not a plausible calendar date.
std::string DriverDate(std::string_view text);

}  // namespace vadrelo::parse
