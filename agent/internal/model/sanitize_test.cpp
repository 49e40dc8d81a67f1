/*
 * Exercises the sanitiser on whole documents: each case fills a fresh Diagnostics, runs Sanitize
 * with a fixed time and inspects the result. The tables cover text cleaning and length limits,
 * value sets and patterns, the replacement of the collection time, negative numbers, and list caps
 * with dropped entries. A separate walk over the field declarations checks that the fallbacks they
 * name are themselves acceptable. The expected limits and fallback words are written out here, so
 * changing a declaration means changing the matching case.
 */
#include "model/sanitize.hpp"

#include <functional>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

namespace vadrelo::model {
namespace {

using std::chrono::sys_days;
using namespace std::chrono_literals;

// Passed to Sanitize in place of the real clock, so a replaced CollectedAt can be compared
// exactly: it formats as 2024-05-01T08:30:00Z.
const auto kNow = sys_days{std::chrono::year{2024} / 5 / 1} + 8h + 30min;

// n counts repetitions, not bytes: 3000 times a two-byte letter is 6000 bytes but 3000 code
// points.
std::string repeat(std::string_view unit, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += unit;
    return s;
}

// One table row: setup puts the interesting values into a default document, and check reads the
// document after sanitising.
struct Case {
    std::string name;
    std::function<void(Diagnostics&)> setup;
    std::function<void(const Diagnostics&)> check;
};

// A failed ASSERT inside check returns from that lambda only, so later cases still run. An
// out-of-range at() throws instead and ends the whole test.
void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so nothing one setup adds can reach the next or use up a
        // list's cap.
        Diagnostics d;
        c.setup(d);
        Sanitize(d, kNow);
        c.check(d);
    }
}

// Limits count code points, not bytes: 512 where the field names no maximum, and otherwise the
// field's own, such as 500 for an error message. A text of printable ASCII within its limit is
// returned untouched, which is why outer spaces survive there but not beside a tab or line break.
TEST(Sanitize, Texts) {
    // In the trailing-space case the input has 510 letters, two spaces and "tail", 516 code
    // points. Cutting at 512 leaves the two spaces at the end, and the second cleaning removes
    // them, giving 510.
    runCases({
        {"printable ascii keeps outer spaces", [](Diagnostics& d) { d.System.OS.ProductName = " Windows "; },
         [](const Diagnostics& d) { EXPECT_EQ(d.System.OS.ProductName, " Windows "); }},
        {"tab before, CR LF after", [](Diagnostics& d) { d.System.OS.ProductName = "\tWindows\r\n"; },
         [](const Diagnostics& d) { EXPECT_EQ(d.System.OS.ProductName, "Windows"); }},
        {"600 characters without max", [](Diagnostics& d) { d.System.CPU.Name = std::string(600, 'x'); },
         [](const Diagnostics& d) { EXPECT_EQ(d.System.CPU.Name, std::string(512, 'x')); }},
        {"600-character error message",
         [](Diagnostics& d) {
             d.Errors.push_back({"disks", std::string(600, 'm')});
         },
         [](const Diagnostics& d) {
             ASSERT_EQ(d.Errors.size(), 1u);
             EXPECT_EQ(d.Errors[0].Message, std::string(500, 'm'));
         }},
        {"error section max 64",
         [](Diagnostics& d) {
             d.Errors.push_back({std::string(70, 's'), "x"});
         },
         [](const Diagnostics& d) { EXPECT_EQ(d.Errors.at(0).Section, std::string(64, 's')); }},
        {"autostart command of 3000 code points, two-byte",
         [](Diagnostics& d) { d.Autostart.push_back({.Name = "a", .Command = repeat("č", 3000)}); },
         [](const Diagnostics& d) { EXPECT_EQ(d.Autostart.at(0).Command, repeat("č", 2048)); }},
        {"multi-byte never split in a list text",
         [](Diagnostics& d) {
             // The leading one-byte "a" shifts the four-byte characters off multiples of four, so
             // a cut made at 512 bytes would land inside one of them.
             d.Devices.push_back({.Name = "d", .HardwareIDs = {"a" + repeat("\xf0\x9f\x98\x80", 600)}});
         },
         [](const Diagnostics& d) {
             // The limit of 512 code points is used up by the "a" and 511 four-byte characters,
             // 2045 bytes in all.
             EXPECT_EQ(d.Devices.at(0).HardwareIDs.at(0), "a" + repeat("\xf0\x9f\x98\x80", 511));
         }},
        {"cut exposing trailing space of a non-ascii text is trimmed",
         [](Diagnostics& d) { d.System.OS.ProductName = repeat("é", 510) + "  tail"; },
         [](const Diagnostics& d) { EXPECT_EQ(d.System.OS.ProductName, repeat("é", 510)); }},
        {"not-scrubbed fields are cleaned too", [](Diagnostics& d) { d.Locale = "s\x01k"; },
         [](const Diagnostics& d) { EXPECT_EQ(d.Locale, "sk"); }},
        {"name of white space only drops the entry", [](Diagnostics& d) { d.Applications.push_back({.Name = " \t"}); },
         [](const Diagnostics& d) { EXPECT_TRUE(d.Applications.empty()); }},
    });
}

