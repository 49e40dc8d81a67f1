#include "collect/disks.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "collect/timed.hpp"

#include "winapi/volume.hpp"

namespace vadrelo::collect {

ApplyFn collectDisks(Context& ctx) { return collectDisksOn(ctx, env()); }

ApplyFn collectDisksOn(Context& ctx, const environment& e) {
    model::Disks d;
    d.Volumes = collectVolumes(ctx, e);
    d.Physical = collectPhysical(ctx, e);
    d.SpaceUsage = collectSpaceUsage(ctx, e);
    return [d = std::move(d)](model::Diagnostics& doc) { doc.Disks = d; };
}

std::string driveKind(uint32_t type) {
    switch (type) {
    case winapi::DriveNoRootDir: return {};
    case winapi::DriveRemovable: return "removable";
    case winapi::DriveFixed: return "fixed";
    case winapi::DriveRemote: return "network";
    case winapi::DriveCDROM: return "cdrom";
    case winapi::DriveRAMDisk: return "ramdisk";
    default: return "unknown";
    }
}

std::string busName(uint32_t bus) {
    switch (bus) {
    case 0: return "unknown";
    case 1:
    case 6:
    case 9:
    case 10: return "scsi";
    case 2:
    case 3: return "ata";
    case 7: return "usb";
    case 8: return "raid";
    case 11: return "sata";
    case 12:
    case 13: return "sd";
    case 14:
    case 15:
    case 16: return "virtual";
    case 17: return "nvme";
    default: return "other";
    }
}

std::vector<model::Volume> collectVolumes(Context& ctx, const environment& e) {
    std::vector<model::Volume> out;
    const uint32_t mask = winapi::LogicalDrives();
    if (mask == 0) {
        ctx.Fail("volumes", "Seznam jednotek se nepodařilo přečíst.");
        return out;
    }
    for (int i = 0; i < 26; ++i) {
        if ((mask & (1u << i)) == 0) continue;
        const char letter = static_cast<char>('A' + i);
        const std::string mount{letter, ':'};
        const std::string root = mount + "\\";
        model::Volume v;
        v.Mount = mount;
        v.Kind = driveKind(winapi::DriveType(root));
        if (v.Kind.empty()) continue;
        // Floppy letters would spin up a drive (or ask for a disk); network and optical
        // drives can hang on a missing medium or server.
        const bool sized = v.Kind == "fixed" || v.Kind == "ramdisk" || (v.Kind == "removable" && letter > 'B');
        if (sized) {
            if (auto space = winapi::DiskSpace(root)) {
                v.TotalBytes = space->TotalBytes;
                v.FreeBytes = space->FreeBytes;
            }
            if (auto names = winapi::VolumeInfo(root)) {
                v.Filesystem = names->Filesystem;
                if (v.Kind == "fixed") v.Label = names->Label;
            }
        }
        if (v.Kind == "fixed") v.IsSystem = mount == e.systemDrive;
        out.push_back(std::move(v));
    }
    return out;
}

namespace {

bool smartExpected(const std::string& bus) {
    return bus == "ata" || bus == "sata" || bus == "nvme" || bus == "raid" || bus == "scsi";
}

// Only the ATA commands need a handle with read and write access; NVMe, SCSI and RAID disks
// are read the same way whether the process is elevated or not.
bool healthNeedsElevation(const std::string& bus) { return bus == "ata" || bus == "sata"; }

struct driveProbe {
    bool opened = false;
    std::optional<model::PhysicalDisk> rec;  // absent for a drive without a medium
};

// Everything asked of one drive number; runs in a task of its own, so it owns its inputs.
driveProbe probeDrive(int n, const environment& e) {
    driveProbe out;
    auto opened = winapi::OpenDiskForQuery(n);
    if (!opened) return out;
    out.opened = true;
    winapi::Disk disk = std::move(opened.value());
    const auto info = disk.Info();
    const auto size = disk.Size();
    // A card reader without a card, or a drive whose medium is out.
    if (!size && (!info || info->Removable)) return out;

    model::PhysicalDisk rec;
    rec.Index = n;
    if (info) rec.Model = info->Model();
    rec.Bus = info ? busName(info->Bus) : "unknown";
    if (size) rec.SizeBytes = *size;
    if (rec.Bus == "nvme") {
        rec.Media = "ssd";
    } else if (auto penalty = disk.SeekPenalty()) {
        rec.Media = *penalty ? "hdd" : "ssd";
    } else {
        rec.Media = "unknown";
    }
    rec.Smart = readSmart(disk, rec, e);
    out.rec = std::move(rec);
    return out;
}

}  // namespace

std::vector<model::PhysicalDisk> collectPhysical(Context& ctx, const environment& e, const physicalOptions& opts) {
    std::vector<model::PhysicalDisk> out;
    int failedRun = 0;
    bool needsElevation = false;
    // A drive's task may outlive this call when the drive hangs.
    const auto shared = std::make_shared<const environment>(e);
    for (int n = 0; n <= MaxDriveNumber && failedRun < MaxFailedOpens; ++n) {
        if (ctx.Expired()) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(ctx.Deadline() - Clock::now());
        auto probed = timed(
            std::min(opts.driveLimit, std::max(left, std::chrono::milliseconds(0))),
            [n, shared] { return probeDrive(n, *shared); }, opts.start);
        if (!probed.ok) {
            // The drive exists but hangs: say so, and go on with the others.
            ctx.Failf("physical", "Disk %d neodpověděl včas, jeho údaje chybí.", n);
            failedRun = 0;
            continue;
        }
        if (!probed.value.opened) {
            ++failedRun;
            continue;
        }
        if (!probed.value.rec) continue;
        model::PhysicalDisk& rec = *probed.value.rec;
        if (rec.Smart.Status == "unknown" && smartExpected(rec.Bus)) {
            if (healthNeedsElevation(rec.Bus) && !e.elevated)
                needsElevation = true;
            else
                ctx.Failf("smart", "Disk %d neposkytl údaje o svém stavu (SMART).", n);
        }
        out.push_back(std::move(rec));
        failedRun = 0;
    }
    if (needsElevation) ctx.Fail("smart", "Stav disku (SMART) nelze bez práv správce přečíst.");
    if (out.empty()) ctx.Fail("physical", "Fyzické disky se nepodařilo přečíst.");
    return out;
}

}  // namespace vadrelo::collect
