// The diagnostics document: one snapshot of a PC, uploaded to the service or saved offline.
// Each record declares its fields once (JSON key, omission rule, attributes); the JSON
// writer, WalkStrings and the published schema all read that declaration.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/field.hpp"
#include "model/value_sets.hpp"

namespace vadrelo::model {

// Serves both as the default of Diagnostics::SchemaVersion and as the value its Exactly attribute
// names, so a change here moves the two together.
inline constexpr int CurrentSchemaVersion = 1;

struct AgentInfo {
    std::string Version{};
    std::string Build{};
    std::string Toolchain{};
    std::string Arch{};
    // Three states: true, false and not known. The optional members of the other records follow
    // the same scheme and are declared OmitAbsent, which keeps a real false or zero apart from a
    // missing answer.
    std::optional<bool> Elevated{};

    // Calls f once per member, in this order, passing the member itself as an lvalue. Because
    // fields is not const, a visitor can change members in place, and a const record cannot be
    // visited directly. A member left out here would be unseen by whatever reads the declaration.
    template <class F>
    void fields(F&& f) {
        f(Version, "version", Always, Fallback{"0"});
        f(Build, "build", Always, NoScrub, OneOf{sets::AgentBuild}, Fallback{"dev"});
        // The JSON key differs from the member name. Readers of the document depend on the key, so
        // renaming the member must not change it.
        f(Toolchain, "go", OmitEmpty, NoScrub);
        f(Arch, "arch", OmitEmpty, NoScrub, OneOf{sets::AgentArch});
        f(Elevated, "elevated", OmitAbsent);
    }
};

// Both texts are declared NonEmpty, but only Section names a fallback, so whoever adds an entry
// has to supply a message.
struct ErrorEntry {
    std::string Section{};
    std::string Message{};

    template <class F>
    void fields(F&& f) {
        // The section name carries NoScrub and the message below does not, since the message is
        // free text.
        f(Section, "section", Always, Max{64}, NoScrub, NonEmpty, Fallback{"agent"});
        f(Message, "message", Always, Max{500}, NonEmpty);
    }
};

struct OS {
    std::string Family{};
    std::string ProductName{};
    std::string Version{};
    // The numbers are optional while the Version string is declared Always with the fallback
    // "0.0.0". Check these for absence rather than parsing Version to learn whether the version is
    // known.
    std::optional<int> Major{};
    std::optional<int> Minor{};
    std::optional<int> Build{};
    std::string ServicePack{};
    std::string DisplayVersion{};
    std::string EditionID{};
    std::string Arch{};
    std::string InstallDate{};
    std::string UILanguage{};

    template <class F>
    void fields(F&& f) {
        f(Family, "family", Always, NoScrub, OneOf{sets::OSFamily}, Fallback{"unknown"});
        f(ProductName, "product_name", OmitEmpty);
        f(Version, "version", Always, NoScrub, Matches{OSVersionPattern}, Fallback{"0.0.0"});
        f(Major, "major", OmitAbsent);
        f(Minor, "minor", OmitAbsent);
        f(Build, "build", OmitAbsent);
        f(ServicePack, "service_pack", OmitEmpty);
        f(DisplayVersion, "display_version", OmitEmpty);
        f(EditionID, "edition_id", OmitEmpty);
        // The fallback is a real architecture, not "unknown" as for Family, so in the document it
        // looks the same as a detected x86.
        f(Arch, "arch", Always, NoScrub, OneOf{sets::OSArch}, Fallback{"x86"});
        // A date with time, unlike Application::InstallDate, which uses the plain date format and
        // a pattern.
        f(InstallDate, "install_date", OmitEmpty, NoScrub, Formatted{Format::DateTime});
        f(UILanguage, "ui_language", OmitEmpty, NoScrub);
    }
};

struct Computer {
    std::string Manufacturer{};
    std::string Model{};
    std::string Family{};
    std::string SKU{};
    std::string Serial{};
    std::string Chassis{};
    // Not known stays distinct from false, so a reader must not take a missing value for a
    // physical machine.
    std::optional<bool> IsVirtual{};