// A value that fails its declaration is replaced by that field's fallback, which may be a word or
// the empty text; it is not mapped to the nearest valid word. Agent.Version shows the order of the
// passes: a lone space is printable and stays, while a lone tab is first cleaned to an empty text
// and then replaced by "0".
TEST(Sanitize, ValueSetsAndPatterns) {
    runCases({
        {"locale en", [](Diagnostics& d) { d.Locale = "en"; }, [](const Diagnostics& d) { EXPECT_EQ(d.Locale, "cs"); }},
        {"build outside set", [](Diagnostics& d) { d.Agent.Build = "release"; },
         [](const Diagnostics& d) { EXPECT_EQ(d.Agent.Build, "dev"); }},
        {"agent arch x86_64 emptied, os arch amd64 to x86",
         [](Diagnostics& d) {
             // Two architecture fields with different fallbacks: a bad agent value is emptied,
             // while a bad OS value becomes "x86", even though "amd64" names another architecture.
             d.Agent.Arch = "x86_64";
             d.System.OS.Arch = "amd64";
         },
         [](const Diagnostics& d) {
             EXPECT_EQ(d.Agent.Arch, "");
             EXPECT_EQ(d.System.OS.Arch, "x86");
         }},
        {"empty agent version", [](Diagnostics& d) { d.Agent.Version = " "; },
         [](const Diagnostics& d) { EXPECT_EQ(d.Agent.Version, " "); }},
        {"agent version with controls only", [](Diagnostics& d) { d.Agent.Version = "\t"; },
         [](const Diagnostics& d) { EXPECT_EQ(d.Agent.Version, "0"); }},
        {"machine id upper case", [](Diagnostics& d) { d.MachineID = std::string(64, 'A'); },
         [](const Diagnostics& d) { EXPECT_EQ(d.MachineID, ""); }},
        {"machine id valid", [](Diagnostics& d) { d.MachineID = std::string(64, 'a'); },
         [](const Diagnostics& d) { EXPECT_EQ(d.MachineID, std::string(64, 'a')); }},
        {"os version 10.0", [](Diagnostics& d) { d.System.OS.Version = "10.0"; },
         [](const Diagnostics& d) { EXPECT_EQ(d.System.OS.Version, "0.0.0"); }},
        {"os version with build and revision", [](Diagnostics& d) { d.System.OS.Version = "10.0.22631.3447"; },
         [](const Diagnostics& d) { EXPECT_EQ(d.System.OS.Version, "10.0.22631.3447"); }},
        {"os family and chassis",
         [](Diagnostics& d) {
             // Matching is by exact word, so a readable name such as "Windows 11" is not
             // recognised as a family.
             d.System.OS.Family = "Windows 11";
             d.System.Computer.Chassis = "laptop";
         },
         [](const Diagnostics& d) {
             EXPECT_EQ(d.System.OS.Family, "unknown");
             EXPECT_EQ(d.System.Computer.Chassis, "unknown");
         }},
        {"os install date not a date-time", [](Diagnostics& d) { d.System.OS.InstallDate = "2024-05-01"; },
         [](const Diagnostics& d) { EXPECT_EQ(d.System.OS.InstallDate, ""); }},
        {"disk bus and media: empty stays, unknown word becomes unknown",
         [](Diagnostics& d) {
             // Each disk pairs one empty text with one unknown word, so a single check shows that
             // the two are treated differently: empty is left alone and only the unknown word is
             // replaced.
             d.Disks.Physical.push_back({.Bus = "", .Media = "flash"});
             d.Disks.Physical.push_back({.Bus = "firewire", .Media = ""});
         },
         [](const Diagnostics& d) {
             EXPECT_EQ(d.Disks.Physical.at(0).Bus, "");
             EXPECT_EQ(d.Disks.Physical.at(0).Media, "unknown");
             EXPECT_EQ(d.Disks.Physical.at(1).Bus, "unknown");
             EXPECT_EQ(d.Disks.Physical.at(1).Media, "");
             // The setup never touches Smart.Status, yet it must come out as "unknown" and not as
             // an empty text.
             EXPECT_EQ(d.Disks.Physical.at(1).Smart.Status, "unknown");
         }},
        {"autostart enums",
         [](Diagnostics& d) {
             // Only the name is acceptable here. None of the three bad words may cost the entry
             // its place in the list.
             d.Autostart.push_back({.Name = "a", .Source = "run", .Scope = "global", .ServiceStart = "demand"});
         },
         [](const Diagnostics& d) {
             const AutostartEntry& e = d.Autostart.at(0);
             EXPECT_EQ(e.Source, "other");
             EXPECT_EQ(e.Scope, "machine");
             EXPECT_EQ(e.ServiceStart, "");
         }},
        {"application kind, scope and install dates",
         [](Diagnostics& d) {
             // Two ways for a date to fail: 2023-02-30 has the right digits and dashes but names
             // no real day, while 20230215 lacks the dashes. The third entry is a genuine leap day
             // and must survive.
             d.Applications.push_back({.Name = "a", .InstallDate = "2023-02-30", .Scope = "x", .Kind = "msi"});
             d.Applications.push_back({.Name = "b", .InstallDate = "20230215", .Scope = "user", .Kind = "store"});
             d.Applications.push_back({.Name = "c", .InstallDate = "2024-02-29"});
         },
         [](const Diagnostics& d) {
             // A bad date empties its own field only, and the application stays in the list. Scope
             // falls back to a word but Kind to the empty text.
             EXPECT_EQ(d.Applications.at(0).InstallDate, "");
             EXPECT_EQ(d.Applications.at(0).Scope, "machine");
             EXPECT_EQ(d.Applications.at(0).Kind, "");
             EXPECT_EQ(d.Applications.at(1).InstallDate, "");
             EXPECT_EQ(d.Applications.at(1).Kind, "store");
             EXPECT_EQ(d.Applications.at(2).InstallDate, "2024-02-29");
         }},
        {"security center and windows update",
         [](Diagnostics& d) {
             // SecurityCenter is an optional record, so this also shows that sanitising reaches
             // the fields inside an optional that is set.
             d.Security.SecurityCenter = SecurityCenter{.Antivirus = "good", .Firewall = "bad", .AutoUpdate = ""};
             d.Security.WindowsUpdate = {
                 .AutoUpdate = "always", .LastInstall = "2024-05-01 10:00", .LastCheck = "2024-05-01T10:00:00Z"};
         },
         [](const Diagnostics& d) {
             EXPECT_EQ(d.Security.SecurityCenter->Antivirus, "good");
             EXPECT_EQ(d.Security.SecurityCenter->Firewall, "unknown");
             EXPECT_EQ(d.Security.SecurityCenter->AutoUpdate, "");
             EXPECT_EQ(d.Security.WindowsUpdate.AutoUpdate, "unknown");
             // The input had a space for the "T" and neither seconds nor zone, so it is no
             // date-time. It is emptied, not repaired.
             EXPECT_EQ(d.Security.WindowsUpdate.LastInstall, "");
             EXPECT_EQ(d.Security.WindowsUpdate.LastCheck, "2024-05-01T10:00:00Z");
         }},
        {"browser outside set, extension without id dropped",
         [](Diagnostics& d) {
             // An unknown browser has a fallback and keeps its entry, but an extension without an
             // ID has nothing to stand in for it and is removed.
             d.Security.BrowserExtensions.push_back({.Browser = "safari", .ID = "x"});
             d.Security.BrowserExtensions.push_back({.Browser = "chrome", .ID = ""});
         },
         [](const Diagnostics& d) {
             ASSERT_EQ(d.Security.BrowserExtensions.size(), 1u);
             EXPECT_EQ(d.Security.BrowserExtensions[0].Browser, "other");
         }},
        {"space usage id", [](Diagnostics& d) { d.Disks.SpaceUsage.push_back({.ID = "cache"}); },
         [](const Diagnostics& d) { EXPECT_EQ(d.Disks.SpaceUsage.at(0).ID, "other"); }},
    });
}

