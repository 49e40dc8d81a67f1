/*
 * Checks that the walker reaches texts in nested records, optionals and lists in declaration
 * order, hands the callback the right field declaration and stores what the callback returns. One
 * test walks a whole Diagnostics, the other a bare string.
 */
#include "model/walk.hpp"

#include <gtest/gtest.h>

#include "model/diagnostics.hpp"

namespace vadrelo::model {
namespace {

// One callback call, flattened to plain values so that whole sequences can be compared with ==.
struct Visit {
    std::string key;
    std::string text;
    int max;
    bool scrub;
    bool operator==(const Visit&) const = default;
};

// Lets a failed comparison print readable visits.
std::ostream& operator<<(std::ostream& os, const Visit& v) {
    return os << "{" << v.key << ", " << v.text << ", max " << v.max << ", scrub " << v.scrub << "}";
}

TEST(WalkStrings, VisitsTextsInDeclarationOrderWithTheirFieldsAttributes) {
    Diagnostics d;
    d.Locale = "cs";
    d.System.OS.Family = "11";
    d.System.BIOS = BIOS{};
    d.System.BIOS->Vendor = "Acme";
    Device dev;
    dev.Name = "Disk";
    dev.HardwareIDs = {"A", "B"};
    d.Devices.push_back(dev);
    AutostartEntry a;
    a.Command = "run.exe";
    d.Autostart.push_back(a);
    d.Errors.push_back({"system.bios", "chyba"});

    std::vector<Visit> seen;
    WalkStrings(d, [&](const Field& f, const std::string& s) {
        // Only filled texts are recorded, as the many empty ones would swamp the list; they still
        // get the "!".
        if (!s.empty()) seen.push_back({std::string(f.Key), s, f.Max(), f.scrub});
        return s + "!";
    });
    // Both hardware_ids rows carry the list's own declaration, since list elements have none of
    // their own.
    const std::vector<Visit> want = {
        {"locale", "cs", 512, false},       {"family", "11", 512, false},          {"vendor", "Acme", 512, true},
        {"name", "Disk", 512, true},        {"hardware_ids", "A", 512, true},      {"hardware_ids", "B", 512, true},
        {"command", "run.exe", 2048, true}, {"section", "system.bios", 64, false}, {"message", "chyba", 500, true},
    };
    EXPECT_EQ(seen, want);
    EXPECT_EQ(d.Devices[0].HardwareIDs[1], "B!");
    EXPECT_EQ(d.System.BIOS->Vendor, "Acme!");
    EXPECT_EQ(d.Errors[0].Message, "chyba!");
    EXPECT_EQ(d.Agent.Version, "!");   // empty texts are visited too
    EXPECT_FALSE(d.System.Baseboard);  // absent records stay absent
}

TEST(WalkStrings, TopLevelTextGetsEmptyDeclaration) {
    std::string s = "x";
    Field got;
    // A value unlike the default, so that the 512 below proves the callback's declaration was
    // copied in.
    got.max = 7;
    WalkStrings(s, [&](const Field& f, const std::string& t) {
        got = f;
        return t + "y";
    });
    EXPECT_EQ(s, "xy");
    EXPECT_EQ(got.Key, "");
    EXPECT_EQ(got.Max(), 512);
    EXPECT_TRUE(got.scrub);
}

}  // namespace
}  // namespace vadrelo::model