    template <class F>
    void fields(F&& f) {
        f(Manufacturer, "manufacturer", OmitEmpty);
        f(Model, "model", OmitEmpty);
        f(Family, "family", OmitEmpty);
        f(SKU, "sku", OmitEmpty);
        f(Serial, "serial", OmitEmpty);
        // The one member here that is declared Always; with nothing else known, the record still
        // has its chassis.
        f(Chassis, "chassis", Always, NoScrub, OneOf{sets::Chassis}, Fallback{"unknown"});
        f(IsVirtual, "is_virtual", OmitAbsent);
    }
};

// No member is declared Always, so a record may hold nothing at all. System keeps it in an
// optional, which separates a missing board record from an empty one.
struct Baseboard {
    std::string Manufacturer{};
    std::string Product{};
    std::string Version{};

    template <class F>
    void fields(F&& f) {
        f(Manufacturer, "manufacturer", OmitEmpty);
        f(Product, "product", OmitEmpty);
        f(Version, "version", OmitEmpty);
    }
};

struct BIOS {
    std::string Vendor{};
    std::string Version{};
    // Free text: it has neither the pattern nor the date format of Driver::Date, so do not parse
    // it as an ISO date.
    std::string Date{};
    std::optional<bool> UEFI{};
    std::optional<bool> SecureBoot{};
    std::optional<bool> TPMPresent{};
    std::string TPMVersion{};

    template <class F>
    void fields(F&& f) {
        f(Vendor, "vendor", OmitEmpty);
        f(Version, "version", OmitEmpty);
        f(Date, "date", OmitEmpty);
        f(UEFI, "uefi", OmitAbsent);
        f(SecureBoot, "secure_boot", OmitAbsent);
        f(TPMPresent, "tpm_present", OmitAbsent);
        f(TPMVersion, "tpm_version", OmitEmpty);
    }
};

struct CPU {
    std::string Name{};
    std::string Vendor{};
    std::string Identifier{};
    // A plain int declared OmitEmpty, as are the two core counts: zero is the only way to say not
    // known, which works because no real processor has a zero here.
    int MHz = 0;
    int PhysicalCores = 0;
    int LogicalCores = 0;
    // An optional can carry the three outcomes of cpuid::Answer: supported, not supported and not
    // known.
    std::optional<bool> Supports64Bit{};

    template <class F>
    void fields(F&& f) {
        f(Name, "name", Always, Fallback{"unknown"});
        f(Vendor, "vendor", OmitEmpty);
        f(Identifier, "identifier", OmitEmpty);
        f(MHz, "mhz", OmitEmpty, NonNegative);
        f(PhysicalCores, "physical_cores", OmitEmpty, NonNegative);
        f(LogicalCores, "logical_cores", OmitEmpty, NonNegative);
        f(Supports64Bit, "supports_64bit", OmitAbsent);
    }
};

struct MemoryModule {
    std::string Slot{};
    int64_t SizeMB = 0;
    std::string Type{};
    int SpeedMHz = 0;
    std::string Manufacturer{};
    std::string PartNumber{};

    template <class F>
    void fields(F&& f) {
        f(Slot, "slot", OmitEmpty);
        // Declared Always, so a module of unknown size keeps its place with 0, whereas a SpeedMHz
        // of 0 counts as empty.
        f(SizeMB, "size_mb", Always, NonNegative);
        f(Type, "type", OmitEmpty);
        f(SpeedMHz, "speed_mhz", OmitEmpty, NonNegative);
        f(Manufacturer, "manufacturer", OmitEmpty);
        f(PartNumber, "part_number", OmitEmpty);
    }
};

struct Memory {
    // Not optional: an unknown total can only be 0. The members below can be absent instead.
    int64_t TotalMB = 0;
    std::optional<int64_t> AvailableMB{};
    // Kept apart from the length of Modules, because a board can have empty slots.
    std::optional<int> SlotsTotal{};
    std::optional<int64_t> MaxCapacityMB{};
    std::vector<MemoryModule> Modules{};

