// The device enumeration as the devices section sees it: natively from the fake machine,
// under Wine from SetupAPI and the configuration manager.
#include "winapi/devices.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#ifndef _WIN32
#include "winapi/fake/install.hpp"
#endif

namespace vadrelo::winapi {
namespace {

#ifndef _WIN32
// A few devices of the kinds Wine's device tree holds.
fake::FakeMachine wineLikeMachine() {
    fake::FakeMachine m;
    auto add = [&](const char* id, const char* cls, const char* desc, std::vector<std::string> hwids) {
        auto& d = m.devices.devices.emplace_back();
        d.instanceID = id;
        d.SetText(PropClass, cls).SetText(PropDeviceDesc, desc).SetList(PropHardwareID, hwids);
        d.SetText(PropMfg, "Wine");
        return &d;
    };
    add("ROOT\\WINE\\0000", "System", "Wine root", {"root\\wine"});
    add("WINEBUS\\VID_845E&PID_0001\\0&0000&0", "HIDClass", "Wine HID device", {"WINEBUS\\VID_845E&PID_0001"});
    add("PCI\\VEN_1234&DEV_5678&SUBSYS_00000000&REV_00\\0000", "Display", "Wine display", {"PCI\\VEN_1234&DEV_5678"});
    return m;
}
#endif

// Walks the whole list as the section does.
struct Walked {
    size_t count = 0;
    std::set<std::string> ids;
    size_t withClass = 0, withHardwareIDs = 0, statusAnswered = 0;
};

Walked walk(const DeviceSet& set) {
    Walked w;
    for (uint32_t i = 0; i < 50000; ++i) {
        auto d = set.Device(i);
        if (!d) break;
        ++w.count;
        const std::string id = d->InstanceID();
        EXPECT_FALSE(id.empty()) << "device " << i;
        w.ids.insert(id);
        if (!d->Text(PropClass).empty()) ++w.withClass;
        if (auto hw = d->List(PropHardwareID)) {
            for (const auto& h : *hw) EXPECT_FALSE(h.empty()) << id;
            if (!hw->empty()) ++w.withHardwareIDs;
        }
        if (auto st = d->Status(); st.ok()) {
            ++w.statusAnswered;
        } else {
            EXPECT_EQ(st.error().Text, "CM_Get_DevNode_Status failed") << id;
        }
    }
    return w;
}

// Natively the fake machine above is installed for each test; under Wine the prefix answers.
class DevicesContract : public ::testing::Test {
protected:
#ifndef _WIN32
    fake::FakeMachine m = wineLikeMachine();
    fake::FakeMachineScope scope{m};
#endif
};

TEST_F(DevicesContract, WalksPresentDevices) {
    auto set = OpenPresentDevices();
    ASSERT_TRUE(set.ok()) << set.error().String();
    const Walked w = walk(*set);
    EXPECT_GT(w.count, 0u);
    EXPECT_EQ(w.ids.size(), w.count) << "instance identifiers repeat";
    EXPECT_GT(w.withClass, 0u);
    EXPECT_GT(w.withHardwareIDs, 0u);
    // Wine answers every query, with bits of its own choosing.
    EXPECT_EQ(w.statusAnswered, w.count);
    set->Close();
    set->Close();
    EXPECT_FALSE(set->IsOpen());
    EXPECT_FALSE(set->Device(0));
#ifndef _WIN32
    EXPECT_TRUE(m.handles.Outstanding().empty());
#endif
}

TEST_F(DevicesContract, TwoSetsSeeTheSameList) {
    auto a = OpenPresentDevices();
    auto b = OpenPresentDevices();
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(walk(*a).ids, walk(*b).ids);
}

TEST_F(DevicesContract, PropertiesMissingOnADevice) {
    auto set = OpenPresentDevices();
    ASSERT_TRUE(set.ok()) << set.error().String();
    auto d = set->Device(0);
    ASSERT_TRUE(d);
    // SPDRP_UI_NUMBER_DESC_FORMAT: set on no device of a plain machine.
    constexpr uint32_t unset = 0x1D;
    EXPECT_EQ(d->Text(unset), "");
    EXPECT_FALSE(d->List(unset).has_value());
    EXPECT_FALSE(set->Device(1000000));
}

}  // namespace
}  // namespace vadrelo::winapi
