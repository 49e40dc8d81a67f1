// Disk health: the NVMe health log, the storage stack's failure prediction, and for ATA
// disks of an elevated process the SMART commands themselves.
#include <algorithm>
#include <optional>
#include <string>

#include "collect/disks.hpp"
#include "parse/bytes.hpp"
#include "parse/smart.hpp"

namespace vadrelo::collect {
namespace {

// Room for the revision and all 30 attribute entries.
constexpr size_t kFullAttributeTable = 361;
// IDENTIFY word 217: nominal media rotation rate.
constexpr size_t kRotationOffset = 434;

// What the attribute decoder needs to know of the drive: the IDENTIFY texts when they were
// read, else the storage descriptor's model, and the size in sectors.
struct driveFacts {
    std::string model, firmware;
    std::optional<int64_t> sectors;

    explicit driveFacts(const model::PhysicalDisk& rec) : model(rec.Model) {
        if (rec.SizeBytes) sectors = *rec.SizeBytes / 512;
    }
    parse::DriveFacts forMedia(const std::string& media) const {
        parse::DriveFacts d;
        d.ssd = media == "ssd";
        d.model = model;
        d.firmware = firmware;
        d.sectors = sectors;
        return d;
    }
};

void takeAttributes(model::Smart& s, const parse::ATASmart& a) {
    s.TemperatureC = a.TemperatureC;
    s.PowerOnHours = a.PowerOnHours;
    s.ReallocatedSectors = a.ReallocatedSectors;
    s.PendingSectors = a.PendingSectors;
    s.WearPercentUsed = a.WearPercentUsed;
}

model::Smart readNVMe(const winapi::Disk& disk) {
    model::Smart s;
    s.Status = "unknown";
    const auto page = disk.NVMeHealthLog();
    if (!page) return s;
    const auto h = parse::ParseNVMeHealth(*page);
    if (!h) return s;
    s.Status = h->Failing ? "failing" : "ok";
    s.TemperatureC = h->TemperatureC;
    s.PowerOnHours = h->PowerOnHours;
    if (h->PercentUsed) s.WearPercentUsed = std::min(*h->PercentUsed, 100);
    s.MediaErrors = h->MediaErrors;
    return s;
}

// Media from the rotation rate: 1 is a solid-state device, a speed in rpm a spinning one.
std::string mediaOfRotation(const std::vector<uint8_t>& identify) {
    const auto word = parse::le16(identify, kRotationOffset);
    if (!word) return "unknown";
    const unsigned rate = *word;
    if (rate == 1) return "ssd";
    if (rate >= 0x0401 && rate <= 0xFFFE) return "hdd";
    return "unknown";
}

// The SMART commands proper; they need a handle with read and write access.
void readATACommands(model::Smart& s, model::PhysicalDisk& rec, driveFacts& facts) {
    auto opened = winapi::OpenDiskForSmart(rec.Index);
    if (!opened) return;
    winapi::Disk smart = std::move(opened.value());
    if (!smart.SmartSupported()) return;
    // The drive's own model and firmware texts name its family more surely than the
    // storage stack's shortened copy.
    if (auto id = smart.Identify()) {
        if (rec.Media == "unknown") rec.Media = mediaOfRotation(*id);
        if (auto model = parse::IdentifyModel(*id); !model.empty()) {
            facts.model = std::move(model);
            facts.firmware = parse::IdentifyFirmware(*id);
        }
    }
    if (auto data = smart.SmartAttributes()) {
        if (auto a = parse::ParseATAAttributes(*data, facts.forMedia(rec.Media))) takeAttributes(s, *a);
    }
    if (auto exceeded = smart.SmartStatus()) s.Status = *exceeded ? "failing" : "ok";
}

}  // namespace

model::Smart readSmart(const winapi::Disk& disk, model::PhysicalDisk& rec, const environment& e) {
    if (rec.Bus == "nvme") return readNVMe(disk);
    model::Smart s;
    s.Status = "unknown";
    const bool ataLike = rec.Bus == "ata" || rec.Bus == "sata";
    driveFacts facts(rec);
    if (auto p = disk.PredictFailure()) {
        s.Status = p->PredictFailure ? "failing" : "ok";
        if (ataLike && p->VendorData.size() > kFullAttributeTable) {
            if (auto a = parse::ParseATAAttributes(p->VendorData, facts.forMedia(rec.Media))) takeAttributes(s, *a);
        }
    }
    if (ataLike && e.elevated) readATACommands(s, rec, facts);
    return s;
}

}  // namespace vadrelo::collect
