/*
 * Feeds the profile readers small JSON texts, both well-formed and broken, and checks the fields
 * they give. The inputs mix right and wrong JSON types on purpose, since the readers must treat a
 * wrongly typed value as absent instead of failing. Each test builds its own text, so none depends
 * on another or on files on disk.
 */
#include "parse/browser.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vadrelo::parse {
namespace {

// Thirteen ids, each the same letter repeated, vary state, disable_reasons and location
// separately, so that every rule shows up in its own row.
TEST(ChromePreferences, States) {
    // The text starts with a byte order mark, so the test also fails if the mark is not removed
    // before parsing.
    const std::string prefs =
        "\xEF\xBB\xBF"
        R"({"extensions": {"settings": {
        "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa": {"state": 1, "disable_reasons": []},
        "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb": {"state": 1, "disable_reasons": 1},
        "cccccccccccccccccccccccccccccccc": {},
        "dddddddddddddddddddddddddddddddd": {"state": 0},
        "eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee": {"location": 5},
        "ffffffffffffffffffffffffffffffff": {"location": 10, "disable_reasons": null},
        "gggggggggggggggggggggggggggggggg": {"state": "0", "location": "5", "disable_reasons": 0},
        "hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh": {"disable_reasons": [8192]},
        "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii": 7,
        "jjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjj": {"state": 1, "location": 1, "was_installed_by_default": true},
        "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk": {"state": 1, "location": 1, "was_installed_by_default": false},
        "llllllllllllllllllllllllllllllll": {"state": 1, "location": 3, "was_installed_by_default": true},
        "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm": {"state": 1, "location": 1, "was_installed_by_default": "true"}
    }}})";
    const auto s = ChromeExtensionStates(prefs);
    struct Want {
        const char* id;
        bool enabled;
        bool component;
        bool byDefault = false;
    };
    // byDefault is left out where it is false. The "g" row has texts for state and location, so
    // neither takes effect, and its numeric reason 0 disables nothing.
    const Want want[] = {
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", true, false},
        {"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", false, false},
        {"cccccccccccccccccccccccccccccccc", true, false},
        {"dddddddddddddddddddddddddddddddd", false, false},
        {"eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee", true, true},
        {"ffffffffffffffffffffffffffffffff", true, true},
        {"gggggggggggggggggggggggggggggggg", true, false},
        {"hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh", false, false},
        {"iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii", true, false},
        // Chrome's bundled apps (Docs, Gmail, ...); the same mark from the registry or as a text is not one.
        {"jjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjj", true, false, true},
        {"kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk", true, false, false},
        {"llllllllllllllllllllllllllllllll", true, false, false},
        {"mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm", true, false, false},
    };
    // Stops the test if any id is lost or added; the loop alone would not notice an extra one.
    ASSERT_EQ(s.size(), std::size(want));
    // The trace names the id in each failure, and the count assertion comes before at(), which
    // would throw for a missing id.
    for (const auto& w : want) {
        SCOPED_TRACE(w.id);
        ASSERT_TRUE(s.count(w.id));
        EXPECT_TRUE(s.at(w.id).Known);
        EXPECT_EQ(s.at(w.id).Enabled, w.enabled);
        EXPECT_EQ(s.at(w.id).Component, w.component);
        EXPECT_EQ(s.at(w.id).Default, w.byDefault);
    }
}

// Damaged or unexpected input must give an empty map, with no exception or crash.
TEST(ChromePreferences, AnythingElseIsEmpty) {
    // The cases are empty text, text that is not JSON, an array at the top, wrong types at each of
    // the two levels, 200000 nested arrays to strain a recursive parser, and an unclosed object
    // holding a byte that is not valid UTF-8. The message is cut to 40 characters so that the
    // nested case cannot flood the output.
    for (const std::string& bad :
         {std::string(), std::string("not json"), std::string("[1,2]"), std::string(R"({"extensions": []})"),
          std::string(R"({"extensions": {"settings": 3}})"), std::string(200000, '[') + std::string(200000, ']'),
          std::string("{\"a\":\"\xff\"")})
        EXPECT_TRUE(ChromeExtensionStates(bad).empty()) << bad.substr(0, 40);
}

TEST(ChromeIDs, FormAndBuiltins) {
    EXPECT_TRUE(IsChromeExtensionID("cjpalhdlnbpafiamejdnhcphjbkeiagm"));
    // One character short; the next id has the right length but ends in "z", outside a to p, and
    // the last has upper-case letters.
    EXPECT_FALSE(IsChromeExtensionID("cjpalhdlnbpafiamejdnhcphjbkeiag"));
    EXPECT_FALSE(IsChromeExtensionID("cjpalhdlnbpafiamejdnhcphjbkeiagz"));
    EXPECT_FALSE(IsChromeExtensionID("CJPALHDLNBPAFIAMEJDNHCPHJBKEIAGM"));
    // Unlike the form check, the built-in lookup ignores case, so an upper-case id is found.
    EXPECT_TRUE(IsBuiltinChromeExtension("MHJFBMDGCFJBBPAEOJOFOHOEFGIEHJAI"));  // the PDF viewer
    EXPECT_FALSE(IsBuiltinChromeExtension("cjpalhdlnbpafiamejdnhcphjbkeiagm"));
}

