#include "collect/devices.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "collect/system_fixture_test.hpp"
#include "winapi/fake/install.hpp"

namespace vadrelo::collect {
namespace {

using testutil::entries;
using winapi::HKeyLocalMachine;
using winapi::fake::FakeDevice;
using winapi::fake::FakeMachine;
using winapi::fake::FakeMachineScope;
namespace w = vadrelo::winapi;

constexpr const char* kClassKey = "SYSTEM\\CurrentControlSet\\Control\\Class\\";
constexpr uint32_t kRunning = w::DNDriverLoaded | w::DNStarted;
constexpr uint32_t kTroubled = w::DNHasProblem;
// 2021-03-04 12:00 UTC: the same day in every time zone from UTC-11 to UTC+11.
constexpr uint64_t kMarch4Noon = 132593328000000000ULL;

struct spec {
    std::string id{};
    uint32_t status = kRunning;
    uint32_t problem = 0;
    std::string cls{}, desc{}, friendly{}, mfg{}, driver{};
    std::vector<std::string> hwids{}, compat{};
    bool noHardwareIDs = false;
};

FakeDevice makeDevice(const spec& s) {
    FakeDevice d;
    d.instanceID = s.id;
    d.status = s.status;
    d.problem = s.problem;
    if (!s.cls.empty()) d.SetText(w::PropClass, s.cls);
    if (!s.desc.empty()) d.SetText(w::PropDeviceDesc, s.desc);
    if (!s.friendly.empty()) d.SetText(w::PropFriendlyName, s.friendly);
    if (!s.mfg.empty()) d.SetText(w::PropMfg, s.mfg);
    if (!s.driver.empty()) d.SetText(w::PropDriver, s.driver);
    if (!s.noHardwareIDs) d.SetList(w::PropHardwareID, s.hwids);
    if (!s.compat.empty()) d.SetList(w::PropCompatibleIDs, s.compat);
    return d;
}

void addDriver(FakeMachine& m, const std::string& key, std::map<std::string, std::string> values) {
    for (const auto& [name, v] : values) m.registry.SetString(HKeyLocalMachine, kClassKey + key, name, v);
}

struct run {
    std::vector<model::Device> devices;
    std::vector<std::string> errors;
};

run collect(FakeMachine& m, Clock::time_point deadline = Clock::now() + std::chrono::seconds(40)) {
    FakeMachineScope scope(m);
    Context ctx("devices", deadline);
    model::Diagnostics doc;
    doc.Devices.push_back(model::Device{.Name = "left over"});
    collectDevices(ctx)(doc);
    EXPECT_TRUE(m.handles.Outstanding().empty()) << "device set left open";
    return {doc.Devices, entries(ctx)};
}

std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += (out.empty() ? "" : ",") + s;
    return out;
}

// One device alone on the machine, and what the list shows of it.
struct oneCase {
    const char* name;
    spec device;
    bool listed;
    std::string wantName{}, wantStatus{};
    int wantProblem = 0;
    std::string wantInstance{}, wantHardware{}, wantCompat{};
};

TEST(DevicesTest, OneDevice) {
    const oneCase cases[] = {
        {"software device that works is left out", {.id = "SWD\\MMDEVAPI\\{0.0.1}", .desc = "Speakers"}, false},
        {"software device with a problem is listed",
         {.id = "SWD\\MMDEVAPI\\{0.0.1}", .status = kTroubled, .problem = 28, .desc = "Speakers"},
         true,
         "Speakers",
         "problem",
         28,
         "SWD\\MMDEVAPI",
         "",
         ""},
        {"bluetooth device that works is left out",
         {.id = "BTHENUM\\DEV_001122AABBCC\\7&1&0&0", .cls = "Bluetooth", .desc = "Headset"},
         false},
        {"bluetooth device with a problem: description, addresses masked",
         {.id = "BTHENUM\\{0000110b-0000-1000-8000-00805f9b34fb}_LOCALMFG&0002\\7&2a3b4c5d&0&001122AABBCC_C00000000",
          .status = kTroubled,
          .problem = 10,
          .cls = "MEDIA",
          .desc = "Bluetooth Audio",
          .friendly = "Sluchátka Jany Novákové",
          .hwids = {"BTHENUM\\Dev_001122aabbcc", "BTHENUM\\ABCDEF0123456"},
          .compat = {"BTHENUM\\001122AABBCC_X"}},
         true,
         "Bluetooth Audio",
         "problem",
         10,
         // The last group of the service GUID has the shape of an address too.
         "BTHENUM\\{0000110b-0000-1000-8000-XXXXXXXXXXXX}_LOCALMFG&0002\\7&2a3b4c5d&0&XXXXXXXXXXXX_C00000000",
         "BTHENUM\\Dev_XXXXXXXXXXXX,BTHENUM\\ABCDEF0123456",
         "BTHENUM\\XXXXXXXXXXXX_X"},
        {"friendly name of a personal class is not used",
         {.id = "USBPRINT\\HPLASERJET_1020\\7&3A2B1C0&0&USB001",
          .cls = "Printer",
          .friendly = "Tiskárna Petra Dvořáka",
          .hwids = {"USBPRINT\\HewlettPackardHP_La4DF4", "HewlettPackardHP_La4DF4"}},
         true,
         "USBPRINT\\HewlettPackardHP_La4DF4",
         "ok",
         0,
         "USBPRINT\\HPLASERJET_1020\\7&3A2B1C0&0&USB001",
         "USBPRINT\\HewlettPackardHP_La4DF4,HewlettPackardHP_La4DF4",
         ""},
        {"friendly name of other classes wins",
         {.id = "PCI\\VEN_8086&DEV_15B8\\3&11583659&0&FE",
          .cls = "Net",
          .desc = "Intel(R) Ethernet",
          .friendly = "Intel(R) Ethernet #2"},
         true,
         "Intel(R) Ethernet #2",
         "ok",
         0,
         "PCI\\VEN_8086&DEV_15B8\\3&11583659&0&FE",
         "",
         ""},
        {"no name, no identifiers, no instance", {.id = "", .noHardwareIDs = true}, true, "?", "ok", 0, "", "", ""},
        {"no name, no identifiers: the scrubbed instance",
         {.id = "USBSTOR\\DISK&VEN_KINGSTON\\AA00123456789&0", .noHardwareIDs = true},
         true,
         "USBSTOR\\DISK&VEN_KINGSTON",
         "ok",
         0,
         "USBSTOR\\DISK&VEN_KINGSTON",
         "",
         ""},
        {"disabled",
         {.id = "PCI\\VEN_1\\3&1&0&0", .status = kTroubled | w::DNDriverLoaded, .problem = 22, .desc = "Cam"},
         true,
         "Cam",
         "disabled",
         22,
         "PCI\\VEN_1\\3&1&0&0",
         "",
         ""},
        {"problem bit without a number",
         {.id = "PCI\\VEN_1\\3&1&0&0", .status = kTroubled, .desc = "Cam"},
         true,
         "Cam",
         "problem",
         0,
         "PCI\\VEN_1\\3&1&0&0",
         "",
         ""},
        {"driver loaded only",
         {.id = "ACPI\\PNP0303\\4&1&0", .status = w::DNDriverLoaded, .desc = "Kbd"},
         true,
         "Kbd",
         "ok",
         0,
         "ACPI\\PNP0303\\4&1&0",
         "",
         ""},
        {"started only",
         {.id = "ACPI\\PNP0303\\0", .status = w::DNStarted, .desc = "Kbd"},
         true,
         "Kbd",
         "ok",
         0,
         "ACPI\\PNP0303\\0",
         "",
         ""},
        {"neither bit",
         {.id = "ACPI\\PNP0303\\0", .status = 0, .desc = "Kbd"},
         true,
         "Kbd",
         "unknown",
         0,
         "ACPI\\PNP0303\\0",
         "",
         ""},
        {"a stable enumerator keeps a long instance part",
         {.id = "ACPI\\PNP0C14\\WMIDATA0", .desc = "WMI"},
         true,
         "WMI",
         "ok",
         0,
         "ACPI\\PNP0C14\\WMIDATA0",
         "",
         ""},
        {"driverless device shows compatible identifiers",
         {.id = "PCI\\VEN_1\\3&1&0&0", .desc = "X", .hwids = {"PCI\\VEN_1"}, .compat = {"PCI\\CC_0300"}},
         true,
         "X",
         "ok",
         0,
         "PCI\\VEN_1\\3&1&0&0",
         "PCI\\VEN_1",
         "PCI\\CC_0300"},
        {"device with a driver hides them",
         {.id = "PCI\\VEN_1\\3&1&0&0",
          .desc = "X",
          .driver = "{c}\\0000",
          .hwids = {"PCI\\VEN_1"},
          .compat = {"PCI\\CC_0300"}},
         true,
         "X",
         "ok",
         0,
         "PCI\\VEN_1\\3&1&0&0",
         "PCI\\VEN_1",
         ""},
        {"device with a driver and a problem shows them",
         {.id = "PCI\\VEN_1\\3&1&0&0",
          .status = kTroubled,
          .problem = 43,
          .desc = "X",
          .driver = "{c}\\0000",
          .compat = {"PCI\\CC_0300"}},
         true,
         "X",
         "problem",
         43,
         "PCI\\VEN_1\\3&1&0&0",
         "",
         "PCI\\CC_0300"},
    };
    for (const auto& c : cases) {
        FakeMachine m;
        m.devices.devices.push_back(makeDevice(c.device));
        addDriver(m, "{c}\\0000", {{"DriverVersion", "1.0"}});
        const run r = collect(m);
        EXPECT_TRUE(r.errors.empty()) << c.name << ": " << joined(r.errors);
        ASSERT_EQ(r.devices.size(), c.listed ? 1u : 0u) << c.name;
        if (!c.listed) continue;
        const model::Device& d = r.devices[0];
        EXPECT_EQ(d.Name, c.wantName) << c.name;
        EXPECT_EQ(d.Status, c.wantStatus) << c.name;
        EXPECT_EQ(d.ProblemCode, c.wantProblem) << c.name;
        EXPECT_EQ(d.InstanceID, c.wantInstance) << c.name;
        EXPECT_EQ(joined(d.HardwareIDs), c.wantHardware) << c.name;
        EXPECT_EQ(joined(d.CompatibleIDs), c.wantCompat) << c.name;
        EXPECT_EQ(d.Class, c.device.cls) << c.name;
    }
}

TEST(DevicesTest, OrderAndDuplicates) {
    FakeMachine m;
    auto add = [&](spec s) { m.devices.devices.push_back(makeDevice(s)); };
    add({.id = "PCI\\A\\3&1&0&1", .cls = "Net", .desc = "b-ok"});
    add({.id = "PCI\\A\\3&1&0&2", .status = 0, .cls = "Net", .desc = "unknown"});
    add({.id = "PCI\\A\\3&1&0&3", .status = kTroubled, .problem = 22, .cls = "Net", .desc = "disabled"});
    add({.id = "PCI\\A\\3&1&0&4", .cls = "Net", .desc = "B-ok"});
    add({.id = "PCI\\A\\3&1&0&5", .status = kTroubled, .problem = 10, .cls = "USB", .desc = "problem"});
    add({.id = "PCI\\A\\3&1&0&6", .cls = "Display", .desc = "b-ok"});
    // Same class (in another case), name, status, problem and first hardware identifier.
    add({.id = "USB\\VID_1&PID_2\\5&1&0&1",
         .cls = "HIDClass",
         .desc = "HID",
         .driver = "{h}\\0001",
         .hwids = {"USB\\VID_1&PID_2"}});
    add({.id = "USB\\VID_1&PID_2\\5&1&0&2",
         .cls = "hidclass",
         .desc = "HID",
         .driver = "{h}\\0001",
         .hwids = {"usb\\vid_1&pid_2"}});
    // Another driver version makes it another device.
    add({.id = "USB\\VID_1&PID_2\\5&1&0&3",
         .cls = "HIDClass",
         .desc = "HID",
         .driver = "{h}\\0002",
         .hwids = {"USB\\VID_1&PID_2"}});
    add({.id = "PCI\\A\\3&1&0&7", .status = kTroubled, .problem = 10, .cls = "Net", .desc = "problem"});
    addDriver(m, "{h}\\0001", {{"DriverVersion", "1.0"}});
    addDriver(m, "{h}\\0002", {{"DriverVersion", "1.1"}});
    const run r = collect(m);
    std::vector<std::string> got;
    for (const auto& d : r.devices) got.push_back(d.Class + "/" + d.Name + "/" + d.InstanceID);
    const std::vector<std::string> want = {
        "Net/problem/PCI\\A\\3&1&0&7",
        "USB/problem/PCI\\A\\3&1&0&5",
        "Net/disabled/PCI\\A\\3&1&0&3",
        "Net/unknown/PCI\\A\\3&1&0&2",
        "Display/b-ok/PCI\\A\\3&1&0&6",
        "HIDClass/HID/USB\\VID_1&PID_2\\5&1&0&1",
        "HIDClass/HID/USB\\VID_1&PID_2\\5&1&0&3",
        "Net/B-ok/PCI\\A\\3&1&0&4",
        "Net/b-ok/PCI\\A\\3&1&0&1",
    };
    EXPECT_EQ(got, want);
}

TEST(DevicesTest, SharedDriverKeepsItsDescriptionWhereTheNameDiffers) {
    FakeMachine m;
    m.devices.devices.push_back(
        makeDevice({.id = "PCI\\A\\3&1&0&1", .cls = "USB", .desc = "USB Root Hub", .driver = "{36fc}\\0003"}));
    m.devices.devices.push_back(
        makeDevice({.id = "PCI\\A\\3&1&0&2", .cls = "USB", .desc = "USB Root Hub (xHCI)", .driver = "{36fc}\\0003"}));
    addDriver(m, "{36fc}\\0003", {{"DriverDesc", "USB Root Hub"}, {"DriverVersion", "10.0.19041.1"}});
    const run r = collect(m);
    ASSERT_EQ(r.devices.size(), 2u);
    ASSERT_TRUE(r.devices[0].Driver && r.devices[1].Driver);
    EXPECT_EQ(r.devices[0].Driver->Description, "");
    EXPECT_EQ(r.devices[1].Driver->Description, "USB Root Hub");
    EXPECT_EQ(r.devices[1].Driver->Version, "10.0.19041.1");
}

TEST(DevicesTest, Failures) {
    struct failCase {
        const char* name;
        void (*change)(FakeMachine&);
        bool expired;
        size_t listed;
        std::vector<std::string> errors;
    };
    const failCase cases[] = {
        {"list cannot be opened",
         [](FakeMachine& m) {
             m.devices.devices.push_back(makeDevice({.id = "PCI\\A\\0", .desc = "X"}));
             m.devices.openError = w::Error{"Access is denied.", 5, "", ""};
         },
         false,
         0,
         {"devices: Seznam zařízení se nepodařilo přečíst: Access is denied."}},
        {"budget spent before the walk",
         [](FakeMachine& m) { m.devices.devices.push_back(makeDevice({.id = "PCI\\A\\0", .desc = "X"})); },
         true,
         0,
         {"devices: Časový limit vypršel, seznam zařízení není úplný."}},
        {"status queries fail: recorded once",
         [](FakeMachine& m) {
             for (const char* id : {"PCI\\A\\0", "PCI\\B\\0", "PCI\\C\\0"}) {
                 auto d = makeDevice({.id = id, .desc = id});
                 d.statusFails = std::string(id) != "PCI\\B\\0";
                 m.devices.devices.push_back(d);
             }
         },
         false,
         3,
         {"devices: U některých zařízení se nepodařilo zjistit stav."}},
        {"status procedure missing",
         [](FakeMachine& m) {
             m.devices.statusMissing = true;
             m.devices.devices.push_back(makeDevice({.id = "PCI\\A\\0", .desc = "X"}));
             m.devices.devices.push_back(makeDevice({.id = "ROOT\\A\\0000", .desc = "software"}));
         },
         false,
         1,
         {"devices: U některých zařízení se nepodařilo zjistit stav."}},
        {"more devices than the document holds",
         [](FakeMachine& m) {
             for (int i = 0; i < 2003; ++i)
                 m.devices.devices.push_back(
                     makeDevice({.id = "PCI\\A\\" + std::to_string(i), .desc = std::to_string(i)}));
         },
         false,
         2000,
         {"devices: Zařízení je víc, než se vejde do zprávy; seznam je zkrácen."}},
    };
    for (const auto& c : cases) {
        FakeMachine m;
        c.change(m);
        const run r = collect(
            m, c.expired ? Clock::now() - std::chrono::seconds(1) : Clock::now() + std::chrono::seconds(40));
        EXPECT_EQ(r.devices.size(), c.listed) << c.name;
        EXPECT_EQ(r.errors, c.errors) << c.name;
        if (std::string(c.name) == "status procedure missing") {
            ASSERT_EQ(r.devices.size(), 1u);
            EXPECT_EQ(r.devices[0].Status, "unknown");
        }
    }
}

// The budget is asked before index 0 and every 32nd index after it: a budget that runs out
// at the sixth device ends the walk at index 32, with the devices found before it.
TEST(DevicesTest, BudgetIsAskedEvery32Devices) {
    FakeMachine m;
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    for (int i = 0; i < 100; ++i)
        m.devices.devices.push_back(makeDevice({.id = "PCI\\A\\" + std::to_string(i), .desc = std::to_string(i)}));
    m.devices.devices[5].beforeStatus = [deadline] {
        std::this_thread::sleep_until(deadline + std::chrono::milliseconds(5));
    };
    const run r = collect(m, deadline);
    EXPECT_EQ(r.devices.size(), 32u);
    EXPECT_EQ(r.errors, std::vector<std::string>{"devices: Časový limit vypršel, seznam zařízení není úplný."});
}

// At most 50000 indices are walked: a device at index 50000 is never looked at.
TEST(DevicesTest, WalkStopsAt50000Indices) {
    FakeMachine m;
    m.devices.devices.assign(50000, makeDevice({.id = "PCI\\SAME\\0", .desc = "same"}));
    m.devices.devices.push_back(
        makeDevice({.id = "PCI\\LAST\\0", .status = w::DNHasProblem, .problem = 10, .desc = "last"}));
    const run r = collect(m);
    ASSERT_EQ(r.devices.size(), 1u);
    EXPECT_EQ(r.devices[0].Name, "same");
    EXPECT_TRUE(r.errors.empty());
}

TEST(DevicesTest, PropertiesOfOddShape) {
    FakeMachine m;
    FakeDevice d = makeDevice({.id = "PCI\\VEN_1\\3&1&0&0", .status = kTroubled, .problem = 1});
    const std::string longName(300, 'N');
    d.SetText(w::PropDeviceDesc, longName);
    d.properties[w::PropMfg] = {'A', 0, 'B'};                                    // odd length, no terminator
    d.properties[w::PropClass] = {};                                             // empty
    d.properties[w::PropHardwareID] = {'P', 0, 0, 0, 'Q', 0};                    // a tail after the end of the list
    d.properties[w::PropCompatibleIDs] = {'C', 0, 'D', 0};                       // no terminator at all
    d.properties[w::PropFriendlyName] = std::vector<uint8_t>(0xFFFFF + 2, 'F');  // past the growth limit
    m.devices.devices.push_back(d);
    const run r = collect(m);
    ASSERT_EQ(r.devices.size(), 1u);
    const model::Device& got = r.devices[0];
    EXPECT_EQ(got.Name, longName);
    EXPECT_EQ(got.Manufacturer, "A");
    EXPECT_EQ(got.Class, "");
    EXPECT_EQ(joined(got.HardwareIDs), "P");
    EXPECT_EQ(joined(got.CompatibleIDs), "");
}

struct driverCase {
    const char* name;
    std::map<std::string, std::string> values;
    std::optional<uint64_t> filetime;
    std::optional<model::Driver> want;
};

TEST(DevicesTest, DriverRecord) {
    const driverCase cases[] = {
        {"registry date form",
         {{"DriverDate", "6-21-2006"}, {"DriverVersion", "6.1.7600.16385"}},
         std::nullopt,
         model::Driver{.Version = "6.1.7600.16385", .Date = "2006-06-21"}},
        {"dotted year first", {{"DriverDate", "2019.05.07"}}, std::nullopt, model::Driver{.Date = "2019-05-07"}},
        {"impossible month: FILETIME copy used",
         {{"DriverDate", "13-1-2006"}},
         kMarch4Noon,
         model::Driver{.Date = "2021-03-04"}},
        {"impossible month, no copy: record empty", {{"DriverDate", "13-1-2006"}}, std::nullopt, std::nullopt},
        {"empty date, FILETIME copy",
         {{"DriverDate", ""}, {"InfPath", "oem3.inf"}},
         kMarch4Noon,
         model::Driver{.Date = "2021-03-04", .Inf = "oem3.inf"}},
        {"FILETIME before 1980", {{"InfPath", "x.inf"}}, 116444736000000000ULL, model::Driver{.Inf = "x.inf"}},
        {"indirect provider and description",
         {{"ProviderName", "@oem3.inf,%intel%;Intel Corporation"}, {"DriverDesc", "@x.dll,-5; Intel NIC "}},
         std::nullopt,
         model::Driver{.Provider = "Intel Corporation", .Description = "Intel NIC"}},
        {"indirect text without fallback stays",
         {{"ProviderName", "@oem3.inf,%intel%"}},
         std::nullopt,
         model::Driver{.Provider = "@oem3.inf,%intel%"}},
        {"key without values", {}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        FakeMachine m;
        const std::string key = "{4d36e972-e325-11ce-bfc1-08002be10318}\\0001";
        addDriver(m, key, c.values);
        m.registry.SetString(HKeyLocalMachine, kClassKey + key, "Unrelated", "x");
        if (c.filetime) {
            std::vector<uint8_t> data(8);
            for (int i = 0; i < 8; ++i) data[i] = static_cast<uint8_t>(*c.filetime >> (8 * i));
            m.registry.SetValue(HKeyLocalMachine, kClassKey + key, "DriverDateData", 3, data);
        }
        FakeMachineScope scope(m);
        driverCache cache;
        const auto got = readDriver(key, cache);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.name;
        if (!got) continue;
        EXPECT_EQ(got->Provider, c.want->Provider) << c.name;
        EXPECT_EQ(got->Version, c.want->Version) << c.name;
        EXPECT_EQ(got->Date, c.want->Date) << c.name;
        EXPECT_EQ(got->Inf, c.want->Inf) << c.name;
        EXPECT_EQ(got->Description, c.want->Description) << c.name;
    }
}

TEST(DevicesTest, DriverCacheReadsEachKeyOnce) {
    FakeMachine m;
    addDriver(m, "{a}\\0000", {{"DriverVersion", "1.0"}});
    FakeMachineScope scope(m);
    driverCache cache;
    EXPECT_FALSE(readDriver("", cache));
    EXPECT_FALSE(readDriver("{a}\\0009", cache));
    ASSERT_TRUE(readDriver("{a}\\0000", cache));
    m.registry.SetString(HKeyLocalMachine, std::string(kClassKey) + "{a}\\0000", "DriverVersion", "2.0");
    addDriver(m, "{a}\\0009", {{"DriverVersion", "9.0"}});
    EXPECT_EQ(readDriver("{a}\\0000", cache)->Version, "1.0");
    EXPECT_FALSE(readDriver("{a}\\0009", cache)) << "a cached absent record";
    EXPECT_TRUE(m.handles.Outstanding().empty());
}

TEST(DevicesTest, PlainText) {
    const std::pair<const char*, const char*> cases[] = {
        {"@oem3.inf,%intel%;Intel Corporation", "Intel Corporation"},
        {"@a;b; c ", "c"},
        {"@oem3.inf,%intel%", "@oem3.inf,%intel%"},
        {"Intel;Corporation", "Intel;Corporation"},
        {"@;", ""},
        {"", ""},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(plainText(in), want) << in;
}

}  // namespace
}  // namespace vadrelo::collect
