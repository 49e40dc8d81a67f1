#include "smbios/smbios.hpp"

#include <gtest/gtest.h>

#include <random>

#include "smbios/sample_tables_test.hpp"

namespace vadrelo::smbios {
namespace {

using namespace std::string_literals;
using testutil::desktopTable;
using testutil::notebookTable;

std::string errorText(const Result& r) { return r.ok() ? "" : r.error().Text; }

Info mustParse(std::string_view table) {
    Result r = ParseTable(table, 3, 3);
    EXPECT_EQ(errorText(r), "");
    return r.value_or(Info{});
}

TEST(DecodeTest, Notebook) {
    const Info i = mustParse(notebookTable());
    EXPECT_EQ(i.BIOSVendor, "LENOVO");
    EXPECT_EQ(i.BIOSVersion, "N2IET98W (1.76 )");
    EXPECT_EQ(i.BIOSDate, "04/12/2023");
    EXPECT_EQ(i.SystemManufacturer, "LENOVO");
    EXPECT_EQ(i.SystemProduct, "20R3S0A100");
    EXPECT_EQ(i.SystemVersion, "ThinkPad T14 Gen 1");
    EXPECT_EQ(i.SystemSerial, "PF2ABCDE");
    EXPECT_EQ(i.SystemSKU, "LENOVO_MT_20R3_BU_Think_FM_ThinkPad T14 Gen 1");
    EXPECT_EQ(i.SystemFamily, "ThinkPad T14 Gen 1");
    EXPECT_EQ(i.BoardProduct, "20R3S0A100");
    EXPECT_EQ(i.BoardVersion, "SDK0J40697 WIN");
    EXPECT_EQ(i.ChassisType, 10);
    ASSERT_EQ(i.MemoryArrays.size(), 1u);
    EXPECT_EQ(i.MemoryArrays[0].MaxCapacityKB, 0x2000000u);
    ASSERT_EQ(i.MemoryDevices.size(), 2u);
    EXPECT_EQ(i.MemoryDevices[0].Locator, "ChannelA-DIMM0");
    EXPECT_EQ(i.MemoryDevices[0].Bank, "BANK 0");
    EXPECT_EQ(i.MemoryDevices[0].SizeMB, 8192u);
    EXPECT_EQ(i.MemoryDevices[0].Type, "DDR4");
    EXPECT_EQ(i.MemoryDevices[0].SpeedMHz, 3200);
    EXPECT_EQ(i.MemoryDevices[0].Manufacturer, "Samsung");
    EXPECT_EQ(i.MemoryDevices[0].PartNumber, "M471A1K43DB1-CWE");
    EXPECT_EQ(i.MemoryDevices[1].SizeMB, 0u);
    EXPECT_EQ(SlotsTotal(i), 2);
    EXPECT_EQ(MaxCapacityMB(i), 32768u);
}

TEST(DecodeTest, DesktopExtendedFields) {
    const Info i = mustParse(desktopTable());
    EXPECT_EQ(i.ChassisType, 3);  // 0x83 with the lock bit
    ASSERT_EQ(i.MemoryArrays.size(), 1u);
    EXPECT_EQ(i.MemoryArrays[0].MaxCapacityKB, 128ULL << 20);
    EXPECT_EQ(MaxCapacityMB(i), 131072u);
    ASSERT_EQ(i.MemoryDevices.size(), 3u);
    EXPECT_EQ(i.MemoryDevices[0].SizeMB, 32768u);
    EXPECT_EQ(i.MemoryDevices[0].SpeedMHz, 6000);
    EXPECT_EQ(i.MemoryDevices[0].Type, "DDR5");
    EXPECT_EQ(i.MemoryDevices[1].Type, "DDR3");
    EXPECT_EQ(i.MemoryDevices[2].SizeMB, 0u);  // 0x8200: 512 KiB
    EXPECT_EQ(SlotsTotal(i), 4);
}

TEST(DecodeTest, RawHeader) {
    const std::string table = notebookTable();
    struct Case {
        const char* name;
        std::string raw;
        std::string error;
    };
    std::string lengthZero = RawBuffer(table, 2, 7);
    lengthZero[4] = lengthZero[5] = lengthZero[6] = lengthZero[7] = 0;
    std::string lengthHuge = RawBuffer(table, 2, 7);
    lengthHuge[7] = '\x7F';
    const Case cases[] = {
        {"empty", "", std::string(ErrTooShort)},
        {"eleven bytes", std::string(11, '\x01'), std::string(ErrTooShort)},
        {"header only plus four zero bytes", std::string(12, '\0'), std::string(ErrNoStructures)},
        {"exact", RawBuffer(table, 2, 7), ""},
        {"length zero uses the rest", lengthZero, ""},
        {"length past the end uses the rest", lengthHuge, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = ParseRaw(c.raw);
        EXPECT_EQ(errorText(r), c.error);
        EXPECT_EQ(r.ok(), c.error.empty());
        if (r.ok()) {
            EXPECT_EQ(r->Major, 2);
            EXPECT_EQ(r->Minor, 7);
            EXPECT_EQ(r->SystemProduct, "20R3S0A100");
        }
    }
    // A declared length shorter than the data cuts the table.
    std::string cut = RawBuffer(table.substr(0, 0x18 + 30), 2, 7) + table.substr(0x18 + 30);
    const Result r = ParseRaw(cut);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->BIOSVendor, "LENOVO");
    EXPECT_EQ(r->SystemProduct, "");
}

TEST(DecodeTest, StructureEdgeCases) {
    const std::string end = StructureBuilder(127, 4).bytes();
    struct Case {
        const char* name;
        std::string table;
        std::string error;
    };
    const Case cases[] = {
        {"first length 3", "\x01\x03\x00\x00\x00\x00"s + end, std::string(ErrNoStructures)},
        {"first runs past the end", "\x01\x40\x00\x00\x00\x00"s, std::string(ErrNoStructures)},
        {"three bytes", "\x01\x04\x00"s, std::string(ErrNoStructures)},
        {"end of table alone", end, ""},
        {"unknown type", StructureBuilder(200, 10).s(4, "x").bytes(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorText(ParseTable(c.table, 2, 0)), c.error);
    }
}

TEST(DecodeTest, Version20SystemStructure) {
    const std::string t = StructureBuilder(1, 0x08).s(4, "Acme").s(5, "Box").s(6, "v1").s(7, "SN1").bytes();
    const Info i = mustParse(t);
    EXPECT_EQ(i.SystemManufacturer, "Acme");
    EXPECT_EQ(i.SystemProduct, "Box");
    EXPECT_EQ(i.SystemVersion, "v1");
    EXPECT_EQ(i.SystemSerial, "SN1");
    EXPECT_EQ(i.SystemSKU, "");
    EXPECT_EQ(i.SystemFamily, "");
}

TEST(DecodeTest, StringSets) {
    // Index past the set, index 0, cleaning of non-ASCII bytes and blanks.
    const std::string t =
        StructureBuilder(1, 0x1B).s(4, "  Acme\x01\xC3\xA9 Corp \t").b(5, 9).b(6, 0).s(7, "\x7F").bytes() +
        StructureBuilder(2, 0x08).s(4, "Board").bytes();
    const Info i = mustParse(t);
    EXPECT_EQ(i.SystemManufacturer, "Acme Corp");
    EXPECT_EQ(i.SystemProduct, "");
    EXPECT_EQ(i.SystemVersion, "");
    EXPECT_EQ(i.SystemSerial, "");
    EXPECT_EQ(i.BoardManufacturer, "Board");

    // A structure with no strings ends at its double zero; one with a single zero
    // terminator ends one byte after it.
    const std::string noStrings = "\x03\x06\x00\x00\x00\x09\x00\x00"s;
    const std::string singleZero = "\x03\x06\x00\x00\x00\x0A\x00"s;
    const std::string board = StructureBuilder(2, 0x08).s(4, "B").bytes();
    EXPECT_EQ(mustParse(noStrings + board).BoardManufacturer, "B");
    EXPECT_EQ(mustParse(singleZero + board).BoardManufacturer, "B");
    EXPECT_EQ(mustParse(noStrings + board).ChassisType, 9);

    // An unterminated string set runs to the end and is not taken.
    const std::string open = "\x01\x08\x00\x00\x01\x00\x00\x00Acme"s;
    const Info o = mustParse(open);
    EXPECT_EQ(o.SystemManufacturer, "");
}

TEST(DecodeTest, FirstWinsAndLaterOverwrite) {
    const std::string t = StructureBuilder(0, 0x12).s(4, "Old").bytes() +
                          StructureBuilder(2, 0x08).bytes() +  // no texts: does not count
                          StructureBuilder(2, 0x08).s(5, "First").bytes() +
                          StructureBuilder(2, 0x08).s(4, "Second").bytes() +
                          StructureBuilder(3, 0x05).bytes() +  // too short for the type byte
                          StructureBuilder(3, 0x06).b(5, 0x1E).bytes() + StructureBuilder(3, 0x06).b(5, 0x03).bytes() +
                          StructureBuilder(0, 0x12).s(4, "New").bytes() + StructureBuilder(127, 4).bytes() +
                          StructureBuilder(0, 0x12).s(4, "After end").bytes();
    const Info i = mustParse(t);
    EXPECT_EQ(i.BIOSVendor, "New");
    EXPECT_EQ(i.BoardProduct, "First");
    EXPECT_EQ(i.BoardManufacturer, "");
    EXPECT_EQ(i.ChassisType, 30);
}

TEST(DecodeTest, MemoryDeviceSizes) {
    struct Case {
        const char* name;
        uint8_t length;
        uint16_t size;
        uint32_t ext;
        uint64_t want;
    };
    const Case cases[] = {
        {"plain MiB", 0x28, 4096, 0, 4096},
        {"KiB units", 0x28, 0x8200, 0, 0},
        {"KiB units 2 GiB", 0x28, 0x8000 | 0x7C00, 0, 31},
        {"extended", 0x28, 0x7FFF, 32768, 32768},
        {"extended bit 31 cleared", 0x28, 0x7FFF, 0x80010000u, 0x10000},
        {"extended too short", 0x1F, 0x7FFF, 32768, 0},
        {"not installed", 0x28, 0, 0, 0},
        {"unknown", 0x28, 0xFFFF, 0, 0},
        {"too short for size", 0x0D, 4096, 0, 0},
        {"exactly 14 bytes", 0x0E, 4096, 0, 4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string t = StructureBuilder(17, c.length).w(0x0C, c.size).d(0x1C, c.ext).bytes();
        const Info i = mustParse(t);
        ASSERT_EQ(i.MemoryDevices.size(), 1u);
        EXPECT_EQ(i.MemoryDevices[0].SizeMB, c.want);
    }
}

TEST(DecodeTest, MemoryDeviceSpeedAndType) {
    struct Case {
        const char* name;
        uint8_t length;
        uint8_t type;
        uint16_t speed;
        uint32_t ext;
        int wantSpeed;
        const char* wantType;
    };
    const Case cases[] = {
        {"ddr4", 0x28, 26, 2666, 0, 2666, "DDR4"},
        {"extended speed", 0x5C, 34, 0xFFFF, 0x80001F40u, 8000, "DDR5"},
        {"extended speed missing", 0x54, 34, 0xFFFF, 8000, 0, "DDR5"},
        {"speed too short", 0x16, 24, 1600, 0, 0, "DDR3"},
        {"type too short", 0x12, 24, 0, 0, 0, ""},
        {"unnamed type", 0x28, 2, 0, 0, 0, ""},
        {"lpddr5", 0x28, 35, 6400, 0, 6400, "LPDDR5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StructureBuilder b(17, c.length);
        b.b(0x12, c.type).w(0x15, c.speed).d(0x54, c.ext);
        const Info i = mustParse(b.bytes());
        ASSERT_EQ(i.MemoryDevices.size(), 1u);
        EXPECT_EQ(i.MemoryDevices[0].SpeedMHz, c.wantSpeed);
        EXPECT_EQ(i.MemoryDevices[0].Type, c.wantType);
        EXPECT_EQ(i.MemoryDevices[0].TypeCode, c.length > 18 ? c.type : 0);
    }
}

TEST(DecodeTest, MemoryArrays) {
    const auto arr = [](uint8_t length, uint8_t use, uint32_t kb, uint16_t slots, uint64_t ext) {
        return StructureBuilder(16, length).b(5, use).d(7, kb).w(0x0D, slots).q(0x0F, ext).bytes();
    };
    struct Case {
        const char* name;
        std::string table;
        std::optional<int> slots;
        std::optional<uint64_t> maxMB;
    };
    const Case cases[] = {
        {"extended 64 GiB", arr(0x17, 3, 0x80000000u, 4, 64ULL << 30), 4, 65536},
        {"extended too short", arr(0x16, 3, 0x80000000u, 4, 64ULL << 30), 4, std::nullopt},
        {"cache array ignored", arr(0x17, 3, 16 << 20, 4, 0) + arr(0x17, 7, 1 << 20, 2, 0), 4, 16384},
        {"use 0 counts", arr(0x17, 0, 8 << 20, 2, 0) + arr(0x17, 3, 8 << 20, 2, 0), 4, 16384},
        {"no slots: device count", arr(0x17, 3, 0, 0, 0) + StructureBuilder(17, 0x28).bytes(), 1, std::nullopt},
        {"short array", arr(0x0A, 3, 0, 0, 0), std::nullopt, std::nullopt},
        {"nothing", StructureBuilder(127, 4).bytes(), std::nullopt, std::nullopt},
        {"huge extended values", arr(0x17, 3, 0x80000000u, 1, ~0ULL) + arr(0x17, 3, 0x80000000u, 1, ~0ULL), 2,
         (~0ULL) / 1024 * 2 / 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Info i = mustParse(c.table);
        EXPECT_EQ(SlotsTotal(i), c.slots);
        EXPECT_EQ(MaxCapacityMB(i), c.maxMB);
    }
    const Info i = mustParse(arr(0x17, 3, 0x80000000u, 4, 64ULL << 30));
    EXPECT_EQ(i.MemoryArrays[0].MaxCapacityKB, 67108864u);
}

TEST(DecodeTest, SystemMemoryDevices) {
    const auto arr = [](uint16_t handle, uint8_t use) { return StructureBuilder(16, 0x17, handle).b(5, use).bytes(); };
    const auto dev = [](uint16_t array, const char* locator, uint8_t length = 0x28) {
        return StructureBuilder(17, length).w(4, array).w(0x0C, 1024).s(0x10, locator).bytes();
    };
    struct Case {
        const char* name;
        std::string table;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"flash array left out", arr(1, 3) + arr(2, 5) + dev(1, "DIMM") + dev(2, "ROM"), {"DIMM"}},
        {"array after its devices", dev(2, "ROM") + dev(1, "DIMM") + arr(1, 3) + arr(2, 5), {"DIMM"}},
        {"cache and video arrays", arr(1, 7) + arr(2, 4) + dev(1, "C") + dev(2, "V"), {}},
        {"array of unread use", StructureBuilder(16, 5, 1).bytes() + dev(1, "DIMM"), {"DIMM"}},
        {"no array given", arr(2, 5) + dev(0xFFFE, "DIMM"), {"DIMM"}},
        {"array not in the table", arr(2, 5) + dev(9, "DIMM"), {"DIMM"}},
        {"no arrays at all", dev(1, "A") + dev(2, "B"), {"A", "B"}},
        {"device too short to name its array", arr(0xFFFE, 5) + dev(0xFFFE, "", 5), {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> got;
        for (const auto& d : SystemMemoryDevices(mustParse(c.table))) got.push_back(d.Locator);
        EXPECT_EQ(got, c.want);
    }
}

// Every prefix of a full table and every possible length byte of every structure decode
// without reading outside the buffer (checked by AddressSanitizer in that build).
TEST(DecodeTest, TruncationAndDamage) {
    for (const std::string& full : {notebookTable(), desktopTable()}) {
        for (size_t n = 0; n <= full.size(); ++n) {
            // A copy of exactly n bytes, so a read past it is a heap overflow.
            const std::string prefix = full.substr(0, n);
            const Result r = ParseTable(prefix, 3, 0);
            EXPECT_TRUE(r.ok() != !errorText(r).empty()) << n;
            (void)ParseRaw(RawBuffer(prefix, 3, 0));
        }
        size_t pos = 0;
        while (pos + 1 < full.size()) {
            const size_t len = static_cast<uint8_t>(full[pos + 1]);
            for (int v = 0; v < 256; ++v) {
                std::string damaged = full;
                damaged[pos + 1] = static_cast<char>(v);
                (void)ParseTable(damaged, 3, 0);
            }
            size_t next = full.find(std::string("\0\0", 2), pos + len);
            if (next == std::string::npos) break;
            pos = next + 2;
        }
    }
}

TEST(DecodeTest, RandomBytes) {
    std::mt19937 rng(20240601);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string noise(1 << 20, '\0');
    for (char& c : noise) c = static_cast<char>(byte(rng));
    const Result big = ParseRaw(noise);
    EXPECT_TRUE(big.ok() || errorText(big) == ErrNoStructures);
    for (int round = 0; round < 20000; ++round) {
        std::string buf(static_cast<size_t>(byte(rng)), '\0');
        for (char& c : buf) c = static_cast<char>(byte(rng) % 4 == 0 ? 0 : byte(rng));
        const Result r = ParseRaw(buf);
        EXPECT_TRUE(r.ok() != !errorText(r).empty());
    }
}

}  // namespace
}  // namespace vadrelo::smbios
