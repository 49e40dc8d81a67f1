/*
 * Feeds the SMART, IDENTIFY and NVMe decoders with sectors and pages made by the builders and
 * compares each decoded figure with a table. An absent figure is a result in its own right,
 * distinct from 0, and many rows exist to show that a doubtful raw value is dropped rather than
 * reported. Other tests cut the input at each length or extend it past the table, to pin which
 * bytes are read.
 */
#include "parse/smart.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "parse/smart_builder.hpp"

namespace vadrelo::parse {
namespace {

// Comparing texts keeps an absent value apart from 0 and makes a failure readable, as in "absent"
// against "12000".
std::string show(const std::optional<int64_t>& v) { return v ? std::to_string(*v) : "absent"; }
std::string show(const std::optional<int>& v) { return v ? std::to_string(*v) : "absent"; }

// The rows are filled by position, so the order of the members matters: a new one belongs at the
// end, with a default.
struct AtaCase {
    std::string name;
    std::vector<uint8_t> data;
    bool ssd = false;
    // Whether a result is expected at all. A table with one filled entry gives a result even if
    // every figure in it is absent.
    bool ok = false;
    std::optional<int> temp{};
    std::optional<int64_t> hours{}, realloc{}, pending{};
    std::optional<int> wear{};
};

// Uses the overload that takes only the SSD flag, so model, firmware and disk size are unknown and
// the size check on sector counts is off.
TEST(ParseATAAttributes, Table) {
    using B = SmartDataBuilder;
    // Hours keep the low 24 bits of the raw value, so 0x0A01'0000'1388 is 0x1388 = 5000. Sector
    // counts use all 48 bits, so stray high bytes push them over 0xFFFF and they are dropped.
    // Attribute 194 overwrites the temperature even with an invalid value, which clears the 35
    // left by 190, while 190 fills only an empty one. Wear is 100 minus the current value: 231 at
    // 88 outranks 177 at 95 and gives 12. An unusable 233 at 200 does not claim its rank, so 169
    // at 90 still gives 10.
    const std::vector<AtaCase> cases = {
        {"all five figures", B().attr(5, 100, 8).attr(9, 99, 12000).attr(194, 60, 0x2A).attr(197, 100, 3).bytes(),
         false, true, 42, 12000, 8, 3, std::nullopt},
        {"vendor data in raw bytes 4 and 5 is no count", B().attr(5, 100, 0x0102'0000'0007).bytes(), false, true,
         std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"packed pending value of a Fujitsu MHY2120BH", B().attr(197, 100, 0x6d4b'fd22'0002).bytes(), false, true,
         std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"packed pending value of a Fujitsu MHY2250BH", B().attr(197, 100, 0x27c5'1e8f'0003).bytes(), false, true,
         std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"packed reallocated value of a small SSD", B().attr(5, 100, 0x245000).bytes(), true, true, std::nullopt,
         std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"0xFFFF sectors is still a count", B().attr(5, 100, 0xFFFF).attr(197, 100, 0xFFFF).bytes(), false, true,
         std::nullopt, std::nullopt, 0xFFFF, 0xFFFF, std::nullopt},
        {"0x10000 sectors is not", B().attr(5, 100, 0x10000).attr(197, 100, 0x10000).bytes(), false, true, std::nullopt,
         std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"hours beyond 30 years stay absent", B().attr(9, 99, 262801).bytes(), false, true, std::nullopt, std::nullopt,
         std::nullopt, std::nullopt, std::nullopt},
        {"exactly 30 years of hours", B().attr(9, 99, 262800).bytes(), false, true, std::nullopt, 262800, std::nullopt,
         std::nullopt, std::nullopt},
        {"hours are the low 24 bits", B().attr(9, 99, 0x0A01'0000'1388).bytes(), false, true, std::nullopt, 5000,
         std::nullopt, std::nullopt, std::nullopt},
        {"airflow then invalid 194 leaves no temperature", B().attr(190, 65, 35).attr(194, 100, 0).bytes(), false, true,
         std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"194 before airflow wins", B().attr(194, 59, 41).attr(190, 65, 35).bytes(), false, true, 41, std::nullopt,
         std::nullopt, std::nullopt, std::nullopt},
        {"airflow alone", B().attr(190, 65, 35).bytes(), false, true, 35, std::nullopt, std::nullopt, std::nullopt,
         std::nullopt},
        {"120 degrees is not a temperature", B().attr(194, 60, 120).bytes(), false, true, std::nullopt, std::nullopt,
         std::nullopt, std::nullopt, std::nullopt},
        {"wear from 231 over 177 whatever the order", B().attr(231, 88, 0).attr(177, 95, 0).bytes(), true, true,
         std::nullopt, std::nullopt, std::nullopt, std::nullopt, 12},
        {"wear 177 then 231", B().attr(177, 95, 0).attr(231, 88, 0).bytes(), true, true, std::nullopt, std::nullopt,
         std::nullopt, std::nullopt, 12},
        {"no wear without the SSD flag", B().attr(177, 95, 0).attr(231, 88, 0).bytes(), false, true, std::nullopt,
         std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"current above 100 is no wear figure", B().attr(233, 200, 0).attr(169, 90, 0).bytes(), true, true,
         std::nullopt, std::nullopt, std::nullopt, std::nullopt, 10},
        {"current 0 is no wear figure", B().attr(231, 0, 0).bytes(), true, true, std::nullopt, std::nullopt,
         std::nullopt, std::nullopt, std::nullopt},
        {"202 over 169", B().attr(202, 70, 0).attr(169, 90, 0).bytes(), true, true, std::nullopt, std::nullopt,
         std::nullopt, std::nullopt, 30},
        {"empty table", B().bytes(), false, false},
        {"nothing at all", {}, false, false},
        {"too short for one entry", std::vector<uint8_t>{0x10, 0, 5, 0, 0, 100, 100, 1, 0, 0, 0, 0, 0}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = ParseATAAttributes(c.data, c.ssd);
        // Stops the test on a mismatch, so that the result is dereferenced below only where it
        // exists.
        ASSERT_EQ(got.has_value(), c.ok);
        if (!got) continue;
        EXPECT_EQ(show(got->TemperatureC), show(c.temp));
        EXPECT_EQ(show(got->PowerOnHours), show(c.hours));
        EXPECT_EQ(show(got->ReallocatedSectors), show(c.realloc));
        EXPECT_EQ(show(got->PendingSectors), show(c.pending));
        EXPECT_EQ(show(got->WearPercentUsed), show(c.wear));
    }
}

// Owns the model and firmware texts, because DriveFacts holds only views of them.
struct FamilyCase {
    std::string name;
    std::string model, firmware;
    std::vector<uint8_t> data;
    // Left empty, the disk size is unknown and no count is checked against it.
    std::optional<int64_t> sectors{};
    std::optional<int64_t> hours{}, realloc{}, pending{};
};

// Drive families whose counters are not in the usual form, as the drive database lists them.
TEST(ParseATAAttributes, DriveFamilies) {
    using B = SmartDataBuilder;
    // Four reallocated and two pending sectors are the same in each use, so a row that expects
    // either as absent shows the family's rule at work and not the data.
    const auto counters = [](uint64_t hoursRaw) {
        return B().attr(5, 100, 4).attr(9, 99, hoursRaw).attr(197, 100, 2).bytes();
    };
    // The raw time is divided by the family's unit: 600000 / 60, 36000000 / 3600 and 1200000 / 120
    // all give 10000 hours. The 30-year limit applies after the division, so 60 * 262801 minutes
    // are still refused. One model appears with three firmware texts, and only the first selects
    // half-minutes. In the last row 3000 pending sectors exceed the disk's 2048 and are dropped,
    // while 1000 reallocated ones stay.
    const std::vector<FamilyCase> cases = {
        {"an ordinary drive counts hours", "WDC WD10EZEX-08WN4A0", "01.01A01", counters(10000), {}, 10000, 4, 2},
        {"Fujitsu MHZ BJ counts minutes", "FUJITSU MHZ2250BJ G2", "", counters(600000), {}, 10000, 4, 2},
        {"Fujitsu MHV counts seconds", "FUJITSU MHV2080AH", "00000000", counters(36000000), {}, 10000, 4, 2},
        {"Maxtor DiamondMax 10 counts minutes", "Maxtor 6L250R0", "BANC1G10", counters(7261020), {}, 121017, 4, 2},
        {"Toshiba MK laptop drive counts minutes", "TOSHIBA MK2561GSYN", "", counters(6000), {}, 100, 4, 2},
        {"Samsung SV4012H counts half-minutes", "SAMSUNG SV4012H", "RM100-08", counters(1200000), {}, 10000, 4, 2},
        {"half-minutes for the firmware that has them",
         "SAMSUNG SP0842N",
         "VM100-33",
         counters(1200000),
         {},
         10000,
         4,
         2},
        {"hours for later firmware of the same model", "SAMSUNG SP0842N", "BH100-35", counters(12000), {}, 12000, 4, 2},
        {"a firmware-bound row needs the firmware", "SAMSUNG SP0842N", "", counters(12000), {}, 12000, 4, 2},
        {"minutes beyond 30 years are still absent",
         "FUJITSU MHZ2250BJ",
         "",
         counters(60ull * 262801),
         {},
         std::nullopt,
         4,
         2},
        {"an attribute 197 that counts read failures", "OCZ-VECTOR150", "", counters(100), {}, 100, 4, std::nullopt},
        {"an attribute 5 that counts retried blocks",
         "SD8SNAT1-256G-1006",
         "",
         counters(100),
         {},
         100,
         std::nullopt,
         2},
        {"attribute 9 that is no time at all", "SMART A25FBX-8GB", "", counters(100), {}, std::nullopt, 4, 2},
        {"more pending sectors than the disk has", "WDC WD1", "", B().attr(197, 100, 3000).attr(5, 100, 1000).bytes(),
         2048, std::nullopt, 1000, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The ssd flag stays false, so no wear is derived here.
        DriveFacts d;
        d.model = c.model;
        d.firmware = c.firmware;
        d.sectors = c.sectors;
        const auto got = ParseATAAttributes(c.data, d);
        // Every row has filled entries, so a result is due even where a figure is refused.
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(show(got->PowerOnHours), show(c.hours));
        EXPECT_EQ(show(got->ReallocatedSectors), show(c.realloc));
        EXPECT_EQ(show(got->PendingSectors), show(c.pending));
    }
}

TEST(IdentifyText, ModelAndFirmware) {
    // The builder stores each pair of characters swapped and pads with blanks, so equality here
    // needs both the swap back and the trim.
    const auto id = IdentifyBuilder().model("FUJITSU MHY2120BH").firmware("0085000A").bytes();
    EXPECT_EQ(IdentifyModel(id), "FUJITSU MHY2120BH");
    EXPECT_EQ(IdentifyFirmware(id), "0085000A");
    // Odd lengths keep their last character; short data gives nothing.
    EXPECT_EQ(IdentifyModel(IdentifyBuilder().model("ST1000DM003-1CH162").bytes()), "ST1000DM003-1CH162");
    // "ABC" is stored as B, A, blank, C. Without the swap the last letter would come after the
    // blank.
    EXPECT_EQ(IdentifyModel(IdentifyBuilder().model("ABC").bytes()), "ABC");
    // The model ends with word 46, at byte 2 * (27 + 20) = 94. One byte less gives an empty text,
    // not a shortened one.
    EXPECT_EQ(IdentifyModel(std::vector<uint8_t>(93, 0x41)), "");
    EXPECT_EQ(IdentifyModel(std::vector<uint8_t>(94, 0x41)), std::string(40, 'A'));
}

TEST(ataAttrs, ReadsOnlyWholeEntriesAndSkipsEmptyOnes) {
    // Three slots are used, the middle one with id 0. The raw bytes count up from 1 so that their
    // order can be checked.
    auto full = SmartDataBuilder().attr(1, 100, 0).attr(0, 0, 0).attr(5, 90, 0x0605'0403'0201).bytes();
    // An entry with id 0 in between is skipped, not the end of the table.
    auto attrs = detail::ataAttrs(full);
    // Must hold before attrs[1] is used. The raw spans view full, so it must stay alive and
    // unresized while attrs is in use.
    ASSERT_EQ(attrs.size(), 2u);
    EXPECT_EQ(attrs[1].id, 5);
    EXPECT_EQ(attrs[1].current, 90);
    ASSERT_EQ(attrs[1].raw.size(), 6u);
    // The raw value is stored low byte first, so the last byte is the top one, 0x06.
    EXPECT_EQ(attrs[1].raw[5], 6);

    // Every cut of the sector: the entries that fit, never a read past the end.
    for (size_t n = 0; n <= full.size(); ++n) {
        // Slots end at 2 + 12 = 14, 26 and 38. The one ending at 26 is empty, so lengths from 26
        // to 37 still give one entry.
        const size_t fit = n < 14 ? 0 : (n < 38 ? 1 : 2);
        EXPECT_EQ(detail::ataAttrs(std::span(full).first(n)).size(), fit) << "length " << n;
    }
}

TEST(ataAttrs, ThirtyEntriesAtMost) {
    SmartDataBuilder b;
    // Ids start at 1, since 0 would mark the slot as empty.
    for (int i = 0; i < 30; ++i) b.attr(uint8_t(i + 1), 100, 0);
    auto bytes = b.bytes();
    // The table ends at 2 + 30 * 12 = 362 and the sector's remaining zeros would be skipped
    // anyway. From byte 518 on, though, further slots would read 0x77 as their id, so only the
    // limit of 30 keeps them out.
    bytes.resize(2000, 0x77);  // bytes past the table never count as entries
    EXPECT_EQ(detail::ataAttrs(bytes).size(), 30u);
}

// Filled by position like AtaCase. The values are those of a decoded page, so a counter of zero is
// expected as 0 and not as absent.
struct NVMeCase {
    std::string name;
    std::vector<uint8_t> page;
    bool ok = false;
    bool failing = false;
    std::optional<int> temp{};
    std::optional<int64_t> hours{};
    std::optional<int> used{};
    // Defaults to 0, unlike the other figures: a full page with no errors recorded reports zero.
    // Only a page too short for the counter expects it absent.
    std::optional<int64_t> media = 0;
};

TEST(ParseNVMeHealth, Table) {
    using B = NVMeLogBuilder;
    // A non-zero temperature keeps the page from being refused as all zero, so the length alone
    // decides the outcome.
    auto shortPage = B().kelvin(300).bytes();
    shortPage.resize(143);
    auto exact = B().kelvin(300).bytes();
    // The power-on counter ends exactly at byte 144, while the media error counter takes bytes 160
    // to 175 and so is absent.
    exact.resize(144);
    // Celsius is kelvin less 273, so 318 gives 45 and the limits 224 and 422 give -49 and 149.
    // Failing looks at warning bits 0x01, 0x04 and 0x08, so 0x02 and 0x10 leave it false. Hours
    // with a bit above the low 32 are dropped whole: 2^32 + 5 is absent, not 5. Media errors are
    // capped instead of dropped, so 2^53 becomes 9007199254740991, as does a count with only its
    // high half set.
    const std::vector<NVMeCase> cases = {
        {"temperature warning alone is ok", B().warning(0x02).kelvin(318).used(7).hours(1500).bytes(), true, false, 45,
         1500, 7},
        {"reliability degraded", B().warning(0x04).kelvin(300).bytes(), true, true, 27, 0, 0},
        {"spare below threshold", B().warning(0x01).kelvin(300).bytes(), true, true, 27, 0, 0},
        {"read-only media", B().warning(0x08).kelvin(300).bytes(), true, true, 27, 0, 0},
        {"volatile backup warning does not count", B().warning(0x10).kelvin(300).bytes(), true, false, 27, 0, 0},
        {"percentage above 100 kept for the caller", B().kelvin(300).used(130).bytes(), true, false, 27, 0, 130},
        {"temperature 0 is absent", B().used(3).bytes(), true, false, std::nullopt, 0, 3},
        {"lowest plausible kelvin", B().kelvin(224).bytes(), true, false, -49, 0, 0},
        {"below it", B().kelvin(223).bytes(), true, false, std::nullopt, 0, 0},
        {"highest plausible kelvin", B().kelvin(422).bytes(), true, false, 149, 0, 0},
        {"above it", B().kelvin(423).bytes(), true, false, std::nullopt, 0, 0},
        {"hours with bits above 32 are absent", B().kelvin(300).hours(uint64_t(1) << 32 | 5).bytes(), true, false, 27,
         std::nullopt, 0},
        {"hours with bits above 64 are absent", B().kelvin(300).hours(5).hoursHigh(1).bytes(), true, false, 27,
         std::nullopt, 0},
        {"hours beyond 30 years are absent", B().kelvin(300).hours(262801).bytes(), true, false, 27, std::nullopt, 0},
        {"media errors without a warning bit", B().kelvin(300).mediaErrors(12).bytes(), true, false, 27, 0, 0, 12},
        {"media errors saturate at 2^53 - 1", B().kelvin(300).mediaErrors(uint64_t(1) << 53).bytes(), true, false, 27,
         0, 0, 9007199254740991},
        {"media errors above 2^64 saturate too", B().kelvin(300).mediaErrors(0, 1).bytes(), true, false, 27, 0, 0,
         9007199254740991},
        {"144 bytes suffice, without media errors", exact, true, false, 27, 0, 0, std::nullopt},
        {"143 bytes do not", shortPage, false},
        {"all zero", B().bytes(), false},
        {"empty", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = ParseNVMeHealth(c.page);
        // Refused pages end here: the rows for them give no figures, and the loop moves on below.
        ASSERT_EQ(got.has_value(), c.ok);
        if (!got) continue;
        EXPECT_EQ(got->Failing, c.failing);
        EXPECT_EQ(show(got->TemperatureC), show(c.temp));
        EXPECT_EQ(show(got->PowerOnHours), show(c.hours));
        EXPECT_EQ(show(got->PercentUsed), show(c.used));
        EXPECT_EQ(show(got->MediaErrors), show(c.media));
    }
}

TEST(ParseNVMeHealth, ZerosInTheFirst144BytesOnly) {
    // A page whose only non-zero byte lies past 144 is still an empty page.
    auto page = NVMeLogBuilder().bytes();
    page[200] = 1;
    // If such a page were decoded, it would look like a healthy, unused drive: not failing, zero
    // hours, nothing worn.
    EXPECT_FALSE(ParseNVMeHealth(page).has_value());
}

}  // namespace
}  // namespace vadrelo::parse
