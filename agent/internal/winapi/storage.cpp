// The drive queries over the platform's device control, and the layouts they send and read.
#include "winapi/storage.hpp"

#include <algorithm>
#include <limits>

#include "base/ascii.hpp"
#include "parse/bytes.hpp"
#include "winapi/files.hpp"

namespace vadrelo::winapi {
namespace {

// The callers have checked the layout's size; a short one reads as 0.
uint32_t le32(std::span<const uint8_t> b, size_t at) { return parse::le32(b, at).value_or(0); }

void put32(std::span<uint8_t> b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

Error invalidData() { return SystemError(ErrorInvalidData); }

// SENDCMDOUTPARAMS: the driver error byte and where the data begins.
constexpr size_t kOutDriverError = 4;
constexpr size_t kOutData = 16;
constexpr size_t kSectorSize = 512;

// ATA SMART feature codes and the signature the command needs in the cylinder registers.
constexpr uint8_t kSmartCommand = 0xB0;
constexpr uint8_t kSmartReadData = 0xD0;
constexpr uint8_t kSmartReturnStatus = 0xDA;
constexpr uint8_t kIdentifyDevice = 0xEC;
constexpr uint8_t kSmartCylLow = 0x4F, kSmartCylHigh = 0xC2;
constexpr uint8_t kExceededCylLow = 0xF4, kExceededCylHigh = 0x2C;

}  // namespace

std::string StorageInfo::Model() const {
    std::string joined(base::ascii::Trim(Vendor));
    if (!joined.empty()) joined += ' ';
    joined += base::ascii::Trim(Product);
    return std::string(base::ascii::Trim(joined));
}

namespace storagefmt {

std::array<uint8_t, 12> propertyQuery(uint32_t propertyId) {
    std::array<uint8_t, 12> q{};
    put32(q, 0, propertyId);  // query type 0: the standard query; no parameters
    return q;
}

std::array<uint8_t, 32> sendCmdIn(uint32_t bufferSize, uint8_t features, uint8_t count, uint8_t number, uint8_t cylLow,
                                  uint8_t cylHigh, uint8_t command, int index) {
    std::array<uint8_t, 32> in{};
    put32(in, 0, bufferSize);
    in[4] = features;
    in[5] = count;
    in[6] = number;
    in[7] = cylLow;
    in[8] = cylHigh;
    in[9] = 0xA0;  // drive/head: master, LBA off
    in[10] = command;
    in[12] = uint8_t(index & 0xFF);
    return in;
}

std::vector<uint8_t> nvmeHealthRequest() {
    std::vector<uint8_t> r(NVMeRequestSize, 0);
    put32(r, 0, StorageDeviceProtocolSpecificProperty);
    put32(r, 8, 3);    // ProtocolTypeNvme
    put32(r, 12, 2);   // NVMeDataTypeLogPage
    put32(r, 16, 2);   // log identifier 2: SMART / health information
    put32(r, 24, 40);  // the page follows the 40-byte protocol header
    put32(r, 28, 512);
    return r;
}

std::string asciiAt(std::span<const uint8_t> buf, size_t n, size_t offset) {
    n = std::min(n, buf.size());
    if (offset == 0 || offset >= n) return {};
    std::string out;
    for (size_t i = offset; i < n && buf[i] != 0; ++i)
        if (buf[i] >= 0x20 && buf[i] <= 0x7E) out += char(buf[i]);
    return std::string(base::ascii::Trim(out));
}

base::Result<StorageInfo> storageInfo(std::span<const uint8_t> buf, size_t n) {
    n = std::min(n, buf.size());
    if (n < 36) return invalidData();
    StorageInfo info;
    info.Removable = buf[10] != 0;
    info.Vendor = asciiAt(buf, n, le32(buf, 12));
    info.Product = asciiAt(buf, n, le32(buf, 16));
    info.Bus = le32(buf, 28);
    return info;
}

base::Result<std::vector<uint8_t>> nvmeLog(std::span<const uint8_t> buf, size_t n) {
    n = std::min(n, buf.size());
    if (n < 48) return invalidData();
    // Offsets are relative to the protocol data, which starts 8 bytes into the answer.
    const uint64_t offset = le32(buf, 24);
    const uint64_t length = le32(buf, 28);
    if (offset < 40 || length < 144) return invalidData();
    // Only what the driver returned is its answer; the rest of the buffer is still the request.
    const uint64_t end = 8 + offset + length;
    if (end > n) return invalidData();
    return std::vector<uint8_t>(buf.begin() + ptrdiff_t(8 + offset), buf.begin() + ptrdiff_t(end));
}

}  // namespace storagefmt

std::string physicalDrivePath(int n) { return "\\\\.\\PhysicalDrive" + std::to_string(n); }

base::Result<Disk> OpenDiskForQuery(int n) {
    auto h = storageimpl::open(physicalDrivePath(n), AccessQueryOnly);
    if (!h) return h.error();
    return Disk(*h, n);
}

base::Result<Disk> OpenDiskForSmart(int n) {
    auto h = storageimpl::open(physicalDrivePath(n), AccessReadWrite);
    if (!h) return h.error();
    return Disk(*h, n);
}

base::Result<size_t> Disk::ioctl(uint32_t code, std::span<const uint8_t> in, std::span<uint8_t> out) const {
    if (!IsOpen()) return SystemError(ErrorInvalidHandle);
    return storageimpl::ioctl(h_.Get(), code, in, out);
}

base::Result<StorageInfo> Disk::Info() const {
    const auto q = storagefmt::propertyQuery(StorageDeviceProperty);
    std::vector<uint8_t> buf(1024, 0);
    auto n = ioctl(IoctlStorageQueryProperty, q, buf);
    if (!n) return n.error();
    return storagefmt::storageInfo(buf, *n);
}

base::Result<int64_t> Disk::Size() const {
    std::vector<uint8_t> buf(256, 0);
    auto n = ioctl(IoctlDiskGetDriveGeometryEx, {}, buf);
    if (!n) return n.error();
    if (*n < 32) return invalidData();
    const int64_t size = int64_t(parse::le64(buf, 24).value_or(0));
    if (size <= 0) return invalidData();
    return size;
}

base::Result<bool> Disk::SeekPenalty() const {
    const auto q = storagefmt::propertyQuery(StorageDeviceSeekPenaltyProperty);
    std::vector<uint8_t> buf(16, 0);
    auto n = ioctl(IoctlStorageQueryProperty, q, buf);
    if (!n) return n.error();
    if (*n < 9) return invalidData();
    return buf[8] != 0;
}

base::Result<FailurePrediction> Disk::PredictFailure() const {
    std::vector<uint8_t> buf(516, 0);
    auto n = ioctl(IoctlStoragePredictFailure, {}, buf);
    if (!n) return n.error();
    if (*n < 4) return invalidData();
    const size_t got = std::min(*n, buf.size());
    FailurePrediction p;
    p.PredictFailure = le32(buf, 0) != 0;
    p.VendorData.assign(buf.begin() + 4, buf.begin() + ptrdiff_t(got));
    return p;
}

bool Disk::SmartSupported() const {
    std::vector<uint8_t> buf(24, 0);
    auto n = ioctl(SmartGetVersion, {}, buf);
    if (!n || *n < 8) return false;
    return (le32(buf, 4) & 0x4) != 0;  // CAP_SMART_CMD
}

base::Result<std::vector<uint8_t>> Disk::smartRead(uint8_t features, uint8_t number, uint8_t cylLow, uint8_t cylHigh,
                                                   uint8_t command, size_t accepted) const {
    const auto in = storagefmt::sendCmdIn(kSectorSize, features, 1, number, cylLow, cylHigh, command, Index);
    std::vector<uint8_t> buf(kOutData + kSectorSize, 0);
    auto n = ioctl(SmartRcvDriveData, in, buf);
    if (!n) return n.error();
    if (*n < accepted || buf[kOutDriverError] != 0) return invalidData();
    return std::vector<uint8_t>(buf.begin() + kOutData, buf.end());
}

base::Result<std::vector<uint8_t>> Disk::SmartAttributes() const {
    // Enough for the revision word and all 30 attribute entries.
    return smartRead(kSmartReadData, 1, kSmartCylLow, kSmartCylHigh, kSmartCommand, 378);
}

base::Result<std::vector<uint8_t>> Disk::Identify() const {
    return smartRead(0, 1, 0, 0, kIdentifyDevice, kOutData + kSectorSize);
}

base::Result<bool> Disk::SmartStatus() const {
    const auto in = storagefmt::sendCmdIn(0, kSmartReturnStatus, 1, 1, kSmartCylLow, kSmartCylHigh, kSmartCommand,
                                          Index);
    std::vector<uint8_t> buf(24, 0);
    auto n = ioctl(SmartSendDriveCommand, in, buf);
    if (!n) return n.error();
    if (*n < 24 || buf[kOutDriverError] != 0) return invalidData();
    // The returned task file: cylinder low and high at 19 and 20.
    const uint8_t lo = buf[19], hi = buf[20];
    if (lo == kExceededCylLow && hi == kExceededCylHigh) return true;
    if (lo == kSmartCylLow && hi == kSmartCylHigh) return false;
    return invalidData();
}

base::Result<std::vector<uint8_t>> Disk::NVMeHealthLog() const {
    auto buf = storagefmt::nvmeHealthRequest();
    const std::vector<uint8_t> request = buf;
    auto n = ioctl(IoctlStorageQueryProperty, request, buf);
    if (!n) return n.error();
    return storagefmt::nvmeLog(buf, *n);
}

}  // namespace vadrelo::winapi
