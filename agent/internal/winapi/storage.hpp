// Physical drives opened for device queries: the storage descriptor, geometry, seek
// penalty, failure prediction, ATA SMART commands and the NVMe health log. Only queries are
// ever sent. The request and answer layouts are built and read here, at fixed offsets of the
// 32-bit Windows structures, so that the same code runs against Windows and the fake.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "base/result.hpp"
#include "base/scoped.hpp"
#include "winapi/files.hpp"

namespace vadrelo::winapi {

inline constexpr uint32_t IoctlStorageQueryProperty = 0x2D1400;
inline constexpr uint32_t IoctlDiskGetDriveGeometryEx = 0x700A0;
inline constexpr uint32_t IoctlStoragePredictFailure = 0x2D1100;
inline constexpr uint32_t SmartGetVersion = 0x74080;
inline constexpr uint32_t SmartRcvDriveData = 0x7C088;
inline constexpr uint32_t SmartSendDriveCommand = 0x7C084;

inline constexpr uint32_t StorageDeviceProperty = 0;
inline constexpr uint32_t StorageDeviceSeekPenaltyProperty = 7;
inline constexpr uint32_t StorageDeviceProtocolSpecificProperty = 50;

inline constexpr uint32_t AccessQueryOnly = 0;
inline constexpr uint32_t AccessReadWrite = 0xC0000000;  // GENERIC_READ | GENERIC_WRITE

struct StorageInfo {
    std::string Vendor;
    std::string Product;
    uint32_t Bus = 0;  // STORAGE_BUS_TYPE
    bool Removable = false;

    // Vendor and product joined by one blank, trimmed.
    std::string Model() const;
};

struct FailurePrediction {
    bool PredictFailure = false;
    std::vector<uint8_t> VendorData;  // the answer after its first 4 bytes
};

// The platform side: opening a drive, one device control, closing. Implemented once for
// Win32 and once for the fake.
namespace storageimpl {
using Handle = std::uintptr_t;
inline constexpr Handle InvalidHandle = ~Handle(0);

base::Result<Handle> open(const std::string& path, uint32_t access);
// DeviceIoControl: in is sent (none when empty), out receives the answer (no buffer when
// empty); the count of bytes returned.
base::Result<size_t> ioctl(Handle h, uint32_t code, std::span<const uint8_t> in, std::span<uint8_t> out);
void close(Handle h);

struct Traits {
    using Handle = storageimpl::Handle;
    static Handle Invalid() noexcept { return InvalidHandle; }
    static void Close(Handle h) noexcept {
        if (h != 0) close(h);
    }
};
}  // namespace storageimpl

// A physical drive open for queries. Move-only; closed when destroyed or by Close.
class Disk {
public:
    int Index = 0;  // the physical drive number it was opened with

    Disk() = default;
    // For the implementations: takes ownership of an open drive handle.
    Disk(storageimpl::Handle h, int index) : Index(index), h_(h) {}

    base::Result<StorageInfo> Info() const;
    // Size in bytes; an error unless the drive reports more than 0.
    base::Result<int64_t> Size() const;
    // Whether the drive incurs a seek penalty (a spinning disk).
    base::Result<bool> SeekPenalty() const;
    base::Result<FailurePrediction> PredictFailure() const;
    // The driver accepts ATA SMART commands; false on any failure.
    bool SmartSupported() const;
    // The 512-byte SMART READ DATA sector.
    base::Result<std::vector<uint8_t>> SmartAttributes() const;
    // The 512-byte IDENTIFY DEVICE data.
    base::Result<std::vector<uint8_t>> Identify() const;
    // SMART RETURN STATUS: true when a threshold is exceeded.
    base::Result<bool> SmartStatus() const;
    // The NVMe SMART / health information log page as the drive returned it.
    base::Result<std::vector<uint8_t>> NVMeHealthLog() const;

    void Close() { h_.Reset(); }
    bool IsOpen() const { return h_.IsValid() && h_.Get() != 0; }

private:
    base::Result<size_t> ioctl(uint32_t code, std::span<const uint8_t> in, std::span<uint8_t> out) const;
    base::Result<std::vector<uint8_t>> smartRead(uint8_t features, uint8_t number, uint8_t cylLow, uint8_t cylHigh,
                                                 uint8_t command, size_t accepted) const;

    base::Scoped<storageimpl::Traits> h_;
};

// "\\.\PhysicalDrive" + n.
std::string physicalDrivePath(int n);
// Opened without read or write access: device queries work without elevation.
base::Result<Disk> OpenDiskForQuery(int n);
// Opened for reading and writing, which the SMART commands need (as a rule elevated only).
base::Result<Disk> OpenDiskForSmart(int n);

// Request and answer layouts, shared by the implementations, the fake and the tests.
namespace storagefmt {
inline constexpr size_t NVMeRequestSize = 560;

// STORAGE_PROPERTY_QUERY for a property, standard query.
std::array<uint8_t, 12> propertyQuery(uint32_t propertyId);
// SENDCMDINPARAMS without its trailing data byte; the drive number is the low 8 bits of index.
std::array<uint8_t, 32> sendCmdIn(uint32_t bufferSize, uint8_t features, uint8_t count, uint8_t number, uint8_t cylLow,
                                  uint8_t cylHigh, uint8_t command, int index);
// The SMART / health information log page request, also the answer buffer.
std::vector<uint8_t> nvmeHealthRequest();

// Printable ASCII of a text in the first n bytes at offset, up to a zero byte, trimmed;
// empty for offset 0 or an offset at or past n.
std::string asciiAt(std::span<const uint8_t> buf, size_t n, size_t offset);
base::Result<StorageInfo> storageInfo(std::span<const uint8_t> buf, size_t n);
// The log bytes of an NVMe answer of n bytes in buf.
base::Result<std::vector<uint8_t>> nvmeLog(std::span<const uint8_t> buf, size_t n);
}  // namespace storagefmt

}  // namespace vadrelo::winapi
