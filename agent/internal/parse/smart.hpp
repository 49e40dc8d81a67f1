// Decoders of disk health data: the ATA SMART attribute table (SMART READ DATA, also the
// vendor part of the storage stack's failure prediction) and the NVMe health log page.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vadrelo::parse {

// One attribute entry of the SMART data; raw views the six raw bytes in the input.
struct ataAttr {
    uint8_t id = 0;
    uint8_t current = 0;
    std::span<const uint8_t> raw;
};

namespace detail {

// The filled entries of the table (id 0 marks an empty one), in table order. Only entries
// that lie wholly inside data are read.
std::vector<ataAttr> ataAttrs(std::span<const uint8_t> data);

}  // namespace detail

struct ATASmart {
    std::optional<int> TemperatureC;
    std::optional<int64_t> PowerOnHours;
    std::optional<int64_t> ReallocatedSectors;
    std::optional<int64_t> PendingSectors;
    std::optional<int> WearPercentUsed;  // only for SSDs
};

// What is known of the drive beside its SMART data.
struct DriveFacts {
    bool ssd = false;
    std::string_view model;          // IDENTIFY model text, else the storage descriptor's
    std::string_view firmware;       // IDENTIFY firmware revision; empty when not read
    std::optional<int64_t> sectors;  // the disk's size in 512-byte sectors
};

// Absent when the table holds no filled entry. Sector counts that cannot be counts (vendor
// data packed into the raw value) and implausible power-on times are left absent.
std::optional<ATASmart> ParseATAAttributes(std::span<const uint8_t> data, const DriveFacts& drive);
std::optional<ATASmart> ParseATAAttributes(std::span<const uint8_t> data, bool ssd);

// The model (words 27 to 46) and firmware revision (words 23 to 26) of IDENTIFY DEVICE
// data, each word's two characters swapped back, trimmed; empty when the data is short.
std::string IdentifyModel(std::span<const uint8_t> identify);
std::string IdentifyFirmware(std::span<const uint8_t> identify);

struct NVMeHealth {
    bool Failing = false;
    std::optional<int> TemperatureC;
    std::optional<int64_t> PowerOnHours;
    std::optional<int> PercentUsed;  // as the drive reports it, up to 255
    // Media and data integrity errors, saturated to the largest integer JSON carries exactly.
    std::optional<int64_t> MediaErrors;
};

inline constexpr int64_t MaxExactJSONInteger = (int64_t(1) << 53) - 1;

// Absent for fewer than 144 bytes or a page whose first 144 bytes are all zero.
std::optional<NVMeHealth> ParseNVMeHealth(std::span<const uint8_t> page);

}  // namespace vadrelo::parse
