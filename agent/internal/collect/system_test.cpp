/*
 * Tests collectOS, machineIDOf, machineID and the whole of collectSystemOn on fake machines. The
 * OS tests pair an environment made by envOf with values under the CurrentVersion key, so either
 * source can be missing or contradict the other. Expected failure entries are compared as complete
 * lists, which fixes their order and wording as well as their number. The last test also runs the
 * returned function on a document to see what finally lands in it.
 */
#include "collect/system.hpp"
#include "collect/system_fixture_test.hpp"

#include <gtest/gtest.h>

#include "smbios/table_builder.hpp"
#include "winapi/fake/install.hpp"

namespace vadrelo::collect {
namespace {

using testutil::entries;
using testutil::newContext;

using winapi::HKeyLocalMachine;
using winapi::fake::FakeMachine;
using winapi::fake::FakeMachineScope;

constexpr const char* kCurrentVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// The numbers are set even when known is false, as they are when they come from somewhere other
// than the version call. Only the version record is then left at its defaults, which is what makes
// collectOS consult InstallationType.
environment envOf(uint32_t major, uint32_t minor, uint32_t build, bool known = true, bool workstation = true) {
    environment e;
    e.versionKnown = known;
    if (known) e.version = {major, minor, build, "", workstation};
    e.major = major;
    e.minor = minor;
    e.build = build;
    e.windir = "C:\\Windows";
    return e;
}

// One row of the OS table: an environment and registry values going in, three texts expected out.
// An empty product means ProductName was not set.
struct OSCase {
    const char* name;
    environment env;
    std::map<std::string, std::string> texts;  // values of CurrentVersion
    // Empty means no UBR value exists, so BuildLabEx is tried; a stored 0 counts as an answer and
    // BuildLabEx is not read.
    std::optional<uint32_t> ubr;
    const char* family;
    const char* product;
    const char* version;
};

// Checks how the two sources combine. For build 7601 without UBR, "7601.24545.x86fre..." adds
// 24545 to the version; a word in that place, a missing second piece or a UBR of 0 leaves the
// version at three parts. A server is told by the version record when there is one, and by
// InstallationType only when there is not.
TEST(SystemOSTest, FamilyProductAndVersion) {
    const OSCase cases[] = {
        {"windows 11 fixes the product name",
         envOf(10, 0, 22631),
         {{"ProductName", "Windows 10 Pro"}},
         3007,
         "11",
         "Windows 11 Pro",
         "10.0.22631.3007"},
        {"windows 10 keeps it",
         envOf(10, 0, 19045),
         {{"ProductName", " Windows 10 Pro "}},
         3803,
         "10",
         "Windows 10 Pro",
         "10.0.19045.3803"},
        {"build 21999 is windows 10",
         envOf(10, 0, 21999),
         {{"ProductName", "Windows 10 Pro"}},
         std::nullopt,
         "10",
         "Windows 10 Pro",
         "10.0.21999"},
        {"server 2019 regardless of build",
         envOf(10, 0, 17763, true, false),
         {{"ProductName", "Windows Server 2019 Standard"}},
         5122,
         "server",
         "Windows Server 2019 Standard",
         "10.0.17763.5122"},
        {"xp without UBR, BuildLabEx word",
         envOf(5, 1, 2600),
         {{"ProductName", "Microsoft Windows XP"}, {"BuildLabEx", "2600.xpsp_sp3_qfe.100216-1510"}},
         std::nullopt,
         "xp",
         "Microsoft Windows XP",
         "5.1.2600"},
        {"7 revision from BuildLabEx",
         envOf(6, 1, 7601),
         {{"BuildLabEx", "7601.24545.x86fre.win7sp1_ldr_escrow.200102-1707"}},
         std::nullopt,
         "7",
         "",
         "6.1.7601.24545"},
        {"BuildLabEx without second piece",
         envOf(6, 0, 6002),
         {{"BuildLabEx", "6002"}},
         std::nullopt,
         "vista",
         "",
         "6.0.6002"},
        {"UBR 0 is left out", envOf(6, 3, 9600), {}, 0, "8.1", "", "6.3.9600"},
        {"unknown version, server by InstallationType",
         envOf(6, 1, 7601, false),
         {{"InstallationType", "server"}},
         std::nullopt,
         "server",
         "",
         "6.1.7601"},
        {"unknown version, client",
         envOf(6, 2, 9200, false),
         {{"InstallationType", "Client"}},
         std::nullopt,
         "8",
         "",
         "6.2.9200"},
        {"InstallationType ignored when the version is known",
         envOf(6, 1, 7601),
         {{"InstallationType", "Server"}},
         std::nullopt,
         "7",
         "",
         "6.1.7601"},
        {"unknown numbers", envOf(4, 0, 1381), {}, std::nullopt, "unknown", "", "4.0.1381"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMachine m;
        // Created explicitly because some rows set no values; without the key collectOS would
        // record a failure and the check for no entries would fail.
        m.registry.CreateKey(HKeyLocalMachine, kCurrentVersion);
        for (const auto& [k, v] : c.texts) m.registry.SetString(HKeyLocalMachine, kCurrentVersion, k, v);
        if (c.ubr) m.registry.SetDWORD(HKeyLocalMachine, kCurrentVersion, "UBR", *c.ubr);
        FakeMachineScope scope(m);
        Context ctx = newContext();
        const model::OS os = collectOS(ctx, c.env);
        EXPECT_EQ(os.Family, c.family);
        EXPECT_EQ(os.ProductName, c.product);
        EXPECT_EQ(os.Version, c.version);
        // The numbers are reported even in rows where the version call is unknown, since only a
        // major of 0 counts as missing.
        EXPECT_EQ(os.Major, static_cast<int>(c.env.major));
        EXPECT_EQ(entries(ctx), std::vector<std::string>{});
    }
}

// Follows the fallbacks: no DisplayVersion, so ReleaseId is used; no service pack in the version
// record, so CSDVersion is used; no native architecture, so is64 decides. The padded EditionID has
// to come back trimmed.
TEST(SystemOSTest, RegistryTexts) {
    FakeMachine m;
    auto& r = m.registry;
    r.SetString(HKeyLocalMachine, kCurrentVersion, "EditionID", " Professional ");
    r.SetString(HKeyLocalMachine, kCurrentVersion, "ReleaseId", "1909");
    r.SetString(HKeyLocalMachine, kCurrentVersion, "CSDVersion", "Service Pack 1");
    r.SetDWORD(HKeyLocalMachine, kCurrentVersion, "InstallDate", 1698079216);
    m.system.nativeArch = "";
    m.system.uiLanguage = 0x0405;
    // Language id 0x0405 is looked up in this table, and its two names are joined into "cs-CZ".
    m.system.locales[0x0405] = {"cs", "CZ"};
    FakeMachineScope scope(m);
    Context ctx = newContext();
    environment e = envOf(10, 0, 18363);
    e.is64 = true;
    const model::OS os = collectOS(ctx, e);
    EXPECT_EQ(os.EditionID, "Professional");
    EXPECT_EQ(os.DisplayVersion, "1909");
    EXPECT_EQ(os.ServicePack, "Service Pack 1");
    EXPECT_EQ(os.InstallDate, "2023-10-23T16:40:16Z");
    EXPECT_EQ(os.Arch, "x64");
    EXPECT_EQ(os.UILanguage, "cs-CZ");

    // The version record's service pack wins over CSDVersion.
    e.version.ServicePack = "Service Pack 2";
    EXPECT_EQ(collectOS(ctx, e).ServicePack, "Service Pack 2");
}

// Runs the install date through both registry types and its limits, and checks that language id 0
// gives no language tag.
TEST(SystemOSTest, InstallDateAndLanguageEdges) {
    struct Case {
        uint64_t installed;
        uint32_t type;
        const char* want;
    };
    // The value 315532799 is the last second of 1979 and gives no date, nor does 0. The same later
    // time must read alike as DWORD and QWORD. The all-ones QWORD does not fit int64 and is
    // dropped by collectOS before any conversion.
    const Case cases[] = {
        {0, winapi::RegDWORD, ""},
        {315532799, winapi::RegDWORD, ""},
        {1243334560, winapi::RegDWORD, "2009-05-26T10:42:40Z"},
        {1243334560, winapi::RegQWORD, "2009-05-26T10:42:40Z"},
        {~0ULL, winapi::RegQWORD, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installed);
        FakeMachine m;
        if (c.type == winapi::RegDWORD)
            m.registry.SetDWORD(HKeyLocalMachine, kCurrentVersion, "InstallDate", static_cast<uint32_t>(c.installed));
        else
            m.registry.SetQWORD(HKeyLocalMachine, kCurrentVersion, "InstallDate", c.installed);
        // A native architecture that is known wins over is64, which envOf leaves alone.
        m.system.nativeArch = "arm64";
        FakeMachineScope scope(m);
        Context ctx = newContext();
        const model::OS os = collectOS(ctx, envOf(10, 0, 22631));
        EXPECT_EQ(os.InstallDate, c.want);
        EXPECT_EQ(os.UILanguage, "");  // language id 0
        EXPECT_EQ(os.Arch, "arm64");
    }
}

// Both sources fail, so two entries are expected, the version first because collectOS checks it
// before opening the key. Version is still "0.0.0", Family is "unknown" and Arch falls back to
// "x86", while the separate numbers stay empty.
TEST(SystemOSTest, Failures) {
    FakeMachine m;  // no CurrentVersion key
    FakeMachineScope scope(m);
    Context ctx = newContext();
    const model::OS os = collectOS(ctx, envOf(0, 0, 0, false));
    EXPECT_FALSE(os.Major.has_value());
    EXPECT_FALSE(os.Build.has_value());
    EXPECT_EQ(os.Version, "0.0.0");
    EXPECT_EQ(os.Family, "unknown");
    EXPECT_EQ(os.Arch, "x86");
    EXPECT_EQ(entries(ctx),
              (std::vector<std::string>{
                  "system.os: Verzi Windows se nepodařilo zjistit.",
                  "system.os: Údaje o Windows v registru nelze přečíst: The system cannot find the file specified.",
              }));
}

// The fixed digests pin the prefix and the hashing: a change to either would give every machine a
// new id. The GUID is lowercased before hashing, so "ABC" and "abc" must agree.
TEST(SystemIDTest, MachineID) {
    EXPECT_EQ(machineIDOf("7C9E6679-7425-40DE-944B-E07FC1F90AE7"),
              "176e61af5206cc983de719e22e70556773235a98829686b43a358dd5d725d3cc");
    EXPECT_EQ(machineIDOf("ABC"), machineIDOf("abc"));
    EXPECT_EQ(machineIDOf("abc"), "12e342a14685dd4259d5278d3d8e736cded323443564bd865294931577167381");

    // A blank value counts as missing just like an empty one. The result is then an empty id and
    // an entry, not the hash of the bare prefix.
    for (const char* guid : {"", "   "}) {
        SCOPED_TRACE(guid);
        FakeMachine m;
        m.registry.SetString(HKeyLocalMachine, "SOFTWARE\\Microsoft\\Cryptography", "MachineGuid", guid);
        FakeMachineScope scope(m);
        Context ctx = newContext();
        EXPECT_EQ(machineID(ctx), "");
        EXPECT_EQ(entries(ctx), std::vector<std::string>{
                                    "system.machine_id: Identifikátor instalace Windows (MachineGuid) nelze přečíst."});
    }
    FakeMachine m;
    // The padding has to be gone before hashing, or the same GUID would yield a different id.
    m.registry.SetString(HKeyLocalMachine, "SOFTWARE\\Microsoft\\Cryptography", "MachineGuid", " abc ");
    FakeMachineScope scope(m);
    Context ctx = newContext();
    EXPECT_EQ(machineID(ctx), machineIDOf("abc"));
}

// A machine that answers nothing still gives a whole branch, with one entry per source.
TEST(SystemSectionTest, EmptyMachine) {
    FakeMachine m;
    // Zero leaves the logical count unanswered as well; it adds no entry to the list below.
    m.system.logicalProcessors = 0;
    FakeMachineScope scope(m);
    // Elevated is true in both passes, so only elevatedOK decides whether it is reported.
    for (const bool elevationKnown : {false, true}) {
        SCOPED_TRACE(elevationKnown);
        environment e;
        e.elevatedOK = elevationKnown;
        e.elevated = true;
        Context ctx = newContext();
        // The entries are complete once this returns; the document is not touched until apply is
        // called.
        const ApplyFn apply = collectSystemOn(ctx, e);
        // The order follows the collecting: OS, computer, processor, memory, machine id. The OS
        // appears twice because its version and its registry key are separate sources.
        EXPECT_EQ(entries(ctx),
                  (std::vector<std::string>{
                      "system.os: Verzi Windows se nepodařilo zjistit.",
                      "system.os: Údaje o Windows v registru nelze přečíst: The system cannot find the file specified.",
                      "system.computer: Výrobce a model počítače se nepodařilo zjistit.",
                      "system.cpu: Údaje o procesoru nelze přečíst: The system cannot find the file specified.",
                      "system.memory: Velikost paměti se nepodařilo zjistit.",
                      "system.machine_id: Identifikátor instalace Windows (MachineGuid) nelze přečíst.",
                  }));
        model::Diagnostics doc;
        // A leftover value shows that apply overwrites the id even when the new one is empty.
        doc.MachineID = "stale";
        apply(doc);
        EXPECT_EQ(doc.MachineID, "");
        EXPECT_EQ(doc.System.OS.Family, "unknown");
        EXPECT_EQ(doc.System.Computer.Chassis, "unknown");
        // BIOS is present even with nothing known about it, whereas Baseboard is left out
        // altogether.
        EXPECT_TRUE(doc.System.BIOS.has_value());
        EXPECT_FALSE(doc.System.Baseboard.has_value());
        EXPECT_EQ(doc.System.UptimeSeconds, 0);
        // Without elevatedOK the result must be empty, not false: unknown is kept apart from not
        // elevated.
        EXPECT_EQ(doc.Agent.Elevated, elevationKnown ? std::optional<bool>(true) : std::nullopt);
    }
}

}  // namespace
}  // namespace vadrelo::collect