// An invalid or empty time becomes the time passed in. A valid one keeps its exact spelling: the
// offset is not converted to UTC and the fraction is not shortened.
TEST(Sanitize, CollectedAt) {
    runCases({
        {"not a date-time", [](Diagnostics& d) { d.CollectedAt = "včera"; },
         [](const Diagnostics& d) { EXPECT_EQ(d.CollectedAt, "2024-05-01T08:30:00Z"); }},
        {"empty", [](Diagnostics& d) { d.CollectedAt = ""; },
         [](const Diagnostics& d) { EXPECT_EQ(d.CollectedAt, "2024-05-01T08:30:00Z"); }},
        {"offset kept", [](Diagnostics& d) { d.CollectedAt = "2023-01-02T03:04:05+02:00"; },
         [](const Diagnostics& d) { EXPECT_EQ(d.CollectedAt, "2023-01-02T03:04:05+02:00"); }},
        {"fraction and Z kept", [](Diagnostics& d) { d.CollectedAt = "2023-01-02T03:04:05.123456Z"; },
         [](const Diagnostics& d) { EXPECT_EQ(d.CollectedAt, "2023-01-02T03:04:05.123456Z"); }},
    });
}

// Two rules for negative counts: a plain number is raised to 0, while an optional one is made
// absent, because 0 would claim a measured value.
TEST(Sanitize, NumbersBelowZero) {
    runCases({
        {"clamped to zero",
         [](Diagnostics& d) {
             d.DurationMs = -5;
             d.System.CPU = {.Name = "c", .MHz = -1, .PhysicalCores = -2, .LogicalCores = -3};
             d.System.Memory.TotalMB = -1;
             d.System.Memory.Modules.push_back({.SizeMB = -1, .SpeedMHz = -1});
             d.Devices.push_back({.Name = "d", .ProblemCode = -10});
             d.Disks.Physical.push_back({.Index = -1});
             // Holds both kinds in one entry: Bytes is a plain number and ends as 0, Files is
             // optional and ends absent.
             d.Disks.SpaceUsage.push_back({.ID = "music", .Bytes = -1, .Files = -1});
             // The name is needed because an application without one is dropped, and the check at
             // index 0 would then throw.
             d.Applications.push_back({.Name = "a", .SizeKB = -1});
         },
         [](const Diagnostics& d) {
             EXPECT_EQ(d.DurationMs, 0);
             EXPECT_EQ(d.System.CPU.MHz, 0);
             EXPECT_EQ(d.System.CPU.PhysicalCores, 0);
             EXPECT_EQ(d.System.CPU.LogicalCores, 0);
             EXPECT_EQ(d.System.Memory.TotalMB, 0);
             EXPECT_EQ(d.System.Memory.Modules.at(0).SizeMB, 0);
             EXPECT_EQ(d.System.Memory.Modules.at(0).SpeedMHz, 0);
             EXPECT_EQ(d.Devices.at(0).ProblemCode, 0);
             EXPECT_EQ(d.Disks.Physical.at(0).Index, 0);
             EXPECT_EQ(d.Disks.SpaceUsage.at(0).Bytes, 0);
             EXPECT_FALSE(d.Disks.SpaceUsage.at(0).Files);
             EXPECT_EQ(d.Applications.at(0).SizeKB, 0);
         }},
        {"made absent; temperature left alone",
         [](Diagnostics& d) {
             d.System.UptimeSeconds = -1;
             d.System.Memory.AvailableMB = -1;
             d.System.Memory.SlotsTotal = -1;
             d.System.Memory.MaxCapacityMB = -1;
             // The mount must be a valid drive letter, or the whole volume would be dropped before
             // its sizes could be checked.
             d.Disks.Volumes.push_back({.Mount = "C:", .TotalBytes = -1, .FreeBytes = -1});
             PhysicalDisk p;
             p.SizeBytes = -1;
             // All the readings are negative, but only the temperature can truly be below zero, so
             // it must come through as -5 while the counters become absent.
             p.Smart = {.Status = "ok",
                        .TemperatureC = -5,
                        .PowerOnHours = -1,
                        .ReallocatedSectors = -1,
                        .PendingSectors = -1,
                        .WearPercentUsed = -1};
             d.Disks.Physical.push_back(p);
             d.Security.Defender.SignatureAgeDays = -1;
             d.Security.HostsFileCustomEntries = -1;
         },
         [](const Diagnostics& d) {
             // On an optional this tests presence, not value, so a number wrongly clamped to 0
             // would fail here.
             EXPECT_FALSE(d.System.UptimeSeconds);
             EXPECT_FALSE(d.System.Memory.AvailableMB);
             EXPECT_FALSE(d.System.Memory.SlotsTotal);
             EXPECT_FALSE(d.System.Memory.MaxCapacityMB);
             EXPECT_FALSE(d.Disks.Volumes.at(0).TotalBytes);
             EXPECT_FALSE(d.Disks.Volumes.at(0).FreeBytes);
             const PhysicalDisk& p = d.Disks.Physical.at(0);
             EXPECT_FALSE(p.SizeBytes);
             EXPECT_EQ(p.Smart.TemperatureC, -5);
             EXPECT_FALSE(p.Smart.PowerOnHours);
             EXPECT_FALSE(p.Smart.ReallocatedSectors);
             EXPECT_FALSE(p.Smart.PendingSectors);
             EXPECT_FALSE(p.Smart.WearPercentUsed);
             EXPECT_FALSE(d.Security.Defender.SignatureAgeDays);
             EXPECT_FALSE(d.Security.HostsFileCustomEntries);
         }},
        {"zero stays present", [](Diagnostics& d) { d.System.UptimeSeconds = 0; },
         [](const Diagnostics& d) { EXPECT_EQ(d.System.UptimeSeconds, 0); }},
    });
}

