// Buffer growth and property decoding of the device enumeration, over scripted system calls.
#include "winapi/devices.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "winapi/fake/install.hpp"
#include "winapi/fake/registry.hpp"

namespace vadrelo::winapi {
namespace {

std::vector<uint8_t> bytes(std::initializer_list<int> b) { return std::vector<uint8_t>(b.begin(), b.end()); }

// A property call that answers with data of the given size, asking for more room the way
// SetupDiGetDeviceRegistryPropertyW does; records the buffer sizes it was given.
struct ScriptedProperty {
    size_t size;
    uint32_t reportedOnSuccess;  // what the call reports as required size when it succeeds
    std::vector<size_t> buffers;

    uint32_t operator()(std::span<uint8_t> buf, uint32_t& required) {
        buffers.push_back(buf.size());
        required = static_cast<uint32_t>(size);
        if (size > buf.size()) return ErrorInsufficientBuffer;
        for (size_t i = 0; i < size; ++i) buf[i] = static_cast<uint8_t>('a' + i % 26);
        required = reportedOnSuccess;
        return 0;
    }
};

TEST(DevicesTest, PropertyBufferGrowth) {
    struct Case {
        const char* name;
        size_t size;
        uint32_t reported;
        std::vector<size_t> wantBuffers;
        std::optional<size_t> wantLength;
    };
    const Case cases[] = {
        {"fits the first buffer", 100, 100, {2048}, 100},
        {"exactly the first buffer", 2048, 2048, {2048}, 2048},
        {"3000 bytes in the second attempt", 3000, 3000, {2048, 3004}, 3000},
        {"at the limit", 0xFFFFF, 0xFFFFF, {2048, 0xFFFFF + 4}, 0xFFFFF},
        {"over the limit", 0x100000, 0x100000, {2048}, std::nullopt},
        {"reported 0: the whole buffer", 10, 0, {2048}, 2048},
        {"reported beyond the buffer: the whole buffer", 10, 5000, {2048}, 2048},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedProperty call{c.size, c.reported, {}};
        const auto got = devimpl::readProperty(std::ref(call));
        EXPECT_EQ(call.buffers, c.wantBuffers);
        ASSERT_EQ(got.has_value(), c.wantLength.has_value());
        if (got) {
            EXPECT_EQ(got->size(), *c.wantLength);
        }
    }
}

TEST(DevicesTest, PropertyFailures) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, uint32_t>> answers;  // error, required per call
        size_t wantCalls;
    };
    const Case cases[] = {
        {"not found", {{13, 0}}, 1},
        {"insufficient buffer without a larger size", {{122, 2048}}, 1},
        {"insufficient buffer with a smaller size", {{122, 10}}, 1},
        {"growing for ever", {{122, 3000}, {122, 6000}, {122, 9000}, {122, 12000}}, 3},
        {"other error after growing", {{122, 3000}, {5, 0}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t calls = 0;
        const auto got = devimpl::readProperty([&](std::span<uint8_t>, uint32_t& required) {
            const auto& [err, req] = c.answers.at(std::min(calls, c.answers.size() - 1));
            ++calls;
            required = req;
            return err;
        });
        EXPECT_FALSE(got.has_value());
        EXPECT_EQ(calls, c.wantCalls);
    }
}

TEST(DevicesTest, InstanceIDBuffer) {
    struct Case {
        const char* name;
        size_t units;  // identifier length without the terminator
        std::vector<size_t> wantBuffers;
        bool found;
    };
    const Case cases[] = {
        {"short", 20, {512}, true},
        {"511 units and terminator", 511, {512}, true},
        {"600 units", 600, {512, 602}, true},
        {"at the limit", 65535, {512, 65537}, true},
        {"over the limit", 65536, {512}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<size_t> buffers;
        const std::string id(c.units, 'A');
        const std::string got = devimpl::readInstanceID([&](std::span<char16_t> buf, uint32_t& required) {
            buffers.push_back(buf.size());
            required = static_cast<uint32_t>(c.units + 1);
            if (required > buf.size()) return false;
            std::fill(buf.begin(), buf.begin() + c.units, u'A');
            buf[c.units] = 0;
            return true;
        });
        EXPECT_EQ(buffers, c.wantBuffers);
        EXPECT_EQ(got, c.found ? id : std::string());
    }
}

TEST(DevicesTest, MultiText) {
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"two texts and the final empty one", bytes({'A', 0, 0, 0, 'B', 0, 'C', 0, 0, 0, 0, 0}), {"A", "BC"}},
        {"first unit zero", bytes({0, 0, 'A', 0, 0, 0, 0, 0}), {}},
        {"empty", {}, {}},
        {"one byte", bytes({'A'}), {}},
        {"no terminator: the tail is dropped", bytes({'A', 0, 0, 0, 'B', 0}), {"A"}},
        {"single terminator", bytes({'A', 0, 0, 0}), {"A"}},
        {"empty text in the middle ends the list", bytes({'A', 0, 0, 0, 0, 0, 'B', 0, 0, 0, 0, 0}), {"A"}},
        {"odd length", bytes({'A', 0, 0, 0, 'B', 0, 0, 0, 0}), {"A", "B"}},
        {"zero bytes at an odd offset are no terminator", bytes({'A', 0, 0, 'B', 0, 0, 0, 0}), {"A\xE4\x88\x80"}},
        {"surrogate pair", bytes({0x3D, 0xD8, 0x00, 0xDE, 0, 0, 0, 0}), {"\xF0\x9F\x98\x80"}},
        {"unpaired surrogate",
         bytes({0x3D, 0xD8, 'A', 0, 0, 0, 0, 0}),
         {"\xEF\xBF\xBD"
          "A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(devimpl::multiText(c.data), c.want);
    }
}

TEST(DevicesTest, TextOfOddAndUnterminatedData) {
    fake::FakeMachine m;
    auto& d = m.devices.devices.emplace_back();
    d.instanceID = "PCI\\VEN_1\\0";
    d.properties[PropDeviceDesc] = bytes({'N', 0, 'I', 0, 'C'});  // odd: last byte ignored
    d.properties[PropMfg] = bytes({'A', 0, 'B', 0});              // no terminator
    d.properties[PropFriendlyName] = bytes({'A', 0, 0, 0, 'B', 0});
    d.properties[PropClass] = {};
    fake::FakeMachineScope scope(m);
    {
        auto set = OpenPresentDevices();
        ASSERT_TRUE(set.ok());
        auto dev = set->Device(0);
        ASSERT_TRUE(dev);
        EXPECT_EQ(dev->Text(PropDeviceDesc), "NI");
        EXPECT_EQ(dev->Text(PropMfg), "AB");
        EXPECT_EQ(dev->Text(PropFriendlyName), "A");
        EXPECT_EQ(dev->Text(PropClass), "");
        EXPECT_EQ(dev->Text(PropDriver), "");
        EXPECT_FALSE(dev->List(PropHardwareID).has_value());
        ASSERT_TRUE(dev->List(PropClass).has_value());
        EXPECT_TRUE(dev->List(PropClass)->empty());
        EXPECT_FALSE(set->Device(1));
    }
    EXPECT_TRUE(m.handles.Outstanding().empty());
}

TEST(DevicesTest, OpenFailureAndClose) {
    fake::FakeMachine m;
    m.devices.openError = SystemError(5);
    fake::FakeMachineScope scope(m);
    auto set = OpenPresentDevices();
    ASSERT_FALSE(set.ok());
    EXPECT_EQ(set.error().Code, 5u);
    EXPECT_TRUE(m.handles.Outstanding().empty());
}

}  // namespace
}  // namespace vadrelo::winapi
