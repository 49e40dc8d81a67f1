#include "collect/browser_extensions.hpp"

#include <gtest/gtest.h>

#include "winapi/fake/install.hpp"

namespace vadrelo::collect {
namespace {

using winapi::HKeyCurrentUser;
using winapi::HKeyLocalMachine;

const std::string kLocal = "C:\\Users\\u\\AppData\\Local";
const std::string kRoaming = "C:\\Users\\u\\AppData\\Roaming";
const std::string kChrome = kLocal + "\\Google\\Chrome\\User Data";
const std::string kEdge = kLocal + "\\Microsoft\\Edge\\User Data";
const std::string kTabs = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
const std::string kBlock = "cjpalhdlnbpafiamejdnhcphjbkeiagm";
const std::string kPdf = "mhjfbmdgcfjbbpaeojofohoefgiehjai";
const std::string kComponent = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
const std::string kDocs = "aohghmighlieiainnegkcijnfilokake";  // one of Chrome's bundled default apps

std::string manifest(const std::string& name, const std::string& version, const std::string& locale = "") {
    std::string m = "{\"name\": \"" + name + "\"";
    if (!version.empty()) m += ", \"version\": \"" + version + "\"";
    if (!locale.empty()) m += ", \"default_locale\": \"" + locale + "\"";
    return m + "}";
}

std::vector<std::string> rows(const std::vector<model::BrowserExtension>& list) {
    std::vector<std::string> out;
    for (const auto& x : list)
        out.push_back(x.Browser + "|" + x.ID + "|" + x.Name + "|" + x.Version + "|" +
                      (x.Enabled ? (*x.Enabled ? "on" : "off") : "-"));
    return out;
}

struct ExtensionsTest : ::testing::Test {
    ExtensionsTest() {
        e.major = 10;
        e.build = 19045;
        e.localAppData = kLocal;
        e.appData = kRoaming;
        m.drives['C'] = {winapi::DriveFixed};
    }
    void ext(const std::string& profile, const std::string& id, const std::string& versionDir, const std::string& man) {
        m.files.AddFile(profile + "\\Extensions\\" + id + "\\" + versionDir + "\\manifest.json", man);
    }
    Context ctx{"security", Clock::now() + std::chrono::seconds(50)};
    environment e;
    winapi::fake::FakeMachine m;
};

TEST_F(ExtensionsTest, ChromiumProfiles) {
    const std::string def = kChrome + "\\Default";
    const std::string p1 = kChrome + "\\Profile 1";
    m.files.AddFile(def + "\\Preferences", "\xEF\xBB\xBF{\"extensions\": {\"settings\": {\"" + kTabs +
                                               "\": {\"state\": 0}, \"" + kComponent + "\": {\"location\": 5}}}}");
    m.files.AddFile(def + "\\Secure Preferences",
                    "{\"extensions\": {\"settings\": {\"" + kBlock + "\": {\"state\": 1, \"disable_reasons\": []}, \"" +
                        kDocs + "\": {\"state\": 1, \"location\": 1, \"was_installed_by_default\": true}}}}");
    m.files.AddFile(p1 + "\\Preferences", "{\"extensions\": {\"settings\": {\"" + kTabs + "\": {\"state\": 1}}}}");
    ext(def, kTabs, "1.9.2_0", manifest("__MSG_appName__", "", "de"));
    ext(def, kTabs, "1.10.0_0", manifest("__MSG_appName__", "", "de"));
    m.files.AddFile(def + "\\Extensions\\" + kTabs + "\\1.10.0_0\\_locales\\en\\messages.json",
                    "{\"appname\": {\"message\": \"Tab Manager\"}}");
    ext(def, kBlock, "1.55.0_0", manifest("uBlock Origin", "1.55.0"));
    ext(def, kPdf, "1.0_0", manifest("PDF", "1.0"));
    ext(def, kComponent, "1.0_0", manifest("Component", "1.0"));
    ext(def, kDocs, "0.10_0", manifest("Docs", "0.10"));
    m.files.AddDir(def + "\\Extensions\\Temp");
    m.files.AddDir(def + "\\Extensions\\" + std::string(32, 'z'));
    ext(p1, kTabs, "1.10.0_0", manifest("Other name", "1.10.0"));
    ext(kEdge + "\\Default", kBlock, "1.54.0_0", manifest("uBlock Origin", "1.54.0"));
    winapi::fake::FakeMachineScope scope(m);

    const auto got = rows(browserExtensions(ctx, e));
    EXPECT_EQ(got, (std::vector<std::string>{
                       "chrome|" + kTabs + "|Tab Manager|1.10.0|on",  // disabled in Default, enabled in Profile 1
                       "chrome|" + kBlock + "|uBlock Origin|1.55.0|on",
                       "edge|" + kBlock + "|uBlock Origin|1.54.0|-",
                   }));
    EXPECT_TRUE(ctx.Errors().empty());
}

TEST_F(ExtensionsTest, MessageWithoutAnyCatalogueIsEmpty) {
    ext(kChrome + "\\Default", kTabs, "2.0_0", manifest("__MSG_missing__", "2.0.1", "../../evil"));
    winapi::fake::FakeMachineScope scope(m);
    EXPECT_EQ(rows(browserExtensions(ctx, e)), std::vector<std::string>{"chrome|" + kTabs + "||2.0.1|-"});
}

TEST_F(ExtensionsTest, OtherBrowsersShareOneValue) {
    ext(kLocal + "\\Vivaldi\\User Data\\Default", kTabs, "1_0", manifest("T", "1"));
    ext(kLocal + "\\Chromium\\User Data\\Profile 2", kTabs, "1_0", manifest("T", "1"));
    ext(kRoaming + "\\Opera Software\\Opera Stable", kBlock, "1_0",
        manifest("B", "1"));  // the directory is the profile
    winapi::fake::FakeMachineScope scope(m);
    EXPECT_EQ(rows(browserExtensions(ctx, e)),
              (std::vector<std::string>{"other|" + kTabs + "|T|1|-", "opera|" + kBlock + "|B|1|-"}));
}

TEST_F(ExtensionsTest, Firefox) {
    const std::string profiles = kRoaming + "\\Mozilla\\Firefox\\Profiles";
    m.files.AddFile(profiles + "\\abcd.default-release\\extensions.json",
                    R"({"addons": [{"id": "uBlock0@raymondhill.net", "type": "extension", "location": "app-profile",
                        "version": "1.55.0", "active": true, "userDisabled": false,
                        "defaultLocale": {"name": "uBlock Origin"}},
                       {"id": "screenshots@mozilla.org", "type": "extension", "location": "app-system-defaults",
                        "active": true},
                       {"id": "default-theme@mozilla.org", "type": "theme", "active": true}]})");
    m.files.AddFile(profiles + "\\efgh.old\\extensions.json",
                    R"({"addons": [{"id": "UBLOCK0@raymondhill.net", "type": "extension", "version": "1.40",
                        "active": false}]})");
    m.files.AddDir(profiles + "\\linked", winapi::FileAttributeDirectory | winapi::FileAttributeReparsePoint);
    winapi::fake::FakeMachineScope scope(m);
    EXPECT_EQ(rows(browserExtensions(ctx, e)),
              std::vector<std::string>{"firefox|uBlock0@raymondhill.net|uBlock Origin|1.55.0|on"});
}