// Covers which entries leave a list and which stay with a repaired field. The survivors keep their
// collected order and close up over the gaps.
TEST(Sanitize, ListsAndEntries) {
    runCases({
        {"volumes: lower-case letter and GUID path dropped",
         [](Diagnostics& d) {
             // A lower-case letter is not raised to upper case; its volume goes, as does the one
             // with a GUID path. The unknown kind of "D:" is replaced without costing the volume
             // its place.
             d.Disks.Volumes = {
                 {.Mount = "c:"}, {.Mount = "\\\\?\\Volume{1b2c}\\"}, {.Mount = "D:", .Kind = "optical"}};
         },
         [](const Diagnostics& d) {
             ASSERT_EQ(d.Disks.Volumes.size(), 1u);
             EXPECT_EQ(d.Disks.Volumes[0].Mount, "D:");
             EXPECT_EQ(d.Disks.Volumes[0].Kind, "unknown");
         }},
        {"volumes: cap counts kept volumes only",
         [](Diagnostics& d) {
             // The bad volume comes first on purpose: 71 go in, and if it used up a place under
             // the cap of 64, only 63 would remain.
             d.Disks.Volumes.push_back({.Mount = "bad"});
             // Letters repeat after "Z", since 70 volumes are more than the alphabet has.
             // Duplicate mounts are not merged, so the cap is still reached.
             for (int i = 0; i < 70; ++i)
                 d.Disks.Volumes.push_back({.Mount = std::string(1, char('A' + i % 26)) + ":"});
         },
         [](const Diagnostics& d) {
             ASSERT_EQ(d.Disks.Volumes.size(), 64u);
             EXPECT_EQ(d.Disks.Volumes[0].Mount, "A:");
         }},
        {"device with 40 hardware ids, five empty",
         [](Diagnostics& d) {
             Device dev{.Name = "x"};
             // The empty texts fall at 3, 11, 19, 27 and 35, which leaves 35 usable ids for a cap
             // of 32.
             for (int i = 0; i < 40; ++i) dev.HardwareIDs.push_back(i % 8 == 3 ? "" : "id" + std::to_string(i));
             d.Devices.push_back(dev);
         },
         [](const Diagnostics& d) {
             const auto& ids = d.Devices.at(0).HardwareIDs;
             ASSERT_EQ(ids.size(), 32u);
             EXPECT_EQ(ids[0], "id0");
             EXPECT_EQ(ids[3], "id4");
             // Up to id36 there are 37 inputs, five of them empty, so id36 is the 32nd kept and
             // the last to fit.
             EXPECT_EQ(ids[31], "id36");
         }},
        {"compatible ids all empty",
         [](Diagnostics& d) {
             // The tab becomes an empty text in the cleaning pass, so both ids are gone by the
             // time the list is filtered. The device itself stays.
             d.Devices.push_back({.Name = "x", .CompatibleIDs = {"", "\t"}});
         },
         [](const Diagnostics& d) { EXPECT_TRUE(d.Devices.at(0).CompatibleIDs.empty()); }},
        {"driver whose only field was an invalid date",
         [](Diagnostics& d) { d.Devices.push_back({.Name = "x", .Driver = Driver{.Date = "2024/01/02"}}); },
         [](const Diagnostics& d) { EXPECT_FALSE(d.Devices.at(0).Driver); }},
        {"driver with another field keeps it, loses the date",
         [](Diagnostics& d) {
             // Month 13 empties the date, but the Inf text still counts as a fact, so the driver
             // remains. In the case before this one the date was the only fact. That driver
             // disappears only because empty drivers are looked for after bad dates have been
             // cleared.
             d.Devices.push_back({.Name = "x", .Driver = Driver{.Date = "2024-13-01", .Inf = "a.inf"}});
         },
         [](const Diagnostics& d) {
             ASSERT_TRUE(d.Devices.at(0).Driver);
             EXPECT_EQ(d.Devices[0].Driver->Date, "");
             EXPECT_EQ(d.Devices[0].Driver->Inf, "a.inf");
         }},
        {"error with empty section and one with empty message",
         [](Diagnostics& d) {
             // The two empty fields differ in weight: a missing section is filled with "agent",
             // but an error without a message says nothing and is dropped.
             d.Errors = {{"", "Něco selhalo"}, {"disks", ""}};
         },
         [](const Diagnostics& d) {
             ASSERT_EQ(d.Errors.size(), 1u);
             EXPECT_EQ(d.Errors[0].Section, "agent");
             EXPECT_EQ(d.Errors[0].Message, "Něco selhalo");
         }},
        {"caps keep the earliest",
         [](Diagnostics& d) {
             // Each list is overfilled, and numbered names show which end was cut. The first
             // antivirus is nameless, so of 19 usable ones "1" to "16" remain.
             for (int i = 0; i < 2100; ++i) d.Devices.push_back({.Name = std::to_string(i)});
             for (int i = 0; i < 70; ++i) d.System.Memory.Modules.push_back({.Slot = std::to_string(i)});
             for (int i = 0; i < 20; ++i) d.Security.Antivirus.push_back({.Name = i == 0 ? "" : std::to_string(i)});
             for (int i = 0; i < 250; ++i) d.Errors.push_back({"s", std::to_string(i)});
             for (int i = 0; i < 70; ++i) d.Disks.SpaceUsage.push_back({.ID = "music"});
         },
         [](const Diagnostics& d) {
             EXPECT_EQ(d.Devices.size(), 2000u);
             // Names count from 0, so the 2000th and last kept device is "1999"; the 100 collected
             // after it are cut.
             EXPECT_EQ(d.Devices.back().Name, "1999");
             EXPECT_EQ(d.System.Memory.Modules.size(), 64u);
             ASSERT_EQ(d.Security.Antivirus.size(), 16u);
             EXPECT_EQ(d.Security.Antivirus[0].Name, "1");
             EXPECT_EQ(d.Errors.size(), 200u);
             // All 70 entries share one ID, so reaching 64 also shows that equal IDs are not
             // merged.
             EXPECT_EQ(d.Disks.SpaceUsage.size(), 64u);
         }},
    });
}

