/*
 * Runs the registry readers, the antivirus list and the whole section against fake machines and
 * compares the results with fixed expectations. A test fills the registry, files, drives or WMI
 * answers of a FakeMachine, opens a FakeMachineScope over it and then calls the code. The narrow
 * tests call one reader directly; the later ones go through collectSecurityOn, apply the function
 * it returns to an empty document, and read error entries from the Context. Machines are changed
 * between scopes, not inside one, and tables that need a machine build a new one for each case, so
 * no value carries over.
 */
#include "collect/security.hpp"

#include <gtest/gtest.h>

#include "base/ascii.hpp"
#include "collect/security_queries_test.hpp"
#include "collect/system_fixture_test.hpp"
#include "winapi/fake/install.hpp"

namespace vadrelo::collect {
namespace {

using namespace std::chrono_literals;
using winapi::HKeyCurrentUser;
using winapi::HKeyLocalMachine;
using winapi::WMIRow;
using namespace testutil;

// A Defender query that answered these rows.
winapi::WMIResult answered(std::vector<WMIRow> rows) { return winapi::WMIRows{std::move(rows), false}; }

// A row in the shape of the newer namespace. The state is a signed 64-bit number, which lets a
// test pass -1 and see how antivirusList cuts it to 16 bits.
WMIRow product(const std::string& name, int64_t state) { return {{"displayName", name}, {"productState", state}}; }

// After `rows` rows the provider's Next waits out its limit.
void timeOutAfter(winapi::fake::Management& w, const char* ns, const char* query, size_t rows) {
    // The fake keeps its answers under the lower-case namespace but the exact query text, so the
    // namespace has to be lowered here to reach the entry that Answer stored. Callers store the
    // rows first and then change how they end.
    auto& a = w.answers[base::ascii::Lower(ns)][query];
    a.endCode = winapi::WbemSTimedOut;
    // Rows before this position are still delivered: 0 means silence from the start, 2 means two
    // products and then the time-out.
    a.endAfter = rows;
}

// A FILETIME `days` days before now, little-endian.
std::vector<uint8_t> filetimeDaysAgo(int64_t days) {
    // The extra hour keeps the age off a day boundary. For 3 days the age is 3 * 86400 + 3600
    // seconds, and dividing by 86400 still gives 3 after the clock has moved on during the test. A
    // negative count gives a time in the future, -2 being 47 hours ahead.
    const int64_t unix =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count() -
        days * 86400 - 3600;
    // A FILETIME counts steps of 100 nanoseconds from 1601, so the Unix seconds are moved by the
    // 11644473600 seconds between 1601 and 1970 and multiplied by ten million.
    uint64_t ft = static_cast<uint64_t>(unix + 11644473600LL) * 10000000ULL;
    std::vector<uint8_t> out;
    // Lowest byte first, the order in which the registry holds a FILETIME as binary data.
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(ft >> (8 * i)));
    return out;
}

// A Windows 10 workstation, build 19045, with an otherwise empty machine. GoogleTest builds a new
// fixture for each test, so tests may change e and m freely. The machine takes effect once a test
// opens a FakeMachineScope over it.
struct SecurityTest : ::testing::Test {
    SecurityTest() {
        e.major = 10;
        e.build = 19045;
        e.versionKnown = true;
        e.version.Workstation = true;
        e.sysdir = "C:\\Windows\\system32";
        e.windir = "C:\\Windows";
        // The hosts folder named by DataBasePath is accepted only on a local disk, so C: has to be
        // a fixed drive for HostsFile to be sent to another folder on it.
        m.drives['C'] = {winapi::DriveFixed};
    }
    // Runs the section and applies its result to an empty document. The caller must already hold a
    // FakeMachineScope; errors go to the context it passes in.
    model::Security run(Context& ctx, securityBudgets b = fast()) {
        model::Diagnostics d;
        collectSecurityOn(ctx, e, b)(d);
        return d.Security;
    }
    // Sets the antivirus, Defender and update budgets. The Security Center budget and the thread
    // starter keep the defaults of securityBudgets.
    static securityBudgets fast() { return {2000ms, 2000ms, 2000ms}; }
    // Entries pile up here for the length of a test, so tests that compare entries case by case
    // make a context of their own in the loop.
    Context ctx{"security", Clock::now() + std::chrono::seconds(50)};
    environment e;
    winapi::fake::FakeMachine m;
};

// Decodes productState from its low 16 bits: bits 12 to 15 must equal 1 for enabled, and bits 4 to
// 7 must be 0 for up to date.
TEST(Antivirus, ProductStates) {
    struct Case {
        int64_t state;
        std::optional<bool> enabled, upToDate;
    };
    // For 0x1110 the top digit is 1, so the product is on, and the third digit is 1, so it is out
    // of date. 0x2100 has a top digit of 2, which is not 1, so it counts as off. -1 becomes
    // 0xFFFF, where both digits are 15: off and out of date.
    const Case cases[] = {
        {0x1100, true, true},
        {0x0100, false, true},
        {0x1110, true, false},
        // Any of bits 4 to 7 means out of date.
        {0x1120, true, false},
        {0x1140, true, false},
        {0x1180, true, false},
        {0x1008, true, true},
        {0x61100, true, true},  // only the low 16 bits count
        {0x2100, false, true},
        {-1, false, false},
    };
    for (const auto& c : cases) {
        const auto got = antivirusList({product("AV", c.state)}, false);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].Enabled, c.enabled) << std::hex << c.state;
        EXPECT_EQ(got[0].UpToDate, c.upToDate) << std::hex << c.state;
    }
    // A row without productState still gives an entry. Its name is trimmed, and its state stays
    // unknown instead of turning into false.
    const auto noState = antivirusList({{{"displayName", std::string(" Plain ")}}}, false);
    ASSERT_EQ(noState.size(), 1u);
    EXPECT_EQ(noState[0].Name, "Plain");
    EXPECT_FALSE(noState[0].Enabled.has_value());
}

