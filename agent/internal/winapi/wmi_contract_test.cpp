// WMI queries and the update agent: natively over a fake machine that holds the rows a
// Wine prefix has, under Wine over the real COM and WMI. Rows are checked against what the
// same machine reports through other calls, so the two sides cannot drift apart.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <thread>
#include <vector>

#include "winapi/fake_machine_test.hpp"
#include "winapi/system.hpp"
#include "winapi/wmi.hpp"

namespace vadrelo::winapi {
namespace {

constexpr const char* kCim = "root\\cimv2";
const char* const kOSQuery =
    "SELECT BuildNumber, Version, ProductType, CurrentTimeZone, Primary FROM Win32_OperatingSystem";
const std::vector<std::string> kOSProperties = {"BuildNumber",     "Version", "ProductType",
                                                "CurrentTimeZone", "Primary", "NoSuchProperty"};
const char* const kProcessorQuery = "SELECT Name, NumberOfLogicalProcessors, UniqueId FROM Win32_Processor";
const std::vector<std::string> kProcessorProperties = {"Name", "NumberOfLogicalProcessors", "UniqueId"};
const char* const kComputerQuery = "SELECT Name, NumberOfLogicalProcessors FROM Win32_ComputerSystem";
const std::vector<std::string> kComputerProperties = {"Name", "NumberOfLogicalProcessors"};
// agent/testdata/contract/wmi_services.reg plants 80 of them.
const char* const kServicesQuery = "SELECT Name FROM Win32_Service WHERE Name LIKE 'VadreloWmi%'";
const std::vector<std::string> kServiceProperties = {"Name"};
constexpr int kPlantedServices = 80;

class WMIContract : public FakeMachineTest<> {
protected:
    void SetUp() override {
#ifndef _WIN32
        machine_.system.version = OSVersion{6, 1, 7601, "Service Pack 1", true};
        machine_.system.logicalProcessors = 4;
        auto& m = machine_.management;
        // As Windows answers: uint32 properties as VT_I4, a sint16 as VT_I2, the processor's
        // UniqueId as VT_NULL (not in the row).
        m.Answer(kCim, kOSQuery,
                 {{{{"BuildNumber", std::string("7601")},
                    {"Version", std::string("6.1.7601")},
                    {"ProductType", int64_t{1}},
                    {"CurrentTimeZone", int64_t{60}},
                    {"Primary", true}}},
                  false});
        m.Answer(kCim, kProcessorQuery,
                 {{{{"Name", std::string("Fake CPU")}, {"NumberOfLogicalProcessors", int64_t{2}}},
                   {{"Name", std::string("Fake CPU")}, {"NumberOfLogicalProcessors", int64_t{2}}}},
                  false});
        WMIRows services;
        for (int i = 0; i < kPlantedServices; ++i)
            services.Rows.push_back({{"Name", std::string("VadreloWmi") + (i < 10 ? "0" : "") + std::to_string(i)}});
        m.Answer(kCim, kServicesQuery, std::move(services));
        m.Answer(kCim, kComputerQuery,
                 {{{{"Name", std::string("FAKE-PC")}, {"NumberOfLogicalProcessors", int64_t{4}}}}, false});
        Install();
#endif
    }
};

std::string errorText(const WMIResult& r) { return r.ok() ? std::string("no error") : r.error().String(); }

// One of the update agent's steps and its HRESULT, or the one text without a code.
bool isUpdateAgentError(const std::string& text) {
    if (text == "Results is not an object") return true;
    const size_t colon = text.find(": 0x");
    if (colon == std::string::npos || text.size() != colon + 12) return false;
    const std::string step = text.substr(0, colon);
    if (step != "CLSIDFromProgID" && step != "Microsoft.Update.AutoUpdate" && step != "GetIDsOfNames Results" &&
        step != "Invoke Results")
        return false;
    for (size_t i = colon + 4; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])) && (text[i] < 'A' || text[i] > 'F')) return false;
    return true;
}

TEST_F(WMIContract, OperatingSystemRowAgreesWithTheVersionCall) {
    const auto v = Version();
    ASSERT_TRUE(v.has_value());
    const WMIResult r = WMIQuery(kCim, kOSQuery, kOSProperties);
    ASSERT_TRUE(r.ok()) << errorText(r);
    ASSERT_EQ(r->Rows.size(), 1u);
    const WMIRow& row = r->Rows[0];
    EXPECT_EQ(TextValue(row, "BuildNumber"), std::to_string(v->Build));
    EXPECT_EQ(TextValue(row, "Version"),
              std::to_string(v->Major) + "." + std::to_string(v->Minor) + "." + std::to_string(v->Build));
    // 1 is a workstation; 2 and 3 are servers.
    EXPECT_EQ(IntValue(row, "ProductType") == std::optional<int64_t>(1), v->Workstation);
    const auto zone = IntValue(row, "CurrentTimeZone");
    ASSERT_TRUE(zone.has_value()) << "a sint16 property is an integer";
    EXPECT_GE(*zone, -720);
    EXPECT_LE(*zone, 840);
    EXPECT_EQ(BoolValue(row, "Primary"), std::optional<bool>(true));
    // Only the properties asked for, and only those that exist.
    EXPECT_EQ(row.count("NoSuchProperty"), 0u);
    EXPECT_EQ(row.size(), 5u);
    EXPECT_FALSE(IntValue(row, "BuildNumber").has_value()) << "a text is not read as an integer";
}

