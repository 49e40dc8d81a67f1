#include "parse/smart.hpp"

#include <algorithm>

#include "parse/bytes.hpp"

namespace vadrelo::parse {
namespace {

constexpr size_t kTableStart = 2;
constexpr size_t kEntrySize = 12;
constexpr size_t kEntryCount = 30;

// A hundred years of running: larger counts are vendor garbage, not hours.
constexpr uint32_t kMaxPlausibleHours = 876000;

std::optional<int> plausibleCelsius(uint8_t v) {
    if (v >= 1 && v <= 119) return v;
    return std::nullopt;
}

// Vendors report rated life through different attributes; the later ranks are the more
// direct measures of it.
int wearRank(uint8_t id) {
    switch (id) {
        case 169: return 1;
        case 177: return 2;
        case 202: return 3;
        case 233: return 4;
        case 231: return 5;
        default: return 0;
    }
}

}  // namespace

std::vector<ataAttr> detail::ataAttrs(std::span<const uint8_t> data) {
    std::vector<ataAttr> out;
    for (size_t i = 0; i < kEntryCount; ++i) {
        const size_t at = kTableStart + kEntrySize * i;
        if (data.size() < at + kEntrySize) break;
        const auto entry = data.subspan(at, kEntrySize);
        if (entry[0] == 0) continue;
        out.push_back({entry[0], entry[3], entry.subspan(5, 6)});
    }
    return out;
}

std::optional<ATASmart> ParseATAAttributes(std::span<const uint8_t> data, bool ssd) {
    const auto attrs = detail::ataAttrs(data);
    if (attrs.empty()) return std::nullopt;
    ATASmart s;
    int bestRank = 0;
    for (const auto& a : attrs) {
        const uint32_t raw32 = *le32(a.raw, 0);  // raw holds six bytes
        switch (a.id) {
            case 5: s.ReallocatedSectors = raw32; break;
            case 9:
                if (raw32 <= kMaxPlausibleHours) s.PowerOnHours = raw32;
                break;
            case 190:
                if (!s.TemperatureC) s.TemperatureC = plausibleCelsius(a.raw[0]);
                break;
            case 194: s.TemperatureC = plausibleCelsius(a.raw[0]); break;
            case 197: s.PendingSectors = raw32; break;
            default: break;
        }
        if (!ssd) continue;
        const int rank = wearRank(a.id);
        if (rank > bestRank && a.current >= 1 && a.current <= 100) {
            s.WearPercentUsed = 100 - a.current;
            bestRank = rank;
        }
    }
    return s;
}

std::optional<NVMeHealth> ParseNVMeHealth(std::span<const uint8_t> page) {
    constexpr size_t minimum = 144;
    if (page.size() < minimum) return std::nullopt;
    const auto head = page.first(minimum);
    if (std::all_of(head.begin(), head.end(), [](uint8_t b) { return b == 0; })) return std::nullopt;

    NVMeHealth h;
    // Spare below threshold, reliability degraded, media read-only; a temperature warning
    // alone is not a failing disk.
    h.Failing = (page[0] & 0x0D) != 0;
    const unsigned kelvin = *le16(page, 1);
    if (kelvin >= 224 && kelvin <= 422) h.TemperatureC = int(kelvin) - 273;
    h.PercentUsed = page[5];
    const uint32_t hours = *le32(page, 128);
    if (*le32(page, 132) == 0 && hours <= kMaxPlausibleHours) h.PowerOnHours = hours;
    return h;
}

}  // namespace vadrelo::parse
