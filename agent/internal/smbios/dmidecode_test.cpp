// Side-by-side check against dmidecode, which decodes the same table bytes from a dump
// file in its own layout: a 32-bit "_SM_" entry point at offset 0 whose table address
// points to offset 0x20 of the same file.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "smbios/sample_tables_test.hpp"
#include "smbios/smbios.hpp"

namespace vadrelo::smbios {
namespace {

constexpr const char* kDmidecode = "/usr/sbin/dmidecode";

std::string dumpFile(const std::string& table, int structures) {
    std::string ep(0x1F, '\0');
    const auto put = [&](size_t off, uint64_t v, int n) {
        for (int i = 0; i < n; ++i) ep[off + i] = static_cast<char>(v >> (8 * i));
    };
    ep.replace(0, 4, "_SM_");
    put(0x05, 0x1F, 1);
    put(0x06, 2, 1);
    put(0x07, 8, 1);
    put(0x08, 0x100, 2);
    ep.replace(0x10, 5, "_DMI_");
    put(0x16, table.size(), 2);
    put(0x18, 0x20, 4);
    put(0x1C, structures, 2);
    put(0x1E, 0x28, 1);
    const auto checksum = [&](size_t from, size_t to, size_t at) {
        unsigned sum = 0;
        for (size_t i = from; i < to; ++i) sum += static_cast<uint8_t>(ep[i]);
        ep[at] = static_cast<char>(-static_cast<int>(sum & 0xFF));
    };
    checksum(0x10, 0x1F, 0x15);
    checksum(0, 0x1F, 0x04);
    return ep + '\0' + table;
}

int countStructures(const std::string& table) {
    const Result r = ParseTable(table, 2, 8);
    int n = 0;
    size_t pos = 0;
    while (pos + 4 <= table.size()) {
        ++n;
        const size_t end = table.find(std::string("\0\0", 2), pos + static_cast<uint8_t>(table[pos + 1]));
        if (end == std::string::npos || static_cast<uint8_t>(table[pos]) == 127) break;
        pos = end + 2;
    }
    return r.ok() ? n : 0;
}

std::string run(const std::string& args) {
    std::string out;
    FILE* p = ::popen((std::string(kDmidecode) + " " + args + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}

std::string firstLine(const std::string& s) { return s.substr(0, s.find('\n')); }

// "8 GB", "512 kB", "No Module Installed" in MiB.
uint64_t sizeMB(const std::string& text) {
    std::istringstream in(text);
    uint64_t n = 0;
    std::string unit;
    if (!(in >> n >> unit)) return 0;
    if (unit == "kB") return n / 1024;
    if (unit == "MB") return n;
    if (unit == "GB") return n << 10;
    if (unit == "TB") return n << 20;
    return 0;
}

struct Device {
    std::string locator, type;
    uint64_t sizeMB = 0;
    int speed = 0;
};

std::vector<Device> memoryDevices(const std::string& dump) {
    std::vector<Device> out;
    std::istringstream in(dump);
    std::string line;
    while (std::getline(in, line)) {
        if (line == "Memory Device") out.emplace_back();
        if (out.empty() || line.size() < 2 || line[0] != '\t' || line[1] == '\t') continue;
        const auto colon = line.find(": ");
        if (colon == std::string::npos) continue;
        const std::string key = line.substr(1, colon - 1), value = line.substr(colon + 2);
        if (key == "Locator") out.back().locator = value;
        if (key == "Size") out.back().sizeMB = sizeMB(value);
        if (key == "Type") out.back().type = value == "Unknown" ? "" : value;
        if (key == "Speed") out.back().speed = std::atoi(value.c_str());
    }
    return out;
}

const std::map<int, std::string> kChassisNames{
    {3, "Desktop"},     {9, "Laptop"},  {10, "Notebook"}, {12, "Docking Station"},
    {13, "All In One"}, {30, "Tablet"}, {35, "Mini PC"},
};

TEST(DmidecodeTest, AgreesOnIdentityAndMemory) {
    if (::access(kDmidecode, X_OK) != 0) GTEST_SKIP() << "dmidecode not installed";
    const std::string tables[] = {testutil::notebookTable(), testutil::desktopTable()};
    for (size_t k = 0; k < std::size(tables); ++k) {
        SCOPED_TRACE(k);
        const std::string& table = tables[k];
        const std::string path = ::testing::TempDir() + "smbios-dump-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(k) + ".bin";
        {
            std::ofstream f(path, std::ios::binary);
            f << dumpFile(table, countStructures(table));
        }
        const Result r = ParseTable(table, 2, 8);
        ASSERT_TRUE(r.ok());
        const Info& i = *r;
        const std::string from = "--from-dump " + path;
        const auto field = [&](const char* name) { return firstLine(run(from + " -s " + name)); };
        EXPECT_EQ(field("system-manufacturer"), i.SystemManufacturer);
        EXPECT_EQ(field("system-product-name"), i.SystemProduct);
        EXPECT_EQ(field("system-serial-number"), i.SystemSerial);
        EXPECT_EQ(field("bios-vendor"), i.BIOSVendor);
        EXPECT_EQ(field("baseboard-product-name"), i.BoardProduct);
        ASSERT_TRUE(kChassisNames.count(i.ChassisType)) << i.ChassisType;
        EXPECT_EQ(field("chassis-type"), kChassisNames.at(i.ChassisType));

        const std::vector<Device> want = memoryDevices(run(from + " -t 17"));
        ASSERT_EQ(want.size(), i.MemoryDevices.size());
        for (size_t d = 0; d < want.size(); ++d) {
            SCOPED_TRACE(want[d].locator);
            EXPECT_EQ(i.MemoryDevices[d].Locator, want[d].locator);
            EXPECT_EQ(i.MemoryDevices[d].SizeMB, want[d].sizeMB);
            EXPECT_EQ(i.MemoryDevices[d].Type, want[d].type);
            EXPECT_EQ(i.MemoryDevices[d].SpeedMHz, want[d].speed);
        }
        std::remove(path.c_str());
    }
}

}  // namespace
}  // namespace vadrelo::smbios