    template <class F>
    void fields(F&& f) {
        f(TotalMB, "total_mb", Always, NonNegative);
        f(AvailableMB, "available_mb", OmitAbsent, NonNegative);
        f(SlotsTotal, "slots_total", OmitAbsent, NonNegative);
        f(MaxCapacityMB, "max_capacity_mb", OmitAbsent, NonNegative);
        f(Modules, "modules", OmitEmpty, Cap{64});
    }
};

struct System {
    // The model:: prefix is needed where a member has the name of its type: inside the struct the
    // plain name then means the member, and compilers may reject the declaration without it.
    model::OS OS{};
    model::Computer Computer{};
    std::optional<model::Baseboard> Baseboard{};
    std::optional<model::BIOS> BIOS{};
    model::CPU CPU{};
    model::Memory Memory{};
    std::optional<int64_t> UptimeSeconds{};

    template <class F>
    void fields(F&& f) {
        // Operating system, computer, processor and memory are declared Always, even when nothing
        // was filled in; the board and firmware records may be absent.
        f(OS, "os", Always);
        f(Computer, "computer", Always);
        f(Baseboard, "baseboard", OmitAbsent);
        f(BIOS, "bios", OmitAbsent);
        f(CPU, "cpu", Always);
        f(Memory, "memory", Always);
        f(UptimeSeconds, "uptime_seconds", OmitAbsent, NonNegative);
    }
};

struct Driver {
    std::string Provider{};
    std::string Version{};
    std::string Date{};
    std::string Inf{};
    std::string Description{};

    template <class F>
    void fields(F&& f) {
        f(Provider, "provider", OmitEmpty);
        f(Version, "version", OmitEmpty);
        // The pattern and the date format apply together, so a provider's own notation has to be
        // converted to an ISO date before it is stored.
        f(Date, "date", OmitEmpty, NoScrub, Matches{ISODatePattern}, Formatted{Format::Date});
        f(Inf, "inf", OmitEmpty);
        f(Description, "description", OmitEmpty);
    }
};

struct Device {
    std::string Name{};
    std::string Class{};
    std::string Manufacturer{};
    std::string InstanceID{};
    std::vector<std::string> HardwareIDs{};
    std::vector<std::string> CompatibleIDs{};
    std::string Status{};
    // Zero is Windows' value for a device without a problem, and OmitEmpty treats it as nothing to
    // report.
    int ProblemCode = 0;
    std::optional<model::Driver> Driver{};

    template <class F>
    void fields(F&& f) {
        f(Name, "name", Always);
        f(Class, "class", OmitEmpty);
        f(Manufacturer, "manufacturer", OmitEmpty);
        f(InstanceID, "instance_id", OmitEmpty);
        // Declared Always where CompatibleIDs is OmitEmpty: a device without hardware IDs still
        // shows the key with an empty list.
        f(HardwareIDs, "hardware_ids", Always, Cap{32}, NonEmpty);
        f(CompatibleIDs, "compatible_ids", OmitEmpty, Cap{32}, NonEmpty);
        f(Status, "status", Always, NoScrub, OneOf{sets::DeviceStatus}, Fallback{"unknown"});
        f(ProblemCode, "problem_code", OmitEmpty, NonNegative);
        f(Driver, "driver", OmitAbsent);
    }
};

struct Volume {
    std::string Mount{};
    std::string Label{};
    std::string Filesystem{};
    std::string Kind{};
    std::optional<int64_t> TotalBytes{};
    // Optional because zero is a real answer: a full volume has 0 bytes free, which must not look
    // like a volume that could not be measured.
    std::optional<int64_t> FreeBytes{};
    std::optional<bool> IsSystem{};

    template <class F>
    void fields(F&& f) {
        // Has a pattern but no fallback, so the collector must supply a mount in the expected
        // form.
        f(Mount, "mount", Always, NoScrub, Matches{VolumeMountPattern});
        f(Label, "label", OmitEmpty);
        f(Filesystem, "filesystem", OmitEmpty);
        f(Kind, "kind", Always, NoScrub, OneOf{sets::VolumeKind}, Fallback{"unknown"});
        f(TotalBytes, "total_bytes", OmitAbsent, NonNegative);
        f(FreeBytes, "free_bytes", OmitAbsent, NonNegative);
        f(IsSystem, "is_system", OmitAbsent);
    }
};

struct Smart {
    std::string Status{};
    std::optional<int> TemperatureC{};
    std::optional<int64_t> PowerOnHours{};
    // For the error counters 0 is good news and absence means not known; storing 0 for a failed
    // read would make a disk look healthy.
    std::optional<int64_t> ReallocatedSectors{};
    std::optional<int64_t> PendingSectors{};
    std::optional<int> WearPercentUsed{};
    std::optional<int64_t> MediaErrors{};  // NVMe media and data integrity errors