TEST(ChromeManifest, Fields) {
    // The spaces around the name check that texts are trimmed.
    const auto m = ParseChromeManifest(R"({"name": " uBlock Origin ", "version": "1.55.0", "default_locale": "en"})");
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(m->Name, "uBlock Origin");
    EXPECT_EQ(m->Version, "1.55.0");
    EXPECT_EQ(m->DefaultLocale, "en");
    // A number and an array where texts belong: parsing still succeeds, with both fields empty.
    const auto odd = ParseChromeManifest(R"({"name": 5, "version": ["1"]})");
    ASSERT_TRUE(odd.ok());
    EXPECT_EQ(odd->Name, "");
    EXPECT_EQ(odd->Version, "");
    // Fails as broken JSON, while the next line is valid JSON whose top value is a string, not an
    // object.
    EXPECT_FALSE(ParseChromeManifest("{").ok());
    EXPECT_FALSE(ParseChromeManifest("\"text\"").ok());
}

TEST(ChromeMessages, ExactThenIgnoringCase) {
    // Holds one name in mixed case and one in capitals, so both the exact lookup and the fallback
    // have something to find.
    const std::string msgs = R"({"appName": {"message": " Tab Manager "}, "APPDESC": {"message": "Desc"},
                                 "noMessage": {"description": "x"}, "odd": {"message": 3}})";
    EXPECT_EQ(ChromeMessage(msgs, "appName"), "Tab Manager");
    // No exact match exists, so this goes through the fallback that ignores case.
    EXPECT_EQ(ChromeMessage(msgs, "appname"), "Tab Manager");
    EXPECT_EQ(ChromeMessage(msgs, "appDesc"), "Desc");
    // The entry exists but has no "message"; in "odd" the message is a number. Both read as empty,
    // the same as a missing key.
    EXPECT_EQ(ChromeMessage(msgs, "noMessage"), "");
    EXPECT_EQ(ChromeMessage(msgs, "odd"), "");
    EXPECT_EQ(ChromeMessage(msgs, "missing"), "");
    EXPECT_EQ(ChromeMessage("broken", "appName"), "");
}

TEST(FirefoxAddons, ListsUserExtensionsOnly) {
    // The first three add-ons are to be kept. The other seven are dropped for their type, their
    // location, an empty or missing id, or for not being objects.
    const std::string j = R"({"schemaVersion": 35, "addons": [
        {"id": "uBlock0@raymondhill.net", "type": "extension", "location": "app-profile", "version": "1.55.0",
         "active": true, "userDisabled": false, "defaultLocale": {"name": " uBlock Origin "}},
        {"id": "off@example.com", "type": "extension", "location": "app-profile", "version": "2.0",
         "active": true, "userDisabled": true, "defaultLocale": {"name": "Off"}},
        {"id": "inactive@example.com", "type": "", "version": "3", "active": false},
        {"id": "theme@mozilla.org", "type": "theme", "location": "app-profile", "active": true},
        {"id": "screenshots@mozilla.org", "type": "extension", "location": "APP-SYSTEM-defaults", "active": true},
        {"id": "builtin@mozilla.org", "type": "extension", "location": "app-builtin", "active": true},
        {"id": "", "type": "extension", "active": true},
        {"type": "extension"}, 5, null
    ]})";
    const auto got = FirefoxExtensions(j);
    // An assertion that ends the test, because the indexes below need three elements.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].ID, "uBlock0@raymondhill.net");
    EXPECT_EQ(got[0].Name, "uBlock Origin");
    EXPECT_EQ(got[0].Version, "1.55.0");
    EXPECT_TRUE(got[0].Enabled);
    // Active but disabled by the user, so both flags are taken into account.
    EXPECT_FALSE(got[1].Enabled);
    // Kept although its type is empty and it has no location.
    EXPECT_EQ(got[2].ID, "inactive@example.com");
    EXPECT_FALSE(got[2].Enabled);
    // "addons" as an object instead of an array gives an empty list.
    EXPECT_TRUE(FirefoxExtensions("{\"addons\": {}}").empty());
    EXPECT_TRUE(FirefoxExtensions("nonsense").empty());
}

}  // namespace
}  // namespace vadrelo::parse
