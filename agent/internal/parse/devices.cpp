/*
 * Classifies devices by the first part of their instance identifier and turns driver date texts
 * into ISO dates. Both device tests go through Enumerator, whose upper-case result makes them
 * independent of the case of the input. DriverDate splits and orders the fields itself and leaves
 * the calendar check to isoDate.
 */
#include "parse/devices.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "base/ascii.hpp"
#include "parse/dates.hpp"

namespace vadrelo::parse {
namespace {

// Entries must be in upper case to equal what Enumerator returns. Keep the size in step with the
// list: spare elements would be empty and would match an empty enumerator.
constexpr std::array<std::string_view, 24> kSoftwareEnumerators = {
    "ROOT",          "SWD",     "HTREE",           "STORAGE",        "SW",        "UMB",        "ACPI_HAL",
    "BTH",           "BTHENUM", "BTHLE",           "BTHLEDEVICE",    "BTHHFENUM", "WPDBUSENUM", "TS_USB_HUB_ENUMERATOR",
    "TERMINPUT_BUS", "RDP_BUS", "PRINTENUM",       "WSDPRINTDEVICE", "WSD",       "MMDEVAPI",   "ISCSIPRT",
    "COMPOSITEBUS",  "UMBUS",   "NDIS_VIRTUALBUS",
};

template <size_t N>
bool contains(const std::array<std::string_view, N>& set, std::string_view s) {
    return std::find(set.begin(), set.end(), s) != set.end();
}

bool isDateSeparator(char c) { return c == '-' || c == '.' || c == '/'; }

}  // namespace

std::string Enumerator(std::string_view instanceID) {
    return base::ascii::Upper(instanceID.substr(0, instanceID.find('\\')));
}

bool IsSoftwareDevice(std::string_view instanceID) { return contains(kSoftwareEnumerators, Enumerator(instanceID)); }

bool IsBluetoothDevice(std::string_view instanceID) { return Enumerator(instanceID).starts_with("BTH"); }

std::string DriverDate(std::string_view text) {
    std::string_view s = base::ascii::Trim(text);
    // Anything after the first comma, such as a driver version, is dropped.
    if (const size_t comma = s.find(','); comma != std::string_view::npos) s = base::ascii::Trim(s.substr(0, comma));
    std::vector<std::string_view> fields;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isDateSeparator(s[i])) ++i;
        const size_t start = i;
        while (i < s.size() && !isDateSeparator(s[i])) ++i;
        // A run of separators, or one at either end, yields no empty field, so "6--21//2006" still
        // has three.
        if (i > start) fields.push_back(s.substr(start, i - start));
    }
    if (fields.size() != 3) return {};
    std::array<int, 3> n{};
    for (size_t k = 0; k < 3; ++k) {
        fields[k] = base::ascii::Trim(fields[k]);
        const auto v = decimal(fields[k]);  // never negative: "-" separates fields
        if (!v) return {};
        n[k] = *v;
    }
    // A first field of four characters is taken for the year; otherwise the order is month, day,
    // year, so "6-21-2006" is passed on as 2006, 6, 21.
    if (fields[0].size() == 4) return isoDate(n[0], n[1], n[2]);
    return isoDate(n[2], n[0], n[1]);
}

}  // namespace vadrelo::parse
