// Decoder of the firmware's SMBIOS structure table as Windows hands it out (the 'RSMB'
// firmware table, or the registry's SMBiosData value). Pure computation over untrusted
// bytes: every read is bounded by the structure's own formatted length and the buffer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace vadrelo::smbios {

// Type 16, Physical Memory Array.
struct MemoryArray {
    uint16_t Handle = 0;
    int Use = 0;  // 3 = system memory
    uint64_t MaxCapacityKB = 0;
    int Slots = 0;
};

// Type 17, Memory Device.
struct MemoryDevice {
    uint16_t ArrayHandle = 0xFFFE;  // the array it belongs to; 0xFFFE: not given
    std::string Locator;
    std::string Bank;
    uint64_t SizeMB = 0;
    int TypeCode = 0;
    std::string Type;
    int SpeedMHz = 0;
    std::string Manufacturer;
    std::string PartNumber;
};

struct Info {
    int Major = 0;
    int Minor = 0;
    std::string BIOSVendor, BIOSVersion, BIOSDate;
    std::string SystemManufacturer, SystemProduct, SystemVersion, SystemSerial, SystemSKU, SystemFamily;
    std::string BoardManufacturer, BoardProduct, BoardVersion;
    int ChassisType = 0;  // lock bit cleared
    std::vector<MemoryArray> MemoryArrays;
    std::vector<MemoryDevice> MemoryDevices;
};

// Either a decoded table or an error with one of the two texts below.
using Result = base::Result<Info>;

inline constexpr std::string_view ErrTooShort = "smbios: buffer too short";
inline constexpr std::string_view ErrNoStructures = "smbios: no structures found";

// Raw buffer: calling method, major, minor, DMI revision, 32-bit table length, table.
Result ParseRaw(std::string_view buffer);

// The bare structure table.
Result ParseTable(std::string_view table, int major, int minor);

// The devices that are system memory: those whose array is used as system memory or of
// unknown use, or that name no array of the table. Flash and other devices are left out.
std::vector<MemoryDevice> SystemMemoryDevices(const Info& info);

// Memory slots on the board, when the table says.
std::optional<int> SlotsTotal(const Info& info);

// Largest memory the board takes, in MiB, when the table says.
std::optional<uint64_t> MaxCapacityMB(const Info& info);

// Name of a memory device type code ("DDR4"), or empty.
std::string_view MemoryTypeName(int code);

}  // namespace vadrelo::smbios