    template <class F>
    void fields(F&& f) {
        f(Status, "status", Always, NoScrub, OneOf{sets::SmartStatus}, Fallback{"unknown"});
        // Without NonNegative, unlike the other numbers here, since a Celsius reading can be below
        // zero.
        f(TemperatureC, "temperature_c", OmitAbsent);
        f(PowerOnHours, "power_on_hours", OmitAbsent, NonNegative);
        f(ReallocatedSectors, "reallocated_sectors", OmitAbsent, NonNegative);
        f(PendingSectors, "pending_sectors", OmitAbsent, NonNegative);
        // No upper limit is declared: NVMe drives may report more than 100 percent of their rated
        // wear.
        f(WearPercentUsed, "wear_percent_used", OmitAbsent, NonNegative);
        f(MediaErrors, "media_errors", OmitAbsent, NonNegative);
    }
};

struct PhysicalDisk {
    int Index = 0;
    std::string Model{};
    std::string Bus{};
    std::string Media{};
    std::optional<int64_t> SizeBytes{};
    model::Smart Smart{};

    template <class F>
    void fields(F&& f) {
        // Declared Always because 0 is a valid index, the first disk in Windows' numbering, and
        // not a sign of a missing value.
        f(Index, "index", Always, NonNegative);
        f(Model, "model", OmitEmpty);
        // Bus and Media may be left out when empty, while the Status inside Smart is declared
        // Always.
        f(Bus, "bus", OmitEmpty, NoScrub, OneOf{sets::DiskBus}, Fallback{"unknown"});
        f(Media, "media", OmitEmpty, NoScrub, OneOf{sets::DiskMedia}, Fallback{"unknown"});
        f(SizeBytes, "size_bytes", OmitAbsent, NonNegative);
        f(Smart, "smart", Always);
    }
};

struct SpaceUsage {
    std::string ID{};
    std::string Path{};
    int64_t Bytes = 0;
    std::optional<int64_t> Files{};
    // A plain bool with OmitEmpty: false is the empty value, so a reader has to take a missing key
    // as false.
    bool Truncated = false;

    template <class F>
    void fields(F&& f) {
        f(ID, "id", Always, NoScrub, OneOf{sets::SpaceUsageID}, Fallback{"other"});
        f(Path, "path", OmitEmpty);
        f(Bytes, "bytes", Always, NonNegative);
        f(Files, "files", OmitAbsent, NonNegative);
        f(Truncated, "truncated", OmitEmpty);
    }
};

struct Disks {
    std::vector<Volume> Volumes{};
    std::vector<PhysicalDisk> Physical{};
    std::vector<model::SpaceUsage> SpaceUsage{};

    template <class F>
    void fields(F&& f) {
        // Volumes and Physical are declared Always, so they appear as lists even with no entries;
        // SpaceUsage may be missing.
        f(Volumes, "volumes", Always, Cap{64});
        f(Physical, "physical", Always, Cap{64});
        f(SpaceUsage, "space_usage", OmitEmpty, Cap{64});
    }
};

struct AutostartEntry {
    std::string Name{};
    std::string Command{};
    std::string Source{};
    std::string Scope{};
    std::string Location{};
    std::optional<bool> Enabled{};
    std::string Publisher{};
    std::optional<bool> FileExists{};
    std::string ServiceStart{};
    std::optional<bool> ServiceRunning{};

    template <class F>
    void fields(F&& f) {
        // NonEmpty without a fallback: an entry needs a real name before it is added.
        f(Name, "name", Always, NonEmpty);
        // Has a limit of its own, 2048, as command lines with their arguments can be long.
        f(Command, "command", OmitEmpty, Max{2048});
        f(Source, "source", Always, NoScrub, OneOf{sets::AutostartSource}, Fallback{"other"});
        f(Scope, "scope", Always, NoScrub, OneOf{sets::AutostartScope}, Fallback{"machine"});
        f(Location, "location", OmitEmpty);
        f(Enabled, "enabled", OmitAbsent);
        f(Publisher, "publisher", OmitEmpty);
        f(FileExists, "file_exists", OmitAbsent);
        // Unlike Source and Scope this has no fallback, and empty is a normal value for it.
        f(ServiceStart, "service_start", OmitEmpty, NoScrub, OneOf{sets::ServiceStart});
        f(ServiceRunning, "service_running", OmitAbsent);
    }
};

struct Application {
    std::string Name{};
    std::string Version{};
    std::string Publisher{};
    std::string InstallDate{};
    // Zero stands for an unknown size; unlike the byte counts of Volume there is no separate
    // absent state.
    int64_t SizeKB = 0;
    std::string Scope{};
    std::optional<bool> HasUninstaller{};
    std::string Kind{};

