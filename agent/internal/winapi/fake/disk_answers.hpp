// Writers of the answers drives give to device controls, byte by byte at the offsets of the
// 32-bit Windows structures: for the fake's canned answers in tests and fixture machines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vadrelo::winapi::fake::answers {

inline void put(std::vector<uint8_t>& b, size_t at, uint64_t v, int n) {
    if (b.size() < at + n) b.resize(at + n, 0);
    for (int i = 0; i < n; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// STORAGE_DEVICE_DESCRIPTOR with vendor and product texts after the 36-byte header; an
// empty text gets offset 0.
inline std::vector<uint8_t> Descriptor(std::string_view vendor, std::string_view product, uint32_t bus,
                                       bool removable) {
    std::vector<uint8_t> b(36, 0);
    put(b, 0, 1, 4);  // version
    b[10] = removable ? 1 : 0;
    put(b, 28, bus, 4);
    auto text = [&b](size_t field, std::string_view s) {
        if (s.empty()) return;
        put(b, field, b.size(), 4);
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
    };
    text(12, vendor);
    text(16, product);
    put(b, 4, b.size(), 4);  // size
    return b;
}

// DISK_GEOMETRY_EX: the geometry, then the disk size at 24.
inline std::vector<uint8_t> Geometry(int64_t size) {
    std::vector<uint8_t> b(32, 0);
    put(b, 8, 12, 4);    // fixed media
    put(b, 20, 512, 4);  // bytes per sector
    put(b, 24, uint64_t(size), 8);
    return b;
}

// DEVICE_SEEK_PENALTY_DESCRIPTOR.
inline std::vector<uint8_t> SeekPenalty(bool incurs) {
    std::vector<uint8_t> b(12, 0);
    put(b, 0, 12, 4);
    put(b, 4, 12, 4);
    b[8] = incurs ? 1 : 0;
    return b;
}

// STORAGE_PREDICT_FAILURE: the verdict and the vendor bytes (usually the SMART sector).
inline std::vector<uint8_t> Prediction(bool failure, const std::vector<uint8_t>& vendor) {
    std::vector<uint8_t> b(4, 0);
    put(b, 0, failure ? 1 : 0, 4);
    b.insert(b.end(), vendor.begin(), vendor.end());
    return b;
}

// GETVERSIONINPARAMS with its capabilities word (0x4: SMART commands).
inline std::vector<uint8_t> SmartVersion(uint32_t capabilities) {
    std::vector<uint8_t> b(24, 0);
    b[0] = 1;
    b[1] = 1;
    b[3] = 1;  // device map: primary master
    put(b, 4, capabilities, 4);
    return b;
}

// SENDCMDOUTPARAMS carrying a 512-byte sector.
inline std::vector<uint8_t> SectorOut(std::vector<uint8_t> sector, uint8_t driverError = 0) {
    sector.resize(512, 0);
    std::vector<uint8_t> b(16, 0);
    put(b, 0, 512, 4);
    b[4] = driverError;
    b.insert(b.end(), sector.begin(), sector.end());
    return b;
}

// SENDCMDOUTPARAMS of RETURN STATUS with the cylinder registers the drive set.
inline std::vector<uint8_t> StatusOut(uint8_t cylLow, uint8_t cylHigh, uint8_t driverError = 0) {
    std::vector<uint8_t> b(24, 0);
    put(b, 0, 7, 4);
    b[4] = driverError;
    b[16] = 0xDA;
    b[17] = 1;
    b[18] = 1;
    b[19] = cylLow;
    b[20] = cylHigh;
    b[21] = 0xA0;
    b[22] = 0xB0;
    return b;
}
inline std::vector<uint8_t> StatusGood() { return StatusOut(0x4F, 0xC2); }
inline std::vector<uint8_t> StatusExceeded() { return StatusOut(0xF4, 0x2C); }

// IDENTIFY DEVICE data with the nominal media rotation rate (word 217).
inline std::vector<uint8_t> IdentifyData(uint16_t rotation) {
    std::vector<uint8_t> b(512, 0);
    put(b, 0, 0x0040, 2);
    put(b, 434, rotation, 2);
    return b;
}

// STORAGE_PROTOCOL_DATA_DESCRIPTOR around a log page: the returned offset and length at
// 24 and 28, the page at 8 + offset; 560 bytes in all unless the page runs further.
inline std::vector<uint8_t> NVMeAnswer(const std::vector<uint8_t>& page, uint32_t offset = 40, uint32_t length = 512) {
    std::vector<uint8_t> b(560, 0);
    put(b, 0, 0x40, 4);  // version
    put(b, 4, 0x40, 4);  // size
    put(b, 8, 3, 4);     // NVMe
    put(b, 12, 2, 4);    // log page
    put(b, 16, 2, 4);
    put(b, 24, offset, 4);
    put(b, 28, length, 4);
    for (size_t i = 0; i < page.size() && 8 + offset + i < b.size(); ++i) b[8 + offset + i] = page[i];
    return b;
}

}  // namespace vadrelo::winapi::fake::answers
