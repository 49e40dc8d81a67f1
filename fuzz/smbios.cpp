// SMBIOS tables come straight from firmware: any bytes must decode or fail cleanly.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.hpp"
#include "input.hpp"
#include "smbios/smbios.hpp"

namespace {

// Parses the input twice, whole through ParseRaw and then through ParseTable with a version drawn
// from its first two bytes. Both results go through one check: an error must carry a text, and a
// success is walked by the helpers that read it.
void use(const vadrelo::smbios::Result& r) {
    if (!r.ok()) {
        if (r.error().Text.empty()) vadrelo::fuzz::fail("smbios: an error without its text");
        return;
    }
    (void)vadrelo::smbios::SlotsTotal(*r);
    (void)vadrelo::smbios::MaxCapacityMB(*r);
    for (const auto& d : r->MemoryDevices) (void)vadrelo::smbios::MemoryTypeName(d.TypeCode);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    use(vadrelo::smbios::ParseRaw(all));
    vadrelo::fuzz::Input in(data, size);
    // The remainders keep the version between 0.0 and 3.9: bytes 7 and 12 give 3.2.
    const int major = in.byte() % 4;
    const int minor = in.byte() % 10;
    use(vadrelo::smbios::ParseTable(in.rest(), major, minor));
    return 0;
}
