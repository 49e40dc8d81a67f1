/*
 * Pins down the rules for uninstall entries and Store package names with literal examples,
 * including near misses on either side of each rule. The functions under test are pure, so the
 * tests need no setup and do not depend on each other.
 */
#include "parse/apps.hpp"

#include <gtest/gtest.h>

namespace vadrelo::parse {
namespace {

TEST(Uninstall, UpdateEntries) {
    struct Case {
        const char* subkey;
        const char* name;
        const char* releaseType;
        const char* parent;
        bool update;
    };
    // Most rows leave just one signal set, so a wrong result points at one rule. " Service Pack "
    // and the blank parent show that both fields are trimmed, and "KB1234567 without parenthesis"
    // that a display name counts only after "(".
    const Case cases[] = {
        {"{90120000-0011-0000-0000-0000000FF1CE}", "Microsoft Office", "", "", false},
        {"X", "Security Update for Windows XP (KB2347290)", "", "", true},
        {"X", "Update (kb123456) for Office", "", "", true},
        {"X", "Tool (KB12345)", "", "", false},  // five digits: not a KB number
        {"X", "KB1234567 without parenthesis", "", "", false},
        {"KB123456", "Hotfix", "", "", true},
        {"kb9876543-v2", "Something", "", "", true},
        {"KB12345", "Five digits", "", "", false},
        {"X", "Service Pack 2", " Service Pack ", "", true},
        {"X", "Rollup", "Update Rollup", "", true},
        {"X", "Feature", "Feature", "", false},
        {"X", "Office proofing", "", " Office16.PROPLUS ", true},
        {"X", "Blank parent", "", "   ", false},
        {"X", "Trailing (", "", "", false},
    };
    // The key and name are printed because a failure inside the loop would not tell which row it
    // was.
    for (const auto& c : cases)
        EXPECT_EQ(IsUpdateEntry(c.subkey, c.name, c.releaseType, c.parent), c.update) << c.subkey << " | " << c.name;
}

TEST(Store, PackageFullNames) {
    PackageName p;
    ASSERT_TRUE(PackageFullName("Microsoft.WindowsCalculator_11.2307.4.0_x64__8wekyb3d8bbwe", p));
    EXPECT_EQ(p.Name, "Microsoft.WindowsCalculator");
    EXPECT_EQ(p.Version, "11.2307.4.0");
    EXPECT_EQ(p.Architecture, "x64");
    EXPECT_EQ(p.ResourceID, "");
    EXPECT_EQ(p.PublisherID, "8wekyb3d8bbwe");
    // In order: empty, four parts, six parts, no name, no version, and no underscore at all.
    for (const char* bad : {"", "a_b_c_d", "a_b_c_d_e_f", "_1.0_x64__pub", "Name__x64__pub", "NoUnderscore"})
        EXPECT_FALSE(PackageFullName(bad, p)) << bad;
}

TEST(Store, FrameworksAndDisplayNames) {
    EXPECT_TRUE(IsStoreFramework("Microsoft.VCLibs.140.00"));
    EXPECT_TRUE(IsStoreFramework("Microsoft.NET.Native.Runtime.2.2"));
    EXPECT_TRUE(IsStoreFramework("MicrosoftCorporationII.WinAppRuntime.Main.1.4"));
    EXPECT_FALSE(IsStoreFramework("Microsoft.NETFlix"));  // the prefix holds the dot
    EXPECT_FALSE(IsStoreFramework("SpotifyAB.SpotifyMusic"));
    EXPECT_EQ(StoreDisplayName("SpotifyAB.SpotifyMusic"), "SpotifyMusic");
    EXPECT_EQ(StoreDisplayName("NoDots"), "NoDots");
    // A trailing dot leaves the name whole, dot included.
    EXPECT_EQ(StoreDisplayName("Trailing."), "Trailing.");
}

}  // namespace
}  // namespace vadrelo::parse