// Covers how rows with the same name merge, which rows are dropped, and where the list ends.
TEST(Antivirus, MergeSkipAndCap) {
    // The first three names are equal once lowered. The second row is enabled and replaces the
    // first together with its spelling; the third is disabled and changes nothing. The last three
    // rows have a numeric name, a blank name and no name, and are skipped.
    std::vector<WMIRow> rows = {product("Avast Antivirus", 0x0100),    product("AVAST ANTIVIRUS", 0x1100),
                                product("avast antivirus", 0x0100),    {{"displayName", int64_t{5}}},
                                {{"displayName", std::string("   ")}}, {{"productState", int64_t{0x1100}}}};
    auto got = antivirusList(rows, false);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Name, "AVAST ANTIVIRUS");
    EXPECT_EQ(got[0].Enabled, true);
    rows.clear();
    // Fills the list to exactly MaxAntivirus with different names, all disabled, so that a later
    // change to any of them would show.
    for (int i = 0; i < 16; ++i) rows.push_back(product("AV " + std::to_string(i), 0x0100));
    // After the 16th entry: a repeated name that would otherwise replace its entry, and a new one.
    rows.push_back(product("av 3", 0x1100));
    // The size is checked before the row is looked at, so the enabled "av 3" cannot switch on
    // entry 3 either, although the merge rule alone would let it.
    rows.push_back(product("AV 16", 0x1100));
    got = antivirusList(rows, false);
    ASSERT_EQ(got.size(), MaxAntivirus);
    EXPECT_EQ(got[3].Name, "AV 3");
    EXPECT_EQ(got[3].Enabled, false);
    EXPECT_EQ(got[15].Name, "AV 15");

    // With legacy set, the state comes from two boolean columns and productState is not read. A
    // number in a boolean column leaves that field unknown rather than being converted.
    const auto old = antivirusList(
        {{{"displayName", std::string("AVG")}, {"onAccessScanningEnabled", true}, {"productUptoDate", int64_t{1}}}},
        true);
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0].Enabled, true);
    EXPECT_FALSE(old[0].UpToDate.has_value());  // not a boolean
}

