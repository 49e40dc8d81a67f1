// Drive letters as collectors see them: natively from the fake machine, under Wine from the
// system (which has C: as a fixed disk).
#include "winapi/volume.hpp"

#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include "winapi/fake/install.hpp"
#endif

namespace vadrelo::winapi {
namespace {

TEST(VolumeContract, DriveLettersAndTypes) {
#ifndef _WIN32
    fake::FakeMachine m;
    m.drives['C'] = {DriveFixed};
    m.drives['Z'] = {DriveFixed};
    fake::FakeMachineScope scope(m);
#endif
    const uint32_t mask = LogicalDrives();
    EXPECT_NE(mask & (1u << ('C' - 'A')), 0u) << std::hex << mask;
    EXPECT_EQ(DriveType("C:\\"), DriveFixed);
    EXPECT_EQ(DriveType("c:\\"), DriveFixed);
    // A letter that is not present has no root directory.
    for (char letter = 'Y'; letter >= 'D'; --letter) {
        if (mask & (1u << (letter - 'A'))) continue;
        EXPECT_EQ(DriveType(std::string(1, letter) + ":\\"), DriveNoRootDir) << letter;
        break;
    }
    EXPECT_EQ(DriveType(std::string("C:\\\0x", 5)), DriveUnknown);
}

}  // namespace
}  // namespace vadrelo::winapi
