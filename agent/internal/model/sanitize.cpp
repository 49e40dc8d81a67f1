#include "model/sanitize.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "model/walk.hpp"
#include "parse/rfc3339.hpp"

namespace vadrelo::model {
namespace {

template <class T>
void atLeastZero(T& v) {
    if (v < 0) v = 0;
}

template <class T>
void negativeAbsent(std::optional<T>& v) {
    if (v && *v < 0) v.reset();
}

// A non-empty value outside the set becomes fallback (or empty when fallback is empty).
void nonEmptyEnum(std::string& v, ValueSet set, std::string_view fallback) {
    if (!v.empty()) v = enumOr(v, set, fallback);
}

template <class T>
void cut(std::vector<T>& list, std::size_t n) {
    if (list.size() > n) list.resize(n);
}

// A new list of at most n elements, keeping those that pass keep(), in collected order.
template <class T, class Keep>
void keepFirst(std::vector<T>& list, std::size_t n, Keep keep) {
    std::vector<T> out;
    out.reserve(std::min(list.size(), n));
    for (T& e : list) {
        if (out.size() == n) break;
        if (keep(e)) out.push_back(std::move(e));
    }
    list = std::move(out);
}

bool hasName(const auto& e) { return !e.Name.empty(); }

void sanitizeAgent(AgentInfo& a) {
    a.Build = enumOr(a.Build, sets::AgentBuild, "dev");
    if (!InEnum(a.Arch, sets::AgentArch)) a.Arch.clear();
    if (a.Version.empty()) a.Version = "0";
}

void sanitizeSystem(System& s) {
    OS& os = s.OS;
    os.Family = enumOr(os.Family, sets::OSFamily, "unknown");
    if (!MatchesOSVersion(os.Version)) os.Version = "0.0.0";
    os.Arch = enumOr(os.Arch, sets::OSArch, "x86");
    if (!os.InstallDate.empty() && !ValidDateTime(os.InstallDate)) os.InstallDate.clear();

    s.Computer.Chassis = enumOr(s.Computer.Chassis, sets::Chassis, "unknown");

    CPU& cpu = s.CPU;
    if (cpu.Name.empty()) cpu.Name = "unknown";
    atLeastZero(cpu.MHz);
    atLeastZero(cpu.PhysicalCores);
    atLeastZero(cpu.LogicalCores);

    Memory& m = s.Memory;
    atLeastZero(m.TotalMB);
    negativeAbsent(m.AvailableMB);
    negativeAbsent(m.MaxCapacityMB);
    negativeAbsent(m.SlotsTotal);
    cut(m.Modules, 64);
    for (MemoryModule& mod : m.Modules) {
        atLeastZero(mod.SizeMB);
        atLeastZero(mod.SpeedMHz);
    }

    negativeAbsent(s.UptimeSeconds);
}

void sanitizeDevice(Device& d) {
    d.Status = enumOr(d.Status, sets::DeviceStatus, "unknown");
    d.HardwareIDs = capStrings(d.HardwareIDs, 32);
    d.CompatibleIDs = capStrings(d.CompatibleIDs, 32);
    atLeastZero(d.ProblemCode);
    if (d.Driver) {
        Driver& drv = *d.Driver;
        if (!drv.Date.empty() && !ValidISODate(drv.Date)) drv.Date.clear();
        if (drv.Provider.empty() && drv.Version.empty() && drv.Date.empty() && drv.Inf.empty() &&
            drv.Description.empty()) {
            d.Driver.reset();
        }
    }
}

void sanitizeDisks(Disks& disks) {
    keepFirst(disks.Volumes, 64, [](const Volume& v) { return MatchesVolumeMount(v.Mount); });
    for (Volume& v : disks.Volumes) {
        v.Kind = enumOr(v.Kind, sets::VolumeKind, "unknown");
        negativeAbsent(v.TotalBytes);
        negativeAbsent(v.FreeBytes);
    }

    cut(disks.Physical, 64);
    for (PhysicalDisk& p : disks.Physical) {
        atLeastZero(p.Index);
        nonEmptyEnum(p.Bus, sets::DiskBus, "unknown");
        nonEmptyEnum(p.Media, sets::DiskMedia, "unknown");
        negativeAbsent(p.SizeBytes);
        Smart& sm = p.Smart;
        sm.Status = enumOr(sm.Status, sets::SmartStatus, "unknown");
        negativeAbsent(sm.PowerOnHours);
        negativeAbsent(sm.ReallocatedSectors);
        negativeAbsent(sm.PendingSectors);
        negativeAbsent(sm.WearPercentUsed);
    }

    cut(disks.SpaceUsage, 64);
    for (SpaceUsage& u : disks.SpaceUsage) {
        u.ID = enumOr(u.ID, sets::SpaceUsageID, "other");
        atLeastZero(u.Bytes);
        negativeAbsent(u.Files);
    }
}

void sanitizeAutostart(std::vector<AutostartEntry>& list) {
    keepFirst(list, 3000, hasName<AutostartEntry>);
    for (AutostartEntry& e : list) {
        e.Source = enumOr(e.Source, sets::AutostartSource, "other");
        e.Scope = enumOr(e.Scope, sets::AutostartScope, "machine");
        nonEmptyEnum(e.ServiceStart, sets::ServiceStart, "");
    }
}

void sanitizeApplications(std::vector<Application>& list) {
    keepFirst(list, 5000, hasName<Application>);
    for (Application& a : list) {
        a.Scope = enumOr(a.Scope, sets::ApplicationScope, "machine");
        nonEmptyEnum(a.Kind, sets::ApplicationKind, "");
        if (!a.InstallDate.empty() && !ValidISODate(a.InstallDate)) a.InstallDate.clear();
        atLeastZero(a.SizeKB);
    }
}

void sanitizeSecurity(Security& s) {
    keepFirst(s.Antivirus, 16, hasName<Antivirus>);
    if (s.SecurityCenter) {
        SecurityCenter& sc = *s.SecurityCenter;
        nonEmptyEnum(sc.Antivirus, sets::SecurityCenterHealth, "unknown");
        nonEmptyEnum(sc.Firewall, sets::SecurityCenterHealth, "unknown");
        nonEmptyEnum(sc.AutoUpdate, sets::SecurityCenterHealth, "unknown");
    }
    negativeAbsent(s.Defender.SignatureAgeDays);

    WindowsUpdate& wu = s.WindowsUpdate;
    nonEmptyEnum(wu.AutoUpdate, sets::WindowsUpdateMode, "unknown");
    if (!wu.LastInstall.empty() && !ValidDateTime(wu.LastInstall)) wu.LastInstall.clear();
    if (!wu.LastCheck.empty() && !ValidDateTime(wu.LastCheck)) wu.LastCheck.clear();

    keepFirst(s.BrowserExtensions, 1000, [](const BrowserExtension& e) { return !e.ID.empty(); });
    for (BrowserExtension& e : s.BrowserExtensions) e.Browser = enumOr(e.Browser, sets::Browser, "other");

    negativeAbsent(s.HostsFileCustomEntries);
}

void sanitizeErrors(std::vector<ErrorEntry>& list) {
    keepFirst(list, 200, [](const ErrorEntry& e) { return !e.Message.empty(); });
    for (ErrorEntry& e : list) {
        if (e.Section.empty()) e.Section = "agent";
    }
}

}  // namespace

std::string sanitizeText(const Field& field, const std::string& text) {
    if (cleanAndWithin(text, field.Max())) return text;
    std::string cleaned = cleanText(text);
    std::string out = TruncateRunes(cleaned, field.Max());
    // A cut can expose trailing white space, which a second pass would trim; trimming it
    // here keeps the sanitiser idempotent.
    return out.size() < cleaned.size() ? cleanText(out) : out;
}

std::vector<std::string> capStrings(const std::vector<std::string>& list, std::size_t n) {
    std::vector<std::string> out;
    for (const std::string& s : list) {
        if (out.size() == n) break;
        if (!s.empty()) out.push_back(s);
    }
    return out;
}

void Sanitize(Diagnostics& doc) { Sanitize(doc, std::chrono::system_clock::now()); }

void Sanitize(Diagnostics& doc, std::chrono::system_clock::time_point now) {
    doc.SchemaVersion = CurrentSchemaVersion;
    WalkStrings(doc, sanitizeText);
    sanitizeAgent(doc.Agent);
    if (!ValidDateTime(doc.CollectedAt)) doc.CollectedAt = parse::FormatRFC3339(now);
    atLeastZero(doc.DurationMs);
    doc.Locale = enumOr(doc.Locale, sets::Locale, "cs");
    if (!MatchesMachineID(doc.MachineID)) doc.MachineID.clear();
    sanitizeSystem(doc.System);
    cut(doc.Devices, 2000);
    for (Device& d : doc.Devices) sanitizeDevice(d);
    sanitizeDisks(doc.Disks);
    sanitizeAutostart(doc.Autostart);
    sanitizeApplications(doc.Applications);
    sanitizeSecurity(doc.Security);
    sanitizeErrors(doc.Errors);
}

}  // namespace vadrelo::model
