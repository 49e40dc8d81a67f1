/*
 * Checks the JSON text of a Diagnostics document from end to end: which keys appear, in which
 * order and layout, and what becomes of awkward bytes. Each test fills a document, passes it to
 * ToJSON and compares the text itself or the tree nlohmann parses from it. exampleDocument and
 * kExampleJSON are a pair shared by the first two tests, so a change to one needs the matching
 * change in the other. Tests about cleaned values call Sanitize before ToJSON, because the writer
 * itself applies just the omission rules and the escaping.
 */
#include "model/json.hpp"

#include <random>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "model/sanitize.hpp"

namespace vadrelo::model {
namespace {

// A document made of the examples the document's description gives.
Diagnostics exampleDocument() {
    // The zeros and falses are deliberate probes of the omission rules. DurationMs, TotalMB and
    // FreeBytes are 0 and still appear in kExampleJSON, whereas MHz and SizeKB are 0 and have no
    // key there.
    Diagnostics d;
    // Toolchain comes out under the key "go", so member names can't be used to predict the keys.
    d.Agent = {.Version = "1.4.0", .Build = "modern", .Toolchain = "gcc 12", .Arch = "386", .Elevated = false};
    d.CollectedAt = "2024-05-01T08:30:00Z";
    d.DurationMs = 0;
    d.Locale = "cs";
    d.System.OS = {.Family = "11",
                   .ProductName = "Windows 11 Pro",
                   .Version = "10.0.22631.3447",
                   .Major = 10,
                   .Minor = 0,
                   .Build = 22631,
                   .DisplayVersion = "23H2",
                   .EditionID = "Professional",
                   .Arch = "x64",
                   .UILanguage = "cs-CZ"};
    d.System.Computer = {.Manufacturer = "Lenovo", .Chassis = "notebook", .IsVirtual = false};
    d.System.BIOS = BIOS{
        .Vendor = "LENOVO", .UEFI = true, .SecureBoot = false, .TPMPresent = true, .TPMVersion = "2.0"};
    d.System.CPU = {
        .Name = "Intel(R) Core(TM) i5", .Vendor = "GenuineIntel", .MHz = 0, .LogicalCores = 8, .Supports64Bit = true};
    d.System.Memory = {.TotalMB = 0, .SlotsTotal = 0};
    d.System.Memory.Modules.push_back({.Slot = "DIMM 1", .SizeMB = 8192, .Type = "DDR4"});
    d.System.UptimeSeconds = 0;
    // The empty HardwareIDs must still be written, as "hardware_ids": [].
    d.Devices.push_back({.Name = "Kamera", .HardwareIDs = {}, .Status = "problem", .ProblemCode = 28});
    d.Disks.Volumes.push_back({.Mount = "C:", .Filesystem = "NTFS", .Kind = "fixed", .FreeBytes = 0, .IsSystem = true});
    d.Disks.SpaceUsage.push_back({.ID = "user_temp", .Bytes = 0, .Truncated = true});
    d.Autostart.push_back(
        {.Name = "OneDrive", .Source = "registry_run", .Scope = "user", .ServiceStart = "auto_delayed"});
    d.Applications.push_back({.Name = "7-Zip", .InstallDate = "2024-01-02", .SizeKB = 0, .Scope = "machine_32bit"});
    d.Security.Defender = {.Present = true, .SignatureAgeDays = 0};
    d.Security.Firewall.PublicEnabled = false;
    d.Errors.push_back({"system.machine_id", "Nepodařilo se zjistit identifikátor."});
    return d;
}

// Compared byte for byte, so key order, two-space indent and unescaped Czech letters all count.
// The raw string opens directly with the brace and stops at the closing one because ToJSON adds no
// line end. schema_version is not set by exampleDocument; its 1 comes from a default-constructed
// Diagnostics.
constexpr std::string_view kExampleJSON = R"({
  "schema_version": 1,
  "agent": {
    "version": "1.4.0",
    "build": "modern",
    "go": "gcc 12",
    "arch": "386",
    "elevated": false
  },
  "collected_at": "2024-05-01T08:30:00Z",
  "duration_ms": 0,
  "locale": "cs",
  "system": {
    "os": {
      "family": "11",
      "product_name": "Windows 11 Pro",
      "version": "10.0.22631.3447",
      "major": 10,
      "minor": 0,
      "build": 22631,
      "display_version": "23H2",
      "edition_id": "Professional",
      "arch": "x64",
      "ui_language": "cs-CZ"
    },
    "computer": {
      "manufacturer": "Lenovo",
      "chassis": "notebook",
      "is_virtual": false
    },
    "bios": {
      "vendor": "LENOVO",
      "uefi": true,
      "secure_boot": false,
      "tpm_present": true,
      "tpm_version": "2.0"
    },
    "cpu": {
      "name": "Intel(R) Core(TM) i5",
      "vendor": "GenuineIntel",
      "logical_cores": 8,
      "supports_64bit": true
    },
    "memory": {
      "total_mb": 0,
      "slots_total": 0,
      "modules": [
        {
          "slot": "DIMM 1",
          "size_mb": 8192,
          "type": "DDR4"
        }
      ]
    },
    "uptime_seconds": 0
  },
  "devices": [
    {
      "name": "Kamera",
      "hardware_ids": [],
      "status": "problem",
      "problem_code": 28
    }
  ],
  "disks": {
    "volumes": [
      {
        "mount": "C:",
        "filesystem": "NTFS",
        "kind": "fixed",
        "free_bytes": 0,
        "is_system": true
      }
    ],
    "physical": [],
    "space_usage": [
      {
        "id": "user_temp",
        "bytes": 0,
        "truncated": true
      }
    ]
  },
  "autostart": [
    {
      "name": "OneDrive",
      "source": "registry_run",
      "scope": "user",
      "service_start": "auto_delayed"
    }
  ],
  "applications": [
    {
      "name": "7-Zip",
      "install_date": "2024-01-02",
      "scope": "machine_32bit"
    }
  ],
  "security": {
    "antivirus": [],
    "firewall": {
      "public_enabled": false
    },
    "defender": {
      "present": true,
      "signature_age_days": 0
    },
    "windows_update": {},
    "browser_extensions": []
  },
  "errors": [
    {
      "section": "system.machine_id",
      "message": "Nepodařilo se zjistit identifikátor."
    }
  ]
})";