    template <class F>
    void fields(F&& f) {
        f(Name, "name", Always, NonEmpty);
        f(Version, "version", OmitEmpty);
        f(Publisher, "publisher", OmitEmpty);
        f(InstallDate, "install_date", OmitEmpty, NoScrub, Matches{ISODatePattern}, Formatted{Format::Date});
        f(SizeKB, "size_kb", OmitEmpty, NonNegative);
        f(Scope, "scope", Always, NoScrub, OneOf{sets::ApplicationScope}, Fallback{"machine"});
        f(HasUninstaller, "has_uninstaller", OmitAbsent);
        f(Kind, "kind", OmitEmpty, NoScrub, OneOf{sets::ApplicationKind});
    }
};

struct Antivirus {
    std::string Name{};
    // A product can be listed although its state is not known, so neither flag may be read as
    // false when absent.
    std::optional<bool> Enabled{};
    std::optional<bool> UpToDate{};

    template <class F>
    void fields(F&& f) {
        f(Name, "name", Always, NonEmpty);
        f(Enabled, "enabled", OmitAbsent);
        f(UpToDate, "up_to_date", OmitAbsent);
    }
};

// The three members draw on one value set, SecurityCenterHealth. Antivirus here is a health word,
// not the product list of the same name in Security.
struct SecurityCenter {
    std::string Antivirus{};
    std::string Firewall{};
    std::string AutoUpdate{};

    template <class F>
    void fields(F&& f) {
        f(Antivirus, "antivirus", OmitEmpty, NoScrub, OneOf{sets::SecurityCenterHealth}, Fallback{"unknown"});
        f(Firewall, "firewall", OmitEmpty, NoScrub, OneOf{sets::SecurityCenterHealth}, Fallback{"unknown"});
        f(AutoUpdate, "auto_update", OmitEmpty, NoScrub, OneOf{sets::SecurityCenterHealth}, Fallback{"unknown"});
    }
};

// Each profile is known or unknown by itself. Security declares the record Always, so with no
// profile known it is an empty object rather than a missing key.
struct Firewall {
    std::optional<bool> DomainEnabled{};
    std::optional<bool> PrivateEnabled{};
    std::optional<bool> PublicEnabled{};

    template <class F>
    void fields(F&& f) {
        f(DomainEnabled, "domain_enabled", OmitAbsent);
        f(PrivateEnabled, "private_enabled", OmitAbsent);
        f(PublicEnabled, "public_enabled", OmitAbsent);
    }
};

struct Defender {
    // A plain bool declared Always: false is written out, and it is also what a record nobody has
    // filled in says.
    bool Present = false;
    std::optional<bool> RealtimeEnabled{};
    std::string SignatureVersion{};
    // Optional since 0 is a real age, that of signatures updated today.
    std::optional<int> SignatureAgeDays{};

    template <class F>
    void fields(F&& f) {
        f(Present, "present", Always);
        f(RealtimeEnabled, "realtime_enabled", OmitAbsent);
        f(SignatureVersion, "signature_version", OmitEmpty);
        f(SignatureAgeDays, "signature_age_days", OmitAbsent, NonNegative);
    }
};

struct WindowsUpdate {
    std::string AutoUpdate{};
    std::string LastInstall{};
    std::string LastCheck{};
    std::optional<bool> PendingReboot{};

