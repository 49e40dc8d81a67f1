#include "parse/smart.hpp"

#include <algorithm>

#include "base/ascii.hpp"
#include "parse/bytes.hpp"
#include "parse/drive_families.hpp"

namespace vadrelo::parse {
namespace {

constexpr size_t kTableStart = 2;
constexpr size_t kEntrySize = 12;
constexpr size_t kEntryCount = 30;

// Thirty years of running: larger figures are vendor data or a unit misread, not hours.
constexpr uint64_t kMaxPlausibleHours = 262800;
// No drive has more spare sectors than this; a larger raw value packs other vendor data.
constexpr uint64_t kMaxSectorCount = 0xFFFF;

uint64_t raw48(std::span<const uint8_t> raw) {
    uint64_t v = 0;
    for (size_t i = 0; i < raw.size() && i < 6; ++i) v |= uint64_t(raw[i]) << (8 * i);
    return v;
}

std::optional<int64_t> sectorCount(std::span<const uint8_t> raw, bool notCount, const std::optional<int64_t>& sectors) {
    const uint64_t v = raw48(raw);
    if (notCount || v > kMaxSectorCount) return std::nullopt;
    if (sectors && int64_t(v) > *sectors) return std::nullopt;
    return int64_t(v);
}

std::optional<int64_t> powerOnHours(std::span<const uint8_t> raw, HoursUnit unit) {
    const uint64_t v = raw48(raw);
    uint64_t hours = 0;
    switch (unit) {
    case HoursUnit::hours: hours = v & 0xFFFFFF; break;  // the high bytes carry other data
    case HoursUnit::whole: hours = v; break;
    case HoursUnit::minutes: hours = v / 60; break;
    case HoursUnit::halfMinutes: hours = v / 120; break;
    case HoursUnit::seconds: hours = v / 3600; break;
    case HoursUnit::none: return std::nullopt;
    }
    if (hours > kMaxPlausibleHours) return std::nullopt;
    return int64_t(hours);
}

bool allZero(std::span<const uint8_t> b) {
    return std::all_of(b.begin(), b.end(), [](uint8_t v) { return v == 0; });
}

// Media and data integrity errors, a 128-bit count at 160. Any count is news, so a huge one
// is kept as the largest figure JSON carries exactly rather than dropped.
std::optional<int64_t> mediaErrors(std::span<const uint8_t> page) {
    constexpr size_t at = 160;
    if (page.size() < at + 16) return std::nullopt;
    uint64_t low = 0;
    for (size_t i = 0; i < 8; ++i) low |= uint64_t(page[at + i]) << (8 * i);
    if (!allZero(page.subspan(at + 8, 8)) || low > uint64_t(MaxExactJSONInteger)) return MaxExactJSONInteger;
    return int64_t(low);
}

// An IDENTIFY text: big-endian character pairs, blank-padded.
std::string identifyText(std::span<const uint8_t> id, size_t word, size_t words) {
    if (id.size() < 2 * (word + words)) return {};
    std::string out;
    for (size_t w = word; w < word + words; ++w) {
        for (const uint8_t c : {id[2 * w + 1], id[2 * w]})
            if (c >= 0x20 && c <= 0x7E) out += char(c);
    }
    return std::string(base::ascii::Trim(out));
}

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

std::string IdentifyModel(std::span<const uint8_t> identify) { return identifyText(identify, 27, 20); }
std::string IdentifyFirmware(std::span<const uint8_t> identify) { return identifyText(identify, 23, 4); }

std::optional<ATASmart> ParseATAAttributes(std::span<const uint8_t> data, bool ssd) {
    DriveFacts d;
    d.ssd = ssd;
    return ParseATAAttributes(data, d);
}

std::optional<ATASmart> ParseATAAttributes(std::span<const uint8_t> data, const DriveFacts& drive) {
    const auto attrs = detail::ataAttrs(data);
    if (attrs.empty()) return std::nullopt;
    const DriveFamily family = FindDriveFamily(drive.model, drive.firmware);
    const bool ssd = drive.ssd;
    ATASmart s;
    int bestRank = 0;
    for (const auto& a : attrs) {
        switch (a.id) {
        case 5: s.ReallocatedSectors = sectorCount(a.raw, family.reallocatedNotCount, drive.sectors); break;
        case 9:
            if (auto h = powerOnHours(a.raw, family.hours)) s.PowerOnHours = h;
            break;
        case 190:
            if (!s.TemperatureC) s.TemperatureC = plausibleCelsius(a.raw[0]);
            break;
        case 194: s.TemperatureC = plausibleCelsius(a.raw[0]); break;
        case 197: s.PendingSectors = sectorCount(a.raw, family.pendingNotCount, drive.sectors); break;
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
    if (allZero(page.first(minimum))) return std::nullopt;

    NVMeHealth h;
    // Spare below threshold, reliability degraded, media read-only; a temperature warning
    // alone is not a failing disk.
    h.Failing = (page[0] & 0x0D) != 0;
    const unsigned kelvin = *le16(page, 1);
    if (kelvin >= 224 && kelvin <= 422) h.TemperatureC = int(kelvin) - 273;
    h.PercentUsed = page[5];
    // A 128-bit counter with any bit set above its low 32 is no plausible number of hours.
    const uint32_t hours = *le32(page, 128);
    if (allZero(page.subspan(132, 12)) && hours <= kMaxPlausibleHours) h.PowerOnHours = hours;
    h.MediaErrors = mediaErrors(page);
    return h;
}

}  // namespace vadrelo::parse