TEST(ToJSON, ExampleDocumentIndented) {
    Diagnostics d = exampleDocument();
    Sanitize(d);  // already clean: must not change anything visible
    EXPECT_EQ(ToJSON(d, true), kExampleJSON);
}

TEST(ToJSON, CompactIsTheSameDocumentWithoutWhiteSpace) {
    const std::string compact = ToJSON(exampleDocument(), false);
    EXPECT_EQ(compact.find('\n'), std::string::npos);
    // rfind with position 0 can match just at the start, which makes this a prefix test: no white
    // space after the colons or commas, and schema_version first.
    EXPECT_EQ(compact.rfind("{\"schema_version\":1,\"agent\":{\"version\":\"1.4.0\",", 0), 0u) << compact;
    // ordered_json keeps keys in the order read and compares them in that order, so this fails on
    // a reordered key as well as on a changed value.
    EXPECT_EQ(nlohmann::ordered_json::parse(compact), nlohmann::ordered_json::parse(kExampleJSON));
}

TEST(ToJSON, EmptyDocumentWritesAlwaysWrittenListsAsEmptyArrays) {
    const auto j = nlohmann::json::parse(ToJSON(Diagnostics{}, false));
    for (const char* path : {"/devices", "/disks/volumes", "/disks/physical", "/autostart", "/applications",
                             "/security/antivirus", "/security/browser_extensions", "/errors"}) {
        SCOPED_TRACE(path);
        // at() throws when a path is missing, so a list that was left out fails here instead of
        // passing as empty.
        const auto& v = j.at(nlohmann::json::json_pointer(path));
        EXPECT_TRUE(v.is_array());
        EXPECT_TRUE(v.empty());
    }
    // j is const, and operator[] on a const json requires the key to exist. These lines therefore
    // also rely on "disks", "system" and "memory" being written for an empty document.
    EXPECT_FALSE(j["disks"].contains("space_usage"));
    EXPECT_FALSE(j["system"]["memory"].contains("modules"));
    EXPECT_FALSE(j.contains("machine_id"));
}

