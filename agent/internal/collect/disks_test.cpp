/*
 * Checks which records and error entries come out of the volume, physical disk and health code
 * when Windows is replaced by a FakeMachine. A test describes the machine first, puts it in place
 * with a FakeMachineScope, and then calls the collect function with a Context that gathers the
 * errors. The machine has to outlive every task that queries it, which matters for the test with a
 * hanging drive. Results are mostly compared as JSON, so a field that was never set shows up as
 * missing instead of as zero.
 */
#include "collect/disks.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "collect/disks_fixture_test.hpp"
#include "collect/hung_tasks_test.hpp"
#include "collect/system_fixture_test.hpp"
#include "model/json.hpp"
#include "winapi/fake/install.hpp"

namespace vadrelo::collect {
namespace {

using testutil::DiskSpec;
using winapi::fake::Drive;
using winapi::fake::FakeMachine;

// Fifty seconds is well above the 8 second DriveAnswerLimit, so in these tests the limit per drive
// applies and not the section's own deadline.
Context disksContext() { return Context("disks", Clock::now() + std::chrono::seconds(50)); }

// Goes through the model's own serializer, so the tests also see which optional fields are left
// out of the report.
template <class T>
nlohmann::json asJSON(const T& v) {
    model::Diagnostics d;
    // The choice is made at compile time because the two members have different types; whatever is
    // not a vector of volumes is assigned to Physical.
    if constexpr (std::is_same_v<T, std::vector<model::Volume>>)
        d.Disks.Volumes = v;
    else
        d.Disks.Physical = v;
    const auto j = nlohmann::json::parse(model::ToJSON(d, false)).at("disks");
    return std::is_same_v<T, std::vector<model::Volume>> ? j.at("volumes") : j.at("physical");
}

// The drive is written without a backslash because collectVolumes compares it with the mount text,
// "C:", to set IsSystem.
environment systemOnC(bool elevated = false) {
    environment e;
    e.systemDrive = "C:";
    e.elevated = elevated;
    e.major = 10;
    return e;
}

TEST(DriveTables, KindsAndBuses) {
    // Code 1 gives an empty kind, which is how collectVolumes knows to drop a letter; 7 lies just
    // past the known codes and falls to the default.
    const std::pair<uint32_t, const char*> kinds[] = {{0, "unknown"}, {1, ""},      {2, "removable"}, {3, "fixed"},
                                                      {4, "network"}, {5, "cdrom"}, {6, "ramdisk"},   {7, "unknown"}};
    for (const auto& [code, kind] : kinds) EXPECT_EQ(driveKind(code), kind) << code;
    // 4 and 5 are gaps between known codes and 18 follows the last one, so they check that the
    // default branch answers "other" rather than a neighbour's name.
    const std::pair<uint32_t, const char*> buses[] = {
        {0, "unknown"},  {1, "scsi"},     {2, "ata"},   {3, "ata"},    {4, "other"},
        {5, "other"},    {6, "scsi"},     {7, "usb"},   {8, "raid"},   {9, "scsi"},
        {10, "scsi"},    {11, "sata"},    {12, "sd"},   {13, "sd"},    {14, "virtual"},
        {15, "virtual"}, {16, "virtual"}, {17, "nvme"}, {18, "other"}, {0x7FFFFFFF, "other"}};
    for (const auto& [code, bus] : buses) EXPECT_EQ(busName(code), bus) << code;
}

// The drives that must not be queried are given names and sizes anyway. If collectVolumes asked
// them, those values would appear in the JSON and the comparison would fail.
TEST(CollectVolumes, KindsDecideWhatIsAsked) {
    FakeMachine m;
    const winapi::VolumeNames names{"Data", "NTFS"};
    const winapi::VolumeSpace space{100, 40};
    m.drives['A'] = {winapi::DriveRemovable, names, space};
    m.drives['B'] = {winapi::DriveRemovable, names, space};
    m.drives['C'] = {winapi::DriveFixed, winapi::VolumeNames{"System", "NTFS"}, winapi::VolumeSpace{500, 200}};
    m.drives['D'] = {winapi::DriveCDROM, names, space};
    // The first removable letter here past B, so it is sized. Its label STICK must be missing from
    // the result, as labels are kept for fixed drives alone.
    m.drives['E'] = {winapi::DriveRemovable, winapi::VolumeNames{"STICK", "FAT32"}, winapi::VolumeSpace{16, 8}};
    m.drives['F'] = {winapi::DriveFixed, std::nullopt, std::nullopt};  // queries fail
    m.drives['G'] = {winapi::DriveNoRootDir, names, space};
    m.drives['R'] = {winapi::DriveRAMDisk, names, space};
    // Type 9 is not a known code: the letter is still listed, as "unknown", but without sizes.
    m.drives['X'] = {9, names, space};
    m.drives['Z'] = {winapi::DriveRemote, names, space};
    winapi::fake::FakeMachineScope scope(m);
    Context ctx = disksContext();
    const auto got = asJSON(collectVolumes(ctx, systemOnC()));
    // G is absent because it has no root. "is_system" appears on fixed drives alone: true for C,
    // false for F.
    const auto want = nlohmann::json::parse(R"([
      {"mount": "A:", "kind": "removable"},
      {"mount": "B:", "kind": "removable"},
      {"mount": "C:", "label": "System", "filesystem": "NTFS", "kind": "fixed", "total_bytes": 500, "free_bytes": 200, "is_system": true},
      {"mount": "D:", "kind": "cdrom"},
      {"mount": "E:", "filesystem": "FAT32", "kind": "removable", "total_bytes": 16, "free_bytes": 8},
      {"mount": "F:", "kind": "fixed", "is_system": false},
      {"mount": "R:", "filesystem": "NTFS", "kind": "ramdisk", "total_bytes": 100, "free_bytes": 40},
      {"mount": "X:", "kind": "unknown"},
      {"mount": "Z:", "kind": "network"}
    ])");
    EXPECT_EQ(got, want) << got.dump(1);
    // The failed queries on F leave its fields empty without adding an error entry.
    EXPECT_TRUE(ctx.Errors().empty());
}

// A machine with no drives yields an empty letter mask, which collectVolumes treats as a failed
// read and not as a computer without volumes.
TEST(CollectVolumes, NoLettersIsAnError) {
    FakeMachine m;
    winapi::fake::FakeMachineScope scope(m);
    Context ctx = disksContext();
    EXPECT_TRUE(collectVolumes(ctx, systemOnC()).empty());
    EXPECT_EQ(testutil::entries(ctx),
              std::vector<std::string>{"disks.volumes: Seznam jednotek se nepodařilo přečíst."});
}

// The base for most disk cases. Its prediction says "no failure" but carries no vendor bytes, so
// it gives status "ok" with no values, and its read-write open is refused even for an elevated
// run.
DiskSpec sataHDD() {
    DiskSpec s;
    s.vendor = "";
    s.product = "WDC WD10EZEX-08WN4A0";
    s.bus = 11;
    s.size = 1000204886016;
    s.seekPenalty = true;
    s.predictFailure = false;
    return s;
}

DiskSpec nvmeSSD() {
    DiskSpec s;
    s.vendor = "Samsung";
    s.product = "SSD 980 PRO 1TB";
    s.bus = 17;
    s.size = 1000204886016;
    // 318 kelvin is reported as 318 - 273 = 45 degrees. Warning 0x02 still counts as "ok", whereas
    // 0x04 in the ReadSmart cases gives "failing".
    s.nvmeLog = parse::NVMeLogBuilder().warning(0x02).kelvin(318).used(7).hours(1500).bytes();
    return s;
}

// The machine has the drives in present, and a number not in it cannot be opened; listed is what
// the probe should find.
struct ProbeCase {
    const char* name;
    std::vector<int> present;
    std::vector<int> listed;
};

// The run of failures is checked before each number is tried. With disks 0, 2 and 11, numbers 3 to
// 10 bring the count to 8 and 11 is never asked; with 10 in place of 11 the count is 7 when 10
// opens, and it goes back to 0.
TEST(CollectPhysical, ProbeSkipsGapsAndStopsAfterEightFailures) {
    const ProbeCase cases[] = {
        {"gap at 1", {0, 2}, {0, 2}},
        {"eight failures 3..10 stop before 11", {0, 2, 11}, {0, 2}},
        {"seven failures 3..9 then 10", {0, 2, 10}, {0, 2, 10}},
        {"first disk at 7", {7}, {7}},
        {"first disk at 8 is never reached", {8}, {}},
        {"last number 63", {0, 7, 14, 21, 28, 35, 42, 49, 56, 63, 64}, {0, 7, 14, 21, 28, 35, 42, 49, 56, 63}},
    };
    for (const auto& c : cases) {
        FakeMachine m;
        for (int n : c.present) testutil::AddDisk(m, n, sataHDD());
        winapi::fake::FakeMachineScope scope(m);
        Context ctx = disksContext();
        std::vector<int> got;
        for (const auto& d : collectPhysical(ctx, systemOnC(true))) got.push_back(d.Index);
        EXPECT_EQ(got, c.listed) << c.name;
        // Each probe owns its disk handle and must have released it by the time its result is
        // returned.
        EXPECT_TRUE(m.handles.Outstanding().empty()) << c.name;
    }
}

TEST(CollectPhysical, RecordsAndErrors) {
    DiskSpec usbStick;
    // The padding around the vendor must not reach the model text, which is expected as "SanDisk
    // Ultra".
    usbStick.vendor = "  SanDisk ";
    usbStick.product = "Ultra";
    usbStick.bus = 7;
    usbStick.removable = true;
    usbStick.size = 32000000000;
    usbStick.predictFailure = std::nullopt;
    DiskSpec cardReader;
    // Removable and without a size, like a reader with no card: it opens, so it is not counted as
    // a failed open, but it gives no record.
    cardReader.vendor = "Generic-";
    cardReader.product = "SD/MMC";
    cardReader.bus = 7;
    cardReader.removable = true;
    DiskSpec noDescriptor;
    // A size alone is enough for a record; the bus then becomes "unknown" and the model stays
    // empty.
    noDescriptor.descriptor = false;
    noDescriptor.size = 4096;
    DiskSpec nvmeNoLog = nvmeSSD();
    nvmeNoLog.nvmeLog.reset();
    nvmeNoLog.seekPenalty = true;  // never asked of an NVMe disk

    FakeMachine m;
    testutil::AddDisk(m, 0, nvmeSSD());
    testutil::AddDisk(m, 1, sataHDD());
    testutil::AddDisk(m, 2, usbStick);
    testutil::AddDisk(m, 3, cardReader);
    testutil::AddDisk(m, 4, noDescriptor);
    testutil::AddDisk(m, 5, nvmeNoLog);
    winapi::fake::FakeMachineScope scope(m);

    Context ctx = disksContext();
    const auto got = asJSON(collectPhysical(ctx, systemOnC(true)));
    // Index is the drive number, not the position in the list, so 4 and 5 keep their numbers
    // although 3 is missing.
    const auto want = nlohmann::json::parse(R"([
      {"index": 0, "model": "Samsung SSD 980 PRO 1TB", "bus": "nvme", "media": "ssd", "size_bytes": 1000204886016,
       "smart": {"status": "ok", "temperature_c": 45, "power_on_hours": 1500, "wear_percent_used": 7, "media_errors": 0}},
      {"index": 1, "model": "WDC WD10EZEX-08WN4A0", "bus": "sata", "media": "hdd", "size_bytes": 1000204886016,
       "smart": {"status": "ok"}},
      {"index": 2, "model": "SanDisk Ultra", "bus": "usb", "media": "unknown", "size_bytes": 32000000000,
       "smart": {"status": "unknown"}},
      {"index": 4, "bus": "unknown", "media": "unknown", "size_bytes": 4096, "smart": {"status": "unknown"}},
      {"index": 5, "model": "Samsung SSD 980 PRO 1TB", "bus": "nvme", "media": "ssd", "size_bytes": 1000204886016,
       "smart": {"status": "unknown"}}
    ])");
    EXPECT_EQ(got, want) << got.dump(1);
    // Disks 2 and 4 also have unknown health, but USB and unknown buses are not expected to report
    // any, so disk 5 alone gets an entry.
    EXPECT_EQ(testutil::entries(ctx),
              std::vector<std::string>{"disks.smart: Disk 5 neposkytl údaje o svém stavu (SMART)."});
    // The "ssd" above shows that the penalty is not used; this shows that it is not even
    // requested. The property id opens the query in little-endian order, so its low byte is in[0],
    // and the size check keeps that read within the buffer.
    for (const auto& sent : m.storage.Sent())
        EXPECT_FALSE(sent.drive == 5 && sent.code == winapi::IoctlStorageQueryProperty && sent.in.size() >= 4 &&
                     sent.in[0] == winapi::StorageDeviceSeekPenaltyProperty)
            << "seek penalty asked of an NVMe disk";
}

