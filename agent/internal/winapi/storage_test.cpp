// What the drive queries send and how they read the answers, over the fake's canned bytes.
#include "winapi/storage.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "winapi/fake/disk_answers.hpp"
#include "winapi/fake/install.hpp"

namespace vadrelo::winapi {
namespace {

namespace ans = fake::answers;

// Gives two lowercase digits per byte, high half first (0xD0 becomes d0), so a failed comparison
// of requests prints text in which the differing byte can be found.
std::string hex(std::span<const uint8_t> b) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (uint8_t c : b) {
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

TEST(StorageRequests, Layouts) {
    // The property number goes into the first four bytes with the low byte first; the query type
    // and the tail stay zero.
    EXPECT_EQ(hex(storagefmt::propertyQuery(7)), "070000000000000000000000");
    // SMART READ DATA to drive 0x102: only the low byte of the number is sent.
    EXPECT_EQ(hex(storagefmt::sendCmdIn(512, 0xD0, 1, 1, 0x4F, 0xC2, 0xB0, 0x102)),
              "00020000d001014fc2a0b0000200000000000000000000000000000000000000");
    const auto nvme = storagefmt::nvmeHealthRequest();
    ASSERT_EQ(nvme.size(), 560u);
    // Read as little-endian words, this is property 50, a standard query, then the protocol block
    // from byte 8 on. Its data offset 0x28 counts from the start of that block, so the page lies
    // at 8 + 40 = 48 and ends at 48 + 512 = 560, the size of the request.
    EXPECT_EQ(hex(std::span(nvme).first(32)), "3200000000000000030000000200000002000000000000002800000000020000");
    EXPECT_TRUE(std::all_of(nvme.begin() + 32, nvme.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(physicalDrivePath(12), "\\\\.\\PhysicalDrive12");
}

TEST(StorageRequests, AsciiAt) {
    // The literal is split because "\x01C" would be read as the single character 0x1C.
    const char raw[] =
        "xx  AB\x01"
        "C \0tail";
    // The explicit length keeps the zero in the middle; a string built from the pointer alone
    // would end there and lose "tail", which starts at offset 10.
    const std::string text(raw, sizeof raw - 1);
    const std::vector<uint8_t> b(text.begin(), text.end());
    struct Case {
        size_t n, offset;
        std::string want;
    } cases[] = {
        {b.size(), 2, "ABC"},      // blanks trimmed, the control byte dropped, ends at the zero
        {b.size(), 0, ""},         // offset 0 means no text
        {7, 2, "AB"},              // ends at the returned count
        {b.size(), b.size(), ""},  // offset at the end
        {b.size(), 1000, ""},
        {1000, 10, "tail"},  // a count past the buffer reads only the buffer
    };
    for (const auto& c : cases)
        EXPECT_EQ(storagefmt::asciiAt(b, c.n, c.offset), c.want) << "n=" << c.n << " offset=" << c.offset;
}

// One drive 0 with the given answers, installed for the test.
class DiskTest : public ::testing::Test {
protected:
    // Indexing creates drive 0 without answers, so it opens but refuses its queries until a test
    // adds some. Other numbers stay absent.
    void SetUp() override { machine_.storage.drives[0]; }
    // Refers to the installed drive itself, so an answer changed here is seen by the next query of
    // a Disk that is already open.
    fake::FakeDrive& drive() { return machine_.storage.drives[0]; }
    // A failed open marks the test as failed and gives an empty Disk, because the value of a
    // failed result must not be taken.
    Disk open() {
        auto d = OpenDiskForQuery(0);
        EXPECT_TRUE(d.ok());
        return d.ok() ? std::move(*d) : Disk();
    }
    // Runs after the test body has returned and its Disk locals are gone, so a handle still
    // counted here was leaked.
    void TearDown() override { EXPECT_TRUE(machine_.handles.Outstanding().empty()); }

    fake::FakeMachine machine_;
    // Declared after machine_, so it is destroyed first and the fake is uninstalled while the
    // machine still exists.
    fake::FakeMachineScope scope_{machine_};
};

TEST_F(DiskTest, Info) {
    struct Case {
        std::string name;
        std::vector<uint8_t> answer;
        bool ok;
        std::string vendor{}, product{};
        uint32_t bus = 0;
        bool removable = false;
    };
    auto shortAnswer = ans::Descriptor("", "X", 11, false);
    // The fixed fields of the descriptor end at byte 36, so 35 bytes cut into the last of them and
    // the answer must be refused as invalid data.
    shortAnswer.resize(35);
    const std::vector<Case> cases = {
        {"NVMe disk", ans::Descriptor("", "Samsung SSD 980", 17, false), true, "", "Samsung SSD 980", 17, false},
        {"text cleaned", ans::Descriptor("ATA     ", "  WDC\x01 WD10EZEX ", 11, false), true, "ATA", "WDC WD10EZEX", 11,
         false},
        {"removable reader", ans::Descriptor("Generic", "STORAGE DEVICE", 7, true), true, "Generic", "STORAGE DEVICE",
         7, true},
        {"35 bytes are too few", shortAnswer, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drive().Answer(IoctlStorageQueryProperty, StorageDeviceProperty, c.answer);
        auto d = open();
        auto info = d.Info();
        ASSERT_EQ(info.ok(), c.ok);
        if (!c.ok) {
            EXPECT_EQ(info.error().Code, ErrorInvalidData);
            continue;
        }
        EXPECT_EQ(info->Vendor, c.vendor);
        EXPECT_EQ(info->Product, c.product);
        EXPECT_EQ(info->Bus, c.bus);
        EXPECT_EQ(info->Removable, c.removable);
    }
}

TEST(StorageInfoModel, JoinsTrimmedParts) {
    // Each part is trimmed before joining: trimming only the result would leave three blanks
    // between ATA and WDC. An empty part adds no blank.
    EXPECT_EQ((StorageInfo{" ATA ", " WDC WD10 ", 11, false}).Model(), "ATA WDC WD10");
    EXPECT_EQ((StorageInfo{"", "Samsung SSD", 17, false}).Model(), "Samsung SSD");
    EXPECT_EQ((StorageInfo{"Kingston", "", 7, false}).Model(), "Kingston");
}

TEST_F(DiskTest, SizeAndSeekPenalty) {
    auto d = open();
    // More than 32 bits, so both halves of the 64-bit size must be read.
    drive().Answer(IoctlDiskGetDriveGeometryEx, 0, ans::Geometry(1000204886016));
    ASSERT_TRUE(d.Size().ok());
    EXPECT_EQ(*d.Size(), 1000204886016);
    drive().Answer(IoctlDiskGetDriveGeometryEx, 0, ans::Geometry(0));
    EXPECT_FALSE(d.Size().ok());
    auto shortGeometry = ans::Geometry(512);
    // The size occupies bytes 24 to 31, so 31 bytes lack its highest byte.
    shortGeometry.resize(31);
    drive().Answer(IoctlDiskGetDriveGeometryEx, 0, shortGeometry);
    EXPECT_FALSE(d.Size().ok());

    drive().Answer(IoctlStorageQueryProperty, StorageDeviceSeekPenaltyProperty, ans::SeekPenalty(true));
    ASSERT_TRUE(d.SeekPenalty().ok());
    EXPECT_TRUE(*d.SeekPenalty());
    drive().Answer(IoctlStorageQueryProperty, StorageDeviceSeekPenaltyProperty, ans::SeekPenalty(false));
    EXPECT_FALSE(*d.SeekPenalty());
    // The flag is the byte at offset 8, after two 32-bit fields; eight bytes end just before it.
    drive().Answer(IoctlStorageQueryProperty, StorageDeviceSeekPenaltyProperty, {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_FALSE(d.SeekPenalty().ok());
    drive().Refuse(IoctlStorageQueryProperty, StorageDeviceSeekPenaltyProperty, 1);
    EXPECT_EQ(d.SeekPenalty().error().Code, 1u);
}

TEST_F(DiskTest, PredictFailure) {
    auto d = open();
    drive().Answer(IoctlStoragePredictFailure, 0, ans::Prediction(true, std::vector<uint8_t>(512, 7)));
    auto p = d.PredictFailure();
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(p->PredictFailure);
    EXPECT_EQ(p->VendorData.size(), 512u);
    // The four flag bytes alone are a complete answer, with empty vendor data; the three bytes
    // further down cannot hold the flag.
    drive().Answer(IoctlStoragePredictFailure, 0, ans::Prediction(false, {}));
    p = d.PredictFailure();
    ASSERT_TRUE(p.ok());
    EXPECT_FALSE(p->PredictFailure);
    EXPECT_TRUE(p->VendorData.empty());
    drive().Answer(IoctlStoragePredictFailure, 0, {0, 0, 0});
    EXPECT_FALSE(d.PredictFailure().ok());
}

TEST_F(DiskTest, SmartCommands) {
    auto d = open();
    EXPECT_FALSE(d.SmartSupported());  // refused
    drive().Answer(SmartGetVersion, 0, ans::SmartVersion(0x7));
    EXPECT_TRUE(d.SmartSupported());
    // 0x3 differs from 0x7 only in bit 2, the one that announces SMART commands.
    drive().Answer(SmartGetVersion, 0, ans::SmartVersion(0x3));
    EXPECT_FALSE(d.SmartSupported());

    // The fake tells ATA commands apart by the command register in the high byte and the features
    // register in the low one: 0xB0 and 0xD0 give 0xB0D0.
    const uint32_t read = 0xB0 << 8 | 0xD0, identify = 0xEC << 8, status = 0xB0 << 8 | 0xDA;
    std::vector<uint8_t> sector(512, 0);
    sector[2] = 5;
    drive().Answer(SmartRcvDriveData, read, ans::SectorOut(sector));
    auto data = d.SmartAttributes();
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(data->size(), 512u);
    EXPECT_EQ((*data)[2], 5);

    struct Case {
        std::string name;
        std::vector<uint8_t> answer;
        bool ok;
    };
    // Takes the bytes by value, so shortening an answer leaves the caller's copy whole.
    auto cut = [](std::vector<uint8_t> b, size_t n) {
        b.resize(n);
        return b;
    };
    // The sector follows a 16-byte header, and the attribute table needs 2 + 30 * 12 = 362 bytes
    // of it: 16 + 362 = 378. The driver error comes with a full sector and must still win.
    const std::vector<Case> reads = {
        {"378 bytes hold the table", cut(ans::SectorOut(sector), 378), true},
        {"377 do not", cut(ans::SectorOut(sector), 377), false},
        {"driver error", ans::SectorOut(sector, 1), false},
    };
    for (const auto& c : reads) {
        SCOPED_TRACE(c.name);
        drive().Answer(SmartRcvDriveData, read, c.answer);
        EXPECT_EQ(d.SmartAttributes().ok(), c.ok);
    }
    drive().Answer(SmartRcvDriveData, identify, ans::SectorOut(ans::IdentifyData(7200)));
    auto id = d.Identify();
    ASSERT_TRUE(id.ok());
    // Word 217 lies at byte 217 * 2 = 434, low byte first: 7200 is 0x1C20, stored as 0x20, 0x1C.
    EXPECT_EQ((*id)[434] | (*id)[435] << 8, 7200);
    // Unlike the attribute table, the identify data must be whole: 16 + 512 = 528, one more than
    // here.
    drive().Answer(SmartRcvDriveData, identify, cut(ans::SectorOut(ans::IdentifyData(7200)), 527));
    EXPECT_FALSE(d.Identify().ok());

    struct StatusCase {
        std::string name;
        std::vector<uint8_t> answer;
        bool ok, exceeded;
    };
    // The drive answers through the cylinder registers: 0x4F and 0xC2 unchanged mean good, 0xF4
    // and 0x2C mean exceeded. Other values are an error, not a good drive, and a driver error
    // overrides even the good pair.
    const std::vector<StatusCase> statuses = {
        {"good", ans::StatusGood(), true, false},
        {"threshold exceeded", ans::StatusExceeded(), true, true},
        {"neither signature", ans::StatusOut(0, 0), false, false},
        {"driver error", ans::StatusOut(0x4F, 0xC2, 2), false, false},
        {"short", cut(ans::StatusGood(), 23), false, false},
    };
    for (const auto& c : statuses) {
        SCOPED_TRACE(c.name);
        drive().Answer(SmartSendDriveCommand, status, c.answer);
        auto s = d.SmartStatus();
        ASSERT_EQ(s.ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(*s, c.exceeded);
        }
    }

    // The commands as sent, to drive number 0: registers exactly as the commands need.
    const auto sent = machine_.storage.Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(hex(sent.back().in), hex(storagefmt::sendCmdIn(0, 0xDA, 1, 1, 0x4F, 0xC2, 0xB0, 0)));
    // The 16-byte header plus 8 bytes of returned registers, which is why 23 bytes were refused
    // above.
    EXPECT_EQ(sent.back().outSize, 24u);
}

TEST_F(DiskTest, NVMeHealthLog) {
    std::vector<uint8_t> page(512);
    // Neighbouring bytes differ (1, 8, 15, ...), so a page copied from a shifted position does not
    // compare equal.
    for (size_t i = 0; i < page.size(); ++i) page[i] = uint8_t(i * 7 + 1);
    struct Case {
        std::string name;
        std::vector<uint8_t> answer;
        bool ok = false;
        size_t length = 0;
    };
    auto cut = [](std::vector<uint8_t> b, size_t n) {
        b.resize(n);
        return b;
    };
    // Offsets count from byte 8, so 40 is the lowest one clear of the header and 48 + 8 + 512 =
    // 568 overruns the 560-byte buffer. The overflowing cases would pass in 32-bit sums: 48 +
    // 0xFFFFFFF8 wraps to 40. With 248 bytes returned, 48 + 200 just fits.
    const std::vector<Case> cases = {
        {"whole page at 48", ans::NVMeAnswer(page), true, 512},
        {"shorter page", ans::NVMeAnswer(page, 40, 144), true, 144},
        {"length 100 is too short", ans::NVMeAnswer(page, 40, 100), false},
        {"offset 39 overlaps the header", ans::NVMeAnswer(page, 39, 512), false},
        {"past the buffer", ans::NVMeAnswer(page, 48, 512), false},
        {"overflowing length", ans::NVMeAnswer(page, 40, 0xFFFFFFF8), false},
        {"overflowing offset", ans::NVMeAnswer(page, 0xFFFFFFF0, 200), false},
        {"47 bytes back", cut(ans::NVMeAnswer(page), 47), false},
        {"page past the bytes returned", cut(ans::NVMeAnswer(page, 40, 512), 300), false},
        {"shorter page within the bytes returned", cut(ans::NVMeAnswer(page, 40, 200), 248), true, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drive().Answer(IoctlStorageQueryProperty, StorageDeviceProtocolSpecificProperty, c.answer);
        auto d = open();
        auto log = d.NVMeHealthLog();
        ASSERT_EQ(log.ok(), c.ok);
        if (!c.ok) continue;
        ASSERT_EQ(log->size(), c.length);
        EXPECT_EQ(hex(*log), hex(std::span(page).first(c.length)));
    }
    EXPECT_EQ(hex(machine_.storage.Sent().back().in), hex(storagefmt::nvmeHealthRequest()));
}

TEST_F(DiskTest, OpeningAndClosing) {
    // Drive 2 exists but fails to open with system error 5, access denied; drive 1 was never added
    // and is not found.
    machine_.storage.drives[2].openError = 5;
    EXPECT_EQ(OpenDiskForQuery(1).error().Code, ErrorFileNotFound);
    EXPECT_EQ(OpenDiskForQuery(2).error().Code, ErrorAccessDenied);
    // Read-write access is refused unless the process may have it.
    EXPECT_EQ(OpenDiskForSmart(0).error().Code, ErrorAccessDenied);
    drive().smartOpenError = 0;
    auto smart = OpenDiskForSmart(0);
    ASSERT_TRUE(smart.ok());
    EXPECT_EQ(smart->Index, 0);
    smart->Close();
    smart->Close();  // a second close does nothing
    EXPECT_FALSE(smart->IsOpen());
    EXPECT_FALSE(smart->Info().ok());

    auto d = open();
    EXPECT_EQ(machine_.handles.Outstanding().at("disk"), 1);
    // The handle changes owner without being duplicated or closed, so the count stays at one and
    // only moved closes it.
    Disk moved = std::move(d);
    EXPECT_EQ(machine_.handles.Outstanding().at("disk"), 1);
}

}  // namespace
}  // namespace vadrelo::winapi
