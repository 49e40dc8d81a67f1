// Realistic tables shared by the decoder tests.
#pragma once

#include "smbios/table_builder.hpp"

namespace vadrelo::smbios::testutil {

struct Slot {
    const char* locator;
    const char* bank;
    uint16_t size;  // size word as stored
    uint32_t extSize = 0;
    uint8_t type = 26;
    uint16_t speed = 3200;
    uint32_t extSpeed = 0;
    const char* manufacturer = "Samsung";
    const char* part = "M471A1K43DB1-CWE";
};

inline std::string memoryDevice(const Slot& s, uint8_t length, uint16_t handle) {
    StructureBuilder b(17, length, handle);
    b.w(0x04, 0x1000).w(0x06, 0xFFFE).w(0x08, 64).w(0x0A, 64).w(0x0C, s.size).b(0x0E, 0x0D);
    b.s(0x10, s.locator).s(0x11, s.bank).b(0x12, s.type).w(0x13, 0x80).w(0x15, s.speed);
    b.s(0x17, s.manufacturer).s(0x18, "00000000").s(0x19, "Asset").s(0x1A, s.part);
    b.d(0x1C, s.extSize).w(0x20, s.speed).d(0x54, s.extSpeed);
    return b.bytes();
}

// A notebook with two DDR4 slots, one of them empty.
inline std::string notebookTable() {
    std::string t;
    t += StructureBuilder(0, 0x18, 0x0000)
             .s(0x04, "LENOVO")
             .s(0x05, "N2IET98W (1.76 )")
             .w(0x06, 0xE800)
             .s(0x08, "04/12/2023")
             .b(0x09, 0xFF)
             .bytes();
    t += StructureBuilder(1, 0x1B, 0x0001)
             .s(0x04, "LENOVO")
             .s(0x05, "20R3S0A100")
             .s(0x06, "ThinkPad T14 Gen 1")
             .s(0x07, "PF2ABCDE")
             .b(0x18, 6)
             .s(0x19, "LENOVO_MT_20R3_BU_Think_FM_ThinkPad T14 Gen 1")
             .s(0x1A, "ThinkPad T14 Gen 1")
             .bytes();
    t += StructureBuilder(2, 0x0F, 0x0002)
             .s(0x04, "LENOVO")
             .s(0x05, "20R3S0A100")
             .s(0x06, "SDK0J40697 WIN")
             .b(0x0D, 0x0A)
             .bytes();
    t += StructureBuilder(3, 0x15, 0x0003).s(0x04, "LENOVO").b(0x05, 0x0A).b(0x09, 3).bytes();
    t += StructureBuilder(16, 0x17, 0x1000)
             .b(0x04, 3)
             .b(0x05, 3)
             .b(0x06, 3)
             .d(0x07, 0x2000000)
             .w(0x0B, 0xFFFE)
             .w(0x0D, 2)
             .bytes();
    t += memoryDevice({"ChannelA-DIMM0", "BANK 0", 8192}, 0x28, 0x1100);
    t += memoryDevice({"ChannelB-DIMM0", "BANK 2", 0, 0, 2, 0, 0, "", ""}, 0x28, 0x1101);
    t += StructureBuilder(127, 4, 0xFEFF).bytes();
    return t;
}

// A tower desktop with extended size and speed fields and a locked chassis.
inline std::string desktopTable() {
    std::string t;
    t += StructureBuilder(0, 0x1A, 0)
             .s(0x04, "American Megatrends International, LLC.")
             .s(0x05, "1.A0")
             .s(0x08, "11/02/2023")
             .bytes();
    t += StructureBuilder(1, 0x1B, 1)
             .s(0x04, "Micro-Star International Co., Ltd.")
             .s(0x05, "MS-7D25")
             .s(0x06, "1.0")
             .s(0x07, "To be filled by O.E.M.")
             .s(0x19, "To be filled by O.E.M.")
             .s(0x1A, "To be filled by O.E.M.")
             .bytes();
    t += StructureBuilder(2, 0x0F, 2)
             .s(0x04, "Micro-Star International Co., Ltd.")
             .s(0x05, "PRO Z690-A DDR4(MS-7D25)")
             .s(0x06, "1.0")
             .bytes();
    t += StructureBuilder(3, 0x16, 3).s(0x04, "Micro-Star International Co., Ltd.").b(0x05, 0x83).bytes();
    t += StructureBuilder(16, 0x17, 0x20).b(0x05, 3).d(0x07, 0x80000000u).w(0x0D, 4).q(0x0F, 128ULL << 30).bytes();
    t += memoryDevice({"DIMMA1", "P0 CHANNEL A", 0x7FFF, 32768, 34, 0xFFFF, 6000, "Kingston", "KF560C40-32"}, 0x5C,
                      0x30);
    t += memoryDevice({"DIMMA2", "P0 CHANNEL A", 16384, 0, 24, 1600, 0, "Crucial", "CT16G3"}, 0x5C, 0x31);
    t += memoryDevice({"DIMMB1", "P0 CHANNEL B", 0x8200, 0, 19, 800, 0, "Unknown", "None"}, 0x5C, 0x32);
    t += StructureBuilder(127, 4, 0xFFFF).bytes();
    return t;
}

}  // namespace vadrelo::smbios::testutil
