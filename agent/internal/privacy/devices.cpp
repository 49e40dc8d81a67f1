#include "privacy/devices.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "base/ascii.hpp"
#include "parse/devices.hpp"

namespace vadrelo::privacy {
namespace {

using parse::Enumerator;
using parse::IsBluetoothDevice;

constexpr std::array<std::string_view, 9> kPersonalNameClasses = {
    "bluetooth",      "wpd", "printqueue", "printer", "audioendpoint", "volume", "volumesnapshot", "wsdprintdevice",
    "softwaredevice",
};

// Their instance parts are fixed numbers, never serial numbers.
constexpr std::array<std::string_view, 6> kStableInstanceEnumerators = {
    "ACPI", "ROOT", "UEFI", "HTREE", "ACPI_HAL", "PCIIDE",
};

template <size_t N>
bool contains(const std::array<std::string_view, N>& set, std::string_view s) {
    return std::find(set.begin(), set.end(), s) != set.end();
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool allHex(std::string_view s) { return std::all_of(s.begin(), s.end(), isHex); }

}  // namespace

bool HasPersonalName(std::string_view className) {
    return contains(kPersonalNameClasses, base::ascii::Lower(className));
}

std::string MaskHex12(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        if (!isHex(s[i])) {
            out += s[i++];
            continue;
        }
        size_t end = i;
        while (end < s.size() && isHex(s[end])) ++end;
        if (end - i == 12) {
            out.append(12, 'X');
        } else {
            out.append(s.substr(i, end - i));
        }
        i = end;
    }
    return out;
}

bool detail::isGeneratedInstance(std::string_view part) {
    std::vector<std::string_view> pieces;
    for (size_t start = 0;;) {
        const size_t amp = part.find('&', start);
        pieces.push_back(part.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start));
        if (amp == std::string_view::npos) break;
        start = amp + 1;
    }
    if (pieces.size() < 3) return false;
    const auto first = pieces[0], second = pieces[1];
    return first.size() >= 1 && first.size() <= 2 && second.size() >= 1 && second.size() <= 8 && allHex(first) &&
           allHex(second);
}

namespace {

// An instance part that may be a serial number: long enough, of an enumerator whose parts
// are not fixed numbers, and not one that Windows generated.
bool mayBeSerial(std::string_view enumerator, std::string_view part) {
    return part.size() > 4 && !contains(kStableInstanceEnumerators, base::ascii::Upper(enumerator)) &&
           !detail::isGeneratedInstance(part);
}

// Portable-device and volume nodes name the disk they sit on by its device path: its
// instance identifier with "#" for each backslash, after a prefix such as _??_ or ##?#, serial
// included, whatever their own enumerator (USBSTOR#DISK&VEN_X#SERIAL&0#{guid}). The serial
// part of every such path is cut with its "#".
std::string cutEmbeddedSerials(std::string s) {
    size_t from = 0;
    while ((from = s.find('?', from)) != std::string::npos) {
        size_t at = from;
        while (at < s.size() && s[at] == '?') ++at;
        if (at - from > 2 || at >= s.size() || (s[at] != '_' && s[at] != '\\' && s[at] != '#')) {
            from = at;
            continue;
        }
        const size_t enumStart = at + 1;
        const size_t enumEnd = s.find('#', enumStart);
        if (enumEnd == std::string::npos) break;
        const size_t deviceEnd = s.find('#', enumEnd + 1);
        if (deviceEnd == std::string::npos) break;
        const size_t partEnd = std::min(s.find_first_of("#\\", deviceEnd + 1), s.size());
        const std::string_view enumerator = std::string_view(s).substr(enumStart, enumEnd - enumStart);
        const std::string_view part = std::string_view(s).substr(deviceEnd + 1, partEnd - deviceEnd - 1);
        const bool pathLike = !enumerator.empty() && enumerator.find('\\') == std::string_view::npos &&
                              deviceEnd > enumEnd + 1;
        if (pathLike && mayBeSerial(enumerator, part)) s.erase(deviceEnd, partEnd - deviceEnd);
        from = deviceEnd;
    }
    return s;
}

}  // namespace

std::string ScrubInstanceID(std::string_view id) {
    std::string masked = IsBluetoothDevice(id) ? MaskHex12(id) : std::string(id);
    masked = cutEmbeddedSerials(std::move(masked));
    const size_t last = masked.rfind('\\');
    if (last == std::string::npos || std::count(masked.begin(), masked.end(), '\\') < 2) return masked;
    const std::string_view part = std::string_view(masked).substr(last + 1);
    if (mayBeSerial(Enumerator(masked), part)) return masked.substr(0, last);
    return masked;
}

}  // namespace vadrelo::privacy