TEST_F(ExtensionsTest, InternetExplorerBothViews) {
    e.is64 = true;
    m.system.wow64 = true;
    const std::string bho = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects\\";
    const std::string bho32 =
        "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects\\";
    const std::string g1 = "{18DF081C-E8AD-4283-A596-FA578C2EBDC3}";
    const std::string g2 = "{2670000a-7350-4f3c-8081-5663ee0c6c49}";
    auto& r = m.registry;
    r.SetString(HKeyLocalMachine, bho + g1, "", "");
    r.SetString(HKeyLocalMachine, "SOFTWARE\\Classes\\CLSID\\" + g1, "", "Adobe PDF Link Helper");
    r.SetString(HKeyLocalMachine, bho32 + g1, "", "");
    r.SetString(HKeyLocalMachine, bho32 + "not-a-guid", "", "");
    r.SetString(HKeyLocalMachine, "SOFTWARE\\WOW6432Node\\Microsoft\\Internet Explorer\\Toolbar", g2, "");
    r.SetString(HKeyLocalMachine, "SOFTWARE\\WOW6432Node\\Microsoft\\Internet Explorer\\Toolbar", "Notes", "");
    r.SetString(HKeyLocalMachine, "SOFTWARE\\WOW6432Node\\Classes\\CLSID\\" + g2, "", "Send to OneNote");
    r.SetDWORD(HKeyCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Ext\\Settings\\" + g2, "Flags", 1);
    r.SetDWORD(HKeyCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Ext\\Settings\\" + g1, "Flags", 0);
    winapi::fake::FakeMachineScope scope(m);
    EXPECT_EQ(rows(browserExtensions(ctx, e)),
              (std::vector<std::string>{"ie|" + g1 + "|Adobe PDF Link Helper||on",
                                        "ie|{2670000A-7350-4F3C-8081-5663EE0C6C49}|Send to OneNote||off"}));
    e.build = 22000;  // Windows 11 has no Internet Explorer
    Context eleven("security", Clock::now() + std::chrono::seconds(50));
    EXPECT_TRUE(browserExtensions(eleven, e).empty());
}

TEST_F(ExtensionsTest, NetworkProfilesAreNotReadAndTimeOutIsSaid) {
    e.localAppData = "\\\\server\\profiles\\u\\Local";
    e.appData = "N:\\Roaming";
    m.drives['N'] = {winapi::DriveRemote};
    ext("\\\\server\\profiles\\u\\Local\\Google\\Chrome\\User Data\\Default", kTabs, "1_0", manifest("T", "1"));
    winapi::fake::FakeMachineScope scope(m);
    EXPECT_TRUE(chromiumBrowsers(e).empty());
    EXPECT_TRUE(browserExtensions(ctx, e).empty());
    Context spent("security", Clock::now() - std::chrono::seconds(1));
    EXPECT_TRUE(browserExtensions(spent, e).empty());
    ASSERT_EQ(spent.Errors().size(), 1u);
    EXPECT_EQ(spent.Errors()[0].Section, "security.browser_extensions");
    EXPECT_EQ(spent.Errors()[0].Message, "Časový limit vypršel, seznam doplňků prohlížečů nemusí být úplný.");
}

TEST(ExtensionList, MergeRulesAndCap) {
    extensionList l;
    l.add("chrome", "", "empty id", "1", true);
    l.add("chrome", "AbC", "", "1", false);
    l.add("chrome", "abc", "Named", "2", std::nullopt);
    l.add("chrome", "abc", "Other", "3", true);
    l.add("edge", "abc", "Edge", "4", false);
    ASSERT_EQ(l.items().size(), 2u);
    EXPECT_EQ(l.items()[0].ID, "AbC");
    EXPECT_EQ(l.items()[0].Name, "Named");
    EXPECT_EQ(l.items()[0].Version, "1");
    EXPECT_EQ(l.items()[0].Enabled, true);
    for (int i = 0; i < 1200; ++i) l.add("firefox", "id" + std::to_string(i), "", "", std::nullopt);
    EXPECT_EQ(l.items().size(), MaxBrowserExtensions);
}

TEST(ExtensionHelpers, LocaleNamesAndVersionParts) {
    for (const char* ok : {"en", "en_US", "zh-TW", "abcdefghijklmnop"}) EXPECT_TRUE(safeLocaleName(ok)) << ok;
    for (const char* bad : {"", "..", "en/US", "a\\b", "abcdefghijklmnopq", "é"})
        EXPECT_FALSE(safeLocaleName(bad)) << bad;
    EXPECT_EQ(versionPart("1.2.3_0"), "1.2.3");
    EXPECT_EQ(versionPart("_1"), "_1");
    EXPECT_EQ(versionPart("1.2"), "1.2");
}

}  // namespace
}  // namespace vadrelo::collect