// A disk whose size cannot be read is still listed when it is fixed; a removable one without
// a size (a card reader without a card) or one without any description is not.
TEST(CollectPhysical, SizeUnreadable) {
    struct Case {
        const char* name;
        bool descriptor, removable;
        bool listed;
    };
    // Without a size, probeDrive keeps a disk only when a descriptor says that it is not
    // removable. With no descriptor there is nothing to tell it from an empty reader, so it is
    // dropped.
    const Case cases[] = {
        {"fixed", true, false, true},
        {"removable", true, true, false},
        {"no description", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiskSpec d = sataHDD();
        d.size.reset();
        d.descriptor = c.descriptor;
        d.removable = c.removable;
        FakeMachine m;
        testutil::AddDisk(m, 0, d);
        winapi::fake::FakeMachineScope scope(m);
        Context ctx = disksContext();
        const auto got = collectPhysical(ctx, systemOnC(true));
        // This has to be an ASSERT, because got[0] is read below and would not exist if the disk
        // were missing.
        ASSERT_EQ(got.size(), c.listed ? 1u : 0u);
        if (c.listed) {
            EXPECT_EQ(got[0].Model, "WDC WD10EZEX-08WN4A0");
            // An unreadable size stays absent; a 0 would look like a real answer.
            EXPECT_FALSE(got[0].SizeBytes.has_value());
        }
    }
}

// The need for elevation is remembered in a flag and reported once after the loop, so three
// unreadable SATA disks give one entry while all three are still listed.
TEST(CollectPhysical, UnreadableHealthWithoutElevationIsOneEntry) {
    DiskSpec quiet = sataHDD();
    quiet.predictFailure.reset();
    FakeMachine m;
    for (int n : {0, 1, 2}) testutil::AddDisk(m, n, quiet);
    winapi::fake::FakeMachineScope scope(m);
    Context ctx = disksContext();
    EXPECT_EQ(collectPhysical(ctx, systemOnC(false)).size(), 3u);
    EXPECT_EQ(testutil::entries(ctx),
              std::vector<std::string>{"disks.smart: Stav disku (SMART) nelze bez práv správce přečíst."});
}

// Elevation is advised only where it changes what can be read: the ATA commands. NVMe, SCSI
// and RAID disks (NVMe behind Intel RST reports RAID) are read the same way either way.
TEST(CollectPhysical, UnknownHealthAdviceByBus) {
    struct Case {
        uint32_t bus;
        bool elevated;
        // Null means that no entry is expected.
        const char* entry;
    };
    const char* const elevation = "disks.smart: Stav disku (SMART) nelze bez práv správce přečíst.";
    const char* const perDisk = "disks.smart: Disk 0 neposkytl údaje o svém stavu (SMART).";
    // Bus 11 gets the elevation advice as a standard user and the entry naming the disk when
    // elevated, since its read-write open is refused here too. Buses 7 and 14 are not expected to
    // report health and stay silent.
    const Case cases[] = {
        {11, false, elevation}, {2, false, elevation}, {11, true, perDisk}, {17, false, perDisk},
        {17, true, perDisk},    {8, false, perDisk},   {1, false, perDisk}, {1, true, perDisk},
        {8, true, perDisk},     {7, false, nullptr},   {7, true, nullptr},  {14, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("bus " + std::to_string(c.bus) + (c.elevated ? ", elevated" : ""));
        DiskSpec quiet = sataHDD();
        quiet.bus = c.bus;
        // With no prediction, no NVMe log and no read-write open, the status is "unknown" on every
        // bus in the table.
        quiet.predictFailure.reset();
        FakeMachine m;
        testutil::AddDisk(m, 0, quiet);
        winapi::fake::FakeMachineScope scope(m);
        Context ctx = disksContext();
        ASSERT_EQ(collectPhysical(ctx, systemOnC(c.elevated)).size(), 1u);
        EXPECT_EQ(testutil::entries(ctx), c.entry ? std::vector<std::string>{c.entry} : std::vector<std::string>{});
    }
}

// A drive that does not answer costs its own entry only: the disks before and after it are
// listed and the probe returns at the drive's limit.
TEST(CollectPhysical, HangingDriveIsRecordedAndTheOthersKept) {
    // Shared ownership lets the waiting task keep the gate even after collectPhysical has returned
    // without it.
    auto hold = std::make_shared<testutil::gate>();
    DiskSpec hanging = sataHDD();
    FakeMachine m;
    testutil::AddDisk(m, 0, nvmeSSD());
    testutil::AddDisk(m, 1, hanging);
    // Whatever asks drive 1 blocks here until the gate opens, which stands in for a drive that
    // does not answer.
    m.storage.drives[1].wait = [hold] { hold->Wait(); };
    testutil::AddDisk(m, 2, sataHDD());
    // Both are declared outside the block so that they can be compared after the hanging task has
    // ended and the fake machine has been removed.
    std::vector<int> listed;
    std::vector<std::string> errors;
    {
        winapi::fake::FakeMachineScope scope(m);
        Context ctx = disksContext();
        const auto started = Clock::now();
        // A limit of 200 ms replaces the 8 seconds, and countedStart keeps count of the tasks so
        // that the test can tell when the last one is done.
        for (const auto& d :
             collectPhysical(ctx, systemOnC(true), {std::chrono::milliseconds(200), testutil::countedStart}))
            listed.push_back(d.Index);
        errors = testutil::entries(ctx);
        // Twenty seconds is generous against the 200 ms limit yet under the 50 second budget, so
        // waiting for the section's deadline would fail here.
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(20));
        // The task of drive 1 must still be blocked at this point; a count of 0 would mean that
        // the collector had waited for it.
        EXPECT_GT(testutil::running(), 0) << "the hanging drive's task was waited for";
        // The gate must open and the task must end inside this block, because the task still uses
        // the fake machine that the scope removes.
        hold->Open();
        ASSERT_TRUE(testutil::allEnded(std::chrono::seconds(30)));
    }
    // The timeout sets the run of failed opens back to 0, so the probe goes on and reaches disk 2.
    EXPECT_EQ(listed, (std::vector<int>{0, 2}));
    EXPECT_EQ(errors, std::vector<std::string>{"disks.physical: Disk 1 neodpověděl včas, jeho údaje chybí."});
}

TEST(CollectPhysical, NoDiskAndSpentBudget) {
    {
        FakeMachine m;
        winapi::fake::FakeMachineScope scope(m);
        Context ctx = disksContext();
        // Numbers 0 to 7 fail to open, the probe stops, and the empty list itself produces the
        // entry.
        EXPECT_TRUE(collectPhysical(ctx, systemOnC()).empty());
        EXPECT_EQ(testutil::entries(ctx),
                  std::vector<std::string>{"disks.physical: Fyzické disky se nepodařilo přečíst."});
    }
    FakeMachine m;
    testutil::AddDisk(m, 0, sataHDD());
    winapi::fake::FakeMachineScope scope(m);
    // The deadline has already passed, so the loop ends at its first check, before a task is
    // started for drive 0.
    Context spent("disks", Clock::now() - std::chrono::seconds(1));
    EXPECT_TRUE(collectPhysical(spent, systemOnC()).empty());
    EXPECT_TRUE(m.storage.Sent().empty()) << "no drive is asked once the budget is spent";
}

struct SmartCase {
    const char* name;
    DiskSpec disk;
    bool elevated;
    // Given as input because readSmart may replace "unknown" with a media type from the rotation
    // rate, but must leave a known one alone.
    const char* media;  // the record's media before the health is read
    const char* want;   // the Smart record and the media after, as JSON
};

// Takes the spec by value, so the base stays as it was. The change is a plain function pointer,
// which means that the lambdas passed in cannot capture anything.
DiskSpec with(DiskSpec s, void (*change)(DiskSpec&)) {
    change(s);
    return s;
}

std::vector<uint8_t> reallocatedSector() {
    // The expected JSON shows where each attribute goes: 5 gives 24 reallocated sectors, 9 gives
    // 30123 hours, 194 gives 38 degrees and 197 gives 2 pending sectors.
    return parse::SmartDataBuilder().attr(5, 100, 24).attr(9, 90, 30123).attr(194, 100, 38).attr(197, 100, 2).bytes();
}

// Adds everything the SMART commands need to the base disk. IDENTIFY stays unanswered until a case
// sets a rotation or a model, so the model text comes from the descriptor by default.
DiskSpec elevatedSata() {
    DiskSpec s = sataHDD();
    s.smartOpen = true;
    s.smartCaps = 0x7;
    s.smartData = reallocatedSector();
    s.thresholdExceeded = false;
    return s;
}

// Each case fixes one path through readSmart: the NVMe log, the prediction with or without vendor
// bytes, and the SMART commands that may then replace both values and status.
TEST(ReadSmart, DecisionTree) {
    const SmartCase cases[] = {
        {"nvme failing, wear capped",
         with(nvmeSSD(),
              [](DiskSpec& s) {
                  // Wear of 130 is capped to 100, and a temperature of 0 kelvin is left out
                  // instead of being shown as -273.
                  s.nvmeLog = parse::NVMeLogBuilder().warning(0x04).kelvin(0).used(130).hours(10).bytes();
                  // The prediction says the opposite of the log, which proves that readSmart
                  // returns from the NVMe branch without consulting it.
                  s.predictFailure = false;
              }),
         true, "ssd",
         R"({"smart": {"status": "failing", "power_on_hours": 10, "wear_percent_used": 100, "media_errors": 0}, "media": "ssd"})"},
        {"nvme log of zeros", with(nvmeSSD(), [](DiskSpec& s) { s.nvmeLog = std::vector<uint8_t>(512, 0); }), true,
         "ssd", R"({"smart": {"status": "unknown"}, "media": "ssd"})"},
        {"prediction only, not elevated", with(elevatedSata(), [](DiskSpec& s) { s.predictFailure = true; }), false,
         "hdd", R"({"smart": {"status": "failing"}, "media": "hdd"})"},
        {"prediction vendor bytes give the values",
         with(sataHDD(), [](DiskSpec& s) { s.vendorData = reallocatedSector(); }), false, "hdd",
         R"({"smart": {"status": "ok", "temperature_c": 38, "power_on_hours": 30123, "reallocated_sectors": 24, "pending_sectors": 2}, "media": "hdd"})"},
        {"300 vendor bytes give a status only",
         with(sataHDD(),
              [](DiskSpec& s) {
                  s.vendorData = reallocatedSector();
                  // The decoder is called only for more than 361 bytes, so 300 bytes leave the
                  // verdict alone even though they start with valid entries.
                  s.vendorData.resize(300);
              }),
         false, "hdd", R"({"smart": {"status": "ok"}, "media": "hdd"})"},
        {"vendor bytes of a usb disk are not decoded",
         with(sataHDD(),
              [](DiskSpec& s) {
                  // Only ATA and SATA disks have their vendor bytes decoded; for USB the verdict
                  // still sets the status. The run is elevated, yet no SMART commands are sent
                  // either.
                  s.bus = 7;
                  s.vendorData = reallocatedSector();
              }),
         true, "hdd", R"({"smart": {"status": "ok"}, "media": "hdd"})"},
        {"elevated: SMART data and status replace the prediction",
         with(elevatedSata(),
              [](DiskSpec& s) {
                  s.predictFailure = false;
                  // The status command is read last, so its "failing" overrides the "ok" that the
                  // prediction had set.
                  s.thresholdExceeded = true;
              }),
         true, "hdd",
         R"({"smart": {"status": "failing", "temperature_c": 38, "power_on_hours": 30123, "reallocated_sectors": 24, "pending_sectors": 2}, "media": "hdd"})"},
        {"elevated without SMART support keeps the prediction",
         with(elevatedSata(), [](DiskSpec& s) { s.smartCaps = 0x3; }), true, "hdd",
         R"({"smart": {"status": "ok"}, "media": "hdd"})"},
        {"elevated but read-write open refused",
         with(elevatedSata(),
              [](DiskSpec& s) {
                  s.smartOpen = false;
                  // With the open refused as well, nothing sets a status and it keeps its starting
                  // value, "unknown".
                  s.predictFailure.reset();
              }),
         true, "hdd", R"({"smart": {"status": "unknown"}, "media": "hdd"})"},
        {"status neither signature leaves the prediction",
         with(elevatedSata(),
              [](DiskSpec& s) {
                  // The attributes are still read, so the values come from the SMART commands
                  // while the status remains the one from the prediction.
                  s.thresholdExceeded.reset();
                  s.predictFailure = true;
              }),
         true, "hdd",
         R"({"smart": {"status": "failing", "temperature_c": 38, "power_on_hours": 30123, "reallocated_sectors": 24, "pending_sectors": 2}, "media": "hdd"})"},
        {"rotation 7200 makes an hdd", with(elevatedSata(), [](DiskSpec& s) { s.rotation = 7200; }), true, "unknown",
         R"({"smart": {"status": "ok", "temperature_c": 38, "power_on_hours": 30123, "reallocated_sectors": 24, "pending_sectors": 2}, "media": "hdd"})"},
        {"rotation 1 makes an ssd and wear counts",
         with(elevatedSata(),
              [](DiskSpec& s) {
                  // The media must be settled before the attributes are decoded, as wear counts
                  // for an ssd only. The 12 is 100 - 88 from attribute 231, not a figure from the
                  // 95 of attribute 177.
                  s.rotation = 1;
                  s.smartData = parse::SmartDataBuilder().attr(231, 88, 0).attr(177, 95, 0).bytes();
              }),
         true, "unknown", R"({"smart": {"status": "ok", "wear_percent_used": 12}, "media": "ssd"})"},
        {"rotation 0 leaves unknown and no wear",
         with(elevatedSata(),
              [](DiskSpec& s) {
                  // A rate of 0 is neither 1 nor within 0x0401 to 0xFFFE, so the media stays
                  // "unknown" and the same attribute 231 gives no wear.
                  s.rotation = 0;
                  s.smartData = parse::SmartDataBuilder().attr(231, 88, 0).bytes();
              }),
         true, "unknown", R"({"smart": {"status": "ok"}, "media": "unknown"})"},
        {"rotation does not change a known media", with(elevatedSata(), [](DiskSpec& s) { s.rotation = 1; }), true,
         "hdd",
         R"({"smart": {"status": "ok", "temperature_c": 38, "power_on_hours": 30123, "reallocated_sectors": 24, "pending_sectors": 2}, "media": "hdd"})"},
        {"nvme media errors without a warning",
         with(nvmeSSD(),
              [](DiskSpec& s) {
                  // Media errors are reported as a count and do not make the status "failing" by
                  // themselves. 300 kelvin gives 27 degrees.
                  s.nvmeLog = parse::NVMeLogBuilder().kelvin(300).used(2).hours(40).mediaErrors(3).bytes();
              }),
         false, "ssd",
         R"({"smart": {"status": "ok", "temperature_c": 27, "power_on_hours": 40, "wear_percent_used": 2, "media_errors": 3}, "media": "ssd"})"},
        {"minutes of the family IDENTIFY names",
         with(elevatedSata(),
              [](DiskSpec& s) {
                  s.product = "MHZ2250B";  // the descriptor's copy is cut short
                  // The full name from IDENTIFY replaces the shortened one before the attributes
                  // are decoded, so the raw value is read as minutes: 600000 / 60 = 10000 hours.
                  s.identifyModel = "FUJITSU MHZ2250BJ G2";
                  s.smartData = parse::SmartDataBuilder().attr(9, 100, 600000).bytes();
              }),
         true, "hdd", R"({"smart": {"status": "ok", "power_on_hours": 10000}, "media": "hdd"})"},
        {"minutes of the family the descriptor names, not elevated",
         with(sataHDD(),
              [](DiskSpec& s) {
                  // Vendor and product are joined into the model text, which is enough to
                  // recognise the family when the run may not send IDENTIFY.
                  s.vendor = "FUJITSU";
                  s.product = "MHZ2250BJ G2";
                  s.vendorData = parse::SmartDataBuilder().attr(9, 100, 600000).bytes();
              }),
         false, "hdd", R"({"smart": {"status": "ok", "power_on_hours": 10000}, "media": "hdd"})"},
        {"more pending sectors than the disk holds",
         with(sataHDD(),
              [](DiskSpec& s) {
                  // This makes a disk of exactly 1024 sectors. 1025 pending sectors cannot be true
                  // and are dropped, while 1024 reallocated ones are just possible and are kept.
                  s.size = 1024 * 512;
                  s.vendorData = parse::SmartDataBuilder().attr(197, 100, 1025).attr(5, 100, 1024).bytes();
              }),
         false, "hdd", R"({"smart": {"status": "ok", "reallocated_sectors": 1024}, "media": "hdd"})"},
    };
    for (const auto& c : cases) {
        FakeMachine m;
        testutil::AddDisk(m, 3, c.disk);
        winapi::fake::FakeMachineScope scope(m);
        // readSmart is called directly, without collectPhysical, so the test opens the query
        // handle and fills in the record itself.
        auto disk = winapi::OpenDiskForQuery(3);
        ASSERT_TRUE(disk) << c.name;
        model::PhysicalDisk rec;
        // Has to match the number opened above, because the SMART path opens the disk a second
        // time by the record's Index.
        rec.Index = 3;
        // Built with the same Model() that probeDrive uses, so the family is recognised from the
        // same text as in a real run.
        rec.Model = winapi::StorageInfo{c.disk.vendor, c.disk.product, c.disk.bus, false}.Model();
        rec.SizeBytes = c.disk.size;
        rec.Bus = busName(c.disk.bus);
        rec.Media = c.media;
        rec.Smart = readSmart(*disk, rec, systemOnC(c.elevated));
        // Closed by hand because disk lives until the end of the loop body and would otherwise
        // count as outstanding in the last check.
        disk->Close();
        model::Diagnostics d;
        d.Disks.Physical = {rec};
        auto j = nlohmann::json::parse(model::ToJSON(d, false)).at("disks").at("physical").at(0);
        // Just the two parts that readSmart can change are compared; the other fields were set by
        // the test.
        const nlohmann::json got = {{"smart", j.at("smart")}, {"media", j.at("media")}};
        EXPECT_EQ(got, nlohmann::json::parse(c.want)) << c.name << ": " << got.dump();
        EXPECT_TRUE(m.handles.Outstanding().empty()) << c.name << ": the SMART handle is closed";
    }
}

}  // namespace
}  // namespace vadrelo::collect
