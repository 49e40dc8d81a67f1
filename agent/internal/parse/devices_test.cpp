/*
 * Tests the device rules with tables of identifiers and date texts. Each identifier is run through
 * the enumerator, software and Bluetooth checks together, which shows where their answers differ.
 * The date rows pair accepted spellings with near misses that must come out empty.
 */
#include "parse/devices.hpp"

#include <gtest/gtest.h>

namespace vadrelo::parse {
namespace {

TEST(DevicesTest, Enumerator) {
    struct Case {
        const char* id;
        const char* want;
        bool software, bluetooth;
    };
    // The two flags are independent: PCI has neither, SWD is software without being Bluetooth,
    // BTHUSB is the reverse, and BTHENUM is both. An identifier that is empty or starts with a
    // backslash has an empty enumerator and gets neither flag.
    const Case cases[] = {
        {"PCI\\VEN_8086&DEV_1234\\3&2411e6fe&0&f8", "PCI", false, false},
        {"swd\\MMDEVAPI\\{0.0.0.00000000}", "SWD", true, false},
        {"ROOT\\LEGACY_BEEP\\0000", "ROOT", true, false},
        {"HTREE\\ROOT\\0", "HTREE", true, false},
        {"BTHENUM\\{0000110b}_LOCALMFG&0002\\7&1a&0&001122AABBCC_C00000000", "BTHENUM", true, true},
        {"BTHUSB\\X", "BTHUSB", false, true},  // begins with BTH, not in the software list
        {"Bth", "BTH", true, true},            // no backslash: the whole text
        {"USBSTOR\\DISK&VEN_X\\1", "USBSTOR", false, false},
        {"STORAGE\\VOLUME\\1", "STORAGE", true, false},
        {"ROOTX\\A", "ROOTX", false, false},  // compared exactly, not as a prefix
        {"", "", false, false},
        {"\\lead", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Enumerator(c.id), c.want);
        EXPECT_EQ(IsSoftwareDevice(c.id), c.software);
        EXPECT_EQ(IsBluetoothDevice(c.id), c.bluetooth);
    }
}

TEST(DevicesTest, DriverDate) {
    struct Case {
        const char* in;
        const char* want;
    };
    // The order of fields is fixed by the width of the first one and no other order is tried
    // afterwards, so "13-1-2006" and "2019.13.07" fail on month 13. In "6-21-2006 12:00" the third
    // field is "2006 12:00", which is no number, and the twenty-digit day fails by overflow.
    const Case cases[] = {
        {"6-21-2006", "2006-06-21"},
        {"2019.05.07", "2019-05-07"},
        {"13-1-2006", ""},
        {"2006/6/21", "2006-06-21"},
        {" 6-21-2006 ", "2006-06-21"},
        {"6-21-2006, 10.0.19041.1", "2006-06-21"},
        {"6 - 21 - 2006", "2006-06-21"},
        {"6--21//2006", "2006-06-21"},  // runs of separators
        {"-6-21-2006-", "2006-06-21"},  // empty fields do not count
        {"06-21-06", ""},               // year 6
        {"2-29-2021", ""},
        {"2-29-2024", "2024-02-29"},
        {"1-1-1979", ""},
        {"1-1-2101", ""},
        {"6-21", ""},
        {"6-21-2006-1", ""},
        {"6-2x-2006", ""},
        {"6-+21-2006", "2006-06-21"},
        {"6-99999999999999999999-2006", ""},
        {"6-21-2006 12:00", ""},
        {"12006-06-21", ""},  // five characters: month-day-year, and month 12006 is no month
        {", 6-21-2006", ""},
        {"", ""},
        {"   ", ""},
        {"2019.13.07", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(DriverDate(c.in), c.want);
    }
}

}  // namespace
}  // namespace vadrelo::parse