// Every declared fallback is itself a valid value, and a required field with a value set has
// one: otherwise the sanitiser would write a value the schema rejects.
template <class T>
void checkDeclarations(const std::string& path);

// Chooses the check by the member's type M. An optional or a list passes its own declaration on to
// its element type, and a record is walked in turn. Numbers match no branch and are not checked.
template <class M>
void checkField(const Field& f, const std::string& path) {
    if constexpr (std::is_same_v<M, std::string>) {
        if (!f.values.empty()) {
            // Only a field that is always written needs a fallback; one that may be left out can
            // be emptied instead.
            if (f.omit == Omit::Never) {
                EXPECT_FALSE(f.fallback.empty()) << path << " has no fallback";
            }
            if (!f.fallback.empty()) {
                EXPECT_TRUE(InEnum(f.fallback, f.values)) << path << ": " << f.fallback;
            }
        }
        // Checked even when the fallback is empty, so a version field declared without one fails
        // here.
        if (f.pattern == OSVersionPattern) {
            EXPECT_TRUE(MatchesOSVersion(f.fallback)) << path << ": " << f.fallback;
        }
    } else if constexpr (IsOptional<M>::value || IsList<M>::value) {
        checkField<typename M::value_type>(f, path);
    } else if constexpr (Record<M>) {
        checkDeclarations<M>(path);
    }
}

// Calls checkField, which calls back for nested records, hence the declaration ahead of both. The
// walk follows types, not data, so a record type that contained a list of itself would recurse
// without end.
template <class T>
void checkDeclarations(const std::string& path) {
    // Only supplies members whose types can be inspected; its values are not read, and its lists
    // may be empty.
    T rec{};
    forEachField(rec, [&path](auto& member, const Field& f) {
        // Without stripping the reference, the type would be std::string& and not std::string, and
        // the text checks would be skipped silently. The growing path names the faulty field in a
        // failure message.
        checkField<std::remove_cvref_t<decltype(member)>>(f, path + "." + std::string(f.Key));
    });
}

// Starting at the document type reaches nested records through optionals and lists as well, so a
// newly declared field is covered without a new case.
TEST(Sanitize, DeclaredFallbacksAreValid) { checkDeclarations<Diagnostics>("document"); }

// The version is set to its declared value whatever the collector stored, so 7 is overwritten and
// not merely bounded.
TEST(Sanitize, SchemaVersionIsOne) {
    Diagnostics d;
    d.SchemaVersion = 7;
    Sanitize(d, kNow);
    EXPECT_EQ(d.SchemaVersion, 1);
}

}  // namespace
}  // namespace vadrelo::model
