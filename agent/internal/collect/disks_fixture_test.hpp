// Physical drives, drive letters and files of a fake machine described by what they
// answer, for the disks tests and the fixture machines' disks.json.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "parse/smart_builder.hpp"
#include "winapi/fake/disk_answers.hpp"
#include "winapi/fake/machine.hpp"
#include "winapi/storage.hpp"

namespace vadrelo::collect::testutil {

// What a physical drive answers; an absent answer is refused with ERROR_INVALID_FUNCTION.
struct DiskSpec {
    // With descriptor true, these texts become the record's Model, which also tells the attribute
    // decoder the drive family when IDENTIFY gives no model.
    std::string vendor, product;
    // busName turns 11 into "sata", so a spec that leaves the bus alone goes through the ATA
    // branches of readSmart.
    uint32_t bus = 11;
    bool removable = false;
    bool descriptor = true;
    // Left unset, the geometry query goes unanswered, which probeDrive takes for a missing medium
    // when the drive is removable or has no descriptor.
    std::optional<int64_t> size;
    std::optional<bool> seekPenalty;
    std::optional<bool> predictFailure;
    // AddDisk hands these bytes over together with the verdict, so they have no effect while
    // predictFailure is unset.
    std::vector<uint8_t> vendorData;  // after the failure-prediction verdict
    bool smartOpen = false;           // read-write opening succeeds
    std::optional<uint32_t> smartCaps;
    std::optional<std::vector<uint8_t>> smartData;
    std::optional<uint16_t> rotation;
    std::string identifyModel, identifyFirmware;  // IDENTIFY is answered when one is set or rotation
    std::optional<bool> thresholdExceeded;
    std::optional<std::vector<uint8_t>> nvmeLog;
};

// Answers are keyed by control code and a second number: the property id for storage property
// queries, two packed command bytes for the SMART commands, and 0 elsewhere. A field left unset
// registers nothing, so the code under test sees that request refused.
inline void AddDisk(winapi::fake::FakeMachine& m, int n, const DiskSpec& s) {
    namespace ans = winapi::fake::answers;
    using namespace winapi;
    auto& d = m.storage.drives[n];
    // The read-write open has its own error, apart from the query open, so a disk can be listed
    // while its SMART commands stay out of reach.
    d.smartOpenError = s.smartOpen ? 0 : ErrorAccessDenied;
    if (s.descriptor)
        d.Answer(IoctlStorageQueryProperty, StorageDeviceProperty,
                 ans::Descriptor(s.vendor, s.product, s.bus, s.removable));
    if (s.size) d.Answer(IoctlDiskGetDriveGeometryEx, 0, ans::Geometry(*s.size));
    if (s.seekPenalty)
        d.Answer(IoctlStorageQueryProperty, StorageDeviceSeekPenaltyProperty, ans::SeekPenalty(*s.seekPenalty));
    if (s.predictFailure) d.Answer(IoctlStoragePredictFailure, 0, ans::Prediction(*s.predictFailure, s.vendorData));
    if (s.smartCaps) d.Answer(SmartGetVersion, 0, ans::SmartVersion(*s.smartCaps));
    // The key holds one byte in the high half and one in the low half, here 0xB0D0; IDENTIFY below
    // uses 0xEC00, with nothing in the low half.
    if (s.smartData) d.Answer(SmartRcvDriveData, 0xB0 << 8 | 0xD0, ans::SectorOut(*s.smartData));
    // Rotation 0 counts as set and still answers IDENTIFY. A model without a rotation also sends
    // 0, which mediaOfRotation leaves as "unknown".
    if (s.rotation || !s.identifyModel.empty()) {
        const auto id = parse::IdentifyBuilder()
                            .model(s.identifyModel)
                            .firmware(s.identifyFirmware)
                            .rotation(s.rotation.value_or(0));
        d.Answer(SmartRcvDriveData, 0xEC << 8, ans::SectorOut(id.bytes()));
    }
    if (s.thresholdExceeded)
        d.Answer(SmartSendDriveCommand, 0xB0 << 8 | 0xDA,
                 *s.thresholdExceeded ? ans::StatusExceeded() : ans::StatusGood());
    if (s.nvmeLog)
        d.Answer(IoctlStorageQueryProperty, StorageDeviceProtocolSpecificProperty, ans::NVMeAnswer(*s.nvmeLog));
}

// {"attrs": [[id, current, raw], ...]} as a SMART data sector.
inline std::vector<uint8_t> smartSector(const nlohmann::json& attrs) {
    // The position in each inner array gives the meaning, and at() throws on an entry with fewer
    // than three elements, so a malformed fixture stops the test.
    parse::SmartDataBuilder b;
    for (const auto& a : attrs) b.attr(a.at(0).get<uint8_t>(), a.at(1).get<uint8_t>(), a.at(2).get<uint64_t>());
    return b.bytes();
}

template <class T>
std::optional<T> opt(const nlohmann::json& j, const char* key) {
    // A missing key and an explicit null both mean "not answered". A false or 0 is a real answer:
    // "predict_failure": false reports a healthy disk, while leaving it out makes the prediction
    // fail.
    if (!j.contains(key) || j.at(key).is_null()) return std::nullopt;
    return j.at(key).get<T>();
}

inline DiskSpec diskFromJSON(const nlohmann::json& j) {
    // The defaults given below repeat those of DiskSpec and have to change together with them, or
    // a disk from JSON would differ from one built in code.
    DiskSpec s;
    s.vendor = j.value("vendor", "");
    s.product = j.value("product", "");
    s.bus = j.value("bus", 11u);
    s.removable = j.value("removable", false);
    s.descriptor = j.value("descriptor", true);
    s.size = opt<int64_t>(j, "size");
    s.seekPenalty = opt<bool>(j, "seek_penalty");
    s.predictFailure = opt<bool>(j, "predict_failure");
    if (j.contains("vendor_attrs")) s.vendorData = smartSector(j.at("vendor_attrs"));
    s.smartOpen = j.value("smart_open", false);
    s.smartCaps = opt<uint32_t>(j, "smart_caps");
    if (j.contains("smart_attrs")) s.smartData = smartSector(j.at("smart_attrs"));
    s.rotation = opt<uint16_t>(j, "rotation");
    s.identifyModel = j.value("identify_model", "");
    s.identifyFirmware = j.value("identify_firmware", "");
    s.thresholdExceeded = opt<bool>(j, "threshold_exceeded");
    // The object's presence alone creates a log, with the defaults below filling its gaps; without
    // the key the health log request is refused.
    if (j.contains("nvme")) {
        const auto& n = j.at("nvme");
        s.nvmeLog = parse::NVMeLogBuilder()
                        .warning(n.value("warning", 0))
                        .kelvin(n.value("kelvin", 0))
                        .used(n.value("used", 0))
                        .spare(n.value("spare", 100))
                        .hours(n.value("hours", 0))
                        .mediaErrors(n.value("media_errors", 0))
                        .bytes();
    }
    return s;
}

// disks.json: the volumes of the letters that machine.tsv lists (names, sizes, recycle
// bin), the physical drives and the temporary directory.
inline void loadDisks(const nlohmann::json& j, winapi::fake::FakeMachine& m) {
    const nlohmann::json letters = j.value("letters", nlohmann::json::object());
    const nlohmann::json physical = j.value("physical", nlohmann::json::object());
    for (const auto& [letter, d] : letters.items()) {
        // The drive's type is not set here, so a letter described in disks.json still needs its
        // kind from elsewhere.
        winapi::fake::Drive& drive = m.drives[letter.at(0)];
        // The file system is what makes the names query succeed; a label without it is ignored.
        if (d.contains("filesystem")) drive.Names = winapi::VolumeNames{d.value("label", ""), d.at("filesystem")};
        // A total needs a "free" beside it, since at() throws when the key is missing.
        if (d.contains("total")) drive.Space = winapi::VolumeSpace{d.at("total"), d.at("free")};
        if (d.contains("recycle_bin"))
            drive.RecycleBin = winapi::RecycleBinInfo{d.at("recycle_bin").at(0), d.at("recycle_bin").at(1)};
    }
    // JSON keys are text, hence stoi. They may come in text order, "10" before "2", which does no
    // harm because each disk is stored under its own number.
    for (const auto& [n, d] : physical.items()) AddDisk(m, std::stoi(n), diskFromJSON(d));
    if (j.contains("temp")) m.storage.tempDirectory = j.at("temp").get<std::string>();
}

}  // namespace vadrelo::collect::testutil
