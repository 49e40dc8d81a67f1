// Pure text rules of the devices section: which devices are software-only, which names may
// be personal, and how instance identifiers, Bluetooth addresses and driver dates are cleaned.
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

// Classes whose friendly names users set themselves (phones, printers, headsets, volumes).
bool HasPersonalName(std::string_view className);

// Every maximal run of exactly 12 hexadecimal digits becomes "XXXXXXXXXXXX": the form of a
// Bluetooth device address. Runs of other lengths stay.
std::string MaskHex12(std::string_view s);

namespace detail {

// True for an instance part Windows generated, such as 4&2a3b4c5d&0: at least three pieces
// separated by "&", the first of 1 or 2 and the second of 1 to 8 hexadecimal digits.
bool isGeneratedInstance(std::string_view part);

}  // namespace detail

// The instance identifier without a last part that may be a serial number
// (USBSTOR\DISK&VEN_X\AA00123456789&0 becomes USBSTOR\DISK&VEN_X); Bluetooth addresses
// masked first.
std::string ScrubInstanceID(std::string_view id);

// A driver date from the registry ("6-21-2006", "2019.05.07", "2006/6/21, 1.2") as an ISO
// date, or empty when it is not a plausible calendar date.
std::string DriverDate(std::string_view text);

}  // namespace vadrelo::parse