    template <class F>
    void fields(F&& f) {
        f(AutoUpdate, "auto_update", OmitEmpty, NoScrub, OneOf{sets::WindowsUpdateMode}, Fallback{"unknown"});
        // Both times are strings in date-time form; an empty string means not known and leaves the
        // key out.
        f(LastInstall, "last_install", OmitEmpty, NoScrub, Formatted{Format::DateTime});
        f(LastCheck, "last_check", OmitEmpty, NoScrub, Formatted{Format::DateTime});
        f(PendingReboot, "pending_reboot", OmitAbsent);
    }
};

struct BrowserExtension {
    std::string Browser{};
    std::string ID{};
    std::string Name{};
    std::string Version{};
    std::optional<bool> Enabled{};

    template <class F>
    void fields(F&& f) {
        f(Browser, "browser", Always, NoScrub, OneOf{sets::Browser}, Fallback{"other"});
        // The ID must be present while Name may be empty, so identify an extension by Browser and
        // ID, not by its name.
        f(ID, "id", Always, NonEmpty);
        f(Name, "name", OmitEmpty);
        f(Version, "version", OmitEmpty);
        f(Enabled, "enabled", OmitAbsent);
    }
};

struct Security {
    std::vector<model::Antivirus> Antivirus{};
    std::optional<model::SecurityCenter> SecurityCenter{};
    model::Firewall Firewall{};
    model::Defender Defender{};
    std::optional<bool> UACEnabled{};
    model::WindowsUpdate WindowsUpdate{};
    std::vector<BrowserExtension> BrowserExtensions{};
    // Zero says that no custom entries were found; absence says that the number is not known.
    std::optional<int> HostsFileCustomEntries{};
    std::optional<bool> ProxyEnabled{};
    std::optional<bool> RemoteDesktopEnabled{};

    template <class F>
    void fields(F&& f) {
        f(Antivirus, "antivirus", Always, Cap{16});
        f(SecurityCenter, "security_center", OmitAbsent);
        f(Firewall, "firewall", Always);
        f(Defender, "defender", Always);
        f(UACEnabled, "uac_enabled", OmitAbsent);
        f(WindowsUpdate, "windows_update", Always);
        // Extensions of all browsers share this one list and its limit of 1000.
        f(BrowserExtensions, "browser_extensions", Always, Cap{1000});
        f(HostsFileCustomEntries, "hosts_file_custom_entries", OmitAbsent, NonNegative);
        f(ProxyEnabled, "proxy_enabled", OmitAbsent);
        f(RemoteDesktopEnabled, "remote_desktop_enabled", OmitAbsent);
    }
};

struct Diagnostics {
    int SchemaVersion = CurrentSchemaVersion;
    AgentInfo Agent{};
    std::string CollectedAt{};
    int64_t DurationMs = 0;
    std::string Locale{};
    std::string MachineID{};
    model::System System{};
    std::vector<Device> Devices{};
    model::Disks Disks{};
    std::vector<AutostartEntry> Autostart{};
    std::vector<Application> Applications{};
    model::Security Security{};
    std::vector<ErrorEntry> Errors{};

    template <class F>
    void fields(F&& f) {
        // Exactly ties the document to the current schema; setting SchemaVersion to another number
        // breaks its own declaration.
        f(SchemaVersion, "schema_version", Always, Exactly{CurrentSchemaVersion});
        f(Agent, "agent", Always);
        f(CollectedAt, "collected_at", Always, NoScrub, Formatted{Format::DateTime});
        f(DurationMs, "duration_ms", Always, NonNegative);
        // The fallback agrees with i18n::Normalize, which also answers "cs" for a language it does
        // not recognise.
        f(Locale, "locale", Always, NoScrub, OneOf{sets::Locale}, Fallback{"cs"});
        f(MachineID, "machine_id", OmitEmpty, NoScrub, Matches{MachineIDPattern});
        f(System, "system", Always);
        // The limits differ by list: 2000 devices, 3000 autostart entries, 5000 applications and
        // 200 errors. Raising one also changes the published schema, which is read from this
        // declaration.
        f(Devices, "devices", Always, Cap{2000});
        f(Disks, "disks", Always);
        f(Autostart, "autostart", Always, Cap{3000});
        f(Applications, "applications", Always, Cap{5000});
        f(Security, "security", Always);
        // Declared Always, so a run without errors shows an empty list instead of leaving the
        // reader to guess.
        f(Errors, "errors", Always, Cap{200});
    }
};

}  // namespace vadrelo::model
