// Decoders of disk health data: the ATA SMART attribute table (SMART READ DATA, also the
// vendor part of the storage stack's failure prediction) and the NVMe health log page.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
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

// Absent when the table holds no filled entry.
std::optional<ATASmart> ParseATAAttributes(std::span<const uint8_t> data, bool ssd);

struct NVMeHealth {
    bool Failing = false;
    std::optional<int> TemperatureC;
    std::optional<int64_t> PowerOnHours;
    std::optional<int> PercentUsed;  // as the drive reports it, up to 255
};

// Absent for fewer than 144 bytes or a page whose first 144 bytes are all zero.
std::optional<NVMeHealth> ParseNVMeHealth(std::span<const uint8_t> page);

}  // namespace vadrelo::parse