TEST(ToJSON, OptionalsAndOmissionRules) {
    Diagnostics d;
    // An optional holding false is present and gets written; proxy_enabled, left unset, gets no
    // key. The rule for optionals looks at whether there is a value, not at what it is.
    d.Security.UACEnabled = false;
    d.Security.Defender.Present = false;  // never omitted
    // Truncated is a field omitted when empty, so its false disappears, unlike the false of
    // Defender.Present above.
    d.Disks.SpaceUsage.push_back({.ID = "music", .Truncated = false});
    // Driver{} is an optional that holds a record with nothing in it. The omission rule sees a
    // value, and each member inside is then left out, which gives {} for "driver". Sanitize is not
    // called here, since it would change the outcome.
    d.Devices.push_back({.Name = "", .CompatibleIDs = {}, .Driver = Driver{}});
    const auto j = nlohmann::json::parse(ToJSON(d, false));
    EXPECT_EQ(j["security"]["uac_enabled"], false);
    EXPECT_FALSE(j["security"].contains("proxy_enabled"));
    EXPECT_EQ(j["security"]["defender"]["present"], false);
    EXPECT_FALSE(j["disks"]["space_usage"][0].contains("truncated"));
    EXPECT_FALSE(j["disks"]["space_usage"][0].contains("files"));
    EXPECT_EQ(j["devices"][0]["name"], "");
    EXPECT_FALSE(j["devices"][0].contains("compatible_ids"));
    EXPECT_EQ(j["devices"][0]["driver"], nlohmann::json::object());
}

TEST(ToJSON, DriverWithOnlyAnInvalidDateIsLeftOut) {
    Diagnostics d;
    // The slashes break the YYYY-MM-DD shape. Sanitize has to clear the date and then drop the
    // driver left with no content; without that second step the writer would print "driver": {},
    // as the test above shows.
    d.Devices.push_back({.Name = "x", .Driver = Driver{.Date = "2024/01/02"}});
    Sanitize(d);
    const auto j = nlohmann::json::parse(ToJSON(d, false));
    EXPECT_FALSE(j["devices"][0].contains("driver")) << j.dump();
}

TEST(ToJSON, OSVersionForms) {
    struct Case {
        std::string in, want;
    };
    // Three or four dotted numbers are kept as they are. "10.0" has two, so Sanitize replaces it
    // with "0.0.0".
    for (const Case& c :
         {Case{"10.0", "0.0.0"}, Case{"10.0.22631", "10.0.22631"}, Case{"10.0.22631.3447", "10.0.22631.3447"}}) {
        SCOPED_TRACE(c.in);
        Diagnostics d;
        d.System.OS.Version = c.in;
        Sanitize(d);
        EXPECT_EQ(nlohmann::json::parse(ToJSON(d, false))["system"]["os"]["version"], c.want);
    }
}

// Whatever the bytes, the writer produces JSON that a strict parser accepts, and valid
// UTF-8 texts come back unchanged.
TEST(ToJSON, AnyBytesGiveValidJSON) {
    // The fixed seed gives the same byte strings on every run, so a failure can be reproduced.
    std::mt19937 rng(42);
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (int round = 0; round < 200; ++round) {
        // Round 0 starts with all 256 byte values in order, so each control character and each
        // byte that can't stand alone in UTF-8 is covered whatever the generator yields. Every
        // round then adds 0 to 63 random bytes.
        std::string s = round == 0 ? all : std::string();
        for (int i = 0, n = static_cast<int>(rng() % 64); i < n; ++i) s += static_cast<char>(rng() % 256);
        Diagnostics d;
        d.Agent.Version = s;
        // s can't be compared after parsing, because its invalid bytes come back as U+FFFD. The
        // fixed second entry, a quote, a backslash and two control characters, is valid text and
        // must return unchanged.
        d.Devices.push_back({.Name = s, .HardwareIDs = {s, "\"\\\x01\x1f"}});
        for (bool indent : {false, true}) {
            SCOPED_TRACE(testing::PrintToString(s));
            nlohmann::json j;
            // parse throws on malformed JSON or invalid UTF-8. The ASSERT form leaves the test at
            // once, so j is not read when nothing was parsed.
            ASSERT_NO_THROW(j = nlohmann::json::parse(ToJSON(d, indent)));
            EXPECT_EQ(j["devices"][0]["hardware_ids"][1], "\"\\\x01\x1f");
        }
    }
    Diagnostics d;
    d.Agent.Version = "žluťoučký \xf0\x9f\x98\x80 <&>";
    EXPECT_NE(ToJSON(d, false).find("\"version\":\"žluťoučký \xf0\x9f\x98\x80 <&>\""), std::string::npos);
}

}  // namespace
}  // namespace vadrelo::model
