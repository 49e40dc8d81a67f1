// Drives and volumes as callers see them: natively against a fake machine shaped like a
// Wine prefix, and under Wine against Windows itself. Wine answers some controls and refuses
// others; what is fixed here is the shape of an answer or a refusal, not the figures.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "winapi/files.hpp"
#include "winapi/scratch_folder_test.hpp"
#include "winapi/storage.hpp"
#include "winapi/volume.hpp"

#ifndef _WIN32
#include "winapi/fake/disk_answers.hpp"
#endif

namespace vadrelo::winapi {
namespace {

class Drives : public ScratchFolderTest {
protected:
    Drives() : ScratchFolderTest("vadrelo-storage-") {}
#ifndef _WIN32
    void SetUp() override {
        namespace ans = fake::answers;
        auto& s = machine_.storage;
        machine_.drives['C'] = {DriveFixed, VolumeNames{"", "NTFS"}, VolumeSpace{64LL << 30, 20LL << 30}};
        machine_.drives['Z'] = {DriveFixed, VolumeNames{"", "NTFS"}, VolumeSpace{500LL << 30, 100LL << 30}};
        machine_.drives['T'] = {DriveFixed, VolumeNames{"", "NTFS"}, VolumeSpace{1LL << 30, 1LL << 29}};
        s.tempDirectory = "C:\\users\\me\\Temp\\";
        auto& d = s.drives[0];
        d.Answer(IoctlStorageQueryProperty, StorageDeviceProperty, ans::Descriptor("ATA", "Wine disk", 11, false));
        d.Answer(IoctlDiskGetDriveGeometryEx, 0, ans::Geometry(1LL << 40));
        Install();
    }
    void TearDown() override { EXPECT_TRUE(machine_.handles.Outstanding().empty()); }
#endif
};

TEST_F(Drives, LettersAndTypes) {
    const uint32_t mask = LogicalDrives();
    EXPECT_NE(mask & (1u << 2), 0u) << "C: is listed";
    EXPECT_EQ(DriveType("C:\\"), DriveFixed);
    // A letter without a drive has no root directory.
    for (char letter = 'Y'; letter > 'C'; --letter) {
        if (mask & (1u << (letter - 'A'))) continue;
        EXPECT_EQ(DriveType(std::string(1, letter) + ":\\"), DriveNoRootDir) << letter;
        EXPECT_FALSE(VolumeInfo(std::string(1, letter) + ":\\").has_value()) << letter;
        EXPECT_FALSE(DiskSpace(std::string(1, letter) + ":\\").has_value()) << letter;
        break;
    }
    EXPECT_EQ(DriveType(std::string("C:\\\0", 4)), DriveUnknown);
}

TEST_F(Drives, VolumeOfC) {
    auto names = VolumeInfo("C:\\");
    ASSERT_TRUE(names.has_value());
    EXPECT_FALSE(names->Filesystem.empty());
    auto space = DiskSpace("C:\\");
    ASSERT_TRUE(space.has_value());
    EXPECT_GT(space->TotalBytes, 0);
    EXPECT_GE(space->FreeBytes, 0);
    EXPECT_LE(space->FreeBytes, space->TotalBytes);
}

TEST_F(Drives, RecycleBinAnswersWithFiguresOrNotAtAll) {
    if (auto bin = RecycleBin("C:\\")) {
        EXPECT_GE(bin->Bytes, 0);
        EXPECT_GE(bin->Items, 0);
    }
    EXPECT_FALSE(RecycleBin(std::string("C:\\\0", 4)).has_value());
}

TEST_F(Drives, FileSize) {
    const std::string small = file("a/small.bin", std::string(1234, 'x'));
    EXPECT_EQ(FileSize(small), std::optional<int64_t>(1234));
    EXPECT_EQ(FileSize(file("a/empty.bin", "")), std::optional<int64_t>(0));
    EXPECT_FALSE(FileSize(win_ + "\\a").has_value()) << "a directory has no size";
    EXPECT_FALSE(FileSize(win_ + "\\a\\missing.bin").has_value());
    EXPECT_FALSE(FileSize(win_ + "\\a\\*.bin").has_value()) << "a pattern is not a file";

    // Past the classic path limit the long-path form is used.
    std::string rel = "deep";
    while (win_.size() + rel.size() < 300) rel += "/" + std::string(40, 'd');
    const std::string deep = file(rel + "/f.bin", std::string(77, 'y'));
    ASSERT_GT(deep.size(), 300u);
    EXPECT_EQ(FileSize(deep), std::optional<int64_t>(77));
}

TEST_F(Drives, TempDirectoryEndsInBackslash) {
    const std::string t = TempDirectory();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back(), '\\');
}

TEST_F(Drives, PhysicalDriveQueries) {
    // A drive number nobody has fails to open.
    EXPECT_FALSE(OpenDiskForQuery(63).ok());
    auto d = OpenDiskForQuery(0);
    if (!d.ok()) {
        EXPECT_NE(d.error().Code, 0u);
        return;
    }
    EXPECT_EQ(d->Index, 0);
    if (auto info = d->Info()) {
        EXPECT_LT(info->Bus, 256u);
        EXPECT_EQ(info->Model().find('\0'), std::string::npos);
    } else {
        EXPECT_NE(info.error().Code, 0u);
    }
    if (auto size = d->Size()) {
        EXPECT_GT(*size, 0);
    }
    // Controls the drive does not answer are refusals carrying a system error.
    auto refusedWithCode = [](const auto& r) { return r.ok() || r.error().Code != 0; };
    EXPECT_TRUE(refusedWithCode(d->SeekPenalty()));
    EXPECT_TRUE(refusedWithCode(d->PredictFailure()));
    EXPECT_TRUE(refusedWithCode(d->SmartStatus()));
    EXPECT_TRUE(refusedWithCode(d->SmartAttributes()));
    if (auto log = d->NVMeHealthLog()) {
        EXPECT_GE(log->size(), 144u);
    }
    d->Close();
    EXPECT_FALSE(d->IsOpen());
    EXPECT_FALSE(d->Info().ok());
}

}  // namespace
}  // namespace vadrelo::winapi
