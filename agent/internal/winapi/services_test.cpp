#include "winapi/services.hpp"

#include <gtest/gtest.h>

#include <deque>

namespace vadrelo::winapi {
namespace {

using svcimpl::Call;

constexpr uint32_t kBase = 0x00A00000;

void put32(std::span<uint8_t> buf, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) buf[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes records into the buffer as the service manager does: fixed records first, their
// strings after them. Returns the record count.
uint32_t fill(std::span<uint8_t> buf, const std::vector<Service>& services) {
    size_t strings = services.size() * svcimpl::RecordSize;
    auto text = [&](const std::string& s) {
        uint32_t ptr = kBase + static_cast<uint32_t>(strings);
        for (char c : s) {
            buf[strings++] = static_cast<uint8_t>(c);
            buf[strings++] = 0;
        }
        buf[strings++] = 0;
        buf[strings++] = 0;
        return ptr;
    };
    for (size_t i = 0; i < services.size(); ++i) {
        size_t at = i * svcimpl::RecordSize;
        put32(buf, at, text(services[i].Name));
        put32(buf, at + 4, text(services[i].DisplayName));
        put32(buf, at + 8, 0x10);
        put32(buf, at + 12, services[i].Running ? svcimpl::ServiceRunning : 1);
    }
    return static_cast<uint32_t>(services.size());
}

std::vector<Service> batch(const std::string& prefix, int n) {
    std::vector<Service> out;
    for (int i = 0; i < n; ++i) out.push_back({prefix + std::to_string(i), "Service " + std::to_string(i), i % 2 == 0});
    return out;
}

struct answer {
    std::vector<Service> services;
    bool ok;
    uint32_t error;
};

// A service manager that gives the scripted answers in turn, then completion.
ServiceList enumerate(std::deque<answer> script, int* calls = nullptr) {
    return svcimpl::Enumerate([&](std::span<uint8_t> buf, uint32_t& b) {
        if (calls) ++*calls;
        b = kBase;
        if (script.empty()) return Call{true, 0, 0};
        answer a = script.front();
        script.pop_front();
        return Call{a.ok, a.error, fill(buf, a.services)};
    });
}

TEST(ServiceEnumeration, ContinuesAfterMoreDataUntilComplete) {
    // About 1500 records of this size take more than one 64 KiB buffer.
    auto first = batch("SvcA", 700), second = batch("SvcB", 700), third = batch("SvcC", 100);
    auto got = enumerate({{first, false, ErrorMoreData}, {second, false, ErrorMoreData}, {third, true, 0}});
    ASSERT_TRUE(got.ok());
    ASSERT_EQ(got->size(), 1500u);
    EXPECT_EQ(got->front(), (Service{"SvcA0", "Service 0", true}));
    EXPECT_EQ((*got)[701], (Service{"SvcB1", "Service 1", false}));
    EXPECT_EQ(got->back(), (Service{"SvcC99", "Service 99", false}));
}

TEST(ServiceEnumeration, EndsAndErrors) {
    struct tc {
        std::string name;
        std::deque<answer> script;
        size_t wantCount;
        std::string wantErr;
    };
    const std::vector<tc> cases = {
        {"more data without records after some keeps them",
         {{batch("A", 3), false, ErrorMoreData}, {{}, false, ErrorMoreData}},
         3,
         ""},
        {"failure after some keeps them",
         {{batch("A", 3), false, ErrorMoreData}, {{}, false, ErrorAccessDenied}},
         3,
         ""},
        {"failure before any is the error",
         {{{}, false, ErrorAccessDenied}},
         0,
         "EnumServicesStatusEx: " + SystemMessage(ErrorAccessDenied)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = enumerate(c.script);
        EXPECT_EQ(got.ok() ? got->size() : 0, c.wantCount);
        EXPECT_EQ(got.ok() ? "" : got.error().Text, c.wantErr);
    }
}

// Wine answers ERROR_MORE_DATA with no record at all when not every record fits, and says
// how many bytes it needs.
TEST(ServiceEnumeration, NoRecordGrowsTheBufferToWhatIsNeeded) {
    const auto all = batch("Service", 3000);
    size_t size = 0;  // records and their UTF-16 strings, as fill lays them out
    for (const auto& s : all) size += svcimpl::RecordSize + 2 * (s.Name.size() + 1 + s.DisplayName.size() + 1);
    ASSERT_GT(size, svcimpl::BufferSize);
    struct tc {
        std::string name;
        size_t needed;    // what the manager reports
        size_t fitsFrom;  // buffer size from which it answers with the records
        size_t wantCount;
        std::string wantErr;
    };
    const std::string moreData = "EnumServicesStatusEx: " + SystemMessage(ErrorMoreData);
    const std::vector<tc> cases = {
        {"grown to the size needed", size, size, 3000, ""},
        {"still nothing after growing", size, size + 1, 0, moreData},
        {"no size reported", 0, size, 0, moreData},
        {"more than the bound", svcimpl::MaxBufferSize + 1, svcimpl::MaxBufferSize + 1, 0, moreData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        std::vector<size_t> sizes;
        auto got = svcimpl::Enumerate([&](std::span<uint8_t> buf, uint32_t& b) {
            ++calls;
            sizes.push_back(buf.size());
            b = kBase;
            if (buf.size() < c.fitsFrom) return Call{false, ErrorMoreData, 0, static_cast<uint32_t>(c.needed)};
            return Call{true, 0, fill(buf, all), 0};
        });
        EXPECT_EQ(got.ok() ? got->size() : 0, c.wantCount);
        EXPECT_EQ(got.ok() ? "" : got.error().Text, c.wantErr);
        EXPECT_LE(calls, 2);
        for (size_t s : sizes) EXPECT_LE(s, svcimpl::MaxBufferSize);
    }
}

TEST(ServiceEnumeration, StopsAfter200Calls) {
    int calls = 0;
    auto got = svcimpl::Enumerate([&](std::span<uint8_t> buf, uint32_t& b) {
        ++calls;
        b = kBase;
        return Call{false, ErrorMoreData, fill(buf, batch("X" + std::to_string(calls) + "_", 1))};
    });
    EXPECT_EQ(calls, svcimpl::MaxCalls);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(got->size(), 200u);
}

TEST(ServiceRecords, BadPointersAndCounts) {
    // Four records fit in 200 bytes; their strings fill the last 24.
    std::vector<uint8_t> buf(200, 0);
    auto text = [&](size_t at, const std::string& t) {
        for (size_t i = 0; i < t.size(); ++i) buf[at + 2 * i] = static_cast<uint8_t>(t[i]);
        return kBase + static_cast<uint32_t>(at);
    };
    put32(buf, 0, text(176, "Good"));
    put32(buf, 4, text(186, "Ok"));
    put32(buf, 12, svcimpl::ServiceRunning);
    put32(buf, 44, kBase + 5000);  // name outside the buffer: skipped
    put32(buf, 88, text(192, "Two"));
    put32(buf, 92, kBase - 2);  // display name before the buffer: empty
    put32(buf, 132, 0);         // no name: skipped
    std::vector<Service> out;
    svcimpl::Records(buf, kBase, 5, out);  // five claimed
    EXPECT_EQ(out, (std::vector<Service>{{"Good", "Ok", true}, {"Two", "", false}}));
}

}  // namespace
}  // namespace vadrelo::winapi