// Tests the order of sources for each profile: policy keys first, then the local setting, and a
// disabled firewall service over both. Which keys and which service count depends on whether the
// major version is at least 6.
TEST_F(SecurityTest, FirewallProfiles) {
    const std::string local = "SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\";
    const std::string policy = "SOFTWARE\\Policies\\Microsoft\\WindowsFirewall\\";
    const std::string services = "SYSTEM\\CurrentControlSet\\Services\\";
    using values = std::vector<std::tuple<std::string, const char*, uint32_t>>;
    // Every profile on locally, as Windows installs it.
    const values allOn = {{local + "DomainProfile", "EnableFirewall", 1},
                          {local + "StandardProfile", "EnableFirewall", 1},
                          {local + "PublicProfile", "EnableFirewall", 1}};
    // The values in set are written over a machine where all three profiles are on, so a false
    // result can only come from what the case adds. No public profile is reported before version
    // 6, hence the empty pub of the XP rows.
    struct Case {
        const char* what;
        uint32_t major;
        values set;
        std::optional<bool> domain, priv, pub;
    };
    // The private profile has two policy names since Vista, and the first one found decides. With
    // PrivateProfile 1 and StandardProfile 0 the search stops at the first, giving true; with
    // StandardProfile alone it gives false. The service rows come in pairs, so that the service of
    // the other Windows generation is seen to have no effect.
    const Case cases[] = {
        {"windows 10, local settings", 10, {}, true, true, true},
        {"windows 10, policy for each profile",
         10,
         {{policy + "DomainProfile", "EnableFirewall", 0},
          {policy + "PrivateProfile", "EnableFirewall", 0},
          {policy + "PublicProfile", "EnableFirewall", 0}},
         false,
         false,
         false},
        {"windows 10, the private profile's policy before the legacy name",
         10,
         {{policy + "PrivateProfile", "EnableFirewall", 1}, {policy + "StandardProfile", "EnableFirewall", 0}},
         true,
         true,
         true},
        {"windows 10, the legacy name still sets the private profile",
         10,
         {{policy + "StandardProfile", "EnableFirewall", 0}},
         true,
         false,
         true},
        {"windows 10, the public profile ignores the legacy name",
         10,
         {{policy + "StandardProfile", "EnableFirewall", 0}, {local + "PublicProfile", "EnableFirewall", 1}},
         true,
         false,
         true},
        {"windows 10, firewall service disabled", 10, {{services + "MpsSvc", "Start", 4}}, false, false, false},
        {"windows 10, XP's firewall service disabled", 10, {{services + "SharedAccess", "Start", 4}}, true, true, true},
        {"xp, local settings", 5, {}, true, true, std::nullopt},
        {"xp, policy",
         5,
         {{policy + "DomainProfile", "EnableFirewall", 0},
          {policy + "StandardProfile", "EnableFirewall", 0},
          {policy + "PublicProfile", "EnableFirewall", 1}},
         false,
         false,
         std::nullopt},
        {"xp, the private profile's newer policy name is not read",
         5,
         {{policy + "PrivateProfile", "EnableFirewall", 0}},
         true,
         true,
         std::nullopt},
        {"xp, firewall service disabled", 5, {{services + "SharedAccess", "Start", 4}}, false, false, std::nullopt},
        {"xp, Vista's firewall service disabled", 5, {{services + "MpsSvc", "Start", 4}}, true, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        winapi::fake::FakeMachine mm;
        for (const auto& [key, name, v] : allOn) mm.registry.SetDWORD(HKeyLocalMachine, key, name, v);
        // Written after the defaults, so a case may also overwrite a local setting.
        for (const auto& [key, name, v] : c.set) mm.registry.SetDWORD(HKeyLocalMachine, key, name, v);
        winapi::fake::FakeMachineScope scope(mm);
        environment env = e;
        // firewallState looks at nothing in the environment but the major version, so changing
        // that is enough to play Windows XP.
        env.major = c.major;
        const auto f = firewallState(env);
        EXPECT_EQ(f.DomainEnabled, c.domain);
        EXPECT_EQ(f.PrivateEnabled, c.priv);
        EXPECT_EQ(f.PublicEnabled, c.pub);
    }
    // Nothing set: nothing known.
    winapi::fake::FakeMachineScope scope(m);
    // Joining optionals with || asks whether they hold a value, not whether the value is true. The
    // check therefore passes only if all three profiles are unknown; a known false would fail it.
    const auto none = firewallState(e);
    EXPECT_FALSE(none.DomainEnabled || none.PrivateEnabled || none.PublicEnabled);
}

// Checks each kind of sign that real-time protection is off, and the two results left when none is
// found: on if the settings key exists, unknown if it does not.
TEST_F(SecurityTest, DefenderRealtimeRules) {
    const std::string def = "SOFTWARE\\Microsoft\\Windows Defender";
    struct Case {
        const char* path;
        const char* name;
        uint32_t value;
        std::optional<bool> want;
    };
    // The row without a path leaves just the service key, so the result is unknown. The value
    // "Other" means nothing by itself, but writing it creates the Real-Time Protection key, which
    // alone counts as on. DisableRealtimeMonitoring set to 0 works the same way, since only 1
    // turns protection off.
    const Case cases[] = {
        {nullptr, nullptr, 0, std::nullopt},
        {"SOFTWARE\\Microsoft\\Windows Defender\\Real-Time Protection", "Other", 0, true},
        {"SOFTWARE\\Policies\\Microsoft\\Windows Defender", "DisableAntiSpyware", 1, false},
        {"SOFTWARE\\Microsoft\\Windows Defender", "PassiveMode", 1, false},
        {"SOFTWARE\\Microsoft\\Windows Defender\\Real-Time Protection", "DisableRealtimeMonitoring", 1, false},
        {"SOFTWARE\\Microsoft\\Windows Defender\\Real-Time Protection", "DisableRealtimeMonitoring", 0, true},
        {"SYSTEM\\CurrentControlSet\\Services\\WinDefend", "Start", 4, false},
    };
    for (const auto& c : cases) {
        winapi::fake::FakeMachine mm;
        // Creates the service key that makes Defender present. Without it defenderRegistry returns
        // early and no real-time rule is reached.
        mm.registry.SetDWORD(HKeyLocalMachine, "SYSTEM\\CurrentControlSet\\Services\\WinDefend", "Type", 0x10);
        if (c.path) mm.registry.SetDWORD(HKeyLocalMachine, c.path, c.name, c.value);
        winapi::fake::FakeMachineScope scope(mm);
        const auto d = defenderRegistry(e);
        EXPECT_TRUE(d.Present);
        EXPECT_EQ(d.RealtimeEnabled, c.want) << (c.name ? c.name : "none") << "=" << c.value;
    }
    // On a machine without the service key Defender is reported as absent.
    winapi::fake::FakeMachineScope scope(m);
    EXPECT_FALSE(defenderRegistry(e).Present);
}

// Follows the signature version and age from the registry, and then shows which of them a WMI
// answer may replace.
TEST_F(SecurityTest, DefenderSignatures) {
    const std::string sig = "SOFTWARE\\Microsoft\\Windows Defender\\Signature Updates";
    auto& r = m.registry;
    r.SetDWORD(HKeyLocalMachine, "SYSTEM\\CurrentControlSet\\Services\\WinDefend", "Type", 0x10);
    // Only the second version name is set, so the reader has to fall back to it.
    r.SetString(HKeyLocalMachine, sig, "ASSignatureVersion", "1.403.1.0");
    // The first two times are unusable, one still to come and one too short for a FILETIME. Each
    // is passed over, so the third time supplies the age of 3 days.
    r.SetValue(HKeyLocalMachine, sig, "SignaturesLastUpdated", winapi::RegBinary, filetimeDaysAgo(-30));  // future
    r.SetValue(HKeyLocalMachine, sig, "AVSignatureApplied", winapi::RegBinary, {1, 2, 3});                // short
    r.SetValue(HKeyLocalMachine, sig, "ASSignatureApplied", winapi::RegBinary, filetimeDaysAgo(3));
    winapi::fake::FakeMachineScope scope(m);
    const auto d = defenderRegistry(e);
    EXPECT_EQ(d.SignatureVersion, "1.403.1.0");
    EXPECT_EQ(d.SignatureAgeDays, 3);

    // Works on a copy so that the registry result stays available as the starting point for the
    // rejected answers further down.
    model::Defender w = d;
    // The running mode is applied after the real-time flag, so a passive mode wins over the true
    // in the same row. An age of 0 is a valid answer and replaces the 3 from the registry.
    applyDefenderWMI(w, answered({{{"RealTimeProtectionEnabled", true},
                                   {"AntivirusSignatureVersion", std::string(" 1.405.2.0 ")},
                                   {"AntivirusSignatureAge", int64_t{0}},
                                   {"AMRunningMode", std::string("Passive mode")}}}));
    EXPECT_EQ(w.RealtimeEnabled, false);  // passive
    EXPECT_EQ(w.SignatureVersion, "1.405.2.0");
    EXPECT_EQ(w.SignatureAgeDays, 0);
    model::Defender kept = d;
    // An age must be below 36500 days, so exactly 36500 is refused and the registry's 3 days stay.
    // Columns the row does not have leave their fields as they were.
    applyDefenderWMI(kept, answered({{{"AntivirusSignatureAge", int64_t{36500}}}}));
    EXPECT_EQ(kept.SignatureAgeDays, 3);
    applyDefenderWMI(kept, winapi::COMError("WMI ExecQuery", 0x80041017));  // a failed query changes nothing
    // The registry here has no real-time settings key, so the state was unknown from the start.
    // Neither the row without that column nor the failed query may turn it into false.
    EXPECT_NE(kept.RealtimeEnabled, std::optional<bool>(false));
}

// The three signature times in their order: the first that holds a real past time decides.
TEST_F(SecurityTest, DefenderSignatureTimesInOrder) {
    const std::string sig = "SOFTWARE\\Microsoft\\Windows Defender\\Signature Updates";
    // An empty optional means that the value is not written at all; the others become binary
    // FILETIME values.
    struct Case {
        std::optional<int64_t> lastUpdated, avApplied, asApplied;  // days ago
        std::optional<int> want;
    };
    // Here 50 * 365 + 2 is 18252 days, two past the limit of 18250, so that time is not believed
    // and the next one, 7 days old, is used. A future time is skipped in the same way, and with no
    // usable time the age is unknown.
    const Case cases[] = {
        {1, 5, 9, 1},
        {std::nullopt, 5, 9, 5},
        {std::nullopt, std::nullopt, 9, 9},
        {-2, std::nullopt, 9, 9},  // in the future
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {int64_t(50) * 365 + 2, 7, std::nullopt, 7},  // older than fifty years
    };
    for (const auto& c : cases) {
        winapi::fake::FakeMachine mm;
        mm.registry.SetDWORD(HKeyLocalMachine, "SYSTEM\\CurrentControlSet\\Services\\WinDefend", "Type", 0x10);
        const std::pair<const char*, std::optional<int64_t>> values[] = {{"SignaturesLastUpdated", c.lastUpdated},
                                                                         {"AVSignatureApplied", c.avApplied},
                                                                         {"ASSignatureApplied", c.asApplied}};
        for (const auto& [name, days] : values)
            if (days) mm.registry.SetValue(HKeyLocalMachine, sig, name, winapi::RegBinary, filetimeDaysAgo(*days));
        winapi::fake::FakeMachineScope scope(mm);
        EXPECT_EQ(defenderRegistry(e).SignatureAgeDays, c.want)
            << c.lastUpdated.value_or(-1) << " " << c.avApplied.value_or(-1) << " " << c.asApplied.value_or(-1);
    }
}

// Looks for "passive" or "not running" anywhere in the lowered mode text, so case and words around
// them do not matter. Each row also says that real-time protection is on, so a false result must
// come from the mode.
TEST(DefenderWMI, RunningModes) {
    struct Case {
        const char* mode;
        std::optional<bool> want;
    };
    const Case cases[] = {
        {"Normal", true},         {"Passive mode", false}, {"Not running", false}, {"SxS Passive Mode", false},
        {"EDR Block Mode", true}, {"NOT RUNNING", false},
    };
    for (const auto& c : cases) {
        model::Defender d;
        applyDefenderWMI(d, answered({{{"RealTimeProtectionEnabled", true}, {"AMRunningMode", std::string(c.mode)}}}));
        EXPECT_TRUE(d.Present);
        EXPECT_EQ(d.RealtimeEnabled, c.want) << c.mode;
    }
}

// ProxyEnable may be stored as a number or as bytes, and a configuration script counts as a proxy
// even when ProxyEnable is off or not there.
TEST_F(SecurityTest, ProxySettings) {
    const char* inet = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    struct Case {
        const char* what;
        std::optional<winapi::Value> proxyEnable;
        const char* autoConfig;
        std::optional<bool> want;
    };
    // A DWORD is held as four bytes, lowest first, so v alone sets the number.
    const auto dword = [](uint8_t v) { return winapi::Value{"ProxyEnable", winapi::RegDWORD, {v, 0, 0, 0}}; };
    const auto binary = [](std::vector<uint8_t> b) {
        return winapi::Value{"ProxyEnable", winapi::RegBinary, std::move(b)};
    };
    // An empty binary value has no first byte to look at and counts as off. The script row has no
    // ProxyEnable at all, so its result rests on AutoConfigURL; an empty URL is the same as none.
    const Case cases[] = {
        {"a number, on", dword(1), nullptr, true},
        {"a number, off", dword(0), nullptr, false},
        {"bytes, on", binary({1, 0, 0, 0}), nullptr, true},
        {"bytes, off", binary({0, 0, 0, 0}), nullptr, false},
        {"no bytes", binary({}), nullptr, false},
        {"a configuration script alone", std::nullopt, "http://wpad/wpad.dat", true},
        {"an empty configuration script", dword(0), "", false},
        {"nothing set", std::nullopt, nullptr, false},
    };
    for (const auto& c : cases) {
        winapi::fake::FakeMachine mm;
        // Creates the Internet Settings key in every case. Without the key the answer would be
        // unknown, not the false that the last row expects. The server address itself does not
        // switch the proxy on.
        mm.registry.SetString(HKeyCurrentUser, inet, "ProxyServer", "proxy:8080");
        if (c.proxyEnable)
            mm.registry.SetValue(HKeyCurrentUser, inet, "ProxyEnable", c.proxyEnable->Type, c.proxyEnable->Data);
        if (c.autoConfig) mm.registry.SetString(HKeyCurrentUser, inet, "AutoConfigURL", c.autoConfig);
        winapi::fake::FakeMachineScope scope(mm);
        EXPECT_EQ(proxyEnabled(), c.want) << c.what;
    }
}

// Reads three settings from one machine, then from an empty one, to keep apart "off" and "not
// known".
TEST_F(SecurityTest, UACRemoteDesktopProxy) {
    auto& r = m.registry;
    r.SetDWORD(HKeyLocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", "EnableLUA", 1);
    // The local setting allows connections and the policy denies them. The policy is read first
    // and the first value found ends the search, so the answer is false.
    r.SetDWORD(HKeyLocalMachine, "SYSTEM\\CurrentControlSet\\Control\\Terminal Server", "fDenyTSConnections", 0);
    r.SetDWORD(HKeyLocalMachine, "SOFTWARE\\Policies\\Microsoft\\Windows NT\\Terminal Services", "fDenyTSConnections",
               1);
    const char* inet = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    r.SetValue(HKeyCurrentUser, inet, "ProxyEnable", winapi::RegBinary, {0, 0, 0, 0});
    {
        winapi::fake::FakeMachineScope scope(m);
        EXPECT_EQ(uacEnabled(e), true);
        // EnableLUA is still set on this machine, but before version 6 it is not read and the
        // answer stays unknown.
        environment xp = e;
        xp.major = 5;
        EXPECT_FALSE(uacEnabled(xp).has_value());
        EXPECT_EQ(remoteDesktopEnabled(), false);  // the policy decides first
        EXPECT_EQ(proxyEnabled(), false);
    }
    // ProxyEnable stays at zero bytes; the script address alone changes the answer from false to
    // true.
    r.SetString(HKeyCurrentUser, inet, "AutoConfigURL", "http://wpad/wpad.dat");
    {
        winapi::fake::FakeMachineScope scope(m);
        EXPECT_EQ(proxyEnabled(), true);
    }
    // None of the keys exist here, so each reader gives an empty result and not false.
    winapi::fake::FakeMachine none;
    winapi::fake::FakeMachineScope scope(none);
    EXPECT_FALSE(uacEnabled(e).has_value());
    EXPECT_FALSE(remoteDesktopEnabled().has_value());
    EXPECT_FALSE(proxyEnabled().has_value());
}

// Walks through three outcomes: a file that is counted, a file that is not there, and one that
// cannot be opened.
TEST_F(SecurityTest, HostsFile) {
    // The localhost line is not counted as an entry, so the two lines give 1.
    m.files.AddFile("C:\\Windows\\system32\\drivers\\etc\\hosts", "127.0.0.1 localhost\n0.0.0.0 ads.example\n");
    {
        winapi::fake::FakeMachineScope scope(m);
        EXPECT_EQ(hostsEntries(ctx, e), 1);
    }
    // The variable is expanded and the trailing backslash removed, so the path becomes
    // C:\Windows\Other\hosts. That file does not exist, which is an ordinary state: the count is 0
    // and no error entry is made.
    m.registry.SetString(HKeyLocalMachine, "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters", "DataBasePath",
                         "%SystemRoot%\\Other\\", winapi::RegExpandSZ);
    m.environment["SystemRoot"] = "C:\\Windows";
    {
        winapi::fake::FakeMachineScope scope(m);
        EXPECT_EQ(hostsEntries(ctx, e), 0);  // the folder it names has no hosts file
        EXPECT_TRUE(ctx.Errors().empty());
    }
    m.files.AddDir("C:\\Windows\\Other\\hosts");  // a folder in its place cannot be read
    winapi::fake::FakeMachineScope scope(m);
    // Opening a folder fails with something other than "not found", so the count is unknown and an
    // entry says why.
    EXPECT_FALSE(hostsEntries(ctx, e).has_value());
    ASSERT_EQ(ctx.Errors().size(), 1u);
    EXPECT_EQ(ctx.Errors()[0].Section, "security.hosts");
    EXPECT_TRUE(ctx.Errors()[0].Message.starts_with("Soubor hosts nelze přečíst: ")) << ctx.Errors()[0].Message;
}

// The folder that DataBasePath names is used only when it lies on a local disk; any other
// value leaves the system's own folder.
TEST_F(SecurityTest, HostsFolder) {
    struct Case {
        const char* dataBasePath;
        int want;  // 1 from the system folder, 2 from the named one
    };
    // A path is given up for the system folder when it is empty, still holds a percent sign after
    // expansion, or is not on a local disk. The percent check is what catches a variable that has
    // no value.
    const Case cases[] = {
        {"D:\\Net\\etc", 2},
        {"D:\\Net\\etc\\\\", 2},
        {"%SystemRoot%\\Net", 2},
        {"\\\\server\\share\\etc", 1},
        {"E:\\etc", 1},  // a removable drive
        {"%NoSuchVariable%\\etc", 1},
        {"", 1},
    };
    for (const auto& c : cases) {
        winapi::fake::FakeMachine mm;
        mm.drives['C'] = {winapi::DriveFixed};
        mm.drives['D'] = {winapi::DriveFixed};
        mm.drives['E'] = {winapi::DriveRemovable};
        mm.environment["SystemRoot"] = "C:\\Windows";
        // One entry here and two in the other folders, so the count tells which file was read.
        mm.files.AddFile("C:\\Windows\\system32\\drivers\\etc\\hosts", "0.0.0.0 one\n");
        // The network share and the removable drive hold a hosts file as well. Using either by
        // mistake would give 2 instead of quietly looking like a file that is not there.
        for (const char* dir : {"D:\\Net\\etc", "C:\\Windows\\Net", "\\\\server\\share\\etc", "E:\\etc"})
            mm.files.AddFile(std::string(dir) + "\\hosts", "0.0.0.0 one\n0.0.0.0 two\n");
        mm.registry.SetString(HKeyLocalMachine, "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters",
                              "DataBasePath", c.dataBasePath, winapi::RegExpandSZ);
        winapi::fake::FakeMachineScope scope(mm);
        Context cx("security", Clock::now() + std::chrono::seconds(50));
        EXPECT_EQ(hostsEntries(cx, e), c.want) << c.dataBasePath;
        EXPECT_TRUE(cx.Errors().empty()) << c.dataBasePath;
    }
}

// A block list of the size many users install (about 200000 lines, past 6 MiB) is counted;
// only a file past the limit on what is read is not, with an entry that says why.
TEST_F(SecurityTest, LargeHostsFiles) {
    // None of these three lines is an entry, so the expected count equals the number of lines
    // added by the loop.
    std::string list = "# a block list\r\n127.0.0.1 localhost\r\n::1 localhost\r\n";
    constexpr int blocked = 200000;
    // Each line has 33 characters plus the digits of i, about 7.7 million bytes in total. The file
    // is read in pieces of at most 64 KiB, so lines are cut between two pieces and the counter
    // must join them again.
    for (int i = 0; i < blocked; ++i) list += "0.0.0.0 ads" + std::to_string(i) + ".tracker.example.com\r\n";
    ASSERT_GT(list.size(), size_t(6) << 20);
    // Taken before the text is moved into the fake file below.
    const size_t size = list.size();
    m.files.AddFile("C:\\Windows\\system32\\drivers\\etc\\hosts", std::move(list));
    winapi::fake::FakeMachineScope scope(m);
    EXPECT_EQ(hostsEntries(ctx, e), blocked);
    EXPECT_TRUE(ctx.Errors().empty());
    EXPECT_EQ(hostsEntries(ctx, e, size), blocked) << "a file of exactly the limit is read whole";
    // The limit is checked before a piece is counted, and only a total above it stops the reading.
    // One byte less than the file size is therefore enough to lose the count altogether; no
    // partial count is given.
    EXPECT_FALSE(hostsEntries(ctx, e, size - 1).has_value());
    // Exactly one entry: the two successful counts above added none to the same context.
    EXPECT_EQ(testutil::entries(ctx),
              std::vector<std::string>{"security.hosts: Soubor hosts je příliš velký, jeho záznamy nelze spočítat."});
}

// Covers the update mode for several Windows versions, then the times and the pending restart, and
// last how the update agent's times are merged in.
TEST_F(SecurityTest, WindowsUpdateModes) {
    const std::string p = "SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate\\AU";
    const std::string a = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\WindowsUpdate\\Auto Update";
    struct Case {
        uint32_t major;
        std::vector<std::tuple<std::string, const char*, uint32_t>> values;
        const char* want;
    };
    // NoAutoUpdate is expected to win over an AUOptions that says otherwise. With nothing set,
    // major version 10 gives "automatic" but version 5 gives "unknown". In the row with policy
    // value 7, that value is passed over and the local 4 decides.
    const Case cases[] = {
        {10, {{p, "NoAutoUpdate", 1}, {p, "AUOptions", 4}}, "disabled"},
        {10, {}, "automatic"},
        {10, {{p, "AUOptions", 2}}, "notify"},
        {10, {{"SYSTEM\\CurrentControlSet\\Services\\wuauserv", "Start", 4}}, "disabled"},
        {6, {{a, "AUOptions", 3}}, "notify"},
        {6, {{a, "AUOptions", 5}}, "unknown"},
        {6, {{p, "AUOptions", 7}, {a, "AUOptions", 4}}, "automatic"},
        {5, {}, "unknown"},
    };
    for (const auto& c : cases) {
        winapi::fake::FakeMachine mm;
        for (const auto& [key, name, v] : c.values) mm.registry.SetDWORD(HKeyLocalMachine, key, name, v);
        winapi::fake::FakeMachineScope scope(mm);
        environment env = e;
        env.major = c.major;
        EXPECT_EQ(windowsUpdateRegistry(env).AutoUpdate, c.want) << c.major << " " << c.values.size();
    }
    winapi::fake::FakeMachine mm;
    mm.registry.SetString(HKeyLocalMachine, a + "\\Results\\Install", "LastSuccessTime", "2023-11-02 14:05:00");
    // A time at the very start of the FILETIME calendar means that no check was recorded, so
    // LastCheck is expected to be empty.
    mm.registry.SetString(HKeyLocalMachine, a + "\\Results\\Detect", "LastSuccessTime", "1601-01-01 00:00:00");
    // The value "x" has no meaning; writing it creates the RebootPending key.
    mm.registry.SetDWORD(HKeyLocalMachine,
                         "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Component Based Servicing\\RebootPending", "x",
                         1);
    winapi::fake::FakeMachineScope scope(mm);
    auto wu = windowsUpdateRegistry(e);
    EXPECT_EQ(wu.LastInstall, "2023-11-02T14:05:00Z");
    EXPECT_EQ(wu.LastCheck, "");
    EXPECT_EQ(wu.PendingReboot, true);
    // The agent's times are days since 30 December 1899, the check first and the install second.
    // 45000 is 15 March 2023 and the half day makes it noon. The install time 44000 is dropped
    // because the registry already gave one.
    fillUpdateTimes(wu, {45000.5, 44000});
    EXPECT_EQ(wu.LastCheck, "2023-03-15T12:00:00Z");
    EXPECT_EQ(wu.LastInstall, "2023-11-02T14:05:00Z");  // the registry's time stays
}

// The update agent fills what the registry lacks; the entry is made only when both times
// stay unknown, and only from Windows 10 on.
TEST_F(SecurityTest, UpdateTimesEntry) {
    const std::string a = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\WindowsUpdate\\Auto Update\\Results\\";
    const char* const entry = "security.windows_update: Nepodařilo se zjistit, kdy se Windows naposledy aktualizovaly.";
    struct Case {
        const char* what;
        uint32_t major;
        bool install, detect;  // in the registry
        bool agentAnswers;
        bool wantEntry;
    };
    // One known time, from either source, is enough to keep the entry away. The last row has
    // neither time, yet expects no entry because its major version is 6.
    const Case cases[] = {
        {"only the install time", 10, true, false, false, false},
        {"only the check time", 10, false, true, false, false},
        {"neither time", 10, false, false, false, true},
        {"neither time, the agent answers", 10, false, false, true, false},
        {"neither time on Windows 8.1", 6, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        winapi::fake::FakeMachine mm;
        if (c.install) mm.registry.SetString(HKeyLocalMachine, a + "Install", "LastSuccessTime", "2023-11-02 14:05:00");
        if (c.detect) mm.registry.SetString(HKeyLocalMachine, a + "Detect", "LastSuccessTime", "2023-11-03 14:05:00");
        // The agent's answer holds a check time and a 0 for the install, which counts as no time.
        // LastInstall therefore stays empty even in the row where the agent answers.
        mm.management.updateTimes = c.agentAnswers ? base::Result<winapi::UpdateTimes>(winapi::UpdateTimes{45000, 0})
                                                   : winapi::COMError("CLSIDFromProgID", 0x800401F3);
        winapi::fake::FakeMachineScope scope(mm);
        environment env = e;
        env.major = c.major;
        env.minor = c.major == 6 ? 3 : 0;
        Context cx("security", Clock::now() + std::chrono::seconds(50));
        model::Diagnostics d;
        // Long budgets, so that a slow test machine does not lose an answer that was meant to
        // arrive.
        collectSecurityOn(cx, env, {30000ms, 30000ms, 30000ms})(d);
        const auto errs = testutil::entries(cx);
        // Counts this one message instead of comparing the whole list, because these machines have
        // no Security Center namespace and the antivirus query adds an entry of its own.
        EXPECT_EQ(std::count(errs.begin(), errs.end(), entry), c.wantEntry ? 1 : 0);
        EXPECT_EQ(!d.Security.WindowsUpdate.LastInstall.empty(), c.install);
    }
}

// Runs the section for different Windows versions and antivirus answers, and checks three
// decisions together: which namespace is asked, which error is reported, and whether Defender
// stands in for an empty list.
TEST_F(SecurityTest, AntivirusAnswersOfTheSection) {
    // The entry expected when the namespace asked does not exist on the machine. It appears on
    // workstations but not on the server.
    const std::string noNamespace =
        "security.antivirus: Seznam antivirových programů nelze zjistit: WMI ConnectServer: 0x8004100E";
    // A null answers function leaves the fake without any antivirus namespace. The products are
    // written as name=1, name=0 or name=- for on, off and unknown.
    struct Case {
        const char* what;
        uint32_t major, minor, build;
        bool workstation;
        void (*answers)(winapi::fake::Management&);
        std::vector<std::string> errors;
        std::vector<std::string> products;  // name=enabled
        bool late = false;                  // the antivirus answer comes after its budget
    };
    // Where Defender stands in for the list it shows as 1, because the loop below gives each
    // machine a registry in which real-time protection is on. Versions before Windows 8 get no
    // such entry and expect an empty list.
    const Case cases[] = {
        {"workstation without Security Center",
         10,
         0,
         19045,
         true,
         nullptr,
         {noNamespace},
         {"Microsoft Defender Antivirus=1"}},
        {"server without Security Center", 10, 0, 17763, false, nullptr, {}, {"Windows Defender=1"}},
        // Defender's new name from build 19041 on; its stand-in entry from Windows 8 on.
        {"build 19041", 10, 0, 19041, true, nullptr, {noNamespace}, {"Microsoft Defender Antivirus=1"}},
        {"build 19040", 10, 0, 19040, true, nullptr, {noNamespace}, {"Windows Defender=1"}},
        {"windows 8", 6, 2, 9200, true, nullptr, {noNamespace}, {"Windows Defender=1"}},
        {"products listed",
         10,
         0,
         19045,
         true,
         [](winapi::fake::Management& w) {
             // Defender is part of the list itself here, as off. The list is not empty, so no
             // second entry is made from the registry.
             w.Answer(Center2Namespace, Center2Query,
                      {{product("ESET Security", 0x1100), product("Windows Defender", 0x0100)}, {}});
         },
         {},
         {"ESET Security=1", "Windows Defender=0"}},
        {"a query that does not answer in time",
         10,
         0,
         19045,
         true,
         [](winapi::fake::Management& w) {
             // The answer takes 20 seconds against a budget of 300 milliseconds, so the section
             // goes on without it and "Late" must not show up.
             w.Answer(Center2Namespace, Center2Query, {{product("Late", 0x1100)}, {}}, 20000ms);
         },
         {"security.antivirus: Seznam antivirových programů nelze zjistit, služba WMI neodpovídá."},
         {"Microsoft Defender Antivirus=1"},
         true},
        // A provider whose Next waits out its limit: silence is no empty list.
        {"Next times out before the first row",
         10,
         0,
         19045,
         true,
         [](winapi::fake::Management& w) {
             w.Answer(Center2Namespace, Center2Query, {{product("ESET Security", 0x1100)}, {}});
             timeOutAfter(w, Center2Namespace, Center2Query, 0);
         },
         {"security.antivirus: Seznam antivirových programů nelze zjistit, služba WMI neodpovídá."},
         {"Microsoft Defender Antivirus=1"}},
        {"Next times out after two rows",
         10,
         0,
         19045,
         true,
         [](winapi::fake::Management& w) {
             // The two rows read before the time-out are kept and reported next to the error. The
             // third is not delivered, and Defender does not stand in because the list is not
             // empty.
             w.Answer(Center2Namespace, Center2Query,
                      {{product("ESET Security", 0x1100), product("Avast", 0x0100), product("Never", 0x1100)}, {}});
             timeOutAfter(w, Center2Namespace, Center2Query, 2);
         },
         {"security.antivirus: Seznam antivirových programů nelze zjistit, služba WMI neodpovídá."},
         {"ESET Security=1", "Avast=0"}},
        {"Vista: a time-out in the new namespace is not retried in the old one",
         6,
         0,
         6002,
         true,
         [](winapi::fake::Management& w) {
             w.Answer(Center2Namespace, Center2Query, {{product("ESET Security", 0x1100)}, {}});
             timeOutAfter(w, Center2Namespace, Center2Query, 0);
             // The old namespace would answer with a product. Its absence from the expected list
             // shows that a time-out does not lead to a second query.
             w.Answer(CenterNamespace, LegacyQuery, {{{{"displayName", std::string("Norton")}}}, {}});
         },
         {"security.antivirus: Seznam antivirových programů nelze zjistit, služba WMI neodpovídá."},
         {}},
        {"Windows 7 does not ask the old namespace",
         6,
         1,
         7601,
         true,
         [](winapi::fake::Management& w) {
             // Again an answer that must not be used: with version 6.1 the failure of the new
             // namespace is final.
             w.Answer(CenterNamespace, LegacyQuery, {{{{"displayName", std::string("Norton")}}}, {}});
         },
         {noNamespace},
         {}},
        {"Vista keeps the first error when the old namespace fails too",
         6,
         0,
         6002,
         true,
         [](winapi::fake::Management& w) {
             // The second failure has a different text, so the expected entry shows that the first
             // error is the one reported.
             w.Answer(CenterNamespace, LegacyQuery, winapi::WMIResult(winapi::COMError("WMI ExecQuery", 0x80041017)));
         },
         {noNamespace},
         {}},
        {"Vista asks the old namespace again",
         6,
         0,
         6002,
         true,
         [](winapi::fake::Management& w) {
             // Once the old namespace answers, the failure of the new one is forgotten and no
             // entry is made.
             w.Answer(CenterNamespace, LegacyQuery,
                      {{{{"displayName", std::string("Norton")},
                         {"onAccessScanningEnabled", true},
                         {"productUptoDate", false}}},
                       {}});
         },
         {},
         {"Norton=1"}},
        {"XP reads the old namespace",
         5,
         1,
         2600,
         true,
         [](winapi::fake::Management& w) {
             w.Answer(CenterNamespace, LegacyQuery,
                      {{{{"displayName", std::string("AVG")}, {"onAccessScanningEnabled", false}}}, {}});
         },
         {},
         {"AVG=0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        winapi::fake::FakeMachine mm;
        // Defender is present through its service key, and the settings key on the next line
        // counts as real-time protection being on.
        mm.registry.SetDWORD(HKeyLocalMachine, "SYSTEM\\CurrentControlSet\\Services\\WinDefend", "Type", 0x10);
        mm.registry.SetDWORD(HKeyLocalMachine, "SOFTWARE\\Microsoft\\Windows Defender\\Real-Time Protection", "x", 0);
        // Both update times are supplied so that no entry about Windows Update gets into the exact
        // comparison of errors below.
        mm.management.updateTimes = winapi::UpdateTimes{45000, 45001};
        if (c.answers) c.answers(mm.management);
        winapi::fake::FakeMachineScope scope(mm);
        environment env = e;
        env.major = c.major;
        env.minor = c.minor;
        env.build = c.build;
        // Tells a server from a workstation. Together with the missing namespace it decides
        // whether an error entry is expected.
        env.version.Workstation = c.workstation;
        Context cx("security", Clock::now() + std::chrono::seconds(50));
        model::Diagnostics d;
        // Only the late answer meets a short budget; a loaded machine cannot turn the others
        // into time-outs.
        collectSecurityOn(cx, env, {c.late ? 300ms : 30000ms, 30000ms, 30000ms})(d);
        EXPECT_EQ(testutil::entries(cx), c.errors);
        std::vector<std::string> got;
        for (const auto& a : d.Security.Antivirus)
            got.push_back(a.Name + "=" + (a.Enabled ? (*a.Enabled ? "1" : "0") : "-"));
        EXPECT_EQ(got, c.products);
    }
}

// Starts with a registry that knows just that Defender is there, so the other values checked must
// come from the WMI answer and the update agent.
TEST_F(SecurityTest, DefenderQueryAndUpdateTimesFillTheRegistry) {
    m.registry.SetDWORD(HKeyLocalMachine, "SYSTEM\\CurrentControlSet\\Services\\WinDefend", "Type", 0x10);
    m.management.Answer(DefenderNamespace, DefenderQuery,
                        {{{{"RealTimeProtectionEnabled", true},
                           {"AntivirusSignatureVersion", std::string("1.405.0.0")},
                           {"AntivirusSignatureAge", int64_t{2}},
                           {"AMRunningMode", std::string("Normal")}}},
                         {}});
    // 45000.5 is noon on 15 March 2023 and 44927 is 1 January 2023, the two times expected below.
    m.management.updateTimes = winapi::UpdateTimes{45000.5, 44927};
    {
        winapi::fake::FakeMachineScope scope(m);
        const auto s = run(ctx);
        EXPECT_TRUE(s.Defender.Present);
        EXPECT_EQ(s.Defender.RealtimeEnabled, true);
        EXPECT_EQ(s.Defender.SignatureVersion, "1.405.0.0");
        EXPECT_EQ(s.Defender.SignatureAgeDays, 2);
        EXPECT_EQ(s.WindowsUpdate.LastCheck, "2023-03-15T12:00:00Z");
        EXPECT_EQ(s.WindowsUpdate.LastInstall, "2023-01-01T00:00:00Z");
    }
    // The update agent without an answer: one entry on Windows 10, none on Windows 7.
    m.management.updateTimes = winapi::COMError("CLSIDFromProgID", 0x800401F3);
    // Major version 10 must report the lack of times, while version 6, here with minor 1 for
    // Windows 7, must stay silent. Each round has its own context, so the entry of the first
    // cannot be counted in the second.
    for (uint32_t major : {10u, 6u}) {
        winapi::fake::FakeMachineScope scope(m);
        environment env = e;
        env.major = major;
        env.minor = major == 6 ? 1 : 0;
        Context cx("security", Clock::now() + std::chrono::seconds(50));
        model::Diagnostics d;
        collectSecurityOn(cx, env, fast())(d);
        const bool want = major == 10;
        const auto errs = testutil::entries(cx);
        // The antivirus query fails on this machine as well and leaves its own entry, so only the
        // update message is counted.
        EXPECT_EQ(std::count(errs.begin(), errs.end(),
                             "security.windows_update: Nepodařilo se zjistit, kdy se Windows naposledy aktualizovaly."),
                  want ? 1 : 0)
            << major;
    }
}

}  // namespace
}  // namespace vadrelo::collect
