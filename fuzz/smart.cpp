// SMART sectors and NVMe log pages come from drive firmware: any bytes decode or fail
// cleanly, and the figures stay inside their documented ranges.
#include <cstddef>
#include <cstdint>
#include <span>

#include "check.hpp"
#include "parse/smart.hpp"

// Runs the same bytes through the ATA attribute decoder and the NVMe health decoder and fails on a
// figure outside its limits. The ATA bytes are first decoded to a plain list, then parsed with ssd
// false and true, and each parse is held against that list. Optional figures are checked only when
// present.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vadrelo::parse;
    const std::span<const uint8_t> in(data, size);
    const auto attrs = detail::ataAttrs(in);
    if (attrs.size() > 30) vadrelo::fuzz::fail("smart: more than 30 attributes");
    // The raw value must be a six-byte view into the input itself, not a copy, hence the pointer
    // comparison.
    for (const auto& a : attrs)
        if (a.id == 0 || a.raw.size() != 6 || a.raw.data() < data || a.raw.data() + 6 > data + size)
            vadrelo::fuzz::fail("smart: attribute outside the input");
    for (bool ssd : {false, true}) {
        const auto s = ParseATAAttributes(in, ssd);
        // Equality is the failure: a result with no attributes, or an error although some were
        // found.
        if (s.has_value() == attrs.empty()) vadrelo::fuzz::fail("smart: success is at least one attribute");
        if (!s) continue;
        if (s->TemperatureC && (*s->TemperatureC < 1 || *s->TemperatureC > 119))
            vadrelo::fuzz::fail("smart: temperature");
        if (s->PowerOnHours && *s->PowerOnHours > 876000) vadrelo::fuzz::fail("smart: hours");
        // With ssd false, a wear figure fails whatever its value.
        if (s->WearPercentUsed && (!ssd || *s->WearPercentUsed < 0 || *s->WearPercentUsed > 99))
            vadrelo::fuzz::fail("smart: wear");
    }
    if (const auto h = ParseNVMeHealth(in)) {
        if (size < 144) vadrelo::fuzz::fail("nvme: short page accepted");
        if (h->TemperatureC && (*h->TemperatureC < -49 || *h->TemperatureC > 149))
            vadrelo::fuzz::fail("nvme: temperature");
        if (h->PowerOnHours && *h->PowerOnHours > 876000) vadrelo::fuzz::fail("nvme: hours");
    }
    return 0;
}
