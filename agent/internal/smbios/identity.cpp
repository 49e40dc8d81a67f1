#include "smbios/identity.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "base/ascii.hpp"

namespace vadrelo::smbios {
namespace {

constexpr std::array<std::string_view, 53> kPlaceholders{
    "to be filled by o.e.m.",
    "to be filled by oem",
    "default string",
    "system serial number",
    "system product name",
    "system manufacturer",
    "system version",
    "not specified",
    "not applicable",
    "not available",
    "none",
    "n/a",
    "na",
    "unknown",
    "undefined",
    "empty",
    "oem",
    "o.e.m.",
    "0",
    "00000000",
    "0123456789",
    "123456789",
    "1234567890",
    "serial",
    "sernum",
    "no asset tag",
    "chassis serial number",
    "base board serial number",
    "xxxxxxxx",
    "invalid",
    "null",
    "type1sku0",
    "type1family0",
    "sku",
    "family",
    "default",
    "badindex",
    "bad index",
    "partnum0",
    "partnum1",
    "manufacturer0",
    "manufacturer1",
    "manufacturer00",
    "manufacturer01",
    "partnumber",
    "manufacturer",
    "sku number",
    "product name",
    "version",
    "x.x",
    "1.0",
    "system sku",
    "system family",
};

constexpr std::array<std::string_view, 21> kVirtualMarkers{
    "vmware",
    "virtualbox",
    "innotek",
    "qemu",
    "kvm",
    "xen",
    "bochs",
    "parallels",
    "virtual machine",
    "virtual platform",
    "hvm domu",
    "bhyve",
    "hyper-v",
    "google compute engine",
    "amazon ec2",
    "openstack",
    "ovirt",
    "red hat",
    "seabios",
    "vbox",
    "standard pc (",
};

}  // namespace

bool IsPlaceholder(std::string_view text) {
    const std::string s = base::ascii::Lower(base::ascii::Trim(text));
    if (s.empty()) return true;
    if (std::find(kPlaceholders.begin(), kPlaceholders.end(), s) != kPlaceholders.end()) return true;
    return s.size() >= 2 && s.find_first_not_of(s[0]) == std::string::npos;
}

bool IsVirtual(std::initializer_list<std::string_view> texts) {
    for (std::string_view t : texts) {
        if (t.empty()) continue;
        const std::string s = base::ascii::Lower(t);
        for (std::string_view m : kVirtualMarkers)
            if (s.find(m) != std::string::npos) return true;
    }
    return false;
}

}  // namespace vadrelo::smbios
