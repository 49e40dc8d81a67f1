// What of a device may be personal: names users give their devices, Bluetooth addresses and
// serial numbers inside instance identifiers.
#pragma once

#include <string>
#include <string_view>

namespace vadrelo::privacy {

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

}  // namespace vadrelo::privacy