TEST_F(WMIContract, ProcessorRowsCountTheLogicalProcessors) {
    const WMIResult r = WMIQuery(kCim, kProcessorQuery, kProcessorProperties);
    ASSERT_TRUE(r.ok()) << errorText(r);
    ASSERT_FALSE(r->Rows.empty());
    int64_t logical = 0;
    for (const auto& row : r->Rows) {
        const auto name = TextValue(row, "Name");
        ASSERT_TRUE(name.has_value());
        EXPECT_FALSE(name->empty());
        logical += IntValue(row, "NumberOfLogicalProcessors").value_or(0);
        EXPECT_EQ(row.count("UniqueId"), 0u) << "a NULL property is left out of its row";
    }
    EXPECT_EQ(logical, LogicalProcessors());
}

TEST_F(WMIContract, MissingNamespacesFailAtConnect) {
    // Wine has none of these, nor has a server the Security Center ones.
    for (const char* ns : {"root\\SecurityCenter2", "root\\SecurityCenter", "root\\VadreloNowhere"}) {
        const WMIResult r = WMIQuery(ns, "SELECT displayName FROM AntiVirusProduct", {"displayName"});
        EXPECT_EQ(errorText(r), "WMI ConnectServer: 0x8004100E") << ns;
        EXPECT_EQ(r.ok() ? 0u : r.error().Code, 0x8004100Eu) << ns;
        EXPECT_TRUE(!r.ok() || r->Rows.empty()) << ns;
    }
}

TEST_F(WMIContract, AQueryMatchingMoreObjectsGivesTheFirst64) {
    const WMIResult r = WMIQuery(kCim, kServicesQuery, kServiceProperties);
    ASSERT_TRUE(r.ok()) << errorText(r);
    ASSERT_EQ(r->Rows.size(), MaxWMIRows);
    for (const auto& row : r->Rows) EXPECT_EQ(TextValue(row, "Name").value_or("").rfind("VadreloWmi", 0), 0u);
}

TEST_F(WMIContract, QueriesOnSeveralThreadsAtOnce) {
    // Each query sets COM up on its own thread; none may disturb another. Each thread asks its
    // own class: Wine's provider keeps one table per class and clears it at every query, so two
    // threads asking one class at once free each other's rows (the program never does that).
    struct Query {
        const char* wql;
        const std::vector<std::string>* properties;
    };
    const std::vector<Query> queries = {{kOSQuery, &kOSProperties},
                                        {kProcessorQuery, &kProcessorProperties},
                                        {kComputerQuery, &kComputerProperties},
                                        {kServicesQuery, &kServiceProperties}};
    std::vector<WMIResult> results(queries.size(), base::TextError("not asked"));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < queries.size(); ++i)
        threads.emplace_back([&, i] { results[i] = WMIQuery(kCim, queries[i].wql, *queries[i].properties); });
    for (auto& t : threads) t.join();
    for (size_t i = 0; i < queries.size(); ++i) {
        const WMIResult alone = WMIQuery(kCim, queries[i].wql, *queries[i].properties);
        ASSERT_TRUE(alone.ok()) << queries[i].wql << ": " << errorText(alone);
        ASSERT_TRUE(results[i].ok()) << queries[i].wql << ": " << errorText(results[i]);
        EXPECT_FALSE(results[i]->Rows.empty()) << queries[i].wql;
        EXPECT_EQ(results[i]->Rows, alone->Rows) << queries[i].wql << ": the rows differ from those asked alone";
    }
}

TEST_F(WMIContract, UpdateTimesAreDatesOrTheFailedStep) {
    const base::Result<UpdateTimes> t = WindowsUpdateTimes();
    if (t.ok()) {
        // Dates of the update agent, or 0 when it has none.
        for (double d : {t->LastSearchSuccess, t->LastInstallationSuccess}) EXPECT_TRUE(d == 0 || d > 29221) << d;
        return;
    }
    EXPECT_TRUE(isUpdateAgentError(t.error().String())) << t.error().String();
}

}  // namespace
}  // namespace vadrelo::winapi
